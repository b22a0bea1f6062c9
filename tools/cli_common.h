#pragma once
// Shared pieces of velquor-cli: exit statuses, messages, reading a sweep from a
// data or Touchstone file, and writing one by the output's kind.
#include "analysis/filter.h"
#include "analysis/limit.h"
#include "analysis/resonance.h"
#include "data/sweep.h"
#include "data/touchstoneread.h"
#include "sim/simcable.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class TVNADevice;

namespace cli {

enum Exit : int { kOk = 0, kDeviceFailure = 1, kUsage = 2, kFileFailure = 3, kLimitFailed = 4 };

// "velquor-cli: <text>" on standard error.
void Error(std::string_view text);
// The name Error() puts first: velquor --picture draws as velquor.
void SetMessageName(const char* program);

// While one lives on a thread, Error() there appends its line to `into`
// instead: the messages of work done in parallel, printed later in order.
class ErrorCapture {
public:
    explicit ErrorCapture(std::string& into);
    ~ErrorCapture();
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;
    // Where this thread's messages go; null for standard error.
    static std::string* Current();

private:
    std::string* m_previous;
};

enum class OutputKind { DataFile, OnePort, TwoPort, Table, Unknown };
// By extension, in any letter case: .csv, .s1p, .s2p.
OutputKind KindOf(const std::string& fileName);

// How an output is written, from the options convert, fetch and render share.
// Touchstone is written standard, for other tools, unless --classic asks for
// the window's classic export.
struct OutputOptions {
    bool standard = false;                     // --standard given (convert --to: Touchstone stays Touchstone)
    bool classic = false;                      // --classic: the classic export's layout
    OutputKind format = OutputKind::Unknown;   // --format or --table; Unknown: by extension
    std::string date;                          // named in standard files; empty: the moment of writing
};

enum class OptionTaken { No, Yes, Bad };
// Takes argv[i] when it is --standard, --classic, --table or --format KIND
// (moving i past the value): Yes, or Bad after reporting a bad value or
// --standard with --classic; No leaves it to the caller.
OptionTaken TakeOutputOption(int argc, char** argv, int& i, OutputOptions& o);

// The kind an output file gets: --format, else its extension. Unknown (after
// an error on standard error) when neither tells, or when --standard or
// --classic asks for Touchstone and the kind is not.
OutputKind ResolveKind(const std::string& fileName, const OutputOptions& o);

// The bytes the program itself would write for this kind; Unknown gives the
// two-port Touchstone of standard output.
std::string OutputBytes(OutputKind kind, const TSweepRecord& record, std::string_view comment,
                        const OutputOptions& o = {});

// Writes through a temporary name; on failure reports on standard error.
bool WriteOutput(const std::string& fileName, const TSweepRecord& record, std::string_view comment);
bool WriteOutput(const std::string& fileName, OutputKind kind, const TSweepRecord& record, std::string_view comment,
                 const OutputOptions& o);

// A sweep read from a file: a native data file, or Touchstone by the name's .sNp or .ts.
struct InputSweep {
    TSweepRecord record;
    std::string comment;
    bool touchstone = false;
    bool complete = true;                  // false: a data file whose missing samples read as zeros
    bool reverseValues = false;            // a Touchstone file's Sij or Sjj of the pair, which the sweep drops
    std::string dropped = "S12 and S22";   // what reverseValues names; of more ports, the rest of them too
};
// A native data file, the table (--table, the window's CSV export), or
// Touchstone by the name's .sNp or .ts. Reports a refused file on standard
// error. With partial, a data file that lacks rows is taken with zeros, and
// standard error says how many. ports (--ports I,J) picks the pair of a
// Touchstone file that becomes S11 and S21.
bool LoadInput(const std::string& fileName, bool partial, InputSweep& out, TPortPair ports = {});
// Takes argv[i] when it is --ports I,J (moving i past the value): Yes, or Bad
// after reporting a bad pair; No leaves it to the caller.
OptionTaken TakePortsOption(int argc, char** argv, int& i, TPortPair& out);
// Says on standard error that an input's S12 and S22 did not go into output.
void NoteDroppedReverse(const std::string& input, const InputSweep& in, const std::string& output, OutputKind kind);

// Whether two names are one file: the same device and inode, or, where either
// is missing, the same path once links and dots are resolved.
bool SameFile(const std::string& a, const std::string& b);

// Whether DIR is a folder, said on standard error when it is not.
bool CheckOutputFolder(const std::string& dir);

// One --to run over many files: names each output and counts the failures.
class Batch {
public:
    Batch(const std::string& dir, const std::vector<std::string>& inputs);
    // DIR/NAME.EXT for the input's name without its folder and last extension;
    // empty (after saying why) when that is one of the inputs or an output
    // this run has already named, since neither may be replaced.
    std::string OutputFor(const std::string& input, const std::string& ext);
    void Failed() { ++m_failed; }
    // The run's exit status; standard error says how many files failed.
    int Finish() const;

private:
    std::string m_dir;
    std::set<std::string> m_inputs;
    std::set<std::pair<unsigned long long, unsigned long long>> m_inputNodes;   // device, inode
    std::set<std::string> m_outputs;
    int m_total = 0;
    int m_failed = 0;
};

// --marker F (repeatable), --search, --csv, --limit RULE and --limits FILE (both repeatable),
// --delay PS, --filter [KIND], --resonances [VSWR] and --match F (repeatable): the readouts fetch and
// convert print for a sweep.
struct MarkerOptions {
    std::vector<double> markerHz;
    bool search = false;
    bool csv = false;
    std::vector<Limit> limits;
    double delayPs = 0.0;   // --delay: a line's one-way delay taken out before the readouts
    bool filter = false;    // --filter [lp|hp|bp|bs]: without a kind it is recognised
    std::optional<FilterKind> filterKind;
    bool resonances = false;   // --resonances [VSWR]
    double resonanceVswr = kResonanceVswr;
    std::vector<double> matchHz;   // --match F: the L-networks at the point nearest F
    bool Any() const;
};
// Those options' lines for a command's --help.
extern const char* const kMarkerHelp;
OptionTaken TakeMarkerOption(int argc, char** argv, int& i, MarkerOptions& o);
// After parsing: false (said on standard error) for --csv or --delay with nothing to act on.
bool CheckMarkerOptions(const MarkerOptions& o);
// The marker table, search markers and limit lines of one sweep on standard
// output: kOk, kLimitFailed when a limit failed or could not be checked, or
// kFileFailure when standard output cannot be written.
int PrintMarkers(const TSweepRecord& record, const MarkerOptions& o);

// The local date and time as standard files name it: "2025-03-14T10:22:05".
std::string Now();

// A number typed on the command line, with a point or a comma.
bool ParseNumberArg(std::string_view text, double& out);

// The analyser a device command names: --port N, --device PATH or --sim, exactly one;
// --sim may have --dut CABLE connected.
struct AnalyserChoice {
    int port = 0;
    std::string device;
    bool sim = false;
    std::optional<SimCable> cable;
};
// Takes nothing but those options after argv[0]; says what is wrong on standard error.
bool ParseAnalyserChoice(int argc, char** argv, std::string_view command, AnalyserChoice& out);

int RunCal(int argc, char** argv);
int RunCapture(int argc, char** argv);
int RunCalibrate(int argc, char** argv);
// Corrects a raw sweep with a calibration file (convert --cal); false after saying why.
bool CorrectWithCalFile(const std::string& calFile, const std::string& rawName, TSweepRecord& sweep);
int RunConvert(int argc, char** argv);
int RunFetch(int argc, char** argv);
int RunPorts(int argc, char** argv);
int RunInfo(int argc, char** argv);
int RunTdr(int argc, char** argv);

}   // namespace cli
