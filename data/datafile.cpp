/*
 * Writes sweep records as semicolon-separated text and reads such text back, naming the line at
 * fault when the text is malformed. ParseDataFile reads the range line first, because its count
 * sizes everything the rows are stored in; the rows follow, then the check for missing ones, then
 * the choice of frequencies. These steps share one TDataFileResult, whose ok is set last, and
 * CommitDataFile copies it into a record only if ok is set. Writer and reader both recognise the
 * classic grid, for which the reader keeps no frequency list.
 */
#include "data/datafile.h"

#include "data/numfmt.h"
#include "data/fileio.h"
#include "data/textutil.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

namespace {

// The DOS end-of-text character. splitLines stops at it, so DataFileBytes must not let one through
// in the comment.
constexpr char kCtrlZ = '\x1A';
constexpr size_t kQuotedFieldMax = 40;

// A trace shorter than the sweep, such as an empty S21, yields default samples. The writer thus
// still puts out a row for every point, and checkComplete accepts the file when it is read back.
TVNASample sampleAt(const TVNADataFld& trace, int i)
{
    return i < static_cast<int>(trace.size()) ? trace[static_cast<size_t>(i)] : TVNASample{};
}

// A frequency in hertz as the long form of its value in MHz: the decimal
// point moves, the digits stay those of the double.
std::string longMHz(double hertz)
{
    std::string text = FormatLong(hertz);
    // The code below works at fixed positions: sign, digit, point, 14 digits, E, sign and four
    // exponent digits make 23 characters. Text of another shape is returned as it is.
    if (text.size() != 23 || text[17] != 'E' || text[2] != '.' || text[1] == '0')
        return text;   // zero and the special values read the same in any unit
    const int exponent = (text[19] - '0') * 1000 + (text[20] - '0') * 100 + (text[21] - '0') * 10 + (text[22] - '0');
    // Hertz to MHz takes 6 off the exponent: 1.5E+0009 becomes 1.5E+0003, and 1E+0002 becomes
    // 1E-0004.
    const int shifted = (text[18] == '-' ? -exponent : exponent) - 6;
    const std::string digits = IntText(shifted < 0 ? -shifted : shifted);
    text.resize(18);
    text += shifted < 0 ? '-' : '+';
    // The min keeps the unsigned subtraction from wrapping if the exponent has more than four
    // digits.
    text += std::string(4 - std::min<size_t>(4, digits.size()), '0') + digits;
    return text;
}

void appendRows(std::string& out, const char* parameter, const TSweepRecord& record, const TVNADataFld& trace,
                bool classic)
{
    const int n = record.Points();
    for (int i = 0; i < n; ++i) {
        const TVNASample s = sampleAt(trace, i);
        out += IntText(i + 1);
        out += ';';
        out += parameter;
        out += ';';
        // Classic rows must keep this exact form, since takeFrequencies formats the grid the same
        // way and compares for equality.
        out += classic ? FormatLong(PointFrequency(i, record.StartFreq, record.StopFreq))
                       : longMHz(SweepPointHz(record, i));
        out += ';';
        out += FormatLong(s.re);
        out += ';';
        out += FormatLong(s.im);
        out += "\r\n";
    }
}

// Lines of the text up to Ctrl-Z; LF ends a line, and a CR that ends one is dropped.
std::vector<std::string_view> splitLines(std::string_view text)
{
    const size_t eof = text.find(kCtrlZ);
    if (eof != std::string_view::npos)
        text = text.substr(0, eof);
    // The lines are views into the caller's text, which has to outlive them.
    std::vector<std::string_view> lines;
    size_t pos = 0;
    // A final newline adds no empty line, so the line count used in the messages matches the text.
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        pos = next;
    }
    return lines;
}

bool isBlankLine(std::string_view line)
{
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

std::string quoted(std::string_view field)
{
    if (field.size() > kQuotedFieldMax)
        return "\"" + std::string(field.substr(0, kQuotedFieldMax)) + "...\"";
    return "\"" + std::string(field) + "\"";
}

// Checks one line's fields and reports the first fault with its place.
class LineReader {
public:
    // The line is split twice: with the decimal separator normalised for parsing, and as it stands
    // for messages. The reader holds references to the result and the file name, so both must
    // outlive it.
    LineReader(TDataFileResult& result, const std::string& fileName, int lineNumber, std::string_view raw,
               char decimalSep)
        : m_result(result), m_fileName(fileName), m_lineNumber(lineNumber), m_sep(decimalSep),
          m_fields(Explode(";", NormalizeDecimal(raw, decimalSep), 0)), m_rawFields(Explode(";", raw, 0))
    {
    }

    // Has to be called before the field readers, which index without a check of their own. Extra
    // fields are accepted.
    bool hasFields(size_t needed, const char* what)
    {
        if (m_fields.size() >= needed)
            return true;
        return fail(IntText(static_cast<int>(m_fields.size())) + (m_fields.size() == 1 ? " field, " : " fields, ")
                    + what + " needs " + IntText(static_cast<int>(needed)));
    }

    // Fields count from 1.
    bool decimal(size_t field, float& out)
    {
        if (ParseDecimal(m_fields[field - 1], m_sep, out))
            return true;
        return fail("field " + IntText(static_cast<int>(field)) + " " + rawField(field) + " is not a number");
    }

    // A frequency in MHz, read in hertz without a rounding multiplication.
    bool megahertz(size_t field, double& hertz)
    {
        if (ParseDecimalScaled(m_fields[field - 1], m_sep, 6, hertz))
            return true;
        return fail("field " + IntText(static_cast<int>(field)) + " " + rawField(field) + " is not a number");
    }

    bool integer(size_t field, std::int32_t& out)
    {
        if (ParseInteger(m_fields[field - 1], out))
            return true;
        return fail("field " + IntText(static_cast<int>(field)) + " " + rawField(field) + " is not a whole number");
    }

    // Returns false so that checks can be chained with ||; the chain stops at the first fault, and
    // that is the one reported.
    bool fail(const std::string& what)
    {
        m_result.ok = false;
        m_result.lineNumber = m_lineNumber;
        m_result.errorText = m_fileName + ", line " + IntText(m_lineNumber) + ": " + what;
        return false;
    }

    // As the file has it, for messages.
    std::string rawField(size_t field) const
    {
        // Falls back on the normalised field where the raw line split into fewer fields.
        return quoted(field <= m_rawFields.size() ? m_rawFields[field - 1] : m_fields[field - 1]);
    }

private:
    TDataFileResult& m_result;
    const std::string& m_fileName;
    int m_lineNumber;
    char m_sep;
    TSTringdynarray m_fields;
    TSTringdynarray m_rawFields;
};

// Everything the rows tell, gathered before anything is decided.
struct RowTable {
    // n must have passed the check in readRangeLine: a negative count would convert to an enormous
    // size.
    explicit RowTable(std::int32_t n)
        : present(2 * static_cast<size_t>(n), false), hertz(static_cast<size_t>(n), 0.0),
          hertzLine(static_cast<size_t>(n), 0)
    {
    }
    std::vector<bool> present;    // S11 points, then S21 points
    std::vector<double> hertz;    // each point's frequency, from its first row
    std::vector<int> hertzLine;   // line of that row; 0 while none
};

bool readRangeLine(TDataFileResult& r, const std::string& fileName, std::string_view line, char decimalSep)
{
    LineReader reader(r, fileName, 2, line, decimalSep);
    // Fields 1, 3 and 5 are the labels fStart, fStop and cnt, and are not checked.
    if (!reader.hasFields(6, "the range line") || !reader.decimal(2, r.start) || !reader.decimal(4, r.stop)
        || !reader.integer(6, r.count))
        return false;
    // The count is limited here, before ParseDataFile allocates by it.
    if (r.count < 1 || r.count > kMaxDataFilePoints)
        return reader.fail("point count " + IntText(r.count) + " is outside 1 to " + IntText(kMaxDataFilePoints));
    return true;
}

bool readRow(TDataFileResult& r, RowTable& rows, const std::string& fileName, int lineNumber, std::string_view line,
             char decimalSep)
{
    LineReader reader(r, fileName, lineNumber, line, decimalSep);
    std::int32_t point = 0, parameter = 0;
    double hertz = 0.0;
    TVNASample s;
    if (!reader.hasFields(5, "a row") || !reader.integer(1, point) || !reader.integer(2, parameter)
        || !reader.megahertz(3, hertz) || !reader.decimal(4, s.re) || !reader.decimal(5, s.im))
        return false;
    // This check guards the indexing of hertz, hertzLine, present and the traces below.
    if (point < 1 || point > r.count)
        return reader.fail("point number " + IntText(point) + " is outside 1 to " + IntText(r.count));
    const size_t index = static_cast<size_t>(point - 1);
    // both rows of a point were measured at one frequency
    if (rows.hertzLine[index] == 0) {
        rows.hertz[index] = hertz;
        rows.hertzLine[index] = lineNumber;
    } else if (rows.hertz[index] != hertz) {
        return reader.fail("field 3 " + reader.rawField(3) + " is not the frequency of point " + IntText(point)
                           + " in line " + IntText(rows.hertzLine[index]));
    }
    // any parameter other than 11 is an S21 row
    TVNADataFld& trace = parameter == 11 ? r.S11Data : r.S21Data;
    // Rows may come in any order. A second row for the same point and parameter replaces the
    // first.
    trace[index] = s;
    // S21 flags follow the S11 flags: with 201 points, S21 point 3 is at 201 + 2 = 203.
    rows.present[(parameter == 11 ? 0 : static_cast<size_t>(r.count)) + index] = true;
    return true;
}

// Samples without a row: the first one refuses the file, or all of them read as zero.
bool checkComplete(TDataFileResult& r, const RowTable& rows, const std::string& fileName, int endLine,
                   TMissingRows missing)
{
    const auto first = std::find(rows.present.begin(), rows.present.end(), false);
    if (first == rows.present.end())
        return true;
    // Counted before the mode is looked at, so a caller that accepts zeros can still tell how many
    // samples were missing.
    r.missingSamples = static_cast<int>(std::count(rows.present.begin(), rows.present.end(), false));
    if (missing == TMissingRows::Zero)
        return true;
    // Undoes the layout of present: with 201 points, 203 is not below 201 and 203 % 201 + 1 = 3,
    // so S21 point 3 is named.
    const auto at = static_cast<std::int32_t>(first - rows.present.begin());
    r.lineNumber = endLine;
    r.errorText = fileName + ", line " + IntText(endLine) + ": the file has no row for "
                  + (at < r.count ? "S11" : "S21") + " point " + IntText(at % r.count + 1) + " ("
                  + IntText(r.missingSamples) + " of " + IntText(2 * r.count) + " rows are missing)";
    return false;
}

// The rows' frequencies, unless every row stands on the classic grid.
void takeFrequencies(TDataFileResult& r, const RowTable& rows)
{
    const size_t n = static_cast<size_t>(r.count);
    // A count other than SweepPoints can't be the classic grid. When the grid matches, FreqHz is
    // left empty, which OnClassicGrid takes as the sign of a classic sweep.
    if (r.count == SweepPoints) {
        bool classic = true;
        for (size_t i = 0; i < n && classic; ++i) {
            double grid = 0.0;
            // The grid value goes through the same formatting and decimal shift as a written row,
            // so exact equality is a fair test. Points without a row don't count against the grid.
            classic = rows.hertzLine[i] == 0
                      || (ParseDecimalScaled(FormatLong(PointFrequency(static_cast<int>(i), r.start, r.stop)), '.', 6,
                                             grid)
                          && grid == rows.hertz[i]);
        }
        if (classic)
            return;
    }
    r.FreqHz.resize(n);
    const double span = static_cast<double>(r.stop) - static_cast<double>(r.start);
    for (size_t i = 0; i < n; ++i) {
        // a point without any row (read as zero) gets its place on a straight grid
        r.FreqHz[i] = rows.hertzLine[i] != 0
                          ? rows.hertz[i]
                          : r.start + (n > 1 ? span * static_cast<double>(i) / static_cast<double>(n - 1) : 0.0);
    }
}

}   // namespace

bool OnClassicGrid(const TSweepRecord& record)
{
    if (record.Points() != SweepPoints)
        return false;
    // the classic sweep carries no frequencies of its own: the files write its grid as they always did
    if (record.FreqHz.empty())
        return true;
    // A single point off the grid is enough to have all frequencies written from the record's own
    // values.
    for (int i = 0; i < SweepPoints; ++i)
        if (record.FreqHz[size_t(i)]
            != static_cast<double>(PointFrequency(i, record.StartFreq, record.StopFreq)) * kMHz)
            return false;
    return true;
}

std::string DataFileBytes(const TSweepRecord& record, std::string_view comment)
{
    const bool classic = OnClassicGrid(record);
    std::string out;
    // Room for two rows of about 80 characters per point. It saves reallocations and sets no
    // limit.
    out.reserve(static_cast<size_t>(record.Points()) * 160 + 200 + comment.size());
    out += "version; 1.0\r\n";
    out += "fStart ;" + FormatLong(record.StartFreq) + ";fStop ;" + FormatLong(record.StopFreq) + ";cnt ;"
           + IntText(record.Points()) + "\r\n";
    // The comment has to stay on the third line: a line break in it would shift the rows, and
    // Ctrl-Z would end the text for the reader.
    for (char c : comment)
        out += (c == '\r' || c == '\n' || c == kCtrlZ) ? ' ' : c;
    out += "\r\n";
    // The reader skips the fourth line unread and looks for rows from the fifth on.
    out += "\r\n";
    appendRows(out, "11", record, record.S11Data, classic);
    appendRows(out, "21", record, record.S21Data, classic);
    return out;
}

bool WriteDataFile(const std::string& fileName, const TSweepRecord& record, std::string_view comment,
                   std::string* errorText)
{
    // The same limits as in readRangeLine, so that no file is written that would be refused on
    // reading.
    if (record.Points() < 1 || record.Points() > kMaxDataFilePoints) {
        if (errorText)
            *errorText = fileName + ": a data file holds 1 to " + IntText(kMaxDataFilePoints) + " points, not "
                         + IntText(record.Points());
        return false;
    }
    return WriteFileAtomically(fileName, DataFileBytes(record, comment), errorText);
}

TDataFileResult ParseDataFile(std::string_view bytes, char decimalSep, const std::string& fileName,
                              TMissingRows missing)
{
    TDataFileResult r;
    const std::vector<std::string_view> lines = splitLines(bytes);
    // The range line and the comment are read by index below, so the length has to be checked
    // first. A text of exactly four lines passes and is left to checkComplete.
    if (lines.size() < 4) {
        r.lineNumber = static_cast<int>(lines.size()) + 1;
        r.errorText = fileName + ", line " + IntText(r.lineNumber) + ": the file ends after "
                      + IntText(static_cast<int>(lines.size())) + (lines.size() == 1 ? " line" : " lines")
                      + "; a data file has at least 4";
        return r;
    }
    // line 1 is not examined: any version is accepted
    if (!readRangeLine(r, fileName, lines[1], decimalSep))
        return r;
    r.comment = std::string(lines[2]);
    // Sized before the rows are read because readRow stores by index. The default samples are also
    // what remains for missing rows under TMissingRows::Zero.
    r.S11Data.assign(static_cast<size_t>(r.count), TVNASample{});
    r.S21Data.assign(static_cast<size_t>(r.count), TVNASample{});
    RowTable rows(r.count);
    for (size_t i = 4; i < lines.size(); ++i) {
        if (isBlankLine(lines[i]))
            continue;
        if (!readRow(r, rows, fileName, static_cast<int>(i) + 1, lines[i], decimalSep))
            return r;
    }
    // Comes after the last row, since rows may be in any order. The reported line is the one after
    // the end of the text.
    if (!checkComplete(r, rows, fileName, static_cast<int>(lines.size()) + 1, missing))
        return r;
    takeFrequencies(r, rows);
    r.ok = true;
    return r;
}

TDataFileResult LoadDataFile(const std::string& fileName, char decimalSep, TMissingRows missing)
{
    std::string bytes;
    std::string errorText;
    // the largest data file is under 2 MB; anything far larger is not one
    if (!ReadTextFile(fileName, bytes, &errorText, 4u << 20)) {
        TDataFileResult r;
        r.errorText = errorText;
        return r;
    }
    return ParseDataFile(bytes, decimalSep, fileName, missing);
}

void CommitDataFile(const TDataFileResult& result, TSweepRecord& record)
{
    // A failed result can hold a half-read table, so the record is left untouched.
    if (!result.ok)
        return;
    record.StartFreq = result.start;
    record.StopFreq = result.stop;
    record.S11Data = result.S11Data;
    record.S21Data = result.S21Data;
    // For a classic grid this list is empty, which also clears any frequencies the record held
    // from an earlier sweep.
    record.FreqHz = result.FreqHz;
    // the file keeps its range in MHz: whatever an analyser said before is gone
    record.StartHz = record.StopHz = 0;
    // A result that is ok has an S21 sample for each point, read from a row or filled in as zero.
    record.HasS21 = true;
}

bool ReadDataFile(const std::string& fileName, char decimalSep, TSweepRecord& record, std::int32_t& count,
                  std::string& comment, std::string* errorText)
{
    // Loads into a separate result, so on failure record, count and comment keep their values.
    const TDataFileResult r = LoadDataFile(fileName, decimalSep);
    if (!r.ok) {
        if (errorText)
            *errorText = r.errorText;
        return false;
    }
    CommitDataFile(r, record);
    count = r.count;
    comment = r.comment;
    return true;
}
