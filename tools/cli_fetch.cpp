// velquor-cli fetch and ports: the program's device code on a console.
#include "tools/cli_analyser.h"
#include "tools/cli_range.h"
#include "tools/cli_series.h"

#include "calibration/calfile.h"
#include "data/numfmt.h"
#include "data/touchstone.h"
#include "device/correctionsource.h"
#include "device/ports.h"
#include "device/serialdevices.h"
#include "device/serialportlink.h"
#include "device/simulatedlink.h"
#include "device/vnadevice.h"
#include "protocol/logplan.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>

namespace cli {
namespace {

// Everything the fetch command line can set. parseFetch fills it, fitToCalibration may complete it
// from a calibration file, and openAnalyser and RunFetch read it. Of the three sources port,
// device and sim, exactly one is set once parseFetch has succeeded.
struct FetchOptions {
    int port = 0;
    std::string device;
    bool sim = false;
    std::optional<SimCable> cable;   // --dut
    bool range = false;
    // Both are kept as MHz text with a point as decimal separator, because SendSweep takes text.
    // Where hertz are needed, FieldToHertz converts them again.
    std::string start, stop;
    // Empty means standard output.
    std::string output;
    std::string comment;
    long count = 1;
    double interval = 0.0;
    int points = SweepPoints;
    // Tells an explicit --points 101 from the default of the same value: a band or a calibration
    // may replace the count only while this is false.
    bool pointsGiven = false;
    BandOptions bands;              // --center/--span, --band/--region
    bool overwrite = false;         // a "{n}" series may replace files of an earlier one
    TCorrectionSource correction;   // --raw: none, --cal: PC
    std::string calFile;
    bool log = false;         // --log
    OutputOptions exchange;   // --standard, --classic, --table, --format
    MarkerOptions markers;
};

// The limits quoted in this text also stand as literals in the code: 11 to 10001 points in
// parseFetch and fitToCalibration, 0 to 86400 seconds and ports up to 20 in parseFetch. A change
// to one needs the other.
const char* kFetchHelp =
    "usage: velquor-cli fetch (--port N | --device PATH | --sim [--dut CABLE])\n"
    "                         [--range START_MHZ STOP_MHZ | --center MHZ --span MHZ\n"
    "                          | --band NAME [--region N]] [--log] [--points N] [-o FILE] [--overwrite]\n"
    "                         [--comment TEXT] [--count N] [--interval SECONDS] [--raw | --cal CAL]\n"
    "Connects to the analyser as the program does (port N is COM N; --sim is the simulated\n"
    "analyser, with the cable --dut CABLE connected where given, written as velquor-sim --dut\n"
    "takes it: line:LEN_M[:vf=F][:z0=OHM][:loss=DB] sections joined by +, ending in open, short,\n"
    "load or r=OHM), sends the range first when given, then runs acquisition cycles with the\n"
    "program's time limits. With -o the sweep is written by the file's extension (.csv native\n"
    "data file, .s1p or .s2p Touchstone); a \"{n}\" in the name numbers the files from 1,\n"
    "otherwise each cycle replaces the file. A series whose names are taken (any file the\n"
    "\"{n}\" name gives, from an earlier run) is refused before the analyser is asked, since\n"
    "its files would be replaced or left among the new ones; --overwrite allows it. Without\n"
    "-o the Touchstone two-port table goes to standard output. --count repeats the cycle\n"
    "(default 1), --interval waits between cycles (default 0). Only a whole cycle is written;\n"
    "a failed one is reported and the next one follows, but a lost device or a file that\n"
    "cannot be written ends the run. With --range, an analyser that does not take the range\n"
    "ends the run with status 1, naming the range it kept.\n"
    "--points N (11 to 10001, default 101) sweeps N points: with scan_bin or scan where the\n"
    "firmware has them (asked with version, info and help first), else joined from segments\n"
    "of 101 points, so N must be 100*k+1 (a count it cannot make is refused, status 2).\n"
    "--log spaces the --points over --range logarithmically: short segments on the firmware's\n"
    "own grid, joined where they meet, so each point is a frequency the analyser measured and\n"
    "the files carry it. It needs a firmware that takes a point count and a range starting\n"
    "above 0 Hz with at least a hertz between neighbouring points (else status 2).\n"
    "--raw fetches the analyser's uncorrected data, for a calibration made on the PC: NanoVNA-D\n"
    "and -H sweep with scan's mask bits for no calibration, no electrical delay and no S21\n"
    "offset; the original firmware has its correction switched off (cal off) and its electrical\n"
    "delay set to 0 for the sweep, taken with sweep and data, and both put back after as they\n"
    "were, also after a failed or cancelled cycle. The classic analyser cannot give it:\n"
    "refused before a sweep, status 2.\n"
    "--cal CAL (a file of velquor-cli calibrate) fetches as --raw does and corrects each sweep\n"
    "with CAL, over CAL's own range and points unless --range or --points are given: a sweep\n"
    "inside CAL's range at other points gets the error terms interpolated (standard error says\n"
    "so); a range reaching outside it, or a CAL that cannot be read, is refused before anything\n"
    "is sent (status 2).\n"
    "Touchstone is written as other tools read it (every frequency digit, nine digits per\n"
    "value, 50 ohms; --standard says so too); --classic writes the window's classic export\n"
    "instead. --table or --format csv|s1p|s2p|table choose the kind whatever the name says,\n"
    "also for standard output.\n"
    "With --marker, --search, --limit or --limits, standard output carries their readouts of each\n"
    "cycle instead of the Touchstone table; -o still writes the file.\n"
    "Exit status: 0 every cycle succeeded, 1 analyser or port failure, 2 usage error,\n"
    "3 an output file could not be written, 4 a limit failed or could not be checked.\n";

// Reads the options in one pass, then checks those that depend on each other, so their order on
// the command line does not matter there. Returns false as soon as something is refused; o may
// then be partly filled and must not be used. ParseAnalyserChoice runs it too, so that other
// commands read the source options the same way.
bool parseFetch(int argc, char** argv, FetchOptions& o)
{
    // Counts the source options given, not the different ones, so --sim twice is refused just as
    // --sim with --port is.
    int sources = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto need = [&](int n) {
            // The last valid index is argc - 1. With argc 3 and the option at i = 2, one value
            // would be at index 3, so it is refused. The conditions below test this before
            // argv[++i], which keeps them from reading past the end.
            if (i + n >= argc) {
                Error(a + " needs " + (n == 1 ? "a value" : "two values"));
                return false;
            }
            return true;
        };
        std::int32_t n = 0;
        double d = 0.0;
        if (a == "--port") {
            if (!need(1) || !ParseInteger(argv[++i], n) || n < 1 || n > kMaxPort) {
                Error("--port takes a number from 1 to 20");
                return false;
            }
            o.port = n;
            ++sources;
        } else if (a == "--device") {
            if (!need(1))
                return false;
            o.device = argv[++i];
            // An empty path has to be refused here, since openAnalyser takes an empty device to
            // mean that a port number was given.
            if (o.device.empty()) {
                Error("--device needs a device path");
                return false;
            }
            ++sources;
        } else if (a == "--sim") {
            o.sim = true;
            ++sources;
        } else if (a == "--dut") {
            if (!need(1))
                return false;
            SimCable cable;
            // The parser answers with the reason for refusing, so an empty string is success. The
            // cable reaches o only then, and a set o.cable is what makes openAnalyser connect one.
            if (const std::string why = ParseSimCable(argv[++i], cable); !why.empty()) {
                Error(std::string("--dut ") + argv[i] + ": " + why);
                return false;
            }
            o.cable = std::move(cable);
        } else if (a == "--range") {
            if (!need(2))
                return false;
            // typed as in the window, where the key filter makes every comma the separator
            o.start = argv[++i];
            o.stop = argv[++i];
            std::replace(o.start.begin(), o.start.end(), ',', '.');
            std::replace(o.stop.begin(), o.stop.end(), ',', '.');
            // read as the window reads a field: the decimal to whole hertz, exactly
            std::uint64_t s = 0, e = 0;
            if (!FieldToHertz(o.start, '.', s) || !FieldToHertz(o.stop, '.', e)) {
                Error("--range takes two frequencies in MHz, not " + o.start + " " + o.stop);
                return false;
            }
            // No analyser is connected yet, so the check runs against default limits. SendSweep in
            // RunFetch can still refuse the range for the family that turns out to be connected.
            if (const std::string problem = RangeProblem(s, e, 0, TSweepLimits()); !problem.empty()) {
                Error("--range: " + problem);
                return false;
            }
            o.range = true;
        } else if (a == "-o" || a == "--output") {
            if (!need(1))
                return false;
            o.output = argv[++i];
        } else if (a == "--log") {
            o.log = true;
        } else if (a == "--overwrite") {
            o.overwrite = true;
        } else if (a == "--raw") {
            o.correction = TCorrectionSource::None;
        } else if (a == "--cal") {
            // An empty name is refused because an empty calFile stands for no calibration
            // everywhere else; the run would go on uncorrected.
            if (!need(1) || argv[i + 1][0] == '\0') {
                Error("--cal needs a calibration file");
                return false;
            }
            o.calFile = argv[++i];
        } else if (a == "--comment") {
            if (!need(1))
                return false;
            // as the comment window keeps it: every comma becomes a point
            o.comment = argv[++i];
            std::replace(o.comment.begin(), o.comment.end(), ',', '.');
        } else if (a == "--count") {
            if (!need(1) || !ParseInteger(argv[++i], n) || n < 1) {
                Error("--count takes a whole number of at least 1");
                return false;
            }
            o.count = n;
        } else if (a == "--points") {
            if (!need(1) || !ParseInteger(argv[++i], n) || n < 11 || n > 10001) {
                Error("--points takes a whole number from 11 to 10001");
                return false;
            }
            o.points = n;
            o.pointsGiven = true;
        } else if (a == "--interval") {
            if (!need(1) || !ParseNumberArg(argv[++i], d) || d < 0 || d > 86400) {
                Error("--interval takes seconds from 0 to 86400");
                return false;
            }
            o.interval = d;
        } else if (const OptionTaken t = TakeMarkerOption(argc, argv, i, o.markers); t != OptionTaken::No) {
            if (t == OptionTaken::Bad)
                return false;
        } else if (auto t = TakeOutputOption(argc, argv, i, o.exchange); t != OptionTaken::No) {
            if (t == OptionTaken::Bad)
                return false;
        } else if (auto b = TakeBandOption(argc, argv, i, o.bands); b != OptionTaken::No) {
            if (b == OptionTaken::Bad)
                return false;
        } else {
            Error("fetch: unknown option " + a);
            return false;
        }
    }
    if (!CheckMarkerOptions(o.markers))
        return false;
    int bandPoints = 0;
    // Runs after the loop, when both --range and the band options are known whatever their order.
    // It is given start and stop to work on, and from here on a band counts as a range like one
    // typed with --range.
    if (!ResolveBandRange(o.bands, o.range, o.start, o.stop, bandPoints))
        return false;
    if (o.bands.Any()) {
        o.range = true;
        if (!o.pointsGiven && bandPoints > 0)
            o.points = bandPoints;
    }
    // With --cal a missing range is no error yet, because fitToCalibration supplies the
    // calibration's own range later.
    if (o.log && !o.range && o.calFile.empty()) {
        Error("--log spaces the points over a range: give --range START_MHZ STOP_MHZ with it");
        return false;
    }
    if (sources != 1) {
        Error("fetch needs exactly one of --port N, --device PATH or --sim");
        return false;
    }
    if (o.cable && !o.sim) {
        Error("--dut connects a cable to the simulated analyser: give --sim with it");
        return false;
    }
    // standard output takes any kind; without --format it carries the two-port table
    if (!o.output.empty() || o.exchange.format != OutputKind::Unknown) {
        // The kind found here is thrown away; the call only makes an unusable name or format fail
        // before the analyser is opened. RunFetch resolves the kind of a file again when it
        // writes.
        if (ResolveKind(o.output.empty() ? std::string("standard output") : o.output, o.exchange)
            == OutputKind::Unknown)
            return false;
    }
    return true;
}

// What the connected analyser cannot sweep: empty, or why not.
std::string pointsRefused(const TFirmwareInfo& firmware, const std::string& family, int points)
{
    // Zero means that the count can be swept as asked. Otherwise the answer is the count to
    // suggest: joined 101-point segments share the point where they meet, so two of them give 201
    // points and three give 301.
    const int nearest = NearestSweepablePoints(firmware, points);
    if (nearest == 0)
        return {};
    return "--points " + IntText(points) + ": this analyser (" + (firmware.model.empty() ? family : firmware.model)
        + ") sweeps " + IntText(SweepPoints) + " points at a time, so a sweep has 100*k+1 points (101, 201, ..., "
           "10001): "
        + IntText(nearest) + " is the nearest";
}

// A log sweep is joined from segments of their own point counts: empty, or why not.
std::string logRefused(const TFirmwareInfo& firmware, const std::string& family, const FetchOptions& o)
{
    // Without --log there is nothing to refuse. The later tests depend on their order: maxPoints
    // matters for the plan only once the firmware is known to take a point count, and the plan
    // needs a start above zero.
    if (!o.log)
        return {};
    if (!firmware.variablePoints)
        return "--log: this analyser (" + (firmware.model.empty() ? family : firmware.model) + ") sweeps "
               + IntText(SweepPoints) + " points at a time between two frequencies; a log sweep needs a firmware "
               "that takes a point count";
    std::uint64_t start = 0, stop = 0;
    // The results are not tested: text typed with --range has already passed this same conversion
    // in parseFetch, and a range taken from a calibration was written by megahertzText.
    FieldToHertz(o.start, '.', start);
    FieldToHertz(o.stop, '.', stop);
    // A logarithmic scale has no zero, so the spacing would have no first step.
    if (start == 0)
        return "--log: a log sweep cannot start at 0 Hz";
    // The plan is made only to see whether there is one; an empty plan is the refusal.
    if (PlanLogSegments(start, stop, o.points, firmware.maxPoints).empty())
        return "--log: the range " + o.start + " to " + o.stop + " MHz is too narrow for " + IntText(o.points)
               + " log-spaced points";
    return {};
}

// Whole hertz as the MHz a frequency field takes, exactly.
std::string megahertzText(double hz)
{
    // Rounds to the nearest hertz. The floor at zero comes first because a negative value must not
    // be converted to an unsigned type.
    const auto whole = static_cast<std::uint64_t>(std::llround(std::max(0.0, hz)));
    std::string fraction = IntText(whole % 1000000);
    // Leading zeros keep the fraction at six digits; without them its value would change. For
    // 50000 Hz the remainder "50000" becomes "050000" and the result "0.050000", not "0.50000".
    // The remainder is below 1000000 and so has at most six digits, which keeps the subtraction
    // from wrapping.
    fraction.insert(0, 6 - fraction.size(), '0');
    return IntText(whole / 1000000) + "." + fraction;
}

// The range and points the calibration gives where none were asked for, and
// a range asked for checked against it: empty, or why the run cannot go on.
std::string fitToCalibration(const TCalFile& cal, FetchOptions& o)
{
    if (cal.hz.empty())
        return "--cal " + o.calFile + ": the calibration has no points";
    if (!o.pointsGiven) {
        // The same limits as for --points, applied here because this count never went through
        // parseFetch.
        if (cal.hz.size() < 11 || cal.hz.size() > 10001)
            return "--cal " + o.calFile + ": its " + IntText(cal.hz.size())
                   + " points are not a sweep (11 to 10001): give --points";
        o.points = static_cast<int>(cal.hz.size());
    }
    // A range taken from the calibration needs no check against it, hence the early return.
    if (!o.range) {
        o.start = megahertzText(cal.hz.front());
        o.stop = megahertzText(cal.hz.back());
        o.range = true;
        return {};
    }
    std::uint64_t start = 0, stop = 0;
    FieldToHertz(o.start, '.', start);
    FieldToHertz(o.stop, '.', stop);
    // The half hertz allows for the rounding of the range to whole hertz. A calibration starting
    // at 50000.4 Hz is written as 50000 Hz; that is below its first point but above 49999.9, so it
    // still counts as inside.
    if (double(start) < cal.hz.front() - 0.5 || double(stop) > cal.hz.back() + 0.5)
        return "--range " + o.start + " " + o.stop + " MHz reaches outside the calibration " + o.calFile + " ("
               + megahertzText(cal.hz.front()) + " to " + megahertzText(cal.hz.back())
               + " MHz): it is not applied beyond its range";
    return {};
}

// Waits in an event loop instead of sleeping, so Qt goes on delivering events, such as those of
// the open port, in the meantime. It needs a live QCoreApplication, which ConsoleAnalyser holds.
// Fractions of a millisecond are cut off, and the longest interval parseFetch admits, 86400 s, is
// 86400000 ms and fits an int.
void pause(double seconds)
{
    if (seconds <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000.0), &loop, &QEventLoop::quit);
    loop.exec();
}

// Connects as the program does; says why not on standard error.
bool openAnalyser(const FetchOptions& o, TVNADevice& device, std::string& portName)
{
    bool connected = false;
    if (o.sim) {
        portName = "simulated analyser";
        auto engine = std::make_shared<SimAnalyser>();
        // The cable is connected before the engine goes to the link, so the first sweep already
        // sees it.
        if (o.cable)
            engine->setCable(*o.cable);
        connected = device.ConnectLink(std::make_unique<SimulatedLink>(engine), QStringLiteral("simulated analyser"));
    } else if (!o.device.empty()) {
        portName = o.device;
        auto link = std::make_unique<SerialPortLink>(QString::fromStdString(o.device));
        connected = device.ConnectLink(std::move(link), QString::fromStdString(o.device));
    } else {
        portName = "COM " + IntText(o.port) + " (" + PortDevicePath(o.port) + ")";
        connected = device.ConnectPort(o.port);
    }
    if (!connected) {
        // There may be no link after a failed attempt, so the pointer is tested before its error
        // text is read.
        const QString why = device.Link() ? device.Link()->errorString() : QString();
        Error("cannot open " + portName + (why.isEmpty() ? "" : ": " + why.toStdString()));
        return false;
    }
    return true;
}

}   // namespace

// Screens the argument names first and then lets parseFetch check the values, so fetch options
// such as --count are refused for commands that only need an analyser. out is written only on
// success.
bool ParseAnalyserChoice(int argc, char** argv, std::string_view command, AnalyserChoice& out)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a != "--port" && a != "--device" && a != "--sim" && a != "--dut") {
            Error(std::string(command) + " takes only --port N, --device PATH or --sim [--dut CABLE]");
            return false;
        }
        // Each option but --sim has a value, which is stepped over here. For "--port 3" the loop
        // moves from index 1 past index 2. A missing value just ends the loop, and parseFetch
        // reports it.
        if (a != "--sim")
            ++i;
    }
    FetchOptions o;
    if (!parseFetch(argc, argv, o))
        return false;
    out = {o.port, o.device, o.sim, o.cable};
    return true;
}

// Nobody is there to answer on a console, so the question is printed and answered at once: Yes
// where that button is offered, otherwise OK. A caller must therefore expect every Yes question to
// be accepted.
int ConsoleUi::MessageDlg(const std::string& text, DlgKind, std::uint32_t buttons)
{
    Error(text);
    return (buttons & DlgButton::Yes) ? DlgResult::Yes : DlgResult::OK;
}

void ConsoleUi::Log(const std::string& line)
{
    lastLog = line;
    // The comparison is exact, including the space at the end. Once set, the flag survives later
    // lines until RunFetch clears it for the next cycle.
    timedOut |= line == "error data ";
}

// QCoreApplication requires argc and argv to stay valid for as long as it lives, which is why they
// are members and not locals. The '.' is the same separator parseFetch puts in place of commas in
// the range.
ConsoleAnalyser::ConsoleAnalyser() : m_app(m_argc, m_argv), device(record, ui, '.') {}

// Copies the source into a FetchOptions because openAnalyser takes one; the other options keep
// their defaults and play no part in opening. True means that the port opened, not that the
// analyser answered: RunInfo reports a silent one as unknown.
bool ConsoleAnalyser::Open(const AnalyserChoice& choice)
{
    FetchOptions o;
    o.port = choice.port;
    o.device = choice.device;
    o.sim = choice.sim;
    o.cable = choice.cable;
    if (!openAnalyser(o, device, portName))
        return false;
    // what the firmware offers decides the commands; the classic analyser gets the classic cycle
    device.DetectFirmware();
    return true;
}

// Goes from the cheapest refusal to the dearest: command line, existing files, calibration, then
// the port, then what the firmware can do. Only after all of these are the points and the range
// set and the cycles run. Keep that order, as it lets a bad request end with status 2 before a
// sweep is started.
int RunFetch(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << kFetchHelp << kBandHelp << kMarkerHelp;
        return kOk;
    }
    FetchOptions o;
    if (!parseFetch(argc, argv, o))
        return kUsage;
    if (const std::string taken = o.overwrite ? std::string() : TakenOfSeries(o.output); !taken.empty()) {
        Error(taken + " exists: the series " + o.output
              + " would replace its files or leave them among the new ones; move them away or give --overwrite");
        return kUsage;
    }

    TCalFile cal;
    // A calibration decides the correction whether or not --raw was given too, as it is set after
    // the whole command line has been read.
    if (!o.calFile.empty()) {
        std::string error;
        if (!LoadCalFile(o.calFile, cal, &error)) {
            Error(error);
            return kUsage;
        }
        if (error = fitToCalibration(cal, o); !error.empty()) {
            Error(error);
            return kUsage;
        }
        // the analyser's own correction never lands under this one
        o.correction = TCorrectionSource::PC;
    }

    ConsoleAnalyser analyser;
    TSweepRecord& record = analyser.record;
    ConsoleUi& ui = analyser.ui;
    TVNADevice& device = analyser.device;
    const std::string& portName = analyser.portName;
    QString linkError;
    // Connected before Open, so a loss while the port is being opened or the firmware asked is
    // caught as well. The text is what later tells a lost link from a plain timeout.
    QObject::connect(&device, &TVNADevice::linkLost, [&](const QString& text) { linkError = text; });
    if (!analyser.Open({o.port, o.device, o.sim, o.cable}))
        return kDeviceFailure;
    // refused before the range or a sweep is sent
    if (const std::string why = pointsRefused(device.Firmware(), device.Family().Name(), o.points); !why.empty()) {
        Error(why);
        return kUsage;
    }
    if (const std::string why = logRefused(device.Firmware(), device.Family().Name(), o); !why.empty()) {
        Error(why);
        return kUsage;
    }
    if (o.correction.Uncorrected()) {
        if (const QString why = device.RawRefusal(); !why.isEmpty()) {
            Error("--raw: " + why.toStdString());
            return kUsage;
        }
    }
    // Points and spacing are set before SendSweep, so they are in place when the range goes out
    // and for every cycle after it.
    device.SetPoints(o.points);
    device.SetLogSweep(o.log);
    if (o.range) {
        // the connected family's limits: refused before anything is sent
        if (const QString problem = device.SendSweep(o.start, o.stop); !problem.isEmpty()) {
            Error(o.bands.Named() + ": " + problem.toStdString());
            return kUsage;
        }
    }

    // Holds the status of the run while it goes on. A failed cycle always sets 1, while a marker
    // or limit result is kept only if nothing failed before. So a failed limit in cycle 1 (status
    // 4) followed by a timeout in cycle 2 ends with 1, and a later good cycle does not reset it.
    int status = kOk;
    for (long cycle = 1; cycle <= o.count; ++cycle) {
        // The wait comes between cycles and not after the last: --count 3 waits twice. A failed
        // cycle is followed by the wait too.
        if (cycle > 1)
            pause(o.interval);
        ui.timedOut = false;
        // Cleared after the wait, so the text seen below belongs to this cycle. A port that closed
        // during the wait is found by the IsOpen test instead.
        linkError.clear();
        if (!device.IsOpen()) {
            // the device is gone: every further cycle would fail the same way
            Error("cycle " + IntText(cycle) + ": " + portName + " is not open");
            return kDeviceFailure;
        }
        if (!FetchSweepFor(device, o.correction)) {
            // A lost link ends the run, as no later cycle could succeed. Without that text the
            // cycle merely failed, so the loop goes on and nothing is written for this number,
            // which leaves a gap in a "{n}" series.
            if (!linkError.isEmpty()) {
                Error("cycle " + IntText(cycle) + ": " + portName + ": " + linkError.toStdString());
                return kDeviceFailure;
            }
            const std::string why = device.CycleMessage().toStdString();
            Error("cycle " + IntText(cycle) + ": timeout" + (why.empty() ? "" : ": " + why));
            status = kDeviceFailure;
            continue;
        }
        // Tested after the sweep but before the record is corrected, printed or written, so no
        // output carries the wrong range.
        if (o.range && device.RangeRefused()) {
            // a file of another range than asked for would be taken for the asked one
            Error(device.CycleMessage().toStdString());
            return kDeviceFailure;
        }
        if (!o.calFile.empty()) {
            std::string error, note;
            // Works on the same record that the markers and the output read below, so it has to
            // come before both.
            if (!ApplyCalibration(cal, record, &error, &note)) {
                Error("cycle " + IntText(cycle) + ": " + error);
                return kUsage;
            }
            // the same for every cycle: said once
            if (!note.empty() && cycle == 1)
                Error(note);
            if (cal.s21 == TS21Model::None && cycle == 1)
                Error("S21 is left uncorrected: the calibration " + o.calFile + " has no thru");
        }
        if (o.markers.Any()) {
            const int m = PrintMarkers(record, o.markers);
            // Output that cannot be written ends the run at once; any other result is only
            // remembered, and the cycle's file is still written.
            if (m == kFileFailure)
                return kFileFailure;
            if (m != kOk && status == kOk)
                status = m;
        }
        if (o.output.empty()) {
            // Standard output already carries the readouts, and a table between them would mix two
            // formats.
            if (o.markers.Any())
                continue;
            // The flush makes a write error show in the stream state, which the next test reads;
            // without it a full disk or closed pipe could go unnoticed until later.
            std::cout << OutputBytes(o.exchange.format, record, o.comment, o.exchange) << std::flush;
            if (!std::cout) {
                Error("cannot write standard output");
                return kFileFailure;
            }
        } else if (!WriteOutput(NumberedName(o.output, cycle), ResolveKind(o.output, o.exchange), record, o.comment,
                                o.exchange)) {
            // every further cycle would fail to write the same way
            return kFileFailure;
        }
    }
    return status;
}

int RunInfo(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << "usage: velquor-cli info (--port N | --device PATH | --sim [--dut CABLE])\n"
                     "Asks the analyser version, info and help, as the program does on connecting, and\n"
                     "prints its model, firmware, its family (original, NanoVNA-D, NanoVNA-H or classic), the\n"
                     "most points one sweep returns, its IF bandwidth where it can say, and the sweep commands\n"
                     "it offers. An analyser that answers none of them is the classic one: 101 points,\n"
                     "sweep and data only.\n"
                     "Exit status: 0 it answered or stayed silent, 1 port failure, 2 usage error.\n";
        return kOk;
    }
    AnalyserChoice choice;
    if (!ParseAnalyserChoice(argc, argv, "info", choice))
        return kUsage;
    ConsoleAnalyser analyser;
    // The port can open and still be lost while the firmware is being asked, so IsOpen is tested
    // again after Open has succeeded.
    if (!analyser.Open(choice) || !analyser.device.IsOpen())
        return kDeviceFailure;
    const std::string& portName = analyser.portName;
    const TFirmwareInfo& f = analyser.device.Firmware();
    // These two are listed for every analyser; the scan commands are added only where the firmware
    // has them.
    std::string sweeps = "sweep, data";
    if (f.hasScan())
        sweeps += ", scan";
    if (f.hasScanBin())
        sweeps += ", scan_bin";
    std::cout << "port:       " << portName << "\n"
              << "model:      "
              << (f.known ? (f.model.empty() ? "-" : f.model) : "unknown (no answer to version, info or help)") << "\n"
              << "firmware:   " << (f.version.empty() ? "-" : f.version) << "\n"
              << "family:     " << analyser.device.Family().Name() << "\n"
              << "points:     " << f.maxPoints << " per sweep command\n"
              << "bandwidth:  "
              << (analyser.device.BandwidthHz() > 0 ? IntText(analyser.device.BandwidthHz()) + " Hz" : "-") << "\n"
              << "commands:   " << sweeps << "\n"
              << std::flush;
    return std::cout ? kOk : kFileFailure;
}

int RunPorts(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << "usage: velquor-cli ports [--all]\n"
                     "One line per serial device present: COM number (or -), device path, description,\n"
                     "USB vendor:product (or -). /dev/ttyACM0..9 are COM 1..10, /dev/ttyUSB0..9 are\n"
                     "COM 11..20; the settings section [ports] may map a number to another device.\n"
                     "--all also lists mapped devices that do not exist, described as \"(absent)\".\n";
        return kOk;
    }
    const bool all = argc == 2 && std::strcmp(argv[1], "--all") == 0;
    // Accepts no argument or --all alone; --all with anything after it is refused, since all is
    // true only for argc 2.
    if (argc != 1 && !all) {
        Error("ports takes no arguments but --all");
        return kUsage;
    }
    // No ConsoleAnalyser is made here, so the command needs a QCoreApplication of its own. The
    // count and the array are declared before it because they must outlive it, and the array ends
    // in a null pointer as argv does.
    int qargc = 1;
    char name[] = "velquor-cli";
    char* qargv[] = {name, nullptr};
    QCoreApplication app(qargc, qargv);
    for (const TSerialDeviceInfo& d : ListSerialDevices()) {
        // a mapping to a device that is not there is no port to open
        if (!d.exists && !all)
            continue;
        const QString description = !d.exists                 ? QStringLiteral("(absent)")
                                    : d.description.isEmpty() ? QStringLiteral("-")
                                                              : d.description;
        QString line = d.comNumber > 0 ? QStringLiteral("COM %1").arg(d.comNumber) : QStringLiteral("-");
        line += '\t' + d.path + '\t' + description + '\t';
        // Both numbers are printed as hexadecimal, padded with zeros to four digits: a vendor 0x12
        // with product 0x3ab gives "0012:03ab".
        line += d.hasUsbId
                    ? QStringLiteral("%1:%2").arg(d.vendorId, 4, 16, QChar('0')).arg(d.productId, 4, 16, QChar('0'))
                    : QStringLiteral("-");
        std::cout << line.toStdString() << '\n';
    }
    // Finding no device is not a failure: the output is then empty and the status still 0.
    return kOk;
}

}   // namespace cli
