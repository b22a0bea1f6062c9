// The spreadsheet table read back as a sweep.
#include "data/sweeptable.h"

#include "data/fileio.h"
#include "data/numfmt.h"
#include "data/textutil.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr std::string_view kHeaderStart = "frequency_Hz";
constexpr long double kRadiansPerDegree = 0.017453292519943295769236907684886127134L;

// Blanks go first, then one pair of quotes, so blanks inside the quotes stay. A lone quote is left
// alone because a pair needs two characters. The result is a view into the caller's text.
std::string_view cellText(std::string_view cell)
{
    while (!cell.empty() && (cell.front() == ' ' || cell.front() == '\t'))
        cell.remove_prefix(1);
    while (!cell.empty() && (cell.back() == ' ' || cell.back() == '\t'))
        cell.remove_suffix(1);
    if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"')
        cell = cell.substr(1, cell.size() - 2);
    return cell;
}

// Empty cells are kept so that positions match the header's: "a,,b" gives "a", "" and "b". An
// empty line gives one empty cell, so the result is never empty.
std::vector<std::string_view> cells(std::string_view line, char separator)
{
    std::vector<std::string_view> out;
    size_t from = 0;
    for (;;) {
        const size_t at = line.find(separator, from);
        out.push_back(cellText(line.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from)));
        if (at == std::string_view::npos)
            return out;
        from = at + 1;
    }
}

// Turns the lines into a sweep: header once, then row for each line that holds a point, then
// finish once, which moves the collected vectors out. A method that returns false has already put
// the message and the line into m_r, and reading stops there.
class TableReader {
public:
    TableReader(TSweepTableResult& r, const std::string& fileName) : m_r(r), m_fileName(fileName) {}

    bool header(std::string_view line)
    {
        m_line = 1;
        // a spreadsheet in a decimal-comma locale saves with semicolons
        const size_t first = line.find_first_of(",;");
        m_separator = first != std::string_view::npos && line[first] == ';' ? ';' : ',';
        const std::vector<std::string_view> names = cells(line, m_separator);
        const auto column = [&names](std::string_view name) {
            const auto it = std::find(names.begin(), names.end(), name);
            return it == names.end() ? -1 : static_cast<int>(it - names.begin());
        };
        // Not checked for -1: IsSweepTable has already found frequency_Hz in the first cell, so
        // this is 0.
        m_hz = column("frequency_Hz");
        m_re = column("S11_re");
        m_im = column("S11_im");
        // A missing S21 column stays -1, which cellAt turns into an empty cell, so the table reads
        // as one without S21.
        m_db = column("S21_dB");
        m_phase = column("S21_phase_deg");
        if (m_re < 0 || m_im < 0)
            return fail("the header row names no S11_re and S11_im columns: a table of this program has them");
        return true;
    }

    bool row(std::string_view line, int lineNumber)
    {
        m_line = lineNumber;
        const std::vector<std::string_view> c = cells(line, m_separator);
        // The highest needed column plus one: with the columns at 0, 1 and 2 a row needs 3 cells.
        // A row that ends before the S21 columns is not refused here.
        const int needed = std::max({m_hz, m_re, m_im}) + 1;
        if (static_cast<int>(c.size()) < needed)
            return fail(IntText(static_cast<int>(c.size())) + (c.size() == 1 ? " cell" : " cells") + ", the row needs "
                        + IntText(needed) + " for frequency_Hz, S11_re and S11_im");
        double hz = 0.0;
        if (!number(c[size_t(m_hz)], hz))
            return fail("frequency_Hz " + quoted(c[size_t(m_hz)]) + " is not a number");
        if (hz < 0.0)
            return fail("frequency_Hz " + quoted(c[size_t(m_hz)]) + " is negative");
        if (!m_hertz.empty() && !(hz > m_hertz.back()))
            return fail("frequency_Hz " + quoted(c[size_t(m_hz)]) + " is not above the one before");
        TVNASample s11;
        if (!number(c[size_t(m_re)], s11.re) || !number(c[size_t(m_im)], s11.im))
            return fail("S11 " + quoted(c[size_t(m_re)]) + ", " + quoted(c[size_t(m_im)])
                        + " is not a pair of numbers");
        TVNASample s21;
        // One filled cell of the two counts as S21, so a half-filled pair goes to transmission
        // instead of passing as empty.
        const bool hasS21 = cellAt(c, m_db).size() + cellAt(c, m_phase).size() > 0;
        if (m_hertz.empty())
            m_hasS21 = hasS21;
        else if (hasS21 != m_hasS21)
            return fail(std::string("S21 is ") + (hasS21 ? "given here but empty" : "empty here but given")
                        + " on the rows before");
        if (hasS21 && !transmission(cellAt(c, m_db), cellAt(c, m_phase), s21))
            return false;
        // Stored only after all checks pass, so the three vectors stay equally long; without S21 a
        // zero sample fills the place.
        m_hertz.push_back(hz);
        m_s11.push_back(s11);
        m_s21.push_back(s21);
        return true;
    }

    bool finish(int endLine)
    {
        if (m_hertz.empty()) {
            m_line = endLine;
            return fail("the table has no rows");
        }
        m_r.sweep = SweepOfPoints(std::move(m_hertz), std::move(m_s11), std::move(m_s21), m_hasS21);
        m_r.ok = true;
        return true;
    }

private:
    // Returns false in every case so that a caller can report and leave in one statement. m_line
    // has to be current before the call.
    bool fail(const std::string& what)
    {
        m_r.ok = false;
        m_r.lineNumber = m_line;
        m_r.errorText = m_fileName + ", line " + IntText(m_line) + ": " + what;
        return false;
    }

    static std::string quoted(std::string_view text) { return "\"" + std::string(text.substr(0, 40)) + "\""; }

    static std::string_view cellAt(const std::vector<std::string_view>& c, int column)
    {
        return column >= 0 && static_cast<size_t>(column) < c.size() ? c[size_t(column)] : std::string_view();
    }

    template <typename T>
    bool number(std::string_view text, T& out) const
    {
        // Between semicolons both "0,5" and "0.5" read as 0.5, because each comma becomes a point
        // before parsing.
        if (m_separator == ';') {
            std::string point(text);
            std::replace(point.begin(), point.end(), ',', '.');
            return ParseDecimal(point, '.', out);
        }
        return ParseDecimal(text, '.', out);
    }

    // From dB and degrees; "-inf" dB is the zero sample the writer wrote it for.
    bool transmission(std::string_view db, std::string_view phase, TVNASample& out)
    {
        double decibels = 0.0, degrees = 0.0;
        // Checked before the "-inf" case, so a zero sample needs a numeric phase too.
        if (!number(phase, degrees))
            return fail("S21_phase_deg " + quoted(phase) + " is not a number");
        if (db == "-inf") {
            out = {};
            return true;
        }
        if (!number(db, decibels))
            return fail("S21_dB " + quoted(db) + " is not a number");
        // Decibels are 20 times the logarithm of the magnitude: -20 dB gives 10^-1 = 0.1, and with
        // 90 degrees the sample is about 0 + 0.1i.
        const long double magnitude = std::pow(10.0L, static_cast<long double>(decibels) / 20.0L);
        const long double angle = static_cast<long double>(degrees) * kRadiansPerDegree;
        const long double re = magnitude * std::cos(angle), im = magnitude * std::sin(angle);
        // Keeps both parts inside the range of a single before the cast. The negated comparison
        // makes a NaN fail too.
        if (!(std::fabs(re) <= 3.4e38L) || !(std::fabs(im) <= 3.4e38L))
            return fail("S21_dB " + quoted(db) + " is too large for a sample");
        out = {static_cast<float>(re), static_cast<float>(im)};
        return true;
    }

    TSweepTableResult& m_r;
    const std::string& m_fileName;
    char m_separator = ',';
    int m_line = 0;
    int m_hz = 0, m_re = -1, m_im = -1, m_db = -1, m_phase = -1;
    bool m_hasS21 = false;
    std::vector<double> m_hertz;
    TVNADataFld m_s11, m_s21;
};

}   // namespace

bool IsSweepTable(std::string_view bytes)
{
    std::string_view first = WithoutByteOrderMark(bytes);
    first = first.substr(0, first.find_first_of("\r\n"));
    const size_t end = first.find_first_of(",;");
    // A separator has to follow the first cell, so a file holding only the word frequency_Hz is
    // not taken for a table.
    return end != std::string_view::npos && cellText(first.substr(0, end)) == kHeaderStart;
}

TSweepTableResult ParseSweepTable(std::string_view bytes, const std::string& fileName)
{
    TSweepTableResult r;
    if (!IsSweepTable(bytes)) {
        r.errorText = fileName + ", line 1: not a table of this program: its first cell is not frequency_Hz";
        r.lineNumber = 1;
        return r;
    }
    r.isTable = true;
    TableReader reader(r, fileName);
    bytes = WithoutByteOrderMark(bytes);
    int lineNumber = 1;
    size_t p = 0;
    while (p < bytes.size()) {
        const size_t end = bytes.find_first_of("\r\n", p);
        const std::string_view text = bytes.substr(p, end == std::string_view::npos ? std::string_view::npos : end - p);
        // blank lines, as a spreadsheet may leave at the end, hold no point
        const bool ok = lineNumber == 1                                           ? reader.header(text)
                        : text.find_first_not_of(" \t") == std::string_view::npos ? true
                                                                                  : reader.row(text, lineNumber);
        if (!ok)
            return r;
        if (end == std::string_view::npos)
            break;
        // A CR LF pair is one line break, and so is a lone CR or LF. Stepping by 1 over a pair
        // would count an extra blank line and put later line numbers out.
        p = end + (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
        ++lineNumber;
    }
    // A header with a line break and nothing more arrives here with lineNumber 2, so the empty
    // table is reported there. The outcome is already in r, so the return value is not needed.
    reader.finish(lineNumber);
    return r;
}

TSweepTableResult LoadSweepTable(const std::string& fileName)
{
    TSweepTableResult r;
    std::string bytes;
    // On failure isTable and lineNumber keep false and 0, which marks a file that could not be
    // read.
    if (!ReadTextFile(fileName, bytes, &r.errorText))
        return r;
    return ParseSweepTable(bytes, fileName);
}
