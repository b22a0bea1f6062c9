// velquor-cli render: a sweep drawn by the program's own windows, laid out off
// screen exactly as the program starts, into PNG, JPEG or BMP.
#include "tools/cli_common.h"

#include "app/displaychoices.h"
#include "app/filecommands.h"
#include "app/mainwindow.h"
#include "app/picturecommands.h"
#include "app/portmenu.h"
#include "session/references.h"
#include "app/velquorapp.h"
#include "data/datafile.h"
#include "data/fileio.h"
#include "data/numfmt.h"
#include "data/settings.h"
#include "plots/xybase.h"
#include "smith/smithchart.h"
#include "smith/smithview.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QLayout>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>

namespace cli {
namespace {

// The help around the words of the panes' quantities, which come from their table.
const char* kRenderHelpHead =
    "usage: velquor-cli render IN OUT [--view smith|s11|s21|window] [--size WxH] [--colors 1|2]\n"
    "                          [--partial] [--reference FILE]... [--s11 Q] [--s21 Q] [--unwrap]\n"
    "                          [--delay PS]\n"
    "       velquor-cli render --to DIR [--format png|jpeg|bmp] [OPTIONS] FILE...\n"
    "Draws the sweep of IN (a native data file, or Touchstone .s1p or .s2p) with the program's\n"
    "own drawing code: the Smith chart (default), the S11 or S21 plot pane, or the whole main\n"
    "window, at the given size (default: its size when the program starts), in colour set 1\n"
    "(white, default) or 2 (black). OUT's extension names the picture's format: .png, .jpg or\n"
    ".jpeg, .bmp, or .svg (the plot panes as lines and text, the Smith chart as its picture).\n"
    "The user's settings are neither read nor changed.\n"
    "--reference FILE (up to 4 times) draws a data or Touchstone file under the sweep as a\n"
    "reference trace, as the window does.\n"
    "The view menu's display choices: ";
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

struct RenderOptions {
    std::vector<std::string> files;   // IN and OUT, or with --to every input
    std::string toDir;
    std::string toExtension = "png";
    std::string view = "smith";
    std::optional<QSize> size;
    int colors = 1;
    bool partial = false;
    std::vector<std::string> references;
    TDisplaySettings display;   // written into the scratch settings when changed
    bool displayChosen = false;
};

// The settings words of the quantities the pane offers: "db|vswr", "db or groupdelay".
std::string paneWords(int pane, const char* between, const char* last)
{
    std::vector<const char*> words;
    for (const TQuantity& row : kQuantities)
        if (quantityOnPane(pane, row.q))
            words.push_back(row.word);
    std::string out;
    for (size_t i = 0; i < words.size(); ++i)
        out += (i == 0 ? "" : i + 1 == words.size() ? last : between) + std::string(words[i]);
    return out;
}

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
    const TQuantity* row = quantityNamed(word);
    if (!row || !quantityOnPane(pane, row->q))
        return false;
    q = row->q;
    return true;
}

// Qt's name of the picture format an extension names; null for any other.
const char* imageFormat(std::string ext)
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

std::string extensionOf(const std::string& fileName)
{
    const std::filesystem::path p(fileName);
    const std::string ext = p.extension().string();
    return ext.empty() ? ext : ext.substr(1);
}

bool parseSize(const std::string& text, QSize& out)
{
    const size_t x = text.find_first_of("xX");
    std::int32_t w = 0, h = 0;
    if (x == std::string::npos || !ParseInteger(text.substr(0, x), w) || !ParseInteger(text.substr(x + 1), h))
        return false;
    if (w < 1 || h < 1 || w > 10000 || h > 10000)
        return false;
    out = QSize(w, h);
    return true;
}

bool parseRender(int argc, char** argv, RenderOptions& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--view") {
            if (!hasValue) {
                Error("--view needs smith, s11, s21 or window");
                return false;
            }
            o.view = argv[++i];
            if (o.view != "smith" && o.view != "s11" && o.view != "s21" && o.view != "window") {
                Error("--view takes smith, s11, s21 or window, not " + o.view);
                return false;
            }
        } else if (a == "--size") {
            QSize s;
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
            if (o.references.size() > size_t(TReferences::kMax)) {
                Error("at most " + IntText(TReferences::kMax) + " references");
                return false;
            }
        } else if (a == "--s11" || a == "--s21") {
            const int pane = a == "--s11" ? 1 : 2;
            PaneQuantity q;
            if (!hasValue || !paneQuantity(argv[i + 1], pane, q)) {
                Error(a + " takes " + paneWords(pane, ", ", " or "));
                return false;
            }
            ++i;
            o.display.quantity[size_t(pane - 1)] = q;
            o.displayChosen = true;
        } else if (a == "--unwrap") {
            o.display.unwrapPhase = true;
            o.displayChosen = true;
        } else if (a == "--delay") {
            double ps = 0.0;
            if (!hasValue || !ParseNumberArg(argv[i + 1], ps) || !(std::fabs(ps) <= kMaxDelayPs)) {
                Error(std::string("--delay ") + (hasValue ? argv[i + 1] : "") + ": not a number of picoseconds up to 1e9");
                return false;
            }
            ++i;
            o.display.delayPs = ps;
            o.displayChosen = true;
        } else if (a == "--partial") {
            o.partial = true;
        } else if (a == "--to") {
            if (!hasValue || argv[i + 1][0] == '\0') {
                Error("--to needs a folder");
                return false;
            }
            o.toDir = argv[++i];
        } else if (a == "--format") {
            if (!hasValue || !imageFormat(argv[i + 1])) {
                Error("--format takes png, jpeg, bmp or svg");
                return false;
            }
            o.toExtension = argv[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            Error("render: unknown option " + a);
            return false;
        } else {
            o.files.push_back(a);
        }
    }
    if (!o.toDir.empty())
        return !o.files.empty() || (Error("render --to needs at least one file"), false);
    if (o.files.size() != 2) {
        Error("render needs IN and OUT, or --to DIR and files (see velquor-cli render --help)");
        return false;
    }
    if (!imageFormat(extensionOf(o.files[1]))) {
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
    RuntimeFolder()
    {
        if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
            return;
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velquor-runtime-XXXXXX";
        if (::mkdtemp(pattern.data())) {   // made with mode 0700, as the folder must be
            m_path = pattern;
            qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(m_path));
        }
    }
    ~RuntimeFolder()
    {
        if (m_path.empty())
            return;
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
        qunsetenv("XDG_RUNTIME_DIR");
    }
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;

private:
    std::string m_path;
};

// Through a temporary name, so a failed run leaves any earlier picture whole.
bool saveImage(const QImage& image, const std::string& fileName, const char* format)
{
    QSaveFile file(QFile::decodeName(fileName.c_str()));
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, format) || !file.commit()) {
        const QString why = file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("cannot encode it");
        Error("cannot write " + fileName + ": " + why.toStdString());
        return false;
    }
    return true;
}

// The program's windows, made once and fed one file after another.
class Renderer {
public:
    Renderer(TVelquorApp& windows, const RenderOptions& o, const QTemporaryDir& scratch)
        : m_windows(windows), m_o(o), m_scratch(scratch)
    {
        TFileCommands& commands = windows.frmMain->FileCommands();
        commands.ExecuteDialog = [this](QFileDialog*) { return m_opening; };
        // no one is there to close a message box: a failure is reported here instead
        commands.Hooks.ShowError = [this](const QString&, const QString& text) {
            Error(text.toStdString());
            m_openFailed = true;
        };
    }

    bool render(const std::string& in, const std::string& out)
    {
        InputSweep sweep;
        return LoadInput(in, m_o.partial, sweep) && render(in, sweep, out);
    }

    bool render(const std::string& in, const InputSweep& sweep, const std::string& out)
    {
        // the window opens data files; anything else reaches it as one
        std::string opened = in;
        if (sweep.touchstone || !sweep.complete) {
            opened = m_scratch.filePath(QStringLiteral("opened.csv")).toStdString();
            std::string error;
            if (!WriteDataFile(opened, sweep.record, sweep.comment, &error)) {
                Error("cannot draw " + in + ": " + error);
                return false;
            }
        }
        TfrmMain& w = *m_windows.frmMain;
        m_opening = QFile::decodeName(opened.c_str());
        m_openFailed = false;
        w.FileCommands().open1Click();
        if (m_openFailed)
            return false;
        QCoreApplication::processEvents();
        const char* format = imageFormat(extensionOf(out));
        if (std::strcmp(format, "SVG") == 0)
            return saveSvg(svg(sweep.record), out);
        return saveImage(picture(sweep.record), out, format);
    }

private:
    static bool saveSvg(const QByteArray& bytes, const std::string& fileName)
    {
        std::string error;
        if (WriteFileAtomically(fileName, std::string_view(bytes.constData(), size_t(bytes.size())), &error))
            return true;
        Error("cannot write " + error);
        return false;
    }

    QByteArray svg(const TSweepRecord& record)
    {
        TfrmMain& w = *m_windows.frmMain;
        if (m_o.view == "window")
            return WidgetSvg(&w, m_windows.frmXYBase);
        if (m_o.view == "smith") {
            const QImage chart = picture(record);
            const QSize size = (QSizeF(chart.size()) / chart.devicePixelRatio()).toSize();
            return SvgDocument(size, QStringLiteral("Smith chart"), [&](QPainter& p) { p.drawImage(QPoint(0, 0), chart); });
        }
        const int pane = m_o.view == "s11" ? 1 : 2;
        const QSize size = m_o.size ? *m_o.size : m_windows.frmXYBase->PaintBox(pane)->size();
        const TPlotState& state = m_windows.frmXYBase->State();
        return SvgDocument(size, state.PaneCaption[size_t(PaneIndex(pane))], [&](QPainter& p) {
            DrawPlotPane(p, size, state, pane, state.MagColor, state.PhiColor, state.PointCount);
        });
    }

    QImage picture(const TSweepRecord& record)
    {
        TfrmMain& w = *m_windows.frmMain;
        if (m_o.view == "window")
            return w.grab().toImage();
        if (m_o.view == "smith") {
            if (!m_o.size)
                return w.Chart()->Image();
            const int n = record.Points();
            TSmithChart chart(*m_o.size, n);
            ApplySmithColors(chart, *ColorSetFor(m_o.colors));
            chart.SetStartFreq(record.StartFreq);
            chart.SetStopFreq(record.StopFreq);
            chart.SetPointCount(n);
            chart.SetExtraTraces(w.Chart()->ExtraTraces());
            TDataFld buffer(static_cast<size_t>(n));
            // with a delay taken out, the chart shows what the window shows
            SetSmithData(chart, buffer, m_o.display.delayPs != 0.0 ? w.ShownSweep().S11Data : record.S11Data);
            return chart.Image();
        }
        const int pane = m_o.view == "s11" ? 1 : 2;
        const QSize size = m_o.size ? *m_o.size : m_windows.frmXYBase->PaintBox(pane)->size();
        return m_windows.frmXYBase->RenderPane(pane, size);
    }

    TVelquorApp& m_windows;
    const RenderOptions& m_o;
    const QTemporaryDir& m_scratch;
    QString m_opening;
    bool m_openFailed = false;
};

} // namespace

int RunRender(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << renderHelp();
        return kOk;
    }
    RenderOptions o;
    if (!parseRender(argc, argv, o))
        return kUsage;
    if (!o.toDir.empty() && !CheckOutputFolder(o.toDir))
        return kFileFailure;
    // a single file is checked before any window is made
    InputSweep first;
    if (o.toDir.empty() && !LoadInput(o.files[0], o.partial, first))
        return kFileFailure;

    // drawing needs no screen
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    RuntimeFolder runtime;
    int qargc = 1;
    char name[] = "velquor-cli";
    char* qargv[] = {name, nullptr};
    QApplication app(qargc, qargv);
    QApplication::setApplicationName(QStringLiteral("Velquor"));

    // A scratch settings file: the defaults of a first start, with the colour set asked for.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        Error("cannot make a scratch directory: " + scratch.errorString().toStdString());
        return kFileFailure;
    }
    SetProgramPath(scratch.filePath(QStringLiteral("velquor")).toStdString());
    WriteIniInt("view", "colors", o.colors);
    if (o.displayChosen)
        o.display.Write();

    TVelquorApp windows;
    TfrmMain& w = *windows.frmMain;
    if (o.view == "window" && o.size)
        w.resize(*o.size);
    // the layout sets the window's smallest size before the window exists, so
    // no size hint has to reach a platform window afterwards
    if (w.layout())
        w.layout()->activate();
    w.show();
    if (o.view == "window" && o.size && w.size() != *o.size) {
        Error("the window cannot be drawn at " + IntText(o.size->width()) + "x" + IntText(o.size->height())
              + "; its smallest size is " + IntText(w.width()) + "x" + IntText(w.height()));
        return kUsage;
    }
    // a picture is drawn from files: an analyser plugged in is not looked for
    w.PortMenu->FindAnalyser = {};
    w.FormActivate();
    QCoreApplication::processEvents();

    for (const std::string& file : o.references) {
        QString error;
        if (!w.findChild<TReferences*>()->Load(QFile::decodeName(file.c_str()), &error)) {
            Error(error.toStdString());
            return kFileFailure;
        }
    }

    Renderer renderer(windows, o, scratch);
    int status = kOk;
    if (o.toDir.empty()) {
        status = renderer.render(o.files[0], first, o.files[1]) ? kOk : kFileFailure;
    } else {
        Batch batch(o.toDir, o.files);
        for (const std::string& file : o.files) {
            const std::string out = batch.OutputFor(file, o.toExtension);
            if (out.empty() || !renderer.render(file, out))
                batch.Failed();
        }
        status = batch.Finish();
    }
    w.hide();
    return status;
}

} // namespace cli
