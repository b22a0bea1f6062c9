/*
 * Turns the text of a Touchstone file into a sweep of S11 and S21 samples against 50 ohms, or into
 * an error message. ParseTouchstone cuts the bytes into lines and feeds them in file order to a
 * Reader, which strips comments, gathers words into a pending point and converts the point once it
 * is full. Finished points collect in the Reader's own vectors and move into the result in finish,
 * so a fault part-way leaves the result's sweep untouched. The pending words are views into the
 * caller's bytes, which must stay alive until finish has run.
 */
#include "data/touchstoneread.h"

#include "data/fileio.h"
#include "data/numfmt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace {

using Complex = std::complex<long double>;

constexpr long double kRadiansPerDegree = 0.017453292519943295769236907684886127134L;
constexpr size_t kQuotedMax = 40;

// RI is read as real and imaginary part, MA as linear magnitude and degrees, DB as decibels (20
// per factor of ten) and degrees.
enum class Format { RI, MA, DB };

// The option line's settings; without one a file is in GHz, MA, 50 ohms.
struct Options {
    // The power of ten passed to ParseDecimalScaled with a frequency: 9 for GHz, 6 for MHz, 3 for
    // kHz, 0 for Hz.
    int pow10 = 9;
    Format format = Format::MA;
    double ohms = 50.0;
    bool seen = false;
};

// Changes A to Z and nothing else, so the result does not depend on the process locale and bytes
// above 127 pass through.
std::string lowered(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return out;
}

// Keeps a long run of rubbish from flooding an error message: past 40 bytes, the first 40 and
// "..." are shown.
std::string quoted(std::string_view text)
{
    if (text.size() > kQuotedMax)
        return "\"" + std::string(text.substr(0, kQuotedMax)) + "...\"";
    return "\"" + std::string(text) + "\"";
}

// CR and LF are not in the list because ParseTouchstone has already cut the text there.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::vector<std::string_view> tokens(std::string_view line)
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

// Passes a point as the separator whatever the locale uses.
bool number(std::string_view token, double& out) { return ParseDecimal(token, '.', out); }

// Works through a file in up to three stages: option line, data points and, for two ports, noise
// data. Call line() in file order until it returns false, then finish() once if it did not. The
// result and the file name are held by reference and must outlive the Reader.
class Reader {
public:
    // One port gives 1 + 2·1 = 3 values per point, two ports 1 + 2·4 = 9.
    Reader(TTouchstoneResult& result, const std::string& fileName, int ports)
        : m_r(result), m_fileName(fileName), m_ports(ports), m_values(1 + 2 * static_cast<size_t>(ports * ports))
    {
    }

    bool line(std::string_view text, int lineNumber)
    {
        m_line = lineNumber;
        // A line that is nothing but a comment yields no words and is skipped, even between the
        // lines of one point.
        const size_t bang = text.find('!');
        if (bang != std::string_view::npos)
            text = text.substr(0, bang);
        const std::vector<std::string_view> words = tokens(text);
        if (words.empty())
            return true;
        // tokens returns no empty words, so reading the first character is valid.
        if (words[0][0] == '#')
            return optionLine(words);
        if (words[0][0] == '[')
            return fail(quoted(words[0]) + " belongs to Touchstone version 2; only version 1 files are read");
        // Nothing clears m_noise, so from the first noise line on, the remaining data lines are
        // checked as noise.
        if (m_noise)
            return noiseLine(words);
        return dataLine(words);
    }

    // An unfinished point is reported at the line where it began; endLine serves the message for a
    // file without data.
    bool finish(int endLine)
    {
        if (!m_pending.empty()) {
            m_line = m_pendingLine;
            return fail("the point has " + IntText(static_cast<int>(m_pending.size())) + " of "
                        + IntText(static_cast<int>(m_values)) + " values when the file ends");
        }
        if (m_hertz.empty()) {
            m_line = endLine;
            return fail("the file holds no data");
        }
        // The vectors are moved out, so the Reader is spent afterwards. This is the one place that
        // sets ok to true.
        m_r.sweep = SweepOfPoints(std::move(m_hertz), std::move(m_s11), std::move(m_s21), m_ports == 2);
        m_r.ports = m_ports;
        m_r.referenceOhms = m_options.ohms;
        m_r.reverseValues = m_reverse;
        m_r.ok = true;
        return true;
    }

private:
    // Returns false so that callers can write return fail(...). The message names m_line, so code
    // that blames the start of a point sets m_line to m_pendingLine first.
    bool fail(const std::string& what)
    {
        m_r.ok = false;
        m_r.lineNumber = m_line;
        m_r.errorText = m_fileName + ", line " + IntText(m_line) + ": " + what;
        return false;
    }

    // Items may stand in any order, and a kind that is not given keeps its default from Options.
    // "# MHZ S RI R 75" sets a power of 6, RI and 75 ohms.
    bool optionLine(const std::vector<std::string_view>& words)
    {
        if (m_options.seen)
            return fail("a second option line");
        // Points already read were scaled and converted with the settings in force, so a change
        // here would leave one sweep in two units.
        if (!m_hertz.empty() || !m_pending.empty())
            return fail("the option line comes after data");
        m_options.seen = true;
        std::vector<std::string_view> items = words;
        // "#" may stand alone or touch the first item
        items[0].remove_prefix(1);
        bool unit = false, parameter = false, format = false, resistance = false;
        for (size_t i = 0; i < items.size(); ++i) {
            const std::string item = lowered(items[i]);
            if (item.empty())
                continue;
            // Points at the flag for the item's kind, so a single check below catches repeats: "#
            // MHZ GHZ" fails at the second unit.
            bool* which = nullptr;
            if (item == "hz" || item == "khz" || item == "mhz" || item == "ghz") {
                which = &unit;
                m_options.pow10 = item == "hz" ? 0 : item == "khz" ? 3 : item == "mhz" ? 6 : 9;
            } else if (item == "s" || item == "y" || item == "z" || item == "h" || item == "g") {
                which = &parameter;
                if (item != "s")
                    return fail("only S parameters are read; this file holds " + std::string(items[i]) + " parameters");
            } else if (item == "ri" || item == "ma" || item == "db") {
                which = &format;
                m_options.format = item == "ri" ? Format::RI : item == "ma" ? Format::MA : Format::DB;
            } else if (item == "r") {
                which = &resistance;
                double ohms = 0.0;
                // The value is the word after R, consumed here and skipped by the extra ++i.
                // Writing !(ohms > 0.0) refuses NaN as well as zero and negatives.
                if (i + 1 >= items.size() || !number(items[i + 1], ohms) || !(ohms > 0.0) || !std::isfinite(ohms))
                    return fail("R needs a reference resistance above 0 ohms");
                m_options.ohms = ohms;
                ++i;
            } else {
                return fail("unknown option " + quoted(items[i]));
            }
            if (*which)
                return fail("the option line sets " + lowered(items[i]) + " a second time");
            *which = true;
        }
        return true;
    }

    // The numbers are checked and then dropped, so a damaged noise block still refuses the file
    // although the sweep does not hold noise data.
    bool noiseLine(const std::vector<std::string_view>& words)
    {
        if (words.size() != 5)
            return fail(IntText(static_cast<int>(words.size())) + " values; a line of noise data has 5");
        double ignored = 0.0;
        for (std::string_view w : words)
            if (!number(w, ignored))
                return fail(quoted(w) + " is not a number");
        return true;
    }

    // What a row that stops early lacks, said where the row is.
    bool shortRow(size_t values)
    {
        // values counts the frequency too: a two-port row of 5 reads "a short row: 5 values where
        // a two-port point has 9 (frequency and 8 numbers)".
        return fail("a short row: " + IntText(static_cast<int>(values)) + (values == 1 ? " value" : " values")
                    + " where a " + portsWord() + "-port point has " + IntText(static_cast<int>(m_values))
                    + " (frequency and " + IntText(static_cast<int>(m_values - 1)) + " numbers)");
    }

    std::string portsWord() const { return m_ports == 2 ? "two" : "one"; }

    // Adds a line's words to the pending point and takes the point when it is full. The frequency
    // stands on the point's first line only, so a two-port point may arrive as 3, 2, 2 and 2
    // words, 9 in all.
    bool dataLine(const std::vector<std::string_view>& words)
    {
        size_t w = 0;
        // A point may go on over further lines, each of whole pairs of numbers;
        // a line that cannot go on with it starts with a frequency, so the row
        // before it was short.
        if (!m_pending.empty() && words.size() % 2 != 0) {
            // Say a two-port row stops after 5 values and a full row of 9 follows: 9 is odd, so
            // the fault is reported at the 5-value row, not at the line that revealed it.
            m_line = m_pendingLine;
            return shortRow(m_pending.size());
        }
        if (m_pending.empty()) {
            double hertz = 0.0;
            if (!ParseDecimalScaled(words[0], '.', m_options.pow10, hertz))
                return fail(quoted(words[0]) + " is not a number");
            if (hertz < 0.0)
                return fail("frequency " + quoted(words[0]) + " is negative");
            // Frequencies must rise strictly, so a repeated one counts as falling back.
            if (!m_hertz.empty() && !(hertz > m_hertz.back())) {
                // a two-port file's noise data starts where the frequency falls back
                if (m_ports == 2) {
                    // The line that falls back is itself the first noise line and is checked as
                    // one at once. A two-port row of 9 values with a repeated frequency is
                    // therefore refused for not having 5 values.
                    m_noise = true;
                    return noiseLine(words);
                }
                return fail("frequency " + quoted(words[0]) + " is not above the one before");
            }
            m_pendingHertz = hertz;
            m_pendingLine = m_line;
            m_pending.push_back(words[0]);
            m_pendingValues.push_back(hertz);
            w = 1;
        }
        // a row's numbers come in pairs, so one that ends with half a pair is short
        if (w == 1 && words.size() < m_values && words.size() % 2 == 0)
            return shortRow(words.size());
        // w is 1 after a frequency, which is already stored, and 0 on a continuation line.
        for (; w < words.size(); ++w) {
            // Tested before each push, so m_pending cannot outgrow m_values, and takePoint can
            // index it by that count.
            if (m_pending.size() == m_values)
                return fail("more values than a point holds: a " + portsWord() + "-port point has "
                            + IntText(static_cast<int>(m_values)) + " (frequency and " + IntText(static_cast<int>(m_values - 1)) + " numbers)");
            double value = 0.0;
            if (!number(words[w], value))
                return fail(quoted(words[w]) + " is not a number");
            m_pending.push_back(words[w]);
            m_pendingValues.push_back(value);
        }
        // The lists are emptied whether or not the point was accepted; an empty m_pending is what
        // makes the next line start with a frequency.
        if (m_pending.size() == m_values) {
            const bool ok = takePoint();
            m_pending.clear();
            m_pendingValues.clear();
            return ok;
        }
        return true;
    }

    // The pending point's samples, against 50 ohms, rounded to singles.
    bool takePoint()
    {
        // Faults in the samples are reported at the line with the point's frequency, not at the
        // one that completed it.
        m_line = m_pendingLine;
        // Real and imaginary parts already against 50 ohms need no arithmetic; every other
        // combination is worked out in long double below.
        const bool exact = m_options.format == Format::RI && m_options.ohms == 50.0;
        std::array<TVNASample, 4> s{};
        if (exact) {
            // straight to singles, so a value written from a single reads back as that very single
            for (size_t k = 0; k + 1 < m_values && k / 2 < s.size(); k += 2)
                if (!ParseDecimal(m_pending[k + 1], '.', s[k / 2].re) || !ParseDecimal(m_pending[k + 2], '.', s[k / 2].im))
                    return fail("a value of this point is too large for a sample");
        } else {
            std::array<Complex, 4> c{};
            // Word 0 is the frequency, so pair k/2 sits at k + 1 and k + 2: k = 2 puts words 3 and
            // 4 into c[1], which is S21 in a two-port file.
            for (size_t k = 0; k + 1 < m_values; k += 2)
                if (!sample(m_pendingValues[k + 1], m_pendingValues[k + 2], c[k / 2]))
                    return fail("magnitude " + quoted(m_pending[k + 1]) + " is negative");
            // Comes after the loop because with two ports each new parameter depends on all four
            // old ones.
            if (m_options.ohms != 50.0 && !renormalise(c))
                return fail("this point cannot be brought to 50 ohms");
            for (size_t k = 0; k < static_cast<size_t>(m_ports * m_ports); ++k) {
                // The test is written as !(x <= limit) so that NaN is refused together with values
                // beyond the float range.
                const long double limit = std::numeric_limits<float>::max();
                if (!(std::fabs(c[k].real()) <= limit) || !(std::fabs(c[k].imag()) <= limit))
                    return fail("a value of this point is too large for a sample");
                s[k] = {static_cast<float>(c[k].real()), static_cast<float>(c[k].imag())};
            }
        }
        // Nothing is appended before the whole point has passed, so the frequency and sample
        // vectors keep matching lengths.
        m_hertz.push_back(m_pendingHertz);
        m_s11.push_back(s[0]);
        if (m_ports == 2) {
            m_s21.push_back(s[1]);   // the order is S11 S21 S12 S22
            const auto zero = [](const TVNASample& v) { return v.re == 0.0f && v.im == 0.0f; };
            // Once one point has set the flag, it stays set for the whole file.
            m_reverse = m_reverse || !zero(s[2]) || !zero(s[3]);
        }
        return true;
    }

    // False for a negative linear magnitude.
    bool sample(double x, double y, Complex& out) const
    {
        if (m_options.format == Format::RI) {
            out = {x, y};
            return true;
        }
        // std::polar requires a magnitude that is not negative.
        if (m_options.format == Format::MA && x < 0.0)
            return false;
        // A DB value may be negative: -20 gives 10^(-20/20) = 0.1.
        const long double magnitude = m_options.format == Format::MA ? static_cast<long double>(x)
                                                                     : std::pow(10.0L, static_cast<long double>(x) / 20.0L);
        out = std::polar(magnitude, static_cast<long double>(y) * kRadiansPerDegree);
        return true;
    }

    // S' = (S - rho I)(I - rho S)^-1, the same reference on every port.
    bool renormalise(std::array<Complex, 4>& c) const
    {
        const long double r = m_options.ohms;
        // For 75 ohms rho is (50 - 75) / (50 + 75) = -0.2, so a one-port S11 of 0 becomes (0 +
        // 0.2) / 1 = 0.2, the reflection of 75 ohms seen from 50.
        const long double rho = (50.0L - r) / (50.0L + r);
        if (m_ports == 1) {
            const Complex den = 1.0L - rho * c[0];
            if (std::abs(den) == 0.0L)
                return false;
            c[0] = (c[0] - rho) / den;
            return std::isfinite(std::abs(c[0]));
        }
        // order S11 S21 S12 S22: the matrix [[c0, c2], [c1, c3]]
        const Complex a11 = c[0] - rho, a12 = c[2], a21 = c[1], a22 = c[3] - rho;
        // Both matrices are worked out in full before c is written, since c is input and output at
        // once.
        const Complex b11 = 1.0L - rho * c[0], b12 = -rho * c[2], b21 = -rho * c[1], b22 = 1.0L - rho * c[3];
        const Complex det = b11 * b22 - b12 * b21;
        if (std::abs(det) == 0.0L)
            return false;
        // inverse of B: [[b22, -b12], [-b21, b11]] / det
        const Complex i11 = b22 / det, i12 = -b12 / det, i21 = -b21 / det, i22 = b11 / det;
        // The results go back in file order: row 2, column 1 is S21 in c[1], and row 1, column 2
        // is S12 in c[2].
        c[0] = a11 * i11 + a12 * i21;
        c[2] = a11 * i12 + a12 * i22;
        c[1] = a21 * i11 + a22 * i21;
        c[3] = a21 * i12 + a22 * i22;
        for (const Complex& v : c)
            if (!std::isfinite(std::abs(v)))
                return false;
        return true;
    }

    TTouchstoneResult& m_r;
    const std::string& m_fileName;
    const int m_ports;
    const size_t m_values;   // numbers per point, frequency included
    Options m_options;
    int m_line = 0;
    bool m_noise = false;
    bool m_reverse = false;
    // The text is kept beside the numbers because takePoint parses it again straight to singles
    // and quotes it in messages.
    std::vector<std::string_view> m_pending;   // the point being read, over one or more lines
    std::vector<double> m_pendingValues;       // the same, read
    double m_pendingHertz = 0.0;
    // Line on which the pending point's frequency stood.
    int m_pendingLine = 0;
    std::vector<double> m_hertz;
    TVNADataFld m_s11, m_s21;
};

} // namespace

namespace {

std::string extension(const std::string& fileName)
{
    const size_t dot = fileName.find_last_of('.');
    const size_t slash = fileName.find_last_of('/');
    // A dot before the last slash belongs to a directory, so "runs.s1p/sweep" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return lowered(std::string_view(fileName).substr(dot + 1));
}

constexpr const char* kReadTouchstone = "Touchstone 1 files of one or two ports (.s1p, .s2p) are read, S11 and S21 "
                                        "as this analyser measures them";

} // namespace

int TouchstonePorts(const std::string& fileName)
{
    const std::string ext = extension(fileName);
    return ext == "s1p" ? 1 : ext == "s2p" ? 2 : 0;
}

std::string UnreadTouchstoneText(const std::string& fileName)
{
    const std::string ext = extension(fileName);
    if (ext == "ts")
        return fileName + ": a Touchstone 2.0 file (.ts); only " + kReadTouchstone;
    // "s4p" leaves "4" and "s12p" leaves "12"; "sp" is too short and leaves nothing.
    const std::string digits = ext.size() > 2 && ext.front() == 's' && ext.back() == 'p' ? ext.substr(1, ext.size() - 2)
                                                                                       : std::string();
    std::int32_t ports = 0;
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // The length and digit checks run first, so ParseInteger sees 999 at most. Counts below 3
    // return empty here because .s1p and .s2p are the files that are read.
    if (digits.empty() || digits.size() > 3 || !std::all_of(digits.begin(), digits.end(), isDigit)
        || !ParseInteger(digits, ports) || ports < 3)
        return {};
    return fileName + ": a Touchstone file of " + IntText(ports) + " ports (." + ext + "); only " + kReadTouchstone;
}

TTouchstoneResult ParseTouchstone(std::string_view bytes, int ports, const std::string& fileName)
{
    TTouchstoneResult r;
    if (ports != 1 && ports != 2) {
        r.errorText = fileName + ": only Touchstone files of 1 or 2 ports (.s1p, .s2p) are read";
        return r;
    }
    Reader reader(r, fileName, ports);
    // editors on some systems start a text with a byte order mark
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    // a line ends at LF, CR LF or a lone CR
    int lineNumber = 1;
    size_t p = 0;
    while (p < bytes.size()) {
        const size_t end = bytes.find_first_of("\r\n", p);
        const std::string_view text = bytes.substr(p, end == std::string_view::npos ? std::string_view::npos : end - p);
        // On a fault the Reader has already filled r through its reference.
        if (!reader.line(text, lineNumber))
            return r;
        if (end == std::string_view::npos)
            break;
        // CR LF is skipped as one line end; counting it as two would put the line numbers in
        // messages ahead of an editor's.
        p = end + (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
        ++lineNumber;
    }
    // Both "a" and "a\n" give 2 here, the line after the last text, and an empty file gives 1. The
    // return value can be ignored because finish records the outcome in r.
    reader.finish(lineNumber + (bytes.empty() || bytes.back() == '\n' || bytes.back() == '\r' ? 0 : 1));
    return r;
}

TTouchstoneResult LoadTouchstone(const std::string& fileName)
{
    TTouchstoneResult r;
    const int ports = TouchstonePorts(fileName);
    if (ports == 0) {
        // A name such as .s4p or .ts gets its own reason; for other names the text comes back
        // empty and the general hint is used.
        r.errorText = UnreadTouchstoneText(fileName);
        if (r.errorText.empty())
            r.errorText = fileName + ": a Touchstone file's name ends in .s1p or .s2p";
        return r;
    }
    std::string bytes;
    if (!ReadTextFile(fileName, bytes, &r.errorText))
        return r;
    return ParseTouchstone(bytes, ports, fileName);
}
