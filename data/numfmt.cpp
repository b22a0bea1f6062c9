/*
 * Converts numbers to decimal text and back through std::to_chars and std::from_chars, so the
 * process locale plays no part. The fixed and long forms ask for more digits than they print and
 * then round on the digit string, halves away from zero. Parsing of decimals first checks the
 * grammar and rewrites the text into a normal form with "." and no sign, from which the value is
 * then built. Scaling by a power of ten moves the exponent in the text and never multiplies a
 * floating value. The functions keep no state between calls, and a parser that returns false
 * leaves its output untouched.
 */
#include "data/numfmt.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <limits>
#include <vector>

namespace {

// Enough fractional digits to hold the exact expansion of any long double
// whose magnitude could reach a rounding boundary we care about.
constexpr int kExactFraction = 140;

std::string specialText(long double v)
{
    // Callers pass only non-finite values, so whatever is not a NaN here is an infinity.
    if (std::isnan(v))
        return "Nan";
    return std::signbit(v) ? "-Inf" : "+Inf";
}

std::string padLeft(std::string s, int width)
{
    // Text already as wide as the field is returned whole, never cut; a zero or negative width
    // adds nothing.
    if (static_cast<int>(s.size()) < width)
        s.insert(0, static_cast<size_t>(width) - s.size(), ' ');
    return s;
}

// Adds one unit to the last digit of a string of decimal digits; returns true
// if the carry ran out of the front.
bool incrementDigits(std::string& digits)
{
    // Works from the last digit towards the front: "199" becomes "200" and returns false, while
    // "999" becomes "000" and returns true, leaving the caller to put the leading 1 in front.
    for (size_t k = digits.size(); k-- > 0;) {
        if (digits[k] == '9') {
            digits[k] = '0';
        } else {
            ++digits[k];
            return false;
        }
    }
    return true;
}

bool isBlank(char c)
{
    return c == ' ';
}

}   // namespace

std::string FormatFixed(long double value, int decimals, int minWidth, char decimalSep)
{
    if (!std::isfinite(value))
        return padLeft(specialText(value), minWidth);
    // One place below the expansion's length, so that the digit after the last printed one always
    // exists to decide the rounding.
    decimals = std::clamp(decimals, 0, kExactFraction - 1);
    const bool negative = std::signbit(value);
    const long double mag = std::fabs(value);

    // Exact expansion (to kExactFraction places), then our own rounding on it.
    const int maxIntDigits = std::numeric_limits<long double>::max_exponent10 + 2;
    // Sized for the largest long double's whole digits plus the fraction, which is why the
    // conversion's error code is not looked at.
    std::vector<char> buf(static_cast<size_t>(maxIntDigits + kExactFraction + 8));
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), mag, std::chars_format::fixed, kExactFraction);
    const std::string_view exact(buf.data(), static_cast<size_t>(res.ptr - buf.data()));
    const size_t point = exact.find('.');
    std::string intPart(exact.substr(0, point));
    std::string frac(exact.substr(point + 1, static_cast<size_t>(decimals)));
    const char next = exact[point + 1 + static_cast<size_t>(decimals)];
    // Looking at one digit is enough for half away from zero, as the sign is held apart: 0.125 to
    // two places has next '5' and gives 0.13, and -0.125 gives -0.13.
    if (next >= '5') {
        // Whole and fractional digits are joined so a carry can cross the point: 9.996 to two
        // places is "999", becomes "000", then "1000". The fraction keeps its length, so splitting
        // from the end gives "10" and "00".
        std::string all = intPart + frac;
        if (incrementDigits(all))
            all.insert(all.begin(), '1');
        intPart = all.substr(0, all.size() - frac.size());
        frac = all.substr(all.size() - frac.size());
    }
    // Judged after rounding, so that -0.0004 to three places reads "0.000" and not "-0.000".
    const bool isZero = intPart.find_first_not_of('0') == std::string::npos
                        && frac.find_first_not_of('0') == std::string::npos;
    std::string out;
    if (negative && !isZero)
        out += '-';
    out += intPart;
    if (decimals > 0) {
        out += decimalSep;
        out += frac;
    }
    return padLeft(out, minWidth);
}

std::string FormatFreqMHz(float hertz, char decimalSep)
{
    // The single is widened before the division, so its rounding stays far below the three places
    // shown: 14250000 Hz gives "14.250".
    return FormatFixed(static_cast<long double>(hertz) / 1000000.0L, 3, 5, decimalSep);
}

namespace {

// Digits of the exact decimal expansion of mag (> 0), "d.ddd...e±x", to the
// given number of places after the first digit.
std::string_view scientificDigits(double mag, int places, char* buf, size_t size)
{
    const auto res = std::to_chars(buf, buf + size, mag, std::chars_format::scientific, places);
    return std::string_view(buf, static_cast<size_t>(res.ptr - buf));
}

// The long form from a decimal expansion "d.ddd...e±x" whose digits after the
// fifteenth decide the rounding.
// "d.ddd...e±x" as its digits and the power of ten of the first one.
void splitScientific(std::string_view text, std::string& digits, int& exponent)
{
    // "1.25e-07" comes out as digits "125" and exponent -7. The text must hold an "e", as the
    // scientific format always writes one.
    const size_t e = text.find('e');
    digits.clear();
    for (char c : text.substr(0, e))
        if (c != '.')
            digits += c;
    exponent = 0;
    // from_chars accepts a leading minus but not a plus, so a plus is stepped over.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
}

std::string longForm(bool negative, std::string_view exact)
{
    // The result has 23 characters: sign or blank, one digit, the point, 14 digits, "E", the
    // exponent's sign and four exponent digits. The point is "." whatever separator the other
    // formats use.
    std::string digits;
    int exponent = 0;
    splitScientific(exact, digits, exponent);

    // Only the sixteenth digit is looked at, so the caller must hand over an expansion in which
    // that digit has not itself been rounded up to a false half.
    const bool roundUp = digits.size() > 15 && digits[15] >= '5';
    digits.resize(15, '0');
    if (roundUp && incrementDigits(digits)) {
        // 9.999999999999996 has fifteen nines and then a 6: the digits turn to zeros, a 1 goes in
        // front, the surplus zero is dropped and the exponent rises from 0 to 1.
        digits.insert(digits.begin(), '1');   // all nines became zeros
        digits.resize(15);
        ++exponent;
    }
    std::string out(1, negative ? '-' : ' ');
    out += digits[0];
    out += '.';
    out += digits.substr(1);
    out += 'E';
    out += exponent < 0 ? '-' : '+';
    const std::string expDigits = IntText(std::abs(exponent));
    // The minimum keeps the unsigned subtraction from wrapping should the exponent ever have more
    // than four digits; 7 becomes "0007".
    out += std::string(4 - std::min<size_t>(4, expDigits.size()), '0') + expDigits;
    return out;
}

}   // namespace

std::string FormatLong(float value)
{
    if (!std::isfinite(value))
        return padLeft(specialText(value), 23);
    const double mag = std::fabs(static_cast<double>(value));
    if (mag == 0.0)
        return std::string(1, std::signbit(value) ? '-' : ' ') + "0.00000000000000E+0000";
    // A single's exact expansion has at most 112 significant digits.
    char buf[200];
    // With 120 places nothing is rounded before longForm sees it: 0.1f expands to
    // 1.00000001490116119...e-1 and gives " 1.00000001490116E-0001".
    return longForm(std::signbit(value), scientificDigits(mag, 120, buf, sizeof buf));
}

std::string FormatLong(double value)
{
    if (!std::isfinite(value))
        return padLeft(specialText(value), 23);
    const double mag = std::fabs(value);
    if (mag == 0.0)
        return std::string(1, std::signbit(value) ? '-' : ' ') + "0.00000000000000E+0000";
    // Seventeen digits settle the rounding unless they read as a tie ("50" after
    // the fifteenth); only then is the exact expansion (up to 767 digits) needed.
    char shortBuf[40];
    const std::string_view seventeen = scientificDigits(mag, 16, shortBuf, sizeof shortBuf);
    // Index 1 is the point, so indexes 16 and 17 are the sixteenth and seventeenth digits. A "50"
    // there may have been rounded up from just under the half, which would push the fifteenth
    // digit up wrongly.
    if (!(seventeen[16] == '5' && seventeen[17] == '0'))
        return longForm(std::signbit(value), seventeen);
    std::vector<char> buf(800);
    return longForm(std::signbit(value), scientificDigits(mag, 770, buf.data(), buf.size()));
}

std::string PlainDecimal(double value, int shift)
{
    // These spellings differ from specialText's and are not padded. Zero of either sign then reads
    // plain "0".
    if (!std::isfinite(value))
        return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    if (value == 0.0)
        return "0";
    char buf[40];
    // Without a precision, to_chars gives the fewest digits that read back as the same double.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    std::string digits;
    int exponent = 0;
    splitScientific(std::string_view(buf, static_cast<size_t>(res.ptr - buf)), digits, exponent);
    // Divides by 10^shift without any floating arithmetic: 14250000 with shift 6 has digits "1425"
    // and exponent 7 - 6 = 1, which the last branch below prints as "14.25".
    exponent -= shift;   // the first digit's place: 10^exponent

    std::string out = value < 0 ? "-" : "";
    const int count = static_cast<int>(digits.size());
    if (exponent < 0) {
        // Digits "125" with exponent -3 need two zeros after the point: "0.00125".
        out += "0.";
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out += digits;
    } else if (exponent >= count - 1) {
        // No digit falls behind the point, so none is written: "15" with exponent 3 is filled up
        // to "1500".
        out += digits;
        out.append(static_cast<size_t>(exponent - (count - 1)), '0');
    } else {
        out += digits.substr(0, static_cast<size_t>(exponent) + 1);
        out += '.';
        out += digits.substr(static_cast<size_t>(exponent) + 1);
    }
    return out;
}

std::string ShortestText(float value)
{
    char buf[32];
    // The shortest text that reads back as the same single, in fixed or scientific form, whichever
    // is shorter.
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

namespace {

// Checks the grammar and rewrites the number as from_chars reads it.
bool normalDecimal(std::string_view text, char decimalSep, bool& negative, std::string& normal)
{
    // The caller passes normal empty, since it is only appended to. With "," as separator, "
    // -1,5E3 " gives negative = true and "1.5e3"; blanks are allowed at both ends but not inside.
    size_t p = 0;
    const size_t n = text.size();
    while (p < n && isBlank(text[p]))
        ++p;
    negative = false;
    if (p < n && (text[p] == '+' || text[p] == '-')) {
        negative = text[p] == '-';
        ++p;
    }
    int digits = 0;
    bool seenSep = false;
    for (; p < n; ++p) {
        const char c = text[p];
        if (c >= '0' && c <= '9') {
            normal += c;
            ++digits;
        } else if (c == decimalSep && !seenSep) {
            // A second separator ends the loop and is then refused as trailing text. Digits on one
            // side are enough, so ".5" and "5." both pass.
            seenSep = true;
            normal += '.';
        } else {
            break;
        }
    }
    if (digits == 0)
        return false;
    if (p < n && (text[p] == 'e' || text[p] == 'E')) {
        ++p;
        normal += 'e';
        // A plus may be copied here: from_chars refuses it before the number but takes it in the
        // exponent.
        if (p < n && (text[p] == '+' || text[p] == '-'))
            normal += text[p++];
        int expDigits = 0;
        while (p < n && text[p] >= '0' && text[p] <= '9') {
            normal += text[p++];
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    while (p < n && isBlank(text[p]))
        ++p;
    // Whatever is left over, such as a unit or a second number, refuses the text.
    return p == n;
}

// The exponent of the normal form whose "e" is at e (0 without one).
long long exponentOf(const std::string& normal, size_t e)
{
    if (e == std::string::npos)
        return 0;
    const char* first = normal.data() + e + 1;
    const char* last = normal.data() + normal.size();
    const bool minus = *first == '-';
    if (*first == '+' || *first == '-')
        ++first;
    long long v = 0;
    for (; first != last; ++first)
        v = std::min(v * 10 + (*first - '0'), 1000000000LL);   // saturates far beyond any range
    return minus ? -v : v;
}

// Whether a number that does not fit is too large (rather than too small):
// the decimal order of its first significant digit decides.
bool tooLarge(const std::string& normal)
{
    // from_chars reports overflow and underflow with the same error, hence this look at the text.
    // "123e-400" has order -400 + 3 - 1 = -398, too small; "0.001e400" has 400 - 2 - 1 = 397, too
    // large.
    const size_t e = normal.find('e');
    const std::string_view mantissa = std::string_view(normal).substr(0, e);
    const long long exponent = exponentOf(normal, e);
    const size_t point = mantissa.find('.');
    const std::string_view whole = mantissa.substr(0, point);
    const size_t firstWhole = whole.find_first_not_of('0');
    if (firstWhole != std::string_view::npos)
        return exponent + static_cast<long long>(whole.size() - firstWhole) - 1 >= 0;
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
    const size_t firstFraction = fraction.find_first_not_of('0');
    if (firstFraction == std::string_view::npos)
        return false;   // zero
    return exponent - static_cast<long long>(firstFraction) - 1 >= 0;
}

// Multiplies the normal form by 10^pow10 by moving its exponent.
void shiftExponent(std::string& normal, int pow10)
{
    const size_t e = normal.find('e');
    // Read before the old exponent is cut off: "1.5e3" moved by 6 becomes "1.5e9", and "14.25"
    // becomes "14.25e6".
    const long long exponent = exponentOf(normal, e);
    if (e != std::string::npos)
        normal.resize(e);
    normal += 'e';
    normal += IntText(exponent + pow10);
}

template <typename T>
bool parseDecimalAs(std::string_view text, char decimalSep, T& out, int pow10 = 0)
{
    bool negative = false;
    std::string normal;
    if (!normalDecimal(text, decimalSep, negative, normal))
        return false;
    if (pow10 != 0)
        shiftExponent(normal, pow10);
    // Converted straight to T, so a single is rounded once and not by way of a double.
    T value = 0;
    const char* first = normal.data();
    const char* last = normal.data() + normal.size();
    auto res = std::from_chars(first, last, value);
    if (res.ec == std::errc::result_out_of_range) {
        // Too large is refused, while too small reads as zero and keeps its sign: "1e400" fails,
        // "-1e-400" gives -0.0.
        if (tooLarge(normal))
            return false;
        value = 0;
    } else if (res.ec != std::errc() || res.ptr != last) {
        return false;
    }
    out = negative ? -value : value;
    return true;
}

}   // namespace

bool ParseDecimal(std::string_view text, char decimalSep, float& out)
{
    return parseDecimalAs(text, decimalSep, out);
}

bool ParseDecimal(std::string_view text, char decimalSep, double& out)
{
    return parseDecimalAs(text, decimalSep, out);
}

bool ParseDecimalScaled(std::string_view text, char decimalSep, int pow10, double& out)
{
    // The power is applied before the conversion, so the result is rounded only once: "14.25" with
    // pow10 6 gives 14250000.
    return parseDecimalAs(text, decimalSep, out, pow10);
}

bool ParseDecimalWhole(std::string_view text, char decimalSep, int pow10, std::uint64_t& out)
{
    bool negative = false;
    std::string normal;
    if (!normalDecimal(text, decimalSep, negative, normal))
        return false;
    const size_t e = normal.find('e');
    long long exponent = exponentOf(normal, e);
    // Bounds the exponent before any arithmetic on it; this holds for a zero mantissa too.
    if (exponent < -1000000 || exponent > 1000000)
        return false;
    const std::string mantissa = normal.substr(0, e);
    // digits as one integer, the decimal point moved into the exponent
    unsigned __int128 digits = 0;
    int significant = 0;
    bool inFraction = false;
    for (const char c : mantissa) {
        if (c == '.') {
            inFraction = true;
            continue;
        }
        // Comes before leading zeros are skipped, because a zero behind the point still moves it:
        // "0.05" is digits 5 with exponent -2.
        if (inFraction)
            --exponent;
        if (significant == 0 && c == '0')
            continue;
        // beyond 36 digits nothing that fits 64 bits is left to say
        if (++significant > 36)
            return false;
        // At most 36 significant digits get here, so the value stays below 10^36 and fits 128
        // bits.
        digits = digits * 10 + unsigned(c - '0');
    }
    exponent += pow10;
    constexpr unsigned __int128 kMost = std::numeric_limits<std::uint64_t>::max();
    // Tested before the sign, so "-0" is accepted as 0, while any other negative number is
    // refused, even one that would round to 0.
    if (digits == 0) {
        out = 0;
        return true;
    }
    if (negative)
        return false;
    for (; exponent > 0; --exponent) {
        digits *= 10;
        // Stopping at the first excess keeps the product within 128 bits and ends the loop after a
        // few steps, however large the exponent.
        if (digits > kMost)
            return false;
    }
    if (exponent < 0) {
        // past the last whole unit: rounded, half away from zero
        if (exponent < -40) {
            out = 0;
            return true;
        }
        unsigned __int128 scale = 1;
        for (; exponent < 0; ++exponent)
            scale *= 10;
        // Adding half the divisor makes the integer division round: 1.5 is (15 + 5) / 10 = 2, 1.4
        // is (14 + 5) / 10 = 1.
        digits = (digits + scale / 2) / scale;
    }
    if (digits > kMost)
        return false;
    out = static_cast<std::uint64_t>(digits);
    return true;
}

bool ParseInteger(std::string_view text, std::int32_t& out)
{
    // Takes leading blanks, a sign and then decimal digits, or hexadecimal ones after "$" or "0x".
    // Trailing blanks are refused, unlike in ParseDecimal.
    size_t p = 0;
    const size_t n = text.size();
    while (p < n && isBlank(text[p]))
        ++p;
    bool negative = false;
    if (p < n && (text[p] == '+' || text[p] == '-')) {
        negative = text[p] == '-';
        ++p;
    }
    int base = 10;
    if (p < n && text[p] == '$') {
        base = 16;
        ++p;
    } else if (p + 1 < n && text[p] == '0' && (text[p + 1] == 'x' || text[p + 1] == 'X')) {
        base = 16;
        p += 2;
    }
    if (p >= n)
        return false;
    std::uint64_t magnitude = 0;
    const char* first = text.data() + p;
    const char* last = text.data() + n;
    // An unsigned target makes from_chars refuse a second sign, so "--5" and "$-5" both fail.
    auto res = std::from_chars(first, last, magnitude, base);
    if (res.ec != std::errc() || res.ptr != last)
        return false;
    if (base == 16) {
        if (magnitude > 0xFFFFFFFFull)
            return false;
        // Hexadecimal is a 32-bit pattern, so $FFFFFFFF reads as -1. The negation is done
        // unsigned, where -$80000000 wraps to itself instead of overflowing.
        const auto bits = static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
        out = negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(bits)) : bits;
        return true;
    }
    // The negative side reaches one further, and 2147483648 has no positive 32-bit form, so the
    // sign is applied in 64 bits before narrowing.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    if (magnitude > static_cast<std::uint64_t>(limit))
        return false;
    out = static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                             : static_cast<std::int64_t>(magnitude));
    return true;
}
