/*
 * Writes a double or a single with the fewest digits std::to_chars needs to identify it; for a
 * double those digits are then laid out around the point by their power of ten, so a shift moves
 * the point and leaves the digits alone.
 */
#include "data/plaindecimal.h"

#include <charconv>
#include <cmath>

std::string PlainDecimal(double value, int shift)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    if (value == 0.0)
        return "0";
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    const std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
    const size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e))
        if (c != '.')
            digits += c;
    int exponent = 0;
    // from_chars accepts no '+', so it is skipped.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
    exponent -= shift;   // the first digit's place: 10^exponent

    std::string out = value < 0 ? "-" : "";
    const int count = static_cast<int>(digits.size());
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out += digits;
    } else if (exponent >= count - 1) {
        out += digits;
        out.append(static_cast<size_t>(exponent - (count - 1)), '0');
    } else {
        // 2500 with shift 3 has digits "25" and exponent 3 - 3 = 0, so one digit stands before the
        // point: "2.5".
        out += digits.substr(0, static_cast<size_t>(exponent) + 1);
        out += '.';
        out += digits.substr(static_cast<size_t>(exponent) + 1);
    }
    return out;
}

std::string ShortestText(float value)
{
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}
