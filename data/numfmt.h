#pragma once
// One formatter per number shape and one parser per input shape. None of them
// looks at the process locale: the decimal separator is always passed in.
#include <charconv>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

// printf-like "%<minWidth>.<decimals>f" on the exact decimal expansion of the
// value: a digit of 5 or more after the last decimal rounds the magnitude up,
// and a value that rounds to zero carries no minus sign.
std::string FormatFixed(long double value, int decimals, int minWidth, char decimalSep);

// A whole number in plain decimal digits, with "-" when negative.
template <std::integral T>
std::string IntText(T value)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

// A frequency in hertz shown in MHz as "%5.3f".
std::string FormatFreqMHz(float hertz, char decimalSep);

// The data file's 23-character number: sign or blank, 15 significant digits,
// "E", exponent sign and four exponent digits; "Nan", "+Inf", "-Inf" right-aligned.
std::string FormatLong(float value);
// The same form rounded from a double's own value, for frequencies that are
// not singles.
std::string FormatLong(double value);

// Numbers for files other programs read: the shortest text that reads back as
// exactly the value. PlainDecimal writes a double positionally (no exponent)
// with the point moved shift places left, so 3 turns hertz into kilohertz
// without rounding: "100000", "0.0001", "-2.5". ShortestText writes a single,
// in the "1e-05" form where that is shorter.
std::string PlainDecimal(double value, int shift = 0);
std::string ShortestText(float value);

// The decimal grammar of typed and received numbers: optional blanks, optional
// sign, digits with at most one separator (one digit at least), optional
// exponent "E"/"e" with optional sign and digits, optional blanks. The result is
// the nearest single. Overflow is a failure; underflow gives a signed zero.
bool ParseDecimal(std::string_view text, char decimalSep, float& out);
// The same grammar to the nearest double, for values that are scaled before
// they are rounded to a single.
bool ParseDecimal(std::string_view text, char decimalSep, double& out);
// The same grammar read as its value times 10^pow10, rounded once to the
// nearest double: a unit change without the error of a multiplication.
bool ParseDecimalScaled(std::string_view text, char decimalSep, int pow10, double& out);
// The same grammar times 10^pow10 as a whole number, exactly: decimal digits to
// an integer with no binary fraction on the way, rounded half away from zero
// past the units. False for text that is not a number, a negative one, or one
// beyond 64 bits.
bool ParseDecimalWhole(std::string_view text, char decimalSep, int pow10, std::uint64_t& out);

// Integers as settings and data files hold them: optional leading blanks,
// optional sign, decimal digits, or hexadecimal after "$" or "0x"/"0X".
// Hexadecimal up to 32 bits is taken as a bit pattern; decimal must fit 32 bits.
bool ParseInteger(std::string_view text, std::int32_t& out);
