/*
 * Turns a calibration into text and back, and corrects sweeps with it. Writing and parsing both
 * walk the one table of traces, so the column order of a file and the order the parser accepts
 * can't drift apart. Loading fills a local calibration and hands it over only when the whole text
 * has passed. To correct a sweep, the standards are solved into error terms, these are
 * interpolated if the sweep's points differ, and S21 is then corrected before S11.
 */
#include "calibration/calfile.h"

#include "data/fileio.h"
#include "data/numfmt.h"
#include "data/textutil.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Compared whole, so any change to this text makes the parser refuse the files written before it.
constexpr std::string_view kFirstLine = "velquor calibration 1";
constexpr int kMaxCalPoints = 100001;

// The traces a file may hold, two columns each (re, im), in this order after hz.
struct Trace {
    const char* name;
    std::vector<CalComplex> TCalFile::*member;
};
// The order is part of the format: the parser searches this table forwards only. Positions count
// too, as short, open and load are looked up as 0, 1 and 2 and the next three through the
// constants below.
constexpr Trace kTraces[] = {
    {"short", &TCalFile::shortRaw},
    {"open", &TCalFile::openRaw},
    {"load", &TCalFile::loadRaw},
    {"thru.s11", &TCalFile::thru11},
    {"thru.s21", &TCalFile::thru21},
    {"isolation", &TCalFile::isolation},
    {"short.actual", &TCalFile::shortActual},
    {"open.actual", &TCalFile::openActual},
    {"load.actual", &TCalFile::loadActual},
};
constexpr size_t kTraceCount = std::size(kTraces);
// Positions in kTraces, to be changed together with it.
constexpr size_t kThru11 = 3, kThru21 = 4, kIsolation = 5;

void addComplex(std::string& out, CalComplex z)
{
    out += ' ';
    out += PlainDecimal(z.real());
    out += ' ';
    out += PlainDecimal(z.imag());
}

}   // namespace

const char* S21ModelName(TS21Model model)
{
    switch (model) {
    case TS21Model::Response: return "response";
    case TS21Model::Enhanced: return "enhanced";
    // None and a value outside the enum both end at "none" below.
    case TS21Model::None: break;
    }
    return "none";
}

// Compares with the names S21ModelName gives, so the two directions agree; model is left alone
// when no name fits.
bool S21ModelOfName(std::string_view name, TS21Model& model)
{
    for (TS21Model m : {TS21Model::None, TS21Model::Response, TS21Model::Enhanced})
        if (name == S21ModelName(m)) {
            model = m;
            return true;
        }
    return false;
}

// A trace gets its columns when it isn't empty, and must then have a value for each entry of hz,
// since the rows index it without a check. With no frequencies the result says "points 0" and
// "range 0 0", which ParseCalFile refuses.
std::string CalFileBytes(const TCalFile& cal)
{
    std::string out(kFirstLine);
    out += "\npoints " + IntText(cal.hz.size());
    out += "\nrange "
           + (cal.hz.empty() ? std::string("0 0") : PlainDecimal(cal.hz.front()) + " " + PlainDecimal(cal.hz.back()));
    out += "\ns21 ";
    out += S21ModelName(cal.s21);
    for (int k = 0; k < kKitKeyCount; ++k)
        out += std::string("\nkit ") + kKitKeys[static_cast<size_t>(k)].name + " "
               + PlainDecimal(cal.kit.value[static_cast<size_t>(k)]);
    out += "\ncolumns hz";
    std::vector<const std::vector<CalComplex>*> present;
    for (const Trace& t : kTraces)
        if (!(cal.*t.member).empty()) {
            present.push_back(&(cal.*t.member));
            out += std::string(" ") + t.name + ".re " + t.name + ".im";
        }
    out += '\n';
    // An estimate of 22 bytes a number, separator included: 101 points with three traces are 101 *
    // 7 * 22 = 15,554 bytes. A longer text still fits, as the string grows.
    out.reserve(out.size() + cal.hz.size() * (1 + 2 * present.size()) * 22);
    for (size_t i = 0; i < cal.hz.size(); ++i) {
        out += PlainDecimal(cal.hz[i]);
        for (const std::vector<CalComplex>* trace : present)
            addComplex(out, (*trace)[i]);
        out += '\n';
    }
    return out;
}

bool WriteCalFile(const std::string& fileName, const TCalFile& cal, std::string* errorText)
{
    return WriteFileAtomically(fileName, CalFileBytes(cal), errorText);
}

namespace {

// The file's lines one at a time, comments and blank lines skipped.
class LineReader {
public:
    // Keeps a view of the text and a reference to the name, so both must outlive the reader.
    LineReader(std::string_view text, const std::string& fileName) : m_text(text), m_file(fileName) {}
    bool Next(std::string_view& line)
    {
        while (m_pos < m_text.size()) {
            // A last line without a newline ends at the text's end; m_pos then lands one past it,
            // which stops the next call.
            const size_t end = std::min(m_text.find('\n', m_pos), m_text.size());
            line = m_text.substr(m_pos, end - m_pos);
            m_pos = end + 1;
            // Skipped lines count too, so the number in a message is the one an editor shows.
            ++m_line;
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            if (!line.empty() && line.front() != '#')
                return true;
        }
        return false;
    }
    // Returns false whatever happens, so that a caller can report and return in one statement; the
    // line named is the last one taken.
    bool Fail(std::string* errorText, const std::string& why) const
    {
        if (errorText)
            *errorText = m_file + " line " + IntText(m_line) + ": " + why;
        return false;
    }
    // For faults of the file as a whole, where no single line is to blame.
    bool FailAtEnd(std::string* errorText, const std::string& why) const
    {
        if (errorText)
            *errorText = m_file + ": " + why;
        return false;
    }

private:
    std::string_view m_text;
    const std::string& m_file;
    size_t m_pos = 0;
    int m_line = 0;
};

// Infinities and NaN are refused here, because a NaN would slip through comparisons such as stop <
// start.
bool number(std::string_view text, double& out)
{
    return ParseDecimal(text, '.', out) && std::isfinite(out);
}

}   // namespace

// Takes the lines in a fixed order: first line, points, range, s21, kit lines, columns, rows. The
// words in w are views into bytes, and cal is touched only by the move at the end.
bool ParseCalFile(std::string_view bytes, const std::string& fileName, TCalFile& cal, std::string* errorText)
{
    LineReader in(bytes, fileName);
    std::string_view line;
    if (!in.Next(line) || line != kFirstLine)
        return in.Fail(errorText, "not a calibration file (its first line is not \"" + std::string(kFirstLine) + "\")");
    TCalFile read;
    std::int32_t points = 0;
    std::vector<std::string_view> w;
    if (!in.Next(line) || (w = SplitWords(line)).size() != 2 || w[0] != "points" || !ParseInteger(w[1], points)
        || points < 1 || points > kMaxCalPoints)
        return in.Fail(errorText, "expected \"points N\", N from 1 to " + IntText(kMaxCalPoints));
    double start = 0.0, stop = 0.0;
    if (!in.Next(line) || (w = SplitWords(line)).size() != 3 || w[0] != "range" || !number(w[1], start)
        || !number(w[2], stop) || stop < start)
        return in.Fail(errorText, "expected \"range START STOP\" in hertz");
    if (!in.Next(line) || (w = SplitWords(line)).size() != 2 || w[0] != "s21" || !S21ModelOfName(w[1], read.s21))
        return in.Fail(errorText, "expected \"s21 none\", \"s21 response\" or \"s21 enhanced\"");
    // Kit lines may come in any order, and a key not given keeps the value a new TCalFile starts
    // with.
    std::vector<bool> seen(kKitKeyCount, false);
    // The first line that isn't "kit" and two more words ends the loop and is then read as the
    // columns line. If the text ends here instead, line holds an earlier line or a comment, which
    // fails the columns check.
    while (in.Next(line) && (w = SplitWords(line)).size() == 3 && w[0] == "kit") {
        const int k = KitKeyIndex(w[1]);
        if (k < 0)
            return in.Fail(errorText, "unknown kit key " + std::string(w[1]));
        if (seen[static_cast<size_t>(k)])
            return in.Fail(errorText, "kit key " + std::string(w[1]) + " given twice");
        if (!number(w[2], read.kit.value[static_cast<size_t>(k)]))
            return in.Fail(errorText, "kit " + std::string(w[1]) + ": \"" + std::string(w[2]) + "\" is not a number");
        // a hand-edited kit line is held to what a kit file may say
        if (const std::string why = KitValueFault(k, read.kit.value[static_cast<size_t>(k)]); !why.empty())
            return in.Fail(errorText, "kit " + why);
        seen[static_cast<size_t>(k)] = true;
    }
    // "columns hz" and the traces' pairs in the order of kTraces
    std::vector<size_t> present;
    w = SplitWords(line);
    bool columnsOk = w.size() >= 2 && w.size() % 2 == 0 && w[0] == "columns" && w[1] == "hz";
    // next only moves forwards, so a name that is unknown, repeated or out of order runs it to the
    // table's end and fails. With load before open, next is 3 after load, never meets open and
    // stops at 9.
    for (size_t c = 2, next = 0; columnsOk && c < w.size(); c += 2) {
        while (next < kTraceCount && w[c] != std::string(kTraces[next].name) + ".re")
            ++next;
        columnsOk = next < kTraceCount && w[c + 1] == std::string(kTraces[next].name) + ".im";
        if (columnsOk)
            present.push_back(next++);
    }
    const auto has = [&present](size_t t) { return std::find(present.begin(), present.end(), t) != present.end(); };
    const bool thru = read.s21 != TS21Model::None;
    // Short, open and load must be there; both thru traces exactly when the s21 line names a
    // model; isolation only along with them. The three actual traces are free to be absent.
    if (!columnsOk || !has(0) || !has(1) || !has(2) || has(kThru11) != thru || has(kThru21) != thru
        || (has(kIsolation) && !thru))
        return in.Fail(errorText, std::string("expected \"columns hz short.re short.im open.re open.im load.re load.im")
                                      + (thru ? " thru.s11.re thru.s11.im thru.s21.re thru.s21.im" : "")
                                      + "\" and the optional traces after them");
    const size_t columns = 1 + 2 * present.size();
    const auto n = static_cast<size_t>(points);
    read.hz.reserve(n);
    std::vector<double> v(columns);
    for (size_t i = 0; i < n; ++i) {
        if (!in.Next(line))
            return in.FailAtEnd(errorText, "ends after " + IntText(i) + " of its " + IntText(points) + " points");
        w = SplitWords(line);
        if (w.size() != columns)
            return in.Fail(errorText, IntText(w.size()) + " numbers where the columns name " + IntText(columns));
        // Column 0 is hz, then come pairs: columns 3 and 4 both give (c - 1) / 2 = 1, the second
        // trace present, with the odd one its real part and the even one its imaginary part.
        for (size_t c = 0; c < columns; ++c)
            if (!number(w[c], v[c]))
                return in.Fail(errorText,
                               (c == 0 ? std::string("hz")
                                       : std::string(kTraces[present[(c - 1) / 2]].name) + (c % 2 ? ".re" : ".im"))
                                   + ": \"" + std::string(w[c]) + "\" is not a number");
        // Equal neighbours are refused as well, so each frequency appears once.
        if (!read.hz.empty() && !(v[0] > read.hz.back()))
            return in.Fail(errorText, "the frequencies do not ascend");
        read.hz.push_back(v[0]);
        for (size_t p = 0; p < present.size(); ++p)
            (read.*kTraces[present[p]].member).emplace_back(v[1 + 2 * p], v[2 + 2 * p]);
    }
    if (in.Next(line))
        return in.Fail(errorText, "more rows than its " + IntText(points) + " points");
    // An exact comparison holds because the writer prints the range from the same doubles as the
    // first and last row.
    if (read.hz.front() != start || read.hz.back() != stop)
        return in.FailAtEnd(errorText, "its range is not its first and last frequency");
    cal = std::move(read);
    return true;
}

bool LoadCalFile(const std::string& fileName, TCalFile& cal, std::string* errorText)
{
    std::string text;
    if (!ReadTextFile(fileName, text, errorText, 64u << 20))
        return false;
    return ParseCalFile(text, fileName, cal, errorText);
}

// The tolerance follows a: 0.15 Hz at 150 MHz, and a fixed 1e-9 Hz below 1 Hz. Two empty grids
// count as the same.
bool SameGrid(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i] - b[i]) > 1e-9 * std::max(std::abs(a[i]), 1.0))
            return false;
    return true;
}

// The sweep needs an entry in both S11Data and S21Data for each frequency, as S21 is copied even
// when it isn't corrected. Both ways to fail come before the first write to the sweep, which is
// why it stays unchanged then.
bool ApplyErrorTerms(const TErrorTerms& terms, TSweepRecord& sweep, std::string* errorText, std::string* note)
{
    const std::vector<double> hz = SweepFrequencies(sweep);
    // Declared out here because use may point to it until the end of the function.
    TErrorTerms local;
    const TErrorTerms* use = &terms;
    if (!SameGrid(hz, terms.hz)) {
        if (!InterpolateTerms(terms, hz, local, errorText))
            return false;
        use = &local;
        if (note)
            *note = "the sweep's " + IntText(hz.size()) + " points are not the calibration's "
                    + IntText(terms.hz.size()) + ": its error terms are interpolated between its points";
    } else if (note) {
        // Clears what an earlier call left, so an empty note means the terms were used as solved.
        note->clear();
    }
    const size_t n = hz.size();
    std::vector<CalComplex> s11(n), s21(n);
    for (size_t i = 0; i < n; ++i) {
        s11[i] = {sweep.S11Data[i].re, sweep.S11Data[i].im};
        s21[i] = {sweep.S21Data[i].re, sweep.S21Data[i].im};
    }
    const bool doS21 = sweep.HasS21 && use->s21 != TS21Model::None;
    // S21 goes first, while s11 still holds the raw values; CorrectS11 then replaces them in
    // place.
    if (doS21)
        CorrectS21(*use, s11, s21);
    CorrectS11(*use, s11);
    for (size_t i = 0; i < n; ++i) {
        sweep.S11Data[i] = {static_cast<float>(s11[i].real()), static_cast<float>(s11[i].imag())};
        if (doS21)
            sweep.S21Data[i] = {static_cast<float>(s21[i].real()), static_cast<float>(s21[i].imag())};
    }
    return true;
}

// Solves the terms anew on each call; for many sweeps with one calibration, solve once and call
// ApplyErrorTerms for each.
bool ApplyCalibration(const TCalFile& cal, TSweepRecord& sweep, std::string* errorText, std::string* note)
{
    TErrorTerms terms;
    if (!SolveErrorTerms(cal, terms, errorText))
        return false;
    return ApplyErrorTerms(terms, sweep, errorText, note);
}
