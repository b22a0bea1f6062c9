// velquor-cli tdr: a sweep's S11 in time, as distance and impedance along a line.
#include "tools/cli_common.h"
#include "tools/cli_gate.h"

#include "analysis/numtext.h"
#include "analysis/sample.h"
#include "analysis/timedomain.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace cli {
namespace {

const char* kTdrHelp =
    "usage: velquor-cli tdr FILE [--mode MODE] [--window NAME] [--vf F] [--peaks [--min-rho R]] [--csv]\n"
    "       [--gate A:B[:WINDOW]] [--ports I,J]\n"
    "       velquor-cli tdr --port N|--device PATH|--sim [--dut CABLE] [--range START_MHZ STOP_MHZ]\n"
    "       [--points N] [OPTIONS]\n"
    "Shows S11 of FILE (a data file or Touchstone, as convert reads it: --ports I,J takes Sii of a\n"
    "file of more ports), or of one sweep measured\n"
    "as velquor-cli fetch measures it (fetch's analyser, --dut, --range and --points options;\n"
    "the analyser's own range and 101 points unless given), in time: one row per time step\n"
    "from the port on, DISTANCE_M RHO, and with the step response also OHMS, the line\n"
    "impedance 50 (1 + rho) / (1 - rho). A # line first names the mode, window, velocity\n"
    "factor, the resolution and how far the response reaches before it wraps round. On the\n"
    "simulated analyser, for instance: tdr --sim --dut line:10+open --range 1 1001 --points 1001.\n"
    "--mode lowpass-impulse (the default), lowpass-step or bandpass (|rho|, any sweep). Low-pass\n"
    "needs the sweep on the harmonic grid, start = step (start = stop / points); another sweep is\n"
    "extrapolated to DC and resampled as scikit-rf's extrapolate_to_dc does, and standard error says so.\n"
    "--window rect, hann, hamming, kaiser (kaiser:6) or kaiser:BETA (0 minimum, 6 normal, 13 maximum).\n"
    "--vf F velocity factor of the line, 0 < F <= 1 (default 0.66, solid PE; foam PE 0.82-0.85,\n"
    "PTFE 0.70, air 1.00). Distance = time x c x F / 2, the reflection's way there and back.\n"
    "--peaks prints the reflections instead, largest first, DISTANCE_M RHO (|rho| of the impulse\n"
    "peak, 0-1) for each at least --min-rho R (default 0.05).\n"
    "--csv writes comma-separated rows under the header distance_m,rho (distance_m,rho,ohm for the\n"
    "step), without the # line.\n";
// Kept apart from kTdrHelp because RunTdr prints the help of the gate option between the two.
const char* kTdrStatus =
    "Exit status: 0 done, 1 analyser or port failure, 2 usage error (also a gate this sweep cannot\n"
    "take), 3 the file could not be read or the sweep not transformed.\n";

struct TdrArgs {
    std::string file;
    TPortPair ports;
    // --port, --device or --sim: measured by fetch with these options instead of read from a file
    std::vector<std::string> fetch;
    // Not the same as fetch being filled: --range, --points and --dut go into fetch too but name
    // no analyser, and parseTdr refuses them when they stand alone.
    bool fromAnalyser = false;
    TdrOptions options;
    double vf = 0.66;
    double minRho = 0.05;
    bool peaks = false;
    // Needed because minRho has a default; the value alone cannot show that the option was typed,
    // even as 0.05.
    bool minRhoGiven = false;
    bool csv = false;
    GateOption gate;
};

// On success i stands on the value, so the caller's loop goes on behind it. On failure i has not
// moved and argv[i] is still the option to name.
bool takeValue(int argc, char** argv, int& i, std::string& out)
{
    if (i + 1 >= argc) {
        Error(std::string("tdr: ") + argv[i] + " needs a value");
        return false;
    }
    out = argv[++i];
    return true;
}

// The value after option argv[i], read by parse; else says what is accepted.
template <class T, class Parse>
bool takeParsed(int argc, char** argv, int& i, T& out, Parse parse, const char* accepted)
{
    std::string v;
    if (!takeValue(argc, argv, i, v))
        return false;
    if (parse(v, out))
        return true;
    // takeValue has moved i onto the value, so the option's own name is one place back.
    Error(std::string("tdr: ") + argv[i - 1] + " " + v + " is not " + accepted);
    return false;
}

bool parseTdr(int argc, char** argv, TdrArgs& o)
{
    // Makes the check for numbers up to 1, with 0 allowed or not: --min-rho takes 0, --vf does
    // not, as a line with velocity factor 0 has no length. NaN fails the comparisons and is
    // refused by both.
    const auto fraction = [](bool zero) {
        return [zero](const std::string& v, double& out) {
            return ParseNumberArg(v, out) && (zero ? out >= 0.0 : out > 0.0) && out <= 1.0;
        };
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const OptionTaken gate = TakeGateOption(argc, argv, i, "tdr", o.gate);
        if (gate != OptionTaken::No) {
            if (gate == OptionTaken::Bad)
                return false;
            continue;
        }
        if (const OptionTaken ports = TakePortsOption(argc, argv, i, o.ports); ports != OptionTaken::No) {
            if (ports == OptionTaken::Bad)
                return false;
            continue;
        }
        bool ok = true;
        // fetch's own options, checked by fetch itself
        const int values = a == "--range"                                                          ? 2
                           : (a == "--port" || a == "--device" || a == "--dut" || a == "--points") ? 1
                                                                                                   : 0;
        if (a == "--sim" || values > 0) {
            // The last value would stand at i + values, which must be below argc. With argc 4 and
            // --range at 2 there is only one value, 2 + 2 reaches 4, and it is refused. --sim
            // takes none and always passes.
            if (i + values >= argc) {
                Error("tdr: " + a + " needs " + (values == 2 ? "two values" : "a value"));
                return false;
            }
            o.fromAnalyser = o.fromAnalyser || a == "--sim" || a == "--port" || a == "--device";
            // Starts at 0 to copy the option together with its values, in the order typed, as
            // measure hands them to fetch.
            for (int k = 0; k <= values; ++k)
                o.fetch.emplace_back(argv[i + k]);
            i += values;
            continue;
        }
        if (a == "--peaks") {
            o.peaks = true;
        } else if (a == "--csv") {
            o.csv = true;
        } else if (a == "--mode") {
            ok = takeParsed(argc, argv, i, o.options.mode, parseTdrMode,
                            "a mode: lowpass-impulse, lowpass-step or bandpass");
        } else if (a == "--window") {
            ok = takeParsed(argc, argv, i, o.options.window, parseWindow,
                            "a window: rect, hann, hamming, kaiser or kaiser:BETA (0 to 100)");
        } else if (a == "--vf") {
            ok = takeParsed(argc, argv, i, o.vf, fraction(false),
                            "a velocity factor: a number above 0, at most 1 (0.66 solid PE)");
        } else if (a == "--min-rho") {
            ok = takeParsed(argc, argv, i, o.minRho, fraction(true), "a reflection: a number from 0 to 1");
            o.minRhoGiven = true;
        } else if (a.size() > 1 && a[0] == '-') {
            Error("tdr: unknown option " + a);
            return false;
        } else if (o.file.empty()) {
            o.file = a;
        } else {
            Error("tdr reads one FILE; " + a + " is one more");
            return false;
        }
        if (!ok)
            return false;
    }
    // These checks wait until all arguments are read, because each concerns a pair of options that
    // may come in either order.
    if (o.fromAnalyser && !o.file.empty()) {
        Error("tdr reads FILE or measures with --port, --device or --sim, not both");
        return false;
    }
    if (o.fromAnalyser && o.ports.chosen()) {
        Error("tdr: --ports picks two ports of a Touchstone FILE; the analyser measures S11 and S21");
        return false;
    }
    if (!o.fetch.empty() && !o.fromAnalyser) {
        Error("tdr: " + o.fetch.front() + " is for an analyser: give --port N, --device PATH or --sim");
        return false;
    }
    if (o.file.empty() && !o.fromAnalyser) {
        Error("tdr needs a FILE, or an analyser (see velquor-cli tdr --help)");
        return false;
    }
    if (o.minRhoGiven && !o.peaks) {
        Error("tdr: --min-rho is the threshold of --peaks: give --peaks too");
        return false;
    }
    return true;
}

std::string headLine(const TdrArgs& o, const TdrResult& r)
{
    // The resolution and the alias-free reach are times in the result; they are turned into metres
    // with the same velocity factor as the rows, so the line and the table agree.
    return std::string("# ") + tdrModeName(o.options.mode) + ", window " + windowName(o.options.window) + ", vf "
           + shortestText(o.vf) + ", resolution " + fixedText(distanceMetres(r.resolution, o.vf), 4)
           + " m, alias-free to " + fixedText(distanceMetres(r.aliasFree, o.vf), 2) + " m"
           + (o.gate.given ? ", " + GateText(o.gate) : std::string()) + "\n";
}

std::string rows(const TdrArgs& o, const TdrResult& r)
{
    const bool step = o.options.mode == TdrMode::LowpassStep;
    std::ostringstream out;
    if (o.csv)
        out << (step ? "distance_m,rho,ohm\n" : "distance_m,rho\n");
    else
        out << headLine(o, r);
    // Printing starts in the middle of the response, at the port, and leaves out the half before
    // it: of 8 values, those at 4 to 7 become rows.
    for (size_t i = r.value.size() / 2; i < r.value.size(); ++i) {
        const double metres = distanceMetres(r.TimeAt(i), o.vf);
        const double rho = r.value[i];
        if (o.csv) {
            out << csvNumber(metres) << ',' << csvNumber(rho);
            if (step)
                out << ',' << csvNumber(stepImpedance(rho));
        } else {
            out << fixedText(metres, 4) << ' ' << fixedText(rho, 6);
            // The step response alone gives a third column. By the formula in the help, rho 0 is
            // 50 ohms and rho 0.5 is 150.
            if (step)
                out << ' ' << fixedText(stepImpedance(rho), 3);
        }
        out << '\n';
    }
    return out.str();
}

std::string peakLines(const TdrArgs& o, const TdrResult& r)
{
    std::ostringstream out;
    // Peaks have two columns in every mode, so the header here never names ohm, unlike the one in
    // rows.
    out << (o.csv ? std::string("distance_m,rho\n") : headLine(o, r));
    for (const TdrPeak& p : findPeaks(r, o.minRho))
        if (o.csv)
            out << csvNumber(distanceMetres(p.seconds, o.vf)) << ',' << csvNumber(p.rho) << '\n';
        else
            out << fixedText(distanceMetres(p.seconds, o.vf), 4) << ' ' << fixedText(p.rho, 4) << '\n';
    return out.str();
}

// A private folder for the measured sweep, removed with this object.
class ScratchFolder {
public:
    // RunTdr makes one on every run, also when it reads a file. A failure only leaves the path
    // empty, which matters, and is reported, when there is a sweep to measure.
    ScratchFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velquor-tdr-XXXXXX";
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    // Not copyable, since the first copy destroyed would remove the folder under the others.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// One sweep measured through fetch itself into file, so that its deadlines,
// refusals and messages are fetch's; fetch's exit status.
int measure(const TdrArgs& o, const std::string& file)
{
    // The first argument stands for the command's name, as in a call from the shell. The user's
    // options follow, then the output file.
    std::vector<std::string> args{"fetch"};
    args.insert(args.end(), o.fetch.begin(), o.fetch.end());
    args.insert(args.end(), {"-o", file});
    // The pointers lead into the strings of args, so args must not change between here and the end
    // of RunFetch.
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return RunFetch(static_cast<int>(args.size()), argv.data());
}

}   // namespace

int RunTdr(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << kTdrHelp << kGateHelp << kTdrStatus;
        return kOk;
    }
    TdrArgs o;
    if (!parseTdr(argc, argv, o))
        return kUsage;
    // Lives until RunTdr returns, by whichever way, so the measured file is there for LoadInput
    // and is removed after a failure too.
    ScratchFolder scratch;
    if (o.fromAnalyser) {
        if (scratch.Path().empty()) {
            Error(std::string("tdr: cannot make a scratch folder: ") + std::strerror(errno));
            return kFileFailure;
        }
        o.file = scratch.Path() + "/measured.s2p";
        // Fetch has its own messages, so its status is returned without another one; an analyser
        // failure keeps its number.
        if (const int status = measure(o, o.file); status != kOk)
            return status;
    }
    InputSweep in;
    // The false refuses a file that lacks rows: there is no --partial here, and zeros in place of
    // samples would change the whole response.
    if (!LoadInput(o.file, false, in, o.ports))
        return kFileFailure;
    // what messages call the sweep
    const std::string name = o.fromAnalyser ? std::string("the sweep measured") : o.file;
    // hz and s run in parallel, one entry per point; the gate and the transform both take them as
    // a pair.
    const std::vector<double> hz = SweepFrequencies(in.record);
    std::vector<Complex> s;
    s.reserve(in.record.S11Data.size());
    for (const TVNASample& v : in.record.S11Data)
        s.push_back(toComplex(v));
    // Before the transform, because the gate works on the sweep over frequency and leaves its
    // result in s.
    if (o.gate.given)
        if (const int status = ApplyGate(o.gate, o.vf, "tdr", name, hz, s); status != kOk)
            return status;
    // A copy, so that o keeps the mode the user asked for while the transform may use another.
    TdrOptions options = o.options;
    if (o.peaks && options.mode == TdrMode::LowpassStep)
        options.mode = TdrMode::LowpassImpulse;   // a step's reflections are the impulse's peaks
    const TdrResult r = timeResponse(s, hz, options);
    if (!r.error.empty()) {
        Error("tdr: " + name + ": " + r.error);
        return kFileFailure;
    }
    // Only a notice: the run goes on, and the rows on standard output stay free of it. A sweep
    // from 1 to 1000 MHz in 101 points has a step of 9.99 MHz, so it is resampled; the start
    // suggested is 1000 / 101, about 9.901 MHz.
    if (r.interpolated)
        Error("tdr: " + name + " starts at " + mhzText(hz.front()) + " MHz, not at its step of "
              + mhzText((hz.back() - hz.front()) / static_cast<double>(hz.size() - 1))
              + " MHz: extrapolated to DC and resampled; a sweep from stop / points ("
              + mhzText(hz.back() / static_cast<double>(hz.size())) + " MHz) needs neither");
    std::cout << (o.peaks ? peakLines(o, r) : rows(o, r));
    // Flushed before the test, since a full disk or a closed pipe may show only when the buffer is
    // written out. Without this the run could return 0 with rows missing.
    std::cout.flush();
    if (!std::cout) {
        Error("tdr: standard output could not be written");
        return kFileFailure;
    }
    return kOk;
}

}   // namespace cli
