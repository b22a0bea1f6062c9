/*
 * Turns the text of a Touchstone file into a sweep of S11 and, above one port, S21 against 50
 * ohms, or into a message that names the fault. LoadTouchstone reads the file and ParseTouchstone
 * cuts it into lines for one Reader, which sorts each line by the state the earlier ones left.
 * Data words gather in a pending point until it is full; takePoint then converts it and appends it
 * to the Reader's own vectors. Only finish moves these into the result, so it must come after the
 * last line.
 */
#include "data/touchstoneread.h"

#include "data/fileio.h"
#include "data/numfmt.h"
#include "data/touchstonereader.h"
#include "data/textutil.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace touchstone {

namespace {

constexpr long double kRadiansPerDegree = 0.017453292519943295769236907684886127134L;
constexpr size_t kQuotedMax = 40;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

bool number(std::string_view token, double& out)
{
    return ParseDecimal(token, '.', out);
}

// Whether a comment of HFSS's, "Port Impedance" and per port its real and
// imaginary ohms (the first may touch the words), names 50 ohms for each port;
// true for any other comment.
bool fiftyOhmPorts(const std::string& lowered)
{
    constexpr std::string_view kWords = "port impedance";
    const size_t at = lowered.find(kWords);
    if (at == std::string::npos)
        return true;
    const std::vector<std::string_view> values = Tokens(std::string_view(lowered).substr(at + kWords.size()));
    for (size_t k = 0; k < values.size(); ++k) {
        double ohms = 0.0;
        // Values alternate real and imaginary: "50 0 50 0" passes, "50 0 75 0" fails at k = 2. A
        // word that is no number fails as well, and so does an empty list below.
        if (!number(values[k], ohms) || ohms != (k % 2 == 0 ? 50.0 : 0.0))
            return false;
    }
    return !values.empty();
}

}   // namespace

std::string Lowered(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return out;
}

std::string Quoted(std::string_view text)
{
    if (text.size() > kQuotedMax)
        return "\"" + std::string(text.substr(0, kQuotedMax)) + "...\"";
    return "\"" + std::string(text) + "\"";
}

// The views point into the caller's text, which has to outlive them; m_pending keeps some from one
// line to the next. A run of blanks yields no empty token, so the first character of a returned
// word can be read without a check.
std::vector<std::string_view> Tokens(std::string_view line)
{
    std::vector<std::string_view> out;
    size_t p = 0;
    while (p < line.size()) {
        while (p < line.size() && isBlank(line[p]))
            ++p;
        const size_t begin = p;
        while (p < line.size() && !isBlank(line[p]))
            ++p;
        if (p > begin)
            out.push_back(line.substr(begin, p - begin));
    }
    return out;
}

// Keeps references to the result and the file name, so both must outlive the Reader. A point is
// one frequency plus a pair for each matrix entry: 3 numbers for one port, 9 for two, 19 for
// three.
Reader::Reader(TTouchstoneResult& result, const std::string& fileName, int ports, TPortPair pair)
    : m_r(result), m_fileName(fileName), m_namePorts(ports), m_ports(ports), m_pair(pair)
{
    if (m_ports > 0)
        m_values = 1 + 2 * static_cast<size_t>(m_ports) * static_cast<size_t>(m_ports);
}

// With no choice made it fills in the default, after which chosen() is true. A second call on a
// one-port file would then be refused, so ParseTouchstone calls it only for a chosen pair and
// dataLine only before a version 1 file's first point.
bool Reader::checkPair()
{
    if (!m_pair.chosen()) {
        m_pair = {1, m_ports > 1 ? 2 : 1};
        return true;
    }
    if (m_ports == 1)
        return fail("a one-port file has no pair of ports to choose");
    for (int port : {m_pair.i, m_pair.j})
        if (port < 1 || port > m_ports)
            return fail("port " + IntText(port) + " is not one of the file's " + IntText(m_ports));
    return true;
}

// Takes one line without its line end; false means the fault is already in the result and reading
// must stop. The order of the tests below decides what a line is taken for.
bool Reader::line(std::string_view text, int lineNumber)
{
    m_line = lineNumber;
    const size_t bang = text.find('!');
    if (bang != std::string_view::npos) {
        const std::string comment = Lowered(text.substr(bang + 1));
        m_notRenormalised = m_notRenormalised || comment.find("data is not renormalized") != std::string::npos;
        if (m_notRenormalised && !fiftyOhmPorts(comment))
            return fail(
                "the file says its data is not renormalized, and this port impedance is not 50 ohms: its "
                "values are against impedances that are no part of Touchstone; export them renormalized to "
                "50 ohms");
        text = text.substr(0, bang);
    }
    const std::vector<std::string_view> words = Tokens(text);
    // Blank and comment-only lines leave m_anyLine alone, so [Version] may follow a heading of
    // comments and still count as first.
    if (words.empty())
        return true;
    const bool first = !m_anyLine;
    m_anyLine = true;
    // Inside the block a line is dropped, whatever it looks like, until the closing keyword. The
    // test stands before the others so that a bracket or # in free text is not acted on.
    if (m_section == Section::Information) {
        if (words[0][0] == '[' && Lowered(text).find("[end information]") != std::string::npos)
            m_section = Section::Header;
        return true;
    }
    if (m_section == Section::Ended)
        return fail("a line after [End]");
    if (words[0][0] == '[') {
        if (first && Lowered(words[0]) == "[version]") {
            m_version = 2;
            m_section = Section::Header;
        } else if (m_version == 1) {
            const size_t open = text.find('['), close = text.find(']', open);
            return fail(Quoted(text.substr(open, close == std::string_view::npos ? close : close - open + 1))
                        + " belongs to Touchstone version 2; a version 2 file starts with [Version] 2.0");
        }
        return keyword(text);
    }
    if (first && m_namePorts == 0)
        return fail("a .ts file starts with [Version] 2.0");
    if (words[0][0] == '#')
        return optionLine(words);
    if (m_referencesOpen)
        return references(words);
    if (m_section == Section::Header)
        return fail("numbers before [Network Data]");
    if (m_noise)
        return noiseLine(words);
    return dataLine(words);
}

// A point still pending here is short, and the fault is put at the line it began on rather than at
// the end.
bool Reader::finish(int endLine)
{
    if (!m_pending.empty()) {
        m_line = m_pendingLine;
        return fail("the point has " + IntText(static_cast<int>(m_pending.size())) + " of "
                    + IntText(static_cast<int>(m_values)) + " values when the file ends");
    }
    m_line = endLine;
    if (m_version == 2 && !finishVersion2())
        return false;
    if (m_hertz.empty())
        return fail("the file holds no data");
    m_r.sweep = SweepOfPoints(std::move(m_hertz), std::move(m_s11), std::move(m_s21), m_ports > 1);
    m_r.ports = m_ports;
    m_r.version = m_version;
    m_r.referenceOhms = m_ohms.empty() ? m_optionOhms : m_ohms[0];
    m_r.reverseValues = m_reverse;
    m_r.ok = true;
    return true;
}

// Returns false so that callers can return its result directly. A caller whose fault lies on an
// earlier line sets m_line first; 0, as before the first line, leaves the line out of the message.
bool Reader::fail(const std::string& what)
{
    m_r.ok = false;
    m_r.lineNumber = m_line;
    m_r.errorText = m_fileName + (m_line > 0 ? ", line " + IntText(m_line) : std::string()) + ": " + what;
    return false;
}

// Items may come in any order, and what is left out keeps its default of GHz, MA or 50 ohms. "#
// MHz S DB R 75" gives m_pow10 6, Format::DB and 75 ohms.
bool Reader::optionLine(const std::vector<std::string_view>& words)
{
    if (m_optionSeen)
        return fail("a second option line");
    if (!m_hertz.empty() || !m_pending.empty() || (m_version == 2 && m_section != Section::Header))
        return fail("the option line comes after data");
    m_optionSeen = true;
    std::vector<std::string_view> items = words;
    // "#" may stand alone or touch the first item
    items[0].remove_prefix(1);
    bool unit = false, parameter = false, format = false, resistance = false;
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string item = Lowered(items[i]);
        if (item.empty())
            continue;
        bool* which = nullptr;
        if (item == "hz" || item == "khz" || item == "mhz" || item == "ghz") {
            which = &unit;
            m_pow10 = item == "hz" ? 0 : item == "khz" ? 3 : item == "mhz" ? 6 : 9;
        } else if (item == "s" || item == "y" || item == "z" || item == "h" || item == "g") {
            which = &parameter;
            if (item != "s")
                return fail("only S parameters are read; this file holds " + std::string(items[i]) + " parameters");
        } else if (item == "ri" || item == "ma" || item == "db") {
            which = &format;
            m_format = item == "ri" ? Format::RI : item == "ma" ? Format::MA : Format::DB;
        } else if (item == "r") {
            which = &resistance;
            double ohms = 0.0;
            // Written as not above 0 so that a NaN fails too. The number is stepped over
            // afterwards, or the loop would take it for an unknown option.
            if (i + 1 >= items.size() || !number(items[i + 1], ohms) || !(ohms > 0.0) || !std::isfinite(ohms))
                return fail("R needs a reference resistance above 0 ohms");
            m_optionOhms = ohms;
            ++i;
        } else {
            return fail("unknown option " + Quoted(items[i]));
        }
        if (*which)
            return fail("the option line sets " + Lowered(items[i]) + " a second time");
        *which = true;
    }
    return true;
}

bool Reader::noiseLine(const std::vector<std::string_view>& words)
{
    if (words.size() != 5)
        return fail(IntText(static_cast<int>(words.size())) + " values; a line of noise data has 5");
    double ignored = 0.0;
    for (std::string_view w : words)
        if (!number(w, ignored))
            return fail(Quoted(w) + " is not a number");
    ++m_noiseRows;
    return true;
}

std::string Reader::pointWords() const
{
    const std::string ports = m_ports == 1 ? "one" : m_ports == 2 ? "two" : IntText(m_ports);
    return "a " + ports + "-port point has " + IntText(static_cast<int>(m_values)) + " (frequency and "
           + IntText(static_cast<int>(m_values - 1)) + " numbers)";
}

// What a row that stops early lacks, said where the row is.
bool Reader::shortRow(size_t values)
{
    return fail("a short row: " + IntText(static_cast<int>(values)) + (values == 1 ? " value" : " values") + " where "
                + pointWords());
}

// Takes a whole point or a part of one. A line that starts a point has an odd count, so a
// three-port point may come as 7, 6 and 6 values, 19 in all. Two lines of 5 in a two-port file
// make the first a short row.
bool Reader::dataLine(const std::vector<std::string_view>& words)
{
    size_t w = 0;
    // A point may go on over further lines, each of whole pairs of numbers;
    // a line that cannot go on with it starts with a frequency, so the row
    // before it was short.
    if (!m_pending.empty() && words.size() % 2 != 0) {
        m_line = m_pendingLine;
        return shortRow(m_pending.size());
    }
    if (m_pending.empty()) {
        if (m_hertz.empty() && m_version == 1 && !checkPair())
            return false;
        double hertz = 0.0;
        // The option line's unit is applied while the text is parsed: 2.45 with m_pow10 9 is
        // 2450000000 Hz.
        if (!ParseDecimalScaled(words[0], '.', m_pow10, hertz))
            return fail(Quoted(words[0]) + " is not a number");
        if (hertz < 0.0)
            return fail("frequency " + Quoted(words[0]) + " is negative");
        // A repeated frequency falls in here as well as a lower one. The line is handed on whole,
        // since the 5 values noiseLine wants include the frequency.
        if (!m_hertz.empty() && !(hertz > m_hertz.back())) {
            // a version 1 two-port file's noise data starts where the frequency falls back
            if (m_ports == 2 && m_version == 1) {
                m_noise = true;
                return noiseLine(words);
            }
            return fail("frequency " + Quoted(words[0]) + " is not above the one before");
        }
        m_pendingHertz = hertz;
        m_pendingLine = m_line;
        // The words stay beside their values because takePoint may parse them again as floats.
        // Index 0 is the frequency in both vectors, so pair k starts at 1 + 2k.
        m_pending.push_back(words[0]);
        m_pendingValues.push_back(hertz);
        w = 1;
    }
    // a row's numbers come in pairs, so one that ends with half a pair is short
    if (w == 1 && words.size() < m_values && words.size() % 2 == 0)
        return shortRow(words.size());
    for (; w < words.size(); ++w) {
        if (m_pending.size() == m_values)
            return fail("more values than a point holds: " + pointWords());
        double value = 0.0;
        if (!number(words[w], value))
            return fail(Quoted(words[w]) + " is not a number");
        m_pending.push_back(words[w]);
        m_pendingValues.push_back(value);
    }
    if (m_pending.size() == m_values) {
        const bool ok = takePoint();
        m_pending.clear();
        m_pendingValues.clear();
        return ok;
    }
    return true;
}

size_t Reader::pairsPerPoint() const
{
    const size_t n = static_cast<size_t>(m_ports);
    return m_layout == Layout::Lower || m_layout == Layout::Upper ? n * (n + 1) / 2 : n * n;
}

// Turns a matrix place into its position among the point's pairs. With three ports, S32 (row 2,
// column 1) is 2·3 + 1 = 7 in Full and 2·3/2 + 1 = 4 in Lower; S23 in Upper is 1·3 - 0 + 1 = 4. A
// place outside the triangle is swapped for its mirror, so both read the same pair.
size_t Reader::pairIndex(int row, int column) const
{
    const size_t n = static_cast<size_t>(m_ports);
    size_t r = static_cast<size_t>(row), c = static_cast<size_t>(column);
    switch (m_layout) {
    case Layout::ColumnsFirst:
        // version 1 writes two ports as S11 S21 S12 S22, more ports row by row
        return m_ports == 2 ? c * 2 + r : r * n + c;
    case Layout::Full: return r * n + c;
    case Layout::Lower:
        if (c > r)
            std::swap(r, c);
        return r * (r + 1) / 2 + c;
    case Layout::Upper:
        if (r > c)
            std::swap(r, c);
        return r * n - r * (r - 1) / 2 + (c - r);
    }
    return 0;
}

// The pending point's chosen samples, against 50 ohms, rounded to singles.
bool Reader::takePoint()
{
    // Needs a full point and must run before dataLine clears it. Nothing is appended unless the
    // whole point passes, so m_hertz, m_s11 and, above one port, m_s21 stay equally long.
    m_line = m_pendingLine;
    if (m_ohms.empty())
        m_ohms.assign(static_cast<size_t>(m_ports), m_optionOhms);
    const bool fifty = std::all_of(m_ohms.begin(), m_ohms.end(), [](double z) { return z == 50.0; });
    const int i = m_pair.i - 1, j = m_pair.j - 1;
    // Sii, Sji, Sij, Sjj
    const int rows[4] = {i, j, i, j}, columns[4] = {i, i, j, j};
    const size_t wanted = m_ports == 1 ? 1 : 4;
    TVNASample s[4]{};
    if (fifty && m_format == Format::RI) {
        // straight to singles, so a value written from a single reads back as that very single
        for (size_t k = 0; k < wanted; ++k) {
            const size_t at = 1 + 2 * pairIndex(rows[k], columns[k]);
            if (!ParseDecimal(m_pending[at], '.', s[k].re) || !ParseDecimal(m_pending[at + 1], '.', s[k].im))
                return fail("a value of this point is too large for a sample");
        }
    } else {
        const size_t n = static_cast<size_t>(m_ports);
        const auto value = [&](size_t r, size_t c, TComplexL& out) {
            const size_t at = 1 + 2 * pairIndex(static_cast<int>(r), static_cast<int>(c));
            if (sample(m_pendingValues[at], m_pendingValues[at + 1], out))
                return true;
            return fail("magnitude " + Quoted(m_pending[at]) + " is negative");
        };
        TComplexL c[4]{};
        if (fifty) {
            for (size_t k = 0; k < wanted; ++k)
                if (!value(static_cast<size_t>(rows[k]), static_cast<size_t>(columns[k]), c[k]))
                    return false;
        } else {
            // Changing the reference impedance mixes all ports, so the whole matrix is needed even
            // though at most four results are used.
            std::vector<TComplexL> matrix(n * n), rowI, rowJ;
            for (size_t r = 0; r < n; ++r)
                for (size_t col = 0; col < n; ++col)
                    if (!value(r, col, matrix[r * n + col]))
                        return false;
            if (!RenormaliseRows(matrix, m_ohms, i, j, rowI, rowJ))
                return fail("this point cannot be brought to 50 ohms");
            // The order has to match rows and columns above: rowJ at i is Sji, which becomes S21.
            c[0] = rowI[static_cast<size_t>(i)];
            c[1] = rowJ[static_cast<size_t>(i)];
            c[2] = rowI[static_cast<size_t>(j)];
            c[3] = rowJ[static_cast<size_t>(j)];
        }
        for (size_t k = 0; k < wanted; ++k) {
            const long double limit = std::numeric_limits<float>::max();
            // The negated comparison refuses NaN along with values that overflow. It comes before
            // the cast, as converting a number out of float's range is undefined.
            if (!(std::fabs(c[k].real()) <= limit) || !(std::fabs(c[k].imag()) <= limit))
                return fail("a value of this point is too large for a sample");
            s[k] = {static_cast<float>(c[k].real()), static_cast<float>(c[k].imag())};
        }
    }
    m_hertz.push_back(m_pendingHertz);
    m_s11.push_back(s[0]);
    if (m_ports > 1) {
        m_s21.push_back(s[1]);
        const auto zero = [](const TVNASample& v) { return v.re == 0.0f && v.im == 0.0f; };
        m_reverse = m_reverse || !zero(s[2]) || !zero(s[3]);
    }
    return true;
}

// False for a negative linear magnitude.
bool Reader::sample(double x, double y, TComplexL& out) const
{
    // RI needs no conversion. MA 0.5 at 90 degrees becomes 0 + 0.5i, and DB -20 has magnitude 0.1.
    // A negative number is normal in DB, but in MA it would be a negative magnitude, for which
    // std::polar is undefined.
    if (m_format == Format::RI) {
        out = {x, y};
        return true;
    }
    if (m_format == Format::MA && x < 0.0)
        return false;
    const long double magnitude = m_format == Format::MA ? static_cast<long double>(x)
                                                         : std::pow(10.0L, static_cast<long double>(x) / 20.0L);
    out = std::polar(magnitude, static_cast<long double>(y) * kRadiansPerDegree);
    return true;
}

}   // namespace touchstone

bool IsTouchstoneName(const std::string& fileName)
{
    return TouchstoneNamePorts(fileName) > 0 || touchstone::Lowered(fileName).ends_with(".ts");
}

// The dot must lie after the last slash, so "runs.s2p/readme" yields 0. One to three digits are
// taken, the digit test keeps a sign out, and ".s0p" yields 0.
int TouchstoneNamePorts(const std::string& fileName)
{
    const size_t dot = fileName.find_last_of('.');
    const size_t slash = fileName.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return 0;
    const std::string ext = touchstone::Lowered(std::string_view(fileName).substr(dot + 1));
    if (ext.size() < 3 || ext.size() > 5 || ext.front() != 's' || ext.back() != 'p')
        return 0;
    const std::string digits = ext.substr(1, ext.size() - 2);
    std::int32_t ports = 0;
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })
        || !ParseInteger(digits, ports))
        return 0;
    return std::max(ports, 0);
}

int TouchstonePorts(const std::string& fileName)
{
    const int ports = TouchstoneNamePorts(fileName);
    return ports == 1 || ports == 2 ? ports : 0;
}

// Writes out only on success. "3,1" gives i = 3 and j = 1, which selects S33 and S13.
bool ParsePortPair(std::string_view text, TPortPair& out)
{
    const size_t comma = text.find(',');
    std::int32_t i = 0, j = 0;
    if (comma == std::string_view::npos || !ParseInteger(text.substr(0, comma), i)
        || !ParseInteger(text.substr(comma + 1), j) || i < 1 || j < 1 || i == j)
        return false;
    out = {i, j};
    return true;
}

TTouchstoneResult ParseTouchstone(std::string_view bytes, int ports, const std::string& fileName, TPortPair pair)
{
    TTouchstoneResult r;
    if (ports < 0) {
        r.errorText = fileName + ": a Touchstone file's name ends in .sNp or .ts";
        return r;
    }
    touchstone::Reader reader(r, fileName, ports, pair);
    // A bad choice is reported before the first line when the name gives the port count; with 0
    // ports the count is not known yet.
    if (ports > 0 && pair.chosen() && !reader.checkPair())
        return r;
    bytes = WithoutByteOrderMark(bytes);
    // a line ends at LF, CR LF or a lone CR
    int lineNumber = 1;
    size_t p = 0;
    while (p < bytes.size()) {
        const size_t end = bytes.find_first_of("\r\n", p);
        const std::string_view text = bytes.substr(p, end == std::string_view::npos ? std::string_view::npos : end - p);
        if (!reader.line(text, lineNumber))
            return r;
        if (end == std::string_view::npos)
            break;
        p = end + (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
        ++lineNumber;
    }
    // Gives the number after the last line either way: two lines leave lineNumber at 3 if the
    // second has a line end, and at 2, plus 1 here, if it has none.
    reader.finish(lineNumber + (bytes.empty() || bytes.back() == '\n' || bytes.back() == '\r' ? 0 : 1));
    return r;
}

TTouchstoneResult LoadTouchstone(const std::string& fileName, TPortPair pair)
{
    TTouchstoneResult r;
    // The name is tested first, so a file of another kind is not opened at all.
    if (!IsTouchstoneName(fileName)) {
        r.errorText = fileName + ": a Touchstone file's name ends in .s1p or .s2p, .s3p and so on, or .ts";
        return r;
    }
    std::string bytes;
    if (!ReadTextFile(fileName, bytes, &r.errorText))
        return r;
    return ParseTouchstone(bytes, TouchstoneNamePorts(fileName), fileName, pair);
}
