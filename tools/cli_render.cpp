// velquor-cli render: a sweep drawn by the program's own drawing code, the
// panes and the Smith chart from a sweep document, into PNG, JPEG, BMP or SVG.
#include "tools/cli_render.h"

#include "data/datafile.h"
#include "data/fileio.h"
#include "data/numfmt.h"
#include "plots/displaychoices.h"
#include "plots/startlayout.h"
#include "plots/svgdocument.h"
#include "plots/tdrfeed.h"
#include "plots/xybase.h"
#include "session/references.h"
#include "session/sweepdocument.h"
#include "smith/smithchart.h"
#include "smith/smithview.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QScreen>

#include <cerrno>
#include <complex>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cli {
namespace {

// The help around the words of the panes' quantities, which come from their table.
const char* kRenderHelpHead =
    "usage: velquor-cli render IN OUT [--view smith|s11|s21|window|tdr] [--size WxH] [--colors 1|2]\n"
    "                          [--partial] [--reference FILE]... [--s11 Q] [--s21 Q] [--unwrap]\n"
    "                          [--delay PS] [--ports I,J]\n"
    "       velquor-cli render --to DIR [--format png|jpeg|bmp] [OPTIONS] FILE...\n"
    "Draws the sweep of IN (a native data file, or Touchstone .s1p ... .sNp, .ts) with the program's\n"
    "own drawing code: the Smith chart (default), the S11 or S21 plot pane, the whole main\n"
    "window, or S11 in time as the time-domain window first shows it (tdr: low-pass impulse,\n"
    "Kaiser 6, metres at vf 0.66; 900x460 unless --size), at the given size (default: its size\n"
    "when the program starts), in colour set 1\n"
    "(white, default) or 2 (black). OUT's extension names the picture's format: .png, .jpg or\n"
    ".jpeg, .bmp, or .svg (the plot panes as lines and text, the Smith chart as its picture).\n"
    "The user's settings are neither read nor changed. The panes and the chart are drawn\n"
    "without the window; --view window runs velquor --picture, found beside velquor-cli (or\n"
    "at ../app/velquor in the build tree), and fails with status 3 when it is not there.\n"
    "--reference FILE (up to 4 times) draws a data or Touchstone file under the sweep as a\n"
    "reference trace, as the window does.\n"
    "--ports I,J draws Sii and Sji of a Touchstone file of more ports as S11 and S21 (default 1,2).\n"
    "The view menu's display choices: ";
// Begins with a comma because renderHelp puts the panes' own words between the two constants: this
// text goes on with the sentence that kRenderHelpHead leaves open.
const char* kRenderHelpTail =
    ",\n"
    "--unwrap (phase continued across +-180), --delay PS (a line of PS picoseconds one way\n"
    "taken out: S11 passes it twice). Scales as in a first start: dB -80..0, VSWR 1..10,\n"
    "return loss 0..40 dB, impedance and group delay fitted to the data.\n"
    "A data file that lacks rows is refused; --partial draws it with the missing samples as\n"
    "zeros and says how many.\n"
    "--to DIR draws every FILE into DIR in one run, each named after its FILE with the\n"
    "extension of --format (default png). A file that fails is reported and the others go on.\n"
    "Exit status: 0 done, 2 usage error, 3 a file could not be read or written (with --to:\n"
    "any of them).\n";


// The settings words of the quantities the pane offers: "db|vswr", "db or groupdelay".
std::string paneWords(int pane, const char* between, const char* last)
{
    // The separator goes before each word but the first, and the final word takes last instead of
    // between. With ", " and " or ", three words a, b, c come out as "a, b or c", two as "a or b",
    // and a single one stands alone.
    const std::vector<const TQuantity*> rows = quantitiesOnPane(pane);
    std::string out;
    for (size_t i = 0; i < rows.size(); ++i)
        out += (i == 0 ? "" : i + 1 == rows.size() ? last : between) + std::string(rows[i]->word);
    return out;
}

// Put together at each call rather than kept as one constant, so that the words listed for --s11
// and --s21 follow the quantity table when it changes.
std::string renderHelp()
{
    std::string help = kRenderHelpHead;
    for (int pane : {1, 2})
        help += std::string(pane == 1 ? "" : ", ") + "--" + paneWord(pane) + " " + paneWords(pane, "|", "|");
    return help + kRenderHelpTail;
}

// A pane's quantity by its settings word, among those the pane offers.
bool paneQuantity(const std::string& word, int pane, PaneQuantity& q)
{
    // A word can be known and still not belong to this pane, so both are checked. q is written
    // only on success; on false the caller's value is as it was.
    const TQuantity* row = quantityNamed(word);
    if (!row || !quantityOnPane(pane, row->q))
        return false;
    q = row->q;
    return true;
}

// Splits at the first x of either case: "900x460" gives 900 and 460. Text without an x, or with a
// side that is not an integer, fails, and out is left untouched.
bool parseSize(const std::string& text, QSize& out)
{
    const size_t x = text.find_first_of("xX");
    std::int32_t w = 0, h = 0;
    if (x == std::string::npos || !ParseInteger(text.substr(0, x), w) || !ParseInteger(text.substr(x + 1), h))
        return false;
    // The limits hold for each side by itself, so 10000x10000 is the largest picture that passes
    // and 0x460 is refused.
    if (w < 1 || h < 1 || w > 10000 || h > 10000)
        return false;
    out = QSize(w, h);
    return true;
}

// Reads the arguments in one pass, then checks what depends on several of them, since options and
// file names may come in any order. Every false return has already reported its reason, so the
// caller only turns it into the usage status.
bool parseRender(int argc, char** argv, RenderOptions& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        // The shared --ports parser looks first. No means the argument is not its own and goes on
        // to the chain below; Bad ends the run.
        if (const OptionTaken ports = TakePortsOption(argc, argv, i, o.ports); ports != OptionTaken::No) {
            if (ports == OptionTaken::Bad)
                return false;
            continue;
        }
        if (a == "--view") {
            if (!hasValue) {
                Error("--view needs smith, s11, s21, window or tdr");
                return false;
            }
            o.view = argv[++i];
            if (o.view != "smith" && o.view != "s11" && o.view != "s21" && o.view != "window" && o.view != "tdr") {
                Error("--view takes smith, s11, s21, window or tdr, not " + o.view);
                return false;
            }
        } else if (a == "--size") {
            QSize s;
            // hasValue is tested first, so ++i runs only when there is an argument to step onto.
            // The other options that move i inside their condition need the same order.
            if (!hasValue || !parseSize(argv[++i], s)) {
                Error("--size takes WIDTHxHEIGHT in pixels, each 1 to 10000");
                return false;
            }
            o.size = s;
        } else if (a == "--colors") {
            std::int32_t n = 0;
            if (!hasValue || !ParseInteger(argv[++i], n) || (n != 1 && n != 2)) {
                Error("--colors takes 1 or 2");
                return false;
            }
            o.colors = n;
        } else if (a == "--reference") {
            if (!hasValue) {
                Error("--reference needs a data or Touchstone file");
                return false;
            }
            o.references.push_back(argv[++i]);
            // Tested after the push, so exactly kMax references pass and the next one ends the
            // parse.
            if (o.references.size() > size_t(TReferences::kMax)) {
                Error("at most " + IntText(TReferences::kMax) + " references");
                return false;
            }
        } else if (a == "--s11" || a == "--s21") {
            // Panes are numbered from 1 (S11) and the quantity array from 0, hence pane - 1 where
            // the choice is stored.
            const int pane = a == "--s11" ? 1 : 2;
            PaneQuantity q;
            if (!hasValue || !paneQuantity(argv[i + 1], pane, q)) {
                Error(a + " takes " + paneWords(pane, ", ", " or "));
                return false;
            }
            ++i;
            o.display.quantity[size_t(pane - 1)] = q;
            // Tells a choice made on the command line from the defaults that o.display starts
            // with, which the values alone cannot show when the user asks for a default.
            o.displayChosen = true;
        } else if (a == "--unwrap") {
            o.display.unwrapPhase = true;
            o.displayChosen = true;
        } else if (a == "--delay") {
            double ps = 0.0;
            // Written as a negated <= so that NaN, for which every such comparison is false, is
            // refused too. The limit is on the size of the number, so a negative delay is
            // accepted. i moves only after success, because the message still needs argv[i + 1].
            if (!hasValue || !ParseNumberArg(argv[i + 1], ps) || !(std::fabs(ps) <= kMaxDelayPs)) {
                Error(std::string("--delay ") + (hasValue ? argv[i + 1] : "")
                      + ": not a number of picoseconds up to 1e9");
                return false;
            }
            ++i;
            o.display.delayPs = ps;
            o.displayChosen = true;
        } else if (a == "--partial") {
            o.partial = true;
        } else if (a == "--to") {
            // An empty folder name is refused here because an empty toDir means "no --to was
            // given" to the checks below and to RunRender.
            if (!hasValue || argv[i + 1][0] == '\0') {
                Error("--to needs a folder");
                return false;
            }
            o.toDir = argv[++i];
        } else if (a == "--format") {
            // ImageFormat decides what is accepted, so this list and the check on OUT's extension
            // cannot drift apart. The word is kept as typed and later names the extension of each
            // output.
            if (!hasValue || !ImageFormat(argv[i + 1])) {
                Error("--format takes png, jpeg, bmp or svg");
                return false;
            }
            o.toExtension = argv[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            Error("render: unknown option " + a);
            return false;
        } else {
            // A lone "-" is not taken for an option, since those need more than one character; it
            // arrives here as a file name.
            o.files.push_back(a);
        }
    }
    // With --to every name is an input, so one is enough and the checks on IN and OUT below do not
    // apply. The comma expression reports the error and then yields false.
    if (!o.toDir.empty())
        return !o.files.empty() || (Error("render --to needs at least one file"), false);
    if (o.files.size() != 2) {
        Error("render needs IN and OUT, or --to DIR and files (see velquor-cli render --help)");
        return false;
    }
    // Draw passes the format of the output name to strcmp without a null check. This test, and the
    // one on --format for a batch, keep that from ever being null.
    if (!ImageFormat(ExtensionOf(o.files[1]))) {
        Error("cannot tell the picture format of " + o.files[1] + ": use .png, .jpg, .jpeg, .bmp or .svg");
        return false;
    }
    return true;
}

// Qt looks for the user's runtime folder while it starts and warns on standard
// error when XDG_RUNTIME_DIR is not set (under sudo, cron, a bare shell). A
// private one is made for the run then, and removed afterwards.
class RuntimeFolder {
public:
    // Must be built before QApplication, which looks for the folder as it starts. When the
    // variable is set already, m_path stays empty and the object does nothing at either end.
    RuntimeFolder()
    {
        if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
            return;
        const char* tmp = std::getenv("TMPDIR");
        // mkdtemp writes the folder's real name over the six X in place, so it needs a writable
        // string rather than a literal. If it fails, m_path stays empty and the run goes on
        // without a folder.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velquor-runtime-XXXXXX";
        if (::mkdtemp(pattern.data())) {   // made with mode 0700, as the folder must be
            m_path = pattern;
            qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(m_path));
        }
    }
    ~RuntimeFolder()
    {
        // An empty path means that no folder was made here; the environment variable is then the
        // user's own and must not be unset.
        if (m_path.empty())
            return;
        std::error_code ec;
        // The overload with an error code reports a failed removal in ec instead of throwing,
        // which must not happen out of a destructor. A folder that cannot be removed is left
        // behind silently.
        std::filesystem::remove_all(m_path, ec);
        qunsetenv("XDG_RUNTIME_DIR");
    }
    // A copy would remove the folder while the other object still counts on it.
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;

private:
    std::string m_path;
};

// The panes and the Smith chart of each sweep, drawn from a sweep document as
// the window draws its own: the same calls, no window.
class SweepPictures : public PictureDrawer {
public:
    // Keeps a reference to the options, not a copy, so they must outlive this object; RunRender
    // declares them before the drawer. The document and the panes made here serve every file of
    // the run.
    explicit SweepPictures(const RenderOptions& o) : m_o(o)
    {
        // the user's settings are neither read nor changed
        m_doc.References().SetRemembered(false);
        // The choices are written straight into the document through the returned reference, so
        // the call after it is needed to tell the document that they changed.
        m_doc.DisplayChoices() = o.display;
        m_doc.DisplayChoicesChanged();
        // The panes last for the whole run and get their colours once. The Smith chart is made
        // anew for each picture and is coloured in smithChart.
        ApplyPaneColors(m_xy, *ColorSetFor(o.colors));
    }

    bool AddReference(const std::string& file) override
    {
        // The name comes from the command line as bytes in the system's file name encoding;
        // decodeName turns it into the QString that Load takes.
        QString error;
        if (m_doc.References().Load(QFile::decodeName(file.c_str()), &error))
            return true;
        Error(error.toStdString());
        return false;
    }

    bool Draw(const std::string& in, const InputSweep& sweep, const std::string& out) override
    {
        // A copy, because the caller's sweep is const while the record may be rewritten below and
        // is then moved into the document.
        TSweepRecord record = sweep.record;
        // as the window takes a sweep in, by file > open: whatever else came
        // goes through a data file's form (an S1P's S21 reads as zeros there)
        if (sweep.touchstone || !sweep.complete) {
            // Checked before the conversion, since a Touchstone file may hold more points than the
            // data file form takes. A complete native data file skips this whole branch.
            if (record.Points() > kMaxDataFilePoints) {
                Error("cannot draw " + in + ": a data file holds 1 to " + IntText(kMaxDataFilePoints) + " points, not "
                      + IntText(record.Points()));
                return false;
            }
            // The round trip happens in memory: the record is written out as a data file's bytes,
            // parsed again, and the result is put back over record. No file is touched.
            CommitDataFile(ParseDataFile(DataFileBytes(record, sweep.comment), '.', in), record);
        }
        // Replaces the sweep of the previous file, while the references loaded before stay for
        // every picture. From here on record is moved from; the drawing reads the sweep back
        // through m_doc.Shown().
        m_doc.SetMeasured(std::move(record), TSweepOrigin::File);
        const char* format = ImageFormat(ExtensionOf(out));
        if (m_o.view == "smith") {
            // The chart exists only as an image, so an SVG gets that image painted into it instead
            // of lines.
            const QImage chart = smithChart();
            if (std::strcmp(format, "SVG") != 0)
                return SaveImage(chart, out, format);
            // An image's size counts device pixels, while painting works in logical units. A chart
            // of 1200x1200 pixels at ratio 2 needs a document of 600x600; without the division it
            // would fill only a quarter of the page.
            const QSize size = (QSizeF(chart.size()) / chart.devicePixelRatio()).toSize();
            return SaveSvg(SvgDocument(size, QStringLiteral("Smith chart"),
                                       [&](QPainter& p) { p.drawImage(QPoint(0, 0), chart); }),
                           out);
        }
        if (m_o.view == "tdr")
            return timeDomain(format, out);
        // Smith and tdr have returned by now, and RunRender never hands the window view to this
        // class, so whatever is not s11 is s21.
        const int pane = m_o.view == "s11" ? 1 : 2;
        // Both panes are filled with data and reference traces, although only the one asked for is
        // drawn. The reference array counts from 0 and the panes from 1.
        PlotPanesAs(m_xy, m_doc.Shown(), m_doc.Display());
        std::array<std::vector<TPlotTrace>, 2> references = ReferencePaneTraces(m_doc.References(), m_doc.Display());
        for (int p : {1, 2})
            m_xy.SetExtraTraces(p, std::move(references[size_t(p - 1)]));
        const QSize size = m_o.size ? *m_o.size : StartPaneSize(pane);
        if (std::strcmp(format, "SVG") != 0)
            return SaveImage(m_xy.RenderPane(pane, size), out, format);
        // For SVG the pane is painted through DrawPlotPane from the same state, not taken from
        // RenderPane's image, so that its lines and text stay lines and text. The pane's caption
        // becomes the document's title.
        const TPlotState& state = m_xy.State();
        return SaveSvg(SvgDocument(size, state.PaneCaption[size_t(PaneIndex(pane))],
                                   [&](QPainter& p) {
                                       DrawPlotPane(p, size, state, pane, state.MagColor, state.PhiColor,
                                                    state.PointCount);
                                   }),
                       out);
    }

private:
    // S11 in time as the time-domain window first shows it: low-pass impulse,
    // Kaiser 6, distance in metres at vf 0.66.
    bool timeDomain(const char* format, const std::string& out)
    {
        // Takes S11 from the document rather than from the input, so it sees the sweep as Draw has
        // converted it.
        const TSweepRecord& shown = m_doc.Shown();
        const std::vector<double> hz = SweepFrequencies(shown);
        std::vector<std::complex<double>> s;
        s.reserve(shown.S11Data.size());
        for (const TVNASample& v : shown.S11Data)
            s.emplace_back(v.re, v.im);
        // The feed's default choices are what make this the first view of the window. It holds
        // only a pointer to view, so view must stay alive while the plot is made; curve, too, is
        // owned here until the drawing is done.
        TTdrFeed feed;
        const TdrView view = tdrView(s, hz, feed.choices);
        feed.view = &view;
        std::vector<double> curve;
        const TTdrPlot plot = TdrPlotOf(feed, curve);
        const QSize size = m_o.size ? *m_o.size : kTdrPictureSize;
        if (std::strcmp(format, "SVG") != 0)
            return SaveImage(RenderTdrPlot(plot, size), out, format);
        return SaveSvg(
            SvgDocument(size, QStringLiteral("time domain"), [&](QPainter& p) { DrawTdrPlot(p, size, plot); }), out);
    }

    QImage smithChart()
    {
        // Needs the QApplication to exist, as the default size asks the primary screen for its
        // pixel ratio. With --size the ratio is 1.0, so the image has exactly the pixels asked
        // for.
        const TSweepRecord& shown = m_doc.Shown();
        const int n = shown.Points();
        // at the start size in the screen's pixels, as the window's own chart
        TSmithChart chart(m_o.size ? *m_o.size : kStartSmithSize, n,
                          m_o.size ? 1.0 : QGuiApplication::primaryScreen()->devicePixelRatio());
        ApplySmithColors(chart, *ColorSetFor(m_o.colors));
        chart.SetStartFreq(shown.StartFreq);
        chart.SetStopFreq(shown.StopFreq);
        chart.SetPointCount(n);
        chart.SetExtraTraces(ReferenceSmithTraces(m_doc.References(), m_doc.Display()));
        // SetSmithData works with this buffer as well as the chart, so it stays in scope until the
        // image has been taken.
        TDataFld buffer;
        SetSmithData(chart, buffer, shown);
        return chart.Image();
    }

    // References to the caller's options; the document and the panes below are this object's own.
    const RenderOptions& m_o;
    TSweepDocument m_doc;
    TfrmXYBase m_xy;
};

// Runs args[0] with args and gives its exit status. Its standard error comes
// through line by line with its own name (theirs, at a line's start) turned
// into this tool's, so that a script reads one tool's messages.
int RunRelayingMessages(const std::vector<std::string>& args, std::string_view theirs)
{
    // With theirs as "velquor: ", the line "velquor: cannot read a.s2p" reaches Error as "cannot
    // read a.s2p". A line without that start, or one shorter than it, goes to standard error
    // unchanged.
    const auto relay = [theirs](std::string_view line) {
        if (line.substr(0, theirs.size()) == theirs)
            Error(line.substr(theirs.size()));
        else
            std::cerr << line << '\n';
    };
    int fds[2];
    // O_CLOEXEC closes both ends of the pipe in the started program. The copy that the dup2 action
    // puts on its standard error does not carry the flag and stays open.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        Error("cannot start " + args[0] + ": " + std::strerror(errno));
        return kFileFailure;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    // The pointers lead into the strings of args, which must not change until the program has been
    // started. The cast only satisfies the argument type, and the null at the end marks the end of
    // the list.
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Only standard error is redirected: the program shares this one's standard input and output
    // and gets the same environment. posix_spawn returns its error number, which is why the
    // message below uses started and not errno.
    const int started = ::posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    // The parent's write end is closed next, and has to be: while it stayed open, the read below
    // would never come to the end of the data, even after the program had ended.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (started != 0) {
        ::close(fds[0]);
        Error("cannot start " + args[0] + ": " + std::strerror(started));
        return kFileFailure;
    }
    std::string pending;
    char buffer[4096];
    // Reads until the other side has closed its standard error. A read broken off by a signal is
    // repeated; any other error ends the loop just as the end of the data does.
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        pending.append(buffer, size_t(n));
        // A read can stop in the middle of a line, so the rest waits in pending for the next one.
        // Each line is erased only after relay has returned, because the view passed to it points
        // into pending.
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
            relay(std::string_view(pending).substr(0, end));
    }
    ::close(fds[0]);
    // The last line may have come without a newline; it would be lost otherwise.
    if (!pending.empty())
        relay(pending);
    // Waited for only after the pipe is drained. The other way round, a program with more messages
    // than the pipe holds would block in its write while this one waited for it to end.
    int wstatus = 0;
    while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    // The program's exit status is passed on unchanged, so its usage errors and file failures keep
    // their numbers. Ending by a signal has no exit status and is reported as a file failure.
    if (WIFEXITED(wstatus))
        return WEXITSTATUS(wstatus);
    Error(args[0] + " ended by signal " + IntText(WTERMSIG(wstatus)));
    return kFileFailure;
}

// --view window: the program with the window draws it (velquor --picture with
// these arguments). Its messages are this tool's.
int RunWindowProgram(int argc, char** argv)
{
    // The link leads to the running executable itself, however it was called, through PATH or a
    // symbolic link. For /opt/v/velquor-cli the first place to look is /opt/v/velquor; from
    // build/tools the second is build/app/velquor.
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path dir = (ec ? std::filesystem::path(argv[0]) : self).parent_path();
    std::vector<std::filesystem::path> places{dir / "velquor"};
    // the build tree keeps the tools and the window in sibling folders
    if (dir.filename() == "tools")
        places.push_back((dir / ".." / "app" / "velquor").lexically_normal());
    // The first place that fits wins, as the later ones are tried only while program is empty. It
    // must be a regular file with execute permission, since a folder can pass the access test
    // alone.
    std::string program;
    for (const std::filesystem::path& p : places)
        if (program.empty() && std::filesystem::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0)
            program = p.string();
    if (program.empty()) {
        std::string looked;
        for (const std::filesystem::path& p : places)
            looked += (looked.empty() ? "" : " or ") + p.string();
        Error("--view window is drawn by the program velquor, which is not there: no " + looked);
        return kFileFailure;
    }
    // The user's arguments go on unchanged after --picture, and the program parses them again.
    // RunRender has parsed them before this, so a usage error is reported without starting
    // anything.
    std::vector<std::string> args{program, "--picture"};
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return RunRelayingMessages(args, "velquor: ");
}

}   // namespace

// Takes the extension by value, as it is lowered in place. The cast to unsigned char is needed
// because tolower is undefined for negative values, which bytes outside ASCII can be. The names
// returned are literals: nobody frees them, and callers compare them with strcmp.
const char* ImageFormat(std::string ext)
{
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "png")
        return "PNG";
    if (ext == "jpg" || ext == "jpeg")
        return "JPEG";
    if (ext == "bmp")
        return "BMP";
    if (ext == "svg")
        return "SVG";
    return nullptr;
}

// The dot is dropped: "a/plot.v2.PNG" gives "PNG". A name with no extension gives an empty string,
// and so does ".png", whose leading dot makes it the name itself.
std::string ExtensionOf(const std::string& fileName)
{
    const std::filesystem::path p(fileName);
    const std::string ext = p.extension().string();
    return ext.empty() ? ext : ext.substr(1);
}

bool SaveImage(const QImage& image, const std::string& fileName, const char* format)
{
    QSaveFile file(QFile::decodeName(fileName.c_str()));
    // The steps stop at the first failure, and without commit the temporary file is discarded. An
    // encoder that fails need not set an error on the file, so the message then has a text of its
    // own.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, format) || !file.commit()) {
        const QString why = file.error() != QFileDevice::NoError ? file.errorString()
                                                                 : QStringLiteral("cannot encode it");
        Error("cannot write " + fileName + ": " + why.toStdString());
        return false;
    }
    return true;
}

bool SaveSvg(const QByteArray& bytes, const std::string& fileName)
{
    // The view covers the array's own bytes without a copy, which holds because bytes outlives the
    // call.
    std::string error;
    if (WriteFileAtomically(fileName, std::string_view(bytes.constData(), size_t(bytes.size())), &error))
        return true;
    Error("cannot write " + error);
    return false;
}

int RunRender(int argc, char** argv, const WindowPictures& window)
{
    // Help counts only as the sole argument, and is answered before a file is read or Qt is
    // started.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << renderHelp();
        return kOk;
    }
    RenderOptions o;
    // the program with the window draws the window unless told otherwise
    if (window)
        o.view = "window";
    // Comes after the default view has been set, so that --view can still override it.
    if (!parseRender(argc, argv, o))
        return kUsage;
    // Returns before any input is loaded or an application is made: the started program does all
    // of that itself.
    if (o.view == "window" && !window)
        return RunWindowProgram(argc, argv);
    // A batch checks its folder once, before the work starts; its inputs are loaded one by one in
    // the loop below. The single form loads its only input here instead.
    if (!o.toDir.empty() && !CheckOutputFolder(o.toDir))
        return kFileFailure;
    // a single file is checked before anything is drawn
    InputSweep first;
    if (o.toDir.empty() && !LoadInput(o.files[0], o.partial, first, o.ports))
        return kFileFailure;

    // drawing needs no screen
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The order of these declarations matters. The folder exists before the application and, being
    // destroyed in reverse order, is removed only after the application has gone.
    RuntimeFolder runtime;
    // Qt gets an argument list of its own, so it cannot take any of the user's options for itself.
    // QApplication keeps using argc and argv, so these variables must live as long as app does.
    int qargc = 1;
    char name[] = "velquor-cli";
    char* qargv[] = {name, nullptr};
    QApplication app(qargc, qargv);
    QApplication::setApplicationName(QStringLiteral("Velquor"));

    int status = kOk;
    // Made after the application and destroyed before it. window cannot be empty when it is called
    // here, as that case has returned above; on a null drawer it has set status.
    std::unique_ptr<PictureDrawer> drawer = o.view == "window" ? window(o, status) : std::make_unique<SweepPictures>(o);
    if (!drawer)
        return status;
    // Loaded once for the whole run. A reference that fails ends it, even with --to, because every
    // picture would lack that trace.
    for (const std::string& file : o.references)
        if (!drawer->AddReference(file))
            return kFileFailure;
    if (o.toDir.empty())
        return drawer->Draw(o.files[0], first, o.files[1]) ? kOk : kFileFailure;
    // The condition stops at the first step that fails, so a file counts as failed once and is not
    // drawn after a failed load. Each sweep starts empty, so nothing carries over from the
    // previous file, and Finish gives the status for the whole run.
    Batch batch(o.toDir, o.files);
    for (const std::string& file : o.files) {
        const std::string out = batch.OutputFor(file, o.toExtension);
        InputSweep sweep;
        if (out.empty() || !LoadInput(file, o.partial, sweep, o.ports) || !drawer->Draw(file, sweep, out))
            batch.Failed();
    }
    return batch.Finish();
}

}   // namespace cli
