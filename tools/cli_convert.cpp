// velquor-cli convert: data and Touchstone files into each other, one file or many.
#include "tools/cli_common.h"
#include "tools/cli_gate.h"

#include "data/numfmt.h"
#include "data/touchstoneread.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iostream>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace cli {
namespace {

// Converts sweeps between data files, tables and Touchstone, one at a time or a folder's worth in
// parallel. parseConvert collects the options and rejects combinations that contradict each other,
// so the later code can rely on them. RunConvert handles a single input, which may be corrected,
// gated, written and read out, in that order; with --to it hands over to convertMany, which has
// neither correction nor readouts. Both paths share LoadInput, ApplyGate and WriteOutput.
const char* kConvertHelp =
    "usage: velquor-cli convert IN OUT [--classic] [--table | --format KIND] [--partial]\n"
    "       [--ports I,J] [--gate A:B[:WINDOW] [--vf F]] [--cal CAL]\n"
    "       velquor-cli convert --to DIR [--standard | --classic] [--format KIND] [--partial]\n"
    "       [--ports I,J] FILE...\n"
    "Reads IN, a native data file, a table (--table, the window's export CSV) or a Touchstone\n"
    "file (version 1 .s1p, .s2p, ... .sNp, or version 2.0 .ts: any unit, RI, MA or DB, any\n"
    "reference resistance, per port in version 2.0, brought to 50 ohms; full, lower or upper\n"
    "matrices), and writes OUT by its extension:\n"
    "  .csv  native data file   .s1p  Touchstone one port   .s2p  Touchstone two ports\n"
    "--format KIND writes csv (the native data file), s1p, s2p or table whatever OUT is called.\n"
    "--table (--format table) writes a spreadsheet table: one comma-separated row per point\n"
    "with frequency in Hz, S11 re and im, dB, phase, VSWR, R and X, and S21 dB and phase.\n"
    "Touchstone is written as other tools expect it (Hz with every digit, RI with nine digits,\n"
    "S11 S21 S12 S22 in two-port files, S12 and S22 written as 0); --standard says so too.\n"
    "--classic writes .s1p and .s2p as the window's classic export: MHz, magnitudes to three\n"
    "decimals, a two-port file of S11 and S21 only, which other tools do not read.\n"
    "A two-port Touchstone file's S12 and S22 are not carried over (this analyser measures\n"
    "S11 and S21); standard error says so when the file had any. OUT may not be IN itself.\n"
    "Of a file of more than two ports, ports 1 and 2 become S11 and S21; --ports I,J picks\n"
    "another pair: S11 = Sii and S21 = Sji (also of a two-port file: --ports 2,1).\n"
    "A data file that lacks rows is refused; --partial takes it, writes the missing samples\n"
    "as zeros and says how many.\n"
    "--to DIR converts every FILE into DIR in one run, each named after its FILE: without\n"
    "--format a data file becomes .s2p (.s1p for a sweep without S21) and a Touchstone file a\n"
    "data file (.csv), or Touchstone with --standard or --classic; a table gets .txt. A file\n"
    "that fails is reported and the others go on.\n"
    "With --gate, S11 is written (and read out) gated; --vf F is the line's velocity factor for\n"
    "it, 0 < F <= 1 (default 0.66); S21 is written as it was.\n"
    "With --cal CAL (a file of velquor-cli calibrate), IN is a raw sweep and is corrected\n"
    "first: S11, and S21 where CAL has a thru. A sweep at other points inside CAL's range gets\n"
    "its error terms interpolated (standard error says so); one reaching outside is refused.\n"
    "velquor-cli convert IN [OUT] with --marker, --search, --limit or --limits prints their\n"
    "readouts of IN's sweep on standard output (after writing OUT when given).\n"
    "Exit status: 0 done, 2 usage error (also OUT the same file as IN), 3 a file could not be\n"
    "read, converted or written (with --to: any of them), 4 a limit failed or could not be\n"
    "checked.\n";

struct ConvertOptions {
    OutputOptions output;
    bool partial = false;
    TPortPair ports;
    std::string toDir;
    std::vector<std::string> files;
    MarkerOptions markers;
    GateOption gate;
    double vf = 0.66;
    // Kept apart from vf because a typed 0.66 looks the same as the default.
    bool vfGiven = false;
    std::string calFile;
};

// Offers each word to the shared option parsers in turn. Yes means the word is used up and i
// already stands on its value, Bad means the error has been reported, and No passes the word on.
// What nobody claims is one of convert's own options or a file name. Rules that involve several
// options wait until the loop is done, so the order on the command line does not matter.
bool parseConvert(int argc, char** argv, ConvertOptions& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const OptionTaken taken = TakeOutputOption(argc, argv, i, o.output);
        if (taken == OptionTaken::Bad)
            return false;
        if (taken == OptionTaken::Yes)
            continue;
        const OptionTaken marker = TakeMarkerOption(argc, argv, i, o.markers);
        if (marker == OptionTaken::Bad)
            return false;
        if (marker == OptionTaken::Yes)
            continue;
        const OptionTaken ports = TakePortsOption(argc, argv, i, o.ports);
        if (ports == OptionTaken::Bad)
            return false;
        if (ports == OptionTaken::Yes)
            continue;
        const OptionTaken gate = TakeGateOption(argc, argv, i, "convert", o.gate);
        if (gate == OptionTaken::Bad)
            return false;
        if (gate == OptionTaken::Yes)
            continue;
        if (a == "--vf") {
            // Written as a negated range so that a NaN, which fails both comparisons, is refused
            // too. 1 is accepted and 0 is not.
            if (i + 1 >= argc || !ParseNumberArg(argv[i + 1], o.vf) || !(o.vf > 0.0 && o.vf <= 1.0)) {
                Error(std::string("convert: --vf ") + (i + 1 < argc ? argv[i + 1] : "")
                      + " is not a velocity factor: a number above 0, at most 1 (0.66 solid PE)");
                return false;
            }
            ++i;
            o.vfGiven = true;
        } else if (a == "--cal") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0' || !o.calFile.empty()) {
                // The same test covers a missing value and a repeat; it is called a repeat only
                // when a value follows and a file is already held.
                Error(i + 1 < argc && !o.calFile.empty() ? "convert: --cal given twice"
                                                         : "--cal needs a calibration file");
                return false;
            }
            o.calFile = argv[++i];
        } else if (a == "--partial") {
            o.partial = true;
        } else if (a == "--to") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                Error("--to needs a folder");
                return false;
            }
            o.toDir = argv[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            Error("convert: unknown option " + a);
            return false;
        } else {
            // A lone "-" also ends up here as a file name, since an option needs at least one
            // character after the dash.
            o.files.push_back(a);
        }
    }
    if (!CheckMarkerOptions(o.markers))
        return false;
    // Only the gate uses the velocity factor, so alone it would be silently without effect.
    if (o.vfGiven && !o.gate.given) {
        Error("convert: --vf is the velocity factor of --gate: give --gate too");
        return false;
    }
    if (!o.calFile.empty() && !o.toDir.empty()) {
        Error("convert: --cal corrects one sweep: not with --to");
        return false;
    }
    if (o.markers.Any() && !o.toDir.empty()) {
        Error("--marker, --search and --limit read one file: not with --to");
        return false;
    }
    // the readouts alone need no OUT
    if (o.toDir.empty() && o.markers.Any() && o.files.size() == 1)
        return true;
    // The single file with readouts has already returned above, so what is left without --to needs
    // exactly two names.
    if (o.toDir.empty() && o.files.size() != 2) {
        Error("convert needs IN and OUT, or --to DIR and files (see velquor-cli convert --help)");
        return false;
    }
    if (!o.toDir.empty() && o.files.empty()) {
        Error("convert --to needs at least one file");
        return false;
    }
    // Without --format the kind is still open here. For a single output ResolveKind checks it
    // against the extension later; in a --to run defaultKind chooses it.
    const OutputKind f = o.output.format;
    if ((o.output.standard || o.output.classic) && f != OutputKind::Unknown && f != OutputKind::OnePort
        && f != OutputKind::TwoPort) {
        Error(std::string(o.output.classic ? "--classic" : "--standard")
              + " writes Touchstone: use it with --format s1p or s2p, or without --format");
        return false;
    }
    return true;
}

// Unknown shares the two-port extension; the switch leaves through break so that the function ends
// in a return for any value.
const char* extensionOf(OutputKind kind)
{
    switch (kind) {
    case OutputKind::DataFile: return "csv";
    case OutputKind::OnePort: return "s1p";
    case OutputKind::Table: return "txt";
    case OutputKind::TwoPort:
    case OutputKind::Unknown: break;
    }
    return "s2p";
}

// Without --format a data file becomes Touchstone and a Touchstone file a data
// file, or with --standard or --classic Touchstone of its own ports. The name tells.
OutputKind defaultKind(const std::string& file, const OutputOptions& o)
{
    // So x.s1p becomes a data file by default and a one-port Touchstone file with --classic, while
    // x.s4p with --standard becomes a two-port file.
    if (IsTouchstoneName(file) && !o.standard && !o.classic)
        return OutputKind::DataFile;
    // a data file holds both traces, and so does the pair of a file of more ports
    return TouchstonePorts(file) == 1 ? OutputKind::OnePort : OutputKind::TwoPort;
}

// One file of a --to run: where it goes, and what was said about it.
struct Job {
    // An empty out marks a job whose name was refused: it is never loaded, and ok stays false so
    // that it counts as a failure.
    std::string in, out;
    OutputKind kind = OutputKind::Unknown;
    std::string messages;
    bool ok = false;
};

// Every file is flushed to disk before it gets its name, and the disk is the
// slow part: several files are in hand at once. What each says is printed in
// the order of the files.
constexpr size_t kWorkers = 8;

// Works in three stages: output names are given out on this thread, the files are converted by
// several threads, and the failures are counted after these have joined. Batch is therefore used
// by one thread only and needs no lock.
int convertMany(const ConvertOptions& o)
{
    if (!CheckOutputFolder(o.toDir))
        return kFileFailure;
    OutputOptions output = o.output;
    output.date = Now();   // one moment for the whole run
    Batch batch(o.toDir, o.files);
    std::vector<Job> jobs(o.files.size());
    for (size_t i = 0; i < jobs.size(); ++i) {
        Job& job = jobs[i];
        job.in = o.files[i];
        job.kind = o.output.format != OutputKind::Unknown ? o.output.format : defaultKind(job.in, o.output);
        // Lives for one pass of the loop, so a refused name is reported among this job's messages
        // and comes out in its turn, not at once.
        const ErrorCapture capture(job.messages);
        job.out = batch.OutputFor(job.in, extensionOf(job.kind));
    }
    // Handing out indexes through an atomic counter gives each job to exactly one thread, with no
    // fixed shares: a thread that finishes early simply takes the next.
    std::atomic<size_t> next{0};
    std::mutex printing;
    // done and printed are shared between the workers and may be touched only while printing is
    // locked.
    std::vector<char> done(jobs.size(), 0);
    size_t printed = 0;
    auto work = [&] {
        for (size_t i = next++; i < jobs.size(); i = next++) {
            Job& job = jobs[i];
            if (!job.out.empty()) {
                const ErrorCapture capture(job.messages);
                InputSweep in;
                // The chain stops at the first failure, so an input that cannot be loaded or gated
                // leaves no output behind.
                job.ok = LoadInput(job.in, o.partial, in, o.ports)
                         && (!o.gate.given || ApplyGate(o.gate, o.vf, "convert", job.in, in.record) == kOk)
                         && WriteOutput(job.out, job.kind, in.record, in.comment, output);
                if (job.ok)
                    NoteDroppedReverse(job.in, in, job.out, job.kind);
            }
            // The capture above has ended with its block, so the messages are complete by now. A
            // job without an output name also gets here; if it were not marked done, the printing
            // would stop at it for good.
            const std::lock_guard<std::mutex> lock(printing);
            done[i] = 1;
            // Prints the unbroken run of finished jobs. If job 2 ends first, nothing appears; when
            // job 0 ends, its messages do; when job 1 ends, those of 1 and 2 follow together.
            for (; printed < jobs.size() && done[printed]; ++printed)
                std::cerr << jobs[printed].messages;
        }
    };
    std::vector<std::thread> workers;
    try {
        // One less than the limit, because this thread works as well: 3 files start 2 helpers, 20
        // files start 7, and a single file starts none.
        while (workers.size() + 1 < std::min(kWorkers, jobs.size()))
            workers.emplace_back(work);
    } catch (const std::system_error&) {
        // fewer helpers than hoped: the work is the same
    }
    // Even if no helper could be started, this call alone gets through the whole list.
    work();
    // The helpers use this function's local variables by reference, so they have to end before it
    // returns, and before ok is read below without the lock.
    for (std::thread& t : workers)
        t.join();
    for (const Job& job : jobs)
        if (!job.ok)
            batch.Failed();
    return batch.Finish();
}

}   // namespace

// Usage mistakes, including an output that is the input itself, are settled before anything is
// read. After that a failing step returns at once, so OUT is written only from a sweep that passed
// the steps before it.
int RunConvert(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << kConvertHelp << kGateHelp << kMarkerHelp;
        return kOk;
    }
    ConvertOptions o;
    if (!parseConvert(argc, argv, o))
        return kUsage;
    if (!o.toDir.empty())
        return convertMany(o);
    // An empty name means readouts only. kind is then Unknown without being an error, which is why
    // the tests below look at out as well.
    const std::string out = o.files.size() > 1 ? o.files[1] : std::string();
    const OutputKind kind = out.empty() ? OutputKind::Unknown : ResolveKind(out, o.output);
    if (!out.empty() && kind == OutputKind::Unknown)
        return kUsage;
    if (!out.empty() && SameFile(o.files[0], out)) {
        Error(out + " is the same file as " + o.files[0] + ": convert never writes over its input; name another OUT");
        return kUsage;
    }
    InputSweep in;
    if (!LoadInput(o.files[0], o.partial, in, o.ports))
        return kFileFailure;
    // Correction comes before the gate, so the gate works on corrected S11 and not on the raw
    // measurement.
    if (!o.calFile.empty() && !CorrectWithCalFile(o.calFile, o.files[0], in.record))
        return kFileFailure;
    // ApplyGate's own status is passed on, so a gate that cannot be used need not end as a file
    // failure.
    if (o.gate.given)
        if (const int status = ApplyGate(o.gate, o.vf, "convert", o.files[0], in.record); status != kOk)
            return status;
    if (!out.empty() && !WriteOutput(out, kind, in.record, in.comment, o.output))
        return kFileFailure;
    if (!out.empty())
        NoteDroppedReverse(o.files[0], in, out, kind);
    // The readouts come last and see the corrected, gated sweep. A failed limit gives status 4
    // although OUT has been written and stays.
    return o.markers.Any() ? PrintMarkers(in.record, o.markers) : kOk;
}

}   // namespace cli
