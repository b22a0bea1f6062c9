#include "data/datafile.h"

#include "data/numfmt.h"
#include "data/fileio.h"
#include "data/textutil.h"

#include <charconv>
#include <cstring>
#include <vector>

namespace {

constexpr char kCtrlZ = '\x1A';
constexpr size_t kQuotedFieldMax = 40;

TVNASample sampleAt(const TVNADataFld& trace, int i)
{
    return i < static_cast<int>(trace.size()) ? trace[static_cast<size_t>(i)] : TVNASample{};
}

void appendRows(std::string& out, const char* parameter, const TVNADataFld& trace, float start, float stop)
{
    for (int i = 0; i < SweepPoints; ++i) {
        const TVNASample s = sampleAt(trace, i);
        out += IntText(i + 1);
        out += ';';
        out += parameter;
        out += ';';
        out += FormatLong(PointFrequency(i, start, stop));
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
    std::vector<std::string_view> lines;
    size_t pos = 0;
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
    LineReader(TDataFileResult& result, const std::string& fileName, int lineNumber, std::string_view raw,
               char decimalSep)
        : m_result(result), m_fileName(fileName), m_lineNumber(lineNumber), m_sep(decimalSep),
          m_fields(Explode(";", NormalizeDecimal(raw, decimalSep), 0)), m_rawFields(Explode(";", raw, 0))
    {
    }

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

    bool integer(size_t field, std::int32_t& out)
    {
        if (ParseInteger(m_fields[field - 1], out))
            return true;
        return fail("field " + IntText(static_cast<int>(field)) + " " + rawField(field) + " is not a whole number");
    }

    bool fail(const std::string& what)
    {
        m_result.ok = false;
        m_result.lineNumber = m_lineNumber;
        m_result.errorText = m_fileName + ", line " + IntText(m_lineNumber) + ": " + what;
        return false;
    }

private:
    std::string rawField(size_t field) const
    {
        return quoted(field <= m_rawFields.size() ? m_rawFields[field - 1] : m_fields[field - 1]);
    }

    TDataFileResult& m_result;
    const std::string& m_fileName;
    int m_lineNumber;
    char m_sep;
    TSTringdynarray m_fields;
    TSTringdynarray m_rawFields;
};

bool inPointRange(std::int32_t n) { return n >= 1 && n <= SweepPoints; }

bool readRangeLine(TDataFileResult& r, const std::string& fileName, std::string_view line, char decimalSep)
{
    LineReader reader(r, fileName, 2, line, decimalSep);
    if (!reader.hasFields(6, "the range line") || !reader.decimal(2, r.start) || !reader.decimal(4, r.stop)
        || !reader.integer(6, r.count))
        return false;
    // the count sizes the Smith chart's sample list
    if (!inPointRange(r.count))
        return reader.fail("point count " + IntText(r.count) + " is outside 1 to " + IntText(SweepPoints));
    return true;
}

bool readRow(TDataFileResult& r, const std::string& fileName, int lineNumber, std::string_view line,
             char decimalSep)
{
    LineReader reader(r, fileName, lineNumber, line, decimalSep);
    std::int32_t point = 0, parameter = 0;
    float frequency = 0.0f;
    TVNASample s;
    if (!reader.hasFields(5, "a row") || !reader.integer(1, point) || !reader.integer(2, parameter)
        || !reader.decimal(3, frequency) || !reader.decimal(4, s.re) || !reader.decimal(5, s.im))
        return false;
    if (!inPointRange(point))
        return reader.fail("point number " + IntText(point) + " is outside 1 to " + IntText(SweepPoints));
    // the row frequencies are not used: the grid always follows line 2
    const size_t index = static_cast<size_t>(point - 1);
    if (parameter == 11) {
        r.S11Data[index] = s;
        r.s11Present[index] = true;
    } else {
        r.S21Data[index] = s;
        r.s21Present[index] = true;
    }
    return true;
}

} // namespace

std::string DataFileBytes(const TSweepRecord& record, std::string_view comment)
{
    std::string out;
    out.reserve(20000);
    out += "version; 1.0\r\n";
    out += "fStart ;" + FormatLong(record.StartFreq) + ";fStop ;" + FormatLong(record.StopFreq) + ";cnt ;"
        + IntText(SweepPoints) + "\r\n";
    for (char c : comment)
        out += (c == '\r' || c == '\n' || c == kCtrlZ) ? ' ' : c;
    out += "\r\n";
    out += "\r\n";
    appendRows(out, "11", record.S11Data, record.StartFreq, record.StopFreq);
    appendRows(out, "21", record.S21Data, record.StartFreq, record.StopFreq);
    return out;
}

bool WriteDataFile(const std::string& fileName, const TSweepRecord& record, std::string_view comment,
                   std::string* errorText)
{
    return WriteFileAtomically(fileName, DataFileBytes(record, comment), errorText);
}

TDataFileResult ParseDataFile(std::string_view bytes, char decimalSep, const std::string& fileName)
{
    TDataFileResult r;
    const std::vector<std::string_view> lines = splitLines(bytes);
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
    for (size_t i = 4; i < lines.size(); ++i) {
        if (isBlankLine(lines[i]))
            continue;
        if (!readRow(r, fileName, static_cast<int>(i) + 1, lines[i], decimalSep))
            return r;
    }
    r.ok = true;
    return r;
}

TDataFileResult LoadDataFile(const std::string& fileName, char decimalSep)
{
    std::string bytes;
    std::string errorText;
    // a data file is some 20 kB; anything far larger is not one
    if (!ReadTextFile(fileName, bytes, &errorText, 4u << 20)) {
        TDataFileResult r;
        r.errorText = errorText;
        return r;
    }
    return ParseDataFile(bytes, decimalSep, fileName);
}

void CommitDataFile(const TDataFileResult& result, TSweepRecord& record)
{
    if (!result.ok)
        return;
    record.StartFreq = result.start;
    record.StopFreq = result.stop;
    record.S11Data.resize(SweepPoints);
    record.S21Data.resize(SweepPoints);
    for (size_t i = 0; i < static_cast<size_t>(SweepPoints); ++i) {
        if (result.s11Present[i])
            record.S11Data[i] = result.S11Data[i];
        if (result.s21Present[i])
            record.S21Data[i] = result.S21Data[i];
    }
}

bool ReadDataFile(const std::string& fileName, char decimalSep, TSweepRecord& record, std::int32_t& count,
                  std::string& comment, std::string* errorText)
{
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
