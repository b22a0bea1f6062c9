// velquor-cli: reading sweeps from files and writing them by kind, for every command.
#include "tools/cli_common.h"

#include "data/buildinfo.h"
#include "data/datafile.h"
#include "data/fileio.h"
#include "data/numfmt.h"
#include "data/stdtouchstone.h"
#include "data/sweeptable.h"
#include "data/touchstone.h"
#include "data/touchstoneread.h"

#include <QDateTime>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>

#include <sys/stat.h>

namespace cli {

namespace {

std::string lowerExtension(const std::string& fileName)
{
    // A dot counts only after the last slash: "runs.s1p/sweep" has no extension, while
    // "runs/sweep.S1P" gives "s1p".
    const size_t dot = fileName.find_last_of('.');
    const size_t slash = fileName.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = fileName.substr(dot + 1);
    // The lambda takes an unsigned char because std::tolower is undefined for the negative values
    // a plain char can have in non-ASCII names.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

TStandardTouchstone standardHeader(int ports, std::string_view comment, const std::string& date)
{
    TStandardTouchstone how;
    how.ports = ports;
    how.program = "Velquor " + VelquorVersion();
    // A date given by the caller makes the output repeatable; an empty one means the current time.
    how.date = date.empty() ? Now() : date;
    how.comment = std::string(comment);
    return how;
}

// One sink for each thread, so a capture on one thread does not collect the messages of another.
// Null means standard error.
thread_local std::string* tErrorSink = nullptr;
const char* gMessageName = "velquor-cli";

// The same file whatever way it is named; a name that does not exist yet stands for itself.
std::string samePlace(const std::string& path)
{
    // With ec the call reports a failure instead of throwing, and the path as typed is used then.
    // Parts of the path that exist have their links resolved; the rest is tidied as text.
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : p.string();
}

// Device and inode of an existing file.
std::optional<std::pair<unsigned long long, unsigned long long>> node(const std::string& path)
{
    // stat follows symbolic links, so a link and its target give the same pair. Hard links do too,
    // which no comparison of paths could show.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return std::make_pair(static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino));
}

}   // namespace

// Device and inode decide when both files exist. If either is missing, as an output often is
// before it is written, the resolved paths are compared instead.
bool SameFile(const std::string& a, const std::string& b)
{
    const auto na = node(a), nb = node(b);
    if (na && nb)
        return *na == *nb;
    return samePlace(a) == samePlace(b);
}

void SetMessageName(const char* program)
{
    // Keeps the pointer and not a copy, so the text must last as long as messages can be written;
    // a string literal does.
    gMessageName = program;
}

// Adds the program's name and the newline itself, so callers pass the bare message. It serves for
// warnings as well and has no effect on the exit status.
void Error(std::string_view text)
{
    const std::string line = std::string(gMessageName) + ": " + std::string(text) + '\n';
    if (std::string* into = ErrorCapture::Current())
        *into += line;
    else
        std::cerr << line;
}

// Takes a comma as the decimal separator, never as a grouping mark: "1,500" is read as 1.500, one
// and a half.
bool ParseNumberArg(std::string_view text, double& out)
{
    std::string normal(text);
    std::replace(normal.begin(), normal.end(), ',', '.');
    return ParseDecimal(normal, '.', out);
}

// Captures nest: each one remembers the sink before it and its destructor puts that back. They
// must therefore end in reverse order, on the thread that made them, and the string must outlive
// the capture.
ErrorCapture::ErrorCapture(std::string& into) : m_previous(tErrorSink)
{
    tErrorSink = &into;
}

ErrorCapture::~ErrorCapture()
{
    tErrorSink = m_previous;
}

std::string* ErrorCapture::Current()
{
    return tErrorSink;
}

std::string Now()
{
    return QDateTime::currentDateTime().toString(Qt::ISODate).toStdString();
}

// Never gives Table, because .csv stands for the data file; a table has to be asked for with
// --table or --format table.
OutputKind KindOf(const std::string& fileName)
{
    const std::string ext = lowerExtension(fileName);
    if (ext == "csv")
        return OutputKind::DataFile;
    if (ext == "s1p")
        return OutputKind::OnePort;
    if (ext == "s2p")
        return OutputKind::TwoPort;
    return OutputKind::Unknown;
}

OptionTaken TakeOutputOption(int argc, char** argv, int& i, OutputOptions& o)
{
    const std::string a = argv[i];
    if (a == "--standard" || a == "--classic") {
        (a == "--standard" ? o.standard : o.classic) = true;
        // Tested after setting the flag, so the clash is found whichever of the two comes first.
        // Repeating the same one does no harm.
        if (o.standard && o.classic) {
            Error("--standard and --classic exclude each other: Touchstone is standard unless --classic is given");
            return OptionTaken::Bad;
        }
    } else if (a == "--table") {
        o.format = OutputKind::Table;
    } else if (a == "--format") {
        // A missing value becomes an empty string, which matches no kind and ends in the error
        // below. So i moves on only past a value that exists.
        const std::string v = i + 1 < argc ? argv[i + 1] : "";
        const OutputKind k = v == "csv"     ? OutputKind::DataFile
                             : v == "s1p"   ? OutputKind::OnePort
                             : v == "s2p"   ? OutputKind::TwoPort
                             : v == "table" ? OutputKind::Table
                                            : OutputKind::Unknown;
        if (k == OutputKind::Unknown) {
            Error("--format takes csv (the data file), s1p, s2p or table");
            return OptionTaken::Bad;
        }
        o.format = k;
        ++i;
    } else {
        return OptionTaken::No;
    }
    return OptionTaken::Yes;
}

OutputKind ResolveKind(const std::string& fileName, const OutputOptions& o)
{
    // A format that was asked for wins over the extension: sweep.csv with --format s1p is written
    // as one-port Touchstone.
    const OutputKind kind = o.format != OutputKind::Unknown ? o.format : KindOf(fileName);
    if (kind == OutputKind::Unknown) {
        Error("cannot tell the format of " + fileName + ": use .csv, .s1p or .s2p, or --format");
        return kind;
    }
    // --standard and --classic pick between two forms of Touchstone and mean nothing for the other
    // kinds. The clash is returned as Unknown after its message, so callers have one value to test
    // for every refusal.
    if ((o.standard || o.classic) && kind != OutputKind::OnePort && kind != OutputKind::TwoPort) {
        Error(std::string(o.classic ? "--classic" : "--standard") + " writes Touchstone: " + fileName
              + " needs .s1p or .s2p (or --format s1p or s2p)");
        return OutputKind::Unknown;
    }
    return kind;
}

// The kind should be settled before, as ResolveKind does: Unknown falls through the switch and is
// treated as two-port Touchstone. The classic form carries neither the comment nor the date.
std::string OutputBytes(OutputKind kind, const TSweepRecord& record, std::string_view comment, const OutputOptions& o)
{
    const int ports = kind == OutputKind::OnePort ? 1 : 2;
    // Each kind is listed and there is no default, so a compiler can warn when a new one is added
    // and not handled here.
    switch (kind) {
    case OutputKind::DataFile: return DataFileBytes(record, comment);
    case OutputKind::Table: return SweepTableBytes(record);
    case OutputKind::OnePort:
    case OutputKind::TwoPort:
    case OutputKind::Unknown: break;
    }
    return o.classic ? TouchstoneBytes(ports, record, '.')
                     : StandardTouchstoneBytes(record, standardHeader(ports, comment, o.date));
}

bool WriteOutput(const std::string& fileName, const TSweepRecord& record, std::string_view comment)
{
    return WriteOutput(fileName, KindOf(fileName), record, comment, OutputOptions{});
}

bool WriteOutput(const std::string& fileName, OutputKind kind, const TSweepRecord& record, std::string_view comment,
                 const OutputOptions& o)
{
    std::string error;
    // the data file writer refuses a sweep it could not read back
    const bool ok = kind == OutputKind::DataFile
                        ? WriteDataFile(fileName, record, comment, &error)
                        : WriteFileAtomically(fileName, OutputBytes(kind, record, comment, o), &error);
    if (!ok)
        Error("cannot write " + error);
    return ok;
}

OptionTaken TakePortsOption(int argc, char** argv, int& i, TPortPair& out)
{
    if (std::string_view(argv[i]) != "--ports")
        return OptionTaken::No;
    // out doubles as the record that the option was seen, so it must come in with no pair chosen.
    if (out.chosen()) {
        Error("--ports given twice");
        return OptionTaken::Bad;
    }
    if (i + 1 >= argc || !ParsePortPair(argv[i + 1], out)) {
        Error(std::string("--ports ") + (i + 1 < argc ? argv[i + 1] : "")
              + " is not a pair of ports: I,J, two different ports from 1 (S11 = Sii, S21 = Sji)");
        return OptionTaken::Bad;
    }
    ++i;
    return OptionTaken::Yes;
}

// The name decides whether a file is read as Touchstone. Anything else is tried as a data file and
// then, if that fails at some line, as a table. Each failure has been reported when this returns
// false.
bool LoadInput(const std::string& fileName, bool partial, InputSweep& out, TPortPair ports)
{
    if (IsTouchstoneName(fileName)) {
        TTouchstoneResult t = LoadTouchstone(fileName, ports);
        if (!t.ok) {
            Error(t.errorText);
            return false;
        }
        out = InputSweep{std::move(t.sweep), std::string(), true, true, t.reverseValues};
        // Names what is left out in the file's own port numbers. With no choice these are S12 and
        // S22; with --ports 2,1 they are S21 and S11, since the file's S22 and S12 are then the
        // ones kept.
        const std::string i = IntText(ports.chosen() ? ports.i : 1), j = IntText(ports.chosen() ? ports.j : 2);
        if (t.ports == 2)
            out.dropped = "S" + i + j + " and S" + j + j;
        // With more than two ports something is always left out, so the flag is set whatever the
        // reader found.
        if (t.ports > 2) {
            out.dropped = "S" + i + j + ", S" + j + j + " and the other ports' values";
            out.reverseValues = true;
        }
        return true;
    }
    if (ports.chosen()) {
        Error(fileName + ": --ports picks two ports of a Touchstone file; this is not one");
        return false;
    }
    const TDataFileResult r = LoadDataFile(fileName, '.', partial ? TMissingRows::Zero : TMissingRows::Refuse);
    if (!r.ok) {
        // a table, as --table and the window's CSV export write it, is a sweep too
        TSweepTableResult table = r.lineNumber > 0 ? LoadSweepTable(fileName) : TSweepTableResult{};
        if (table.isTable) {
            if (!table.ok) {
                Error(table.errorText);
                return false;
            }
            out = InputSweep{std::move(table.sweep), std::string(), false, true};
            return true;
        }
        Error(r.errorText + (r.lineNumber > 0 && r.missingSamples > 0 ? " (--partial takes it with zeros)" : ""));
        return false;
    }
    // Cleared first, so nothing from an earlier load stays in the fields not set below.
    out = InputSweep{};
    CommitDataFile(r, out.record);
    out.comment = r.comment;
    out.complete = r.missingSamples == 0;
    // Each point counts for two samples, S11 and S21: 101 points make 202. This is a warning, and
    // the load still succeeds.
    if (!out.complete)
        Error(fileName + ": " + IntText(r.missingSamples) + " of " + IntText(2 * r.count)
              + " samples have no row and are taken as zeros");
    return true;
}

void NoteDroppedReverse(const std::string& input, const InputSweep& in, const std::string& output, OutputKind kind)
{
    if (in.reverseValues)
        Error(input + ": its " + in.dropped + " are not in " + output + ", which holds "
              + (kind == OutputKind::OnePort ? "S11 only" : "S11 and S21 only, as this analyser measures them"));
}

bool CheckOutputFolder(const std::string& dir)
{
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec))
        return true;
    Error("--to needs a folder: " + dir + (std::filesystem::exists(dir, ec) ? " is not one" : " does not exist"));
    return false;
}

Batch::Batch(const std::string& dir, const std::vector<std::string>& inputs)
    : m_dir(dir), m_total(static_cast<int>(inputs.size()))
{
    // Both forms are kept for each input: the path covers files that do not exist, the inode those
    // reached by another name. All inputs are entered before any output is named, so an output
    // cannot overwrite one that is still to be read.
    for (const std::string& f : inputs) {
        m_inputs.insert(samePlace(f));
        if (const auto n = node(f))
            m_inputNodes.insert(*n);
    }
}

std::string Batch::OutputFor(const std::string& input, const std::string& ext)
{
    // Drops the last extension alone: "a.b.s2p" with ext "csv" becomes "a.b.csv" in the target
    // folder. An empty result tells the caller to skip this input.
    std::filesystem::path name = std::filesystem::path(input).filename();
    if (name.has_extension())
        name.replace_extension();
    const std::string out = (std::filesystem::path(m_dir) / name).string() + "." + ext;
    const std::string place = samePlace(out);
    const auto n = node(out);
    if (m_inputs.count(place) != 0 || (n && m_inputNodes.count(*n) != 0)) {
        Error(input + ": skipped, since its output " + out + " is one of the inputs");
        return {};
    }
    // insert both tests and reserves the name. x/a.s1p and y/a.s2p would both become a.csv in the
    // target folder, so the second is skipped and the first one's result survives.
    if (!m_outputs.insert(place).second) {
        Error(input + ": skipped, since its output " + out + " is the output of another file");
        return {};
    }
    return out;
}

int Batch::Finish() const
{
    // One failed file is enough to make the whole batch fail, though the others have been worked
    // through.
    if (m_failed == 0)
        return kOk;
    Error(IntText(m_failed) + " of " + IntText(m_total) + (m_total == 1 ? " file" : " files") + " failed");
    return kFileFailure;
}

}   // namespace cli
