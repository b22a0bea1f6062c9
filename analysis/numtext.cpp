/*
 * Builds number texts with std::to_chars, which writes a point whatever the locale, and puts the
 * caller's separator in afterwards. The display functions let specialText answer for infinities
 * and undefined values first, which keeps those out of the logarithm and the digit search.
 * engineeringText and mhzText only scale, and leave the digits to fixedText.
 */
#include "analysis/numtext.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Returns true when it has written the whole text; for a finite value out is left alone.
bool specialText(double value, std::string& out)
{
    if (std::isnan(value))
        out = "—";
    else if (std::isinf(value))
        out = value > 0 ? "∞" : "-∞";
    else
        return false;
    return true;
}

std::string chars(double value, std::chars_format format, int precision)
{
    // The largest double has 309 digits before the point, so with a sign and the point there is
    // room for 89 decimals; precision must stay within that.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, format, precision);
    return std::string(buf, r.ptr);
}

// value / 1000^step, with exact powers of ten on both sides of one.
double scaledBy(double value, int step)
{
    const double factor = std::pow(1000.0, std::abs(step));
    return step >= 0 ? value / factor : value * factor;
}

}   // namespace

std::string fixedText(double value, int decimals, char decimalSep)
{
    std::string out;
    if (specialText(value, out))
        return out;
    out = chars(value, std::chars_format::fixed, decimals);
    // This has to run before the separator is swapped, because the search knows only the point:
    // -0.004 with two decimals is "-0.00" here and becomes "0.00".
    if (out[0] == '-' && out.find_first_not_of("-0.") == std::string::npos)
        out.erase(0, 1);   // no minus on a value that rounds to zero
    if (const auto p = out.find('.'); p != std::string::npos)
        out[p] = decimalSep;
    return out;
}

std::string engineeringText(double value, std::string_view unit, int decimals, char decimalSep)
{
    std::string out;
    if (specialText(value, out))
        return out;
    static constexpr const char* kPrefixes[] = {"f", "p", "n", "µ", "m", "", "k", "M", "G", "T"};
    constexpr int kLowest = -5;
    constexpr int kHighest = 4;
    int step = 0;
    if (value != 0.0) {
        // For 4.7e-12 the logarithm over 3 is about -3.78, so step is -4 and the prefix "p".
        // Beyond the table the end prefix stays and the mantissa leaves its range.
        step = std::clamp(static_cast<int>(std::floor(std::log10(std::fabs(value)) / 3.0)), kLowest, kHighest);
        // A mantissa that rounds up to 1000 belongs to the next prefix.
        const std::string m = chars(std::fabs(scaledBy(value, step)), std::chars_format::fixed, decimals);
        // 999.96 nH with one decimal would read "1000.0 nH"; one step up makes it "1.0 µH".
        if (step < kHighest && m.size() >= 4 && m.compare(0, 4, "1000") == 0)
            ++step;
    }
    out = fixedText(scaledBy(value, step), decimals, decimalSep);
    out += ' ';
    out += kPrefixes[step - kLowest];
    out += unit;
    return out;
}

std::string shortestText(double value, char decimalSep)
{
    std::string out;
    if (specialText(value, out))
        return out;
    // Fixed where that stays short, so 144 MHz reads 144000000, not 1.44e+08.
    char buf[400];
    // Tiny values stay fixed too, and even the smallest double fits the buffer.
    const auto format = std::fabs(value) < 1e15 ? std::chars_format::fixed : std::chars_format::general;
    const auto r = std::to_chars(buf, buf + sizeof buf, value, format);
    out.assign(buf, r.ptr);
    if (const auto p = out.find('.'); p != std::string::npos)
        out[p] = decimalSep;
    return out;
}

std::string csvNumber(double value)
{
    if (std::isnan(value))
        return {};
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    // The general format drops trailing zeros and turns to an exponent from 1e10 up: 14500000000
    // gives "1.45e+10".
    return chars(value, std::chars_format::general, 10);
}

std::string mhzText(double hz, char decimalSep)
{
    return fixedText(hz / 1e6, 6, decimalSep);
}
