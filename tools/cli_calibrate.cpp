// velquor-cli calibrate: a calibration file from measured standards, and the
// correction convert --cal makes with one.
#include "tools/cli_common.h"

#include "calibration/calfile.h"
#include "data/fileio.h"
#include "data/numfmt.h"
#include "data/settings.h"
#include "data/touchstoneread.h"

#include <cstring>
#include <iostream>

namespace cli {
namespace {

// Builds a calibration file from sweeps of the standards, and applies such a file to a raw sweep.
// RunCalibrate reads the short first, because its frequencies become the grid the other standards
// have to match. Raw traces, kit and measured reflections gather in one TCalFile, which must pass
// SolveErrorTerms before it is written. CorrectWithCalFile is the separate way in for convert: it
// loads a finished file and changes the caller's sweep in place.
const char* kCalibrateHelp =
    "usage: velquor-cli calibrate -o CAL --short S --open O --load L [--thru T [--response]]\n"
    "       [--isolation I] [--kit NAME | --kit-file F] [--short-s1p F] [--open-s1p F] [--load-s1p F]\n"
    "Makes a calibration file CAL from the raw (uncorrected) standards, each a sweep file (a\n"
    "data file or Touchstone), all at the same points: S11 of the short, open and load on\n"
    "port 1; with --thru, the thru's S11 and S21 give the enhanced response correction of S21\n"
    "(source and load match; --response: the thru's tracking only); --isolation, S21 with both\n"
    "ports terminated, is taken off S21. convert --cal CAL RAW OUT corrects a raw sweep with it.\n"
    "The standards are ideal unless a kit describes them: --kit-file F, one \"key value\" per\n"
    "line (# starts a comment), or --kit NAME, the section [kit NAME] of the settings file with\n"
    "\"key=value\" lines. Keys (a missing one is 0; z0 and load_r are 50 unless given):\n"
    "  open_c0 fF, open_c1 1e-27 F/Hz, open_c2 1e-36 F/Hz^2, open_c3 1e-45 F/Hz^3\n"
    "  short_l0 pH, short_l1 1e-24 H/Hz, short_l2 1e-33 H/Hz^2, short_l3 1e-42 H/Hz^3\n"
    "  open_delay, short_delay, load_delay, thru_delay ps; open_loss, short_loss, thru_loss GOhm/s\n"
    "  open_z0, short_z0, thru_z0 Ohm; load_r Ohm, load_l pH\n"
    "--short-s1p, --open-s1p, --load-s1p F: that standard's own reflection as measured data (a\n"
    "one-port Touchstone file, interpolated onto the standards' points, covering them all)\n"
    "instead of the kit's model.\n"
    "Exit status: 0 done, 2 usage error, 3 a file could not be read or written, or the\n"
    "standards do not make a calibration.\n";

// An empty string means the option was not given. takeValue refuses empty values, so the two cases
// cannot be confused.
struct CalibrateOptions {
    std::string out, shortFile, openFile, loadFile, thruFile, isolationFile, kitName, kitFile;
    std::string shortData, openData, loadData;   // the standards' own reflections, .s1p
    bool response = false;
};

// Moves i onto the value only on success, so both messages can still name the option through
// argv[i]. The target string doubles as the record that the option was seen: if it already holds
// text, the option is a repeat.
bool takeValue(int argc, char** argv, int& i, std::string& into)
{
    if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        Error(std::string("calibrate: ") + argv[i] + " needs a file");
        return false;
    }
    if (!into.empty()) {
        Error(std::string("calibrate: ") + argv[i] + " given twice");
        return false;
    }
    into = argv[++i];
    return true;
}

bool parseCalibrate(int argc, char** argv, CalibrateOptions& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Options with a value differ only in the string they fill, so the name is turned into a
        // pointer and takeValue does the rest. Null is left for --response, which has no value,
        // and for unknown words.
        std::string* value = a == "-o"            ? &o.out
                             : a == "--short"     ? &o.shortFile
                             : a == "--open"      ? &o.openFile
                             : a == "--load"      ? &o.loadFile
                             : a == "--thru"      ? &o.thruFile
                             : a == "--isolation" ? &o.isolationFile
                             : a == "--kit"       ? &o.kitName
                             : a == "--kit-file"  ? &o.kitFile
                             : a == "--short-s1p" ? &o.shortData
                             : a == "--open-s1p"  ? &o.openData
                             : a == "--load-s1p"  ? &o.loadData
                                                  : nullptr;
        if (value) {
            if (!takeValue(argc, argv, i, *value))
                return false;
        } else if (a == "--response") {
            o.response = true;
        } else {
            Error("calibrate: unknown argument " + a + " (see velquor-cli calibrate --help)");
            return false;
        }
    }
    if (o.out.empty() || o.shortFile.empty() || o.openFile.empty() || o.loadFile.empty()) {
        Error("calibrate needs -o CAL, --short, --open and --load");
        return false;
    }
    // Both sources fill the same kit, so only one may be named.
    if (!o.kitName.empty() && !o.kitFile.empty()) {
        Error("calibrate: --kit or --kit-file, not both");
        return false;
    }
    // Both options act on S21, which is corrected only with a thru. When both are given without
    // one, the message names --response.
    if ((o.response || !o.isolationFile.empty()) && o.thruFile.empty()) {
        Error(std::string("calibrate: ") + (o.response ? "--response" : "--isolation") + " needs --thru");
        return false;
    }
    return true;
}

// Keeps one value per sample in sweep order, so index i of a trace belongs to index i of the
// frequencies.
std::vector<CalComplex> trace(const TVNADataFld& samples)
{
    std::vector<CalComplex> out;
    out.reserve(samples.size());
    for (const TVNASample& s : samples)
        out.emplace_back(s.re, s.im);
    return out;
}

// One standard's sweep, which must lie on the first one's points.
bool loadStandard(const std::string& file, bool needS21, const std::vector<double>& hz, TSweepRecord& out)
{
    InputSweep in;
    // The false refuses a data file that lacks rows; otherwise its missing samples would enter the
    // calibration as zeros.
    if (!LoadInput(file, false, in))
        return false;
    if (needS21 && !in.record.HasS21) {
        Error(file + ": has no S21 (a thru or isolation standard needs a two-port sweep)");
        return false;
    }
    const std::vector<double> own = SweepFrequencies(in.record);
    // An empty grid is passed for the short alone, as there is nothing to compare it with yet. For
    // the others a different grid is an error, not a cause to interpolate: the raw traces are
    // later combined point by point.
    if (!hz.empty() && !SameGrid(own, hz)) {
        Error(file + ": its " + IntText(own.size()) + " points are not the short's " + IntText(hz.size())
              + " (every standard is measured at the same points)");
        return false;
    }
    out = std::move(in.record);
    return true;
}

// With neither option the kit keeps the values it was created with and the result is true. For
// --kit, the settings file is read whole and the named section is then picked from its text;
// whichever step fails leaves its reason in error.
bool loadKit(const CalibrateOptions& o, TCalKit& kit)
{
    std::string error;
    if (!o.kitFile.empty() && !LoadKitFile(o.kitFile, kit, &error)) {
        Error(error);
        return false;
    }
    if (!o.kitName.empty()) {
        std::string text;
        if (!ReadTextFile(IniFileName(), text, &error)
            || !KitFromSettingsText(text, IniFileName(), o.kitName, kit, &error)) {
            Error(error);
            return false;
        }
    }
    return true;
}

// A standard's own reflection from a one-port Touchstone file, at the standards' points.
bool loadActual(const std::string& file, const std::vector<double>& hz, std::vector<CalComplex>& out)
{
    // No file is not a failure: out stays empty, and the standard is then described by the kit.
    if (file.empty())
        return true;
    if (TouchstonePorts(file) != 1) {
        Error(file + ": a standard's data is a one-port Touchstone file (.s1p)");
        return false;
    }
    const TTouchstoneResult r = LoadTouchstone(file);
    if (!r.ok) {
        Error(r.errorText);
        return false;
    }
    std::string error;
    // The file may have its own points, unlike the raw standards, but has to span theirs: data
    // from 1 to 100 MHz cannot serve standards swept up to 300 MHz.
    if (!InterpolateTrace(SweepFrequencies(r.sweep), trace(r.sweep.S11Data), hz, out, file, &error)) {
        Error("calibrate: " + error + " (a standard's data must cover the standards' sweep)");
        return false;
    }
    return true;
}

}   // namespace

int RunCalibrate(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << kCalibrateHelp;
        return kOk;
    }
    CalibrateOptions o;
    if (!parseCalibrate(argc, argv, o))
        return kUsage;
    TCalFile cal;
    // The kit comes before the sweeps, so a bad kit file or section name is reported without
    // reading any of them.
    if (!loadKit(o, cal.kit))
        return kFileFailure;
    TSweepRecord shortSweep, openSweep, loadSweep, thruSweep, isolationSweep;
    if (!loadStandard(o.shortFile, false, {}, shortSweep))
        return kFileFailure;
    // Has to be set before the next loads, which compare their own points with it.
    cal.hz = SweepFrequencies(shortSweep);
    if (!loadStandard(o.openFile, false, cal.hz, openSweep) || !loadStandard(o.loadFile, false, cal.hz, loadSweep))
        return kFileFailure;
    cal.shortRaw = trace(shortSweep.S11Data);
    cal.openRaw = trace(openSweep.S11Data);
    cal.loadRaw = trace(loadSweep.S11Data);
    if (!o.thruFile.empty()) {
        if (!loadStandard(o.thruFile, true, cal.hz, thruSweep))
            return kFileFailure;
        // Reached only with a thru. --response selects the model that uses the thru's tracking
        // only; without it the thru's S11 also counts, for the load match.
        cal.s21 = o.response ? TS21Model::Response : TS21Model::Enhanced;
        cal.thru11 = trace(thruSweep.S11Data);
        cal.thru21 = trace(thruSweep.S21Data);
    }
    if (!o.isolationFile.empty()) {
        if (!loadStandard(o.isolationFile, true, cal.hz, isolationSweep))
            return kFileFailure;
        // Only S21 of this sweep is kept, as isolation is what gets through with both ports
        // terminated.
        cal.isolation = trace(isolationSweep.S21Data);
    }
    if (!loadActual(o.shortData, cal.hz, cal.shortActual) || !loadActual(o.openData, cal.hz, cal.openActual)
        || !loadActual(o.loadData, cal.hz, cal.loadActual))
        return kFileFailure;
    std::string error;
    TErrorTerms terms;
    // A trial solve: terms is not used afterwards, and the file receives the standards in cal.
    // Standards that give no solution are thus refused before an output is written.
    if (!SolveErrorTerms(cal, terms, &error)) {
        Error("calibrate: " + error);
        return kFileFailure;
    }
    if (!WriteCalFile(o.out, cal, &error)) {
        Error(error);
        return kFileFailure;
    }
    return kOk;
}

// Two steps that can fail, each with its own kind of message: a calibration that does not load is
// reported as it stands, while one that does not fit the sweep is reported under the raw file's
// name. The caller has to stop on false and not write the sweep.
bool CorrectWithCalFile(const std::string& calFile, const std::string& rawName, TSweepRecord& sweep)
{
    TCalFile cal;
    std::string error, note;
    if (!LoadCalFile(calFile, cal, &error)) {
        Error(error);
        return false;
    }
    if (!ApplyCalibration(cal, sweep, &error, &note)) {
        Error(rawName + ": " + error);
        return false;
    }
    // A note comes with success, for instance that error terms were interpolated, so it is printed
    // and the function goes on.
    if (!note.empty())
        Error(rawName + ": " + note);
    // A one-port calibration used on a two-port sweep corrects S11 alone. The result is still
    // accepted, but the user is told that the two traces now differ in kind.
    if (cal.s21 == TS21Model::None && sweep.HasS21)
        Error(rawName + ": S21 is left as measured (the calibration " + calFile + " has no thru)");
    return true;
}

}   // namespace cli
