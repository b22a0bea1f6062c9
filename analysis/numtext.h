#pragma once
// Numbers as the readouts show them, never through the process locale.
#include <string>
#include <string_view>

// Fixed decimals: "∞" and "-∞" for infinities, "—" for an undefined value.
std::string fixedText(double value, int decimals, char decimalSep = '.');
// Mantissa 1 to 1000 with decimals, a blank, the SI prefix (f to T) and unit:
// "12.345 nH", "0 F" for zero; infinities and undefined as fixedText.
std::string engineeringText(double value, std::string_view unit, int decimals, char decimalSep = '.');
// The shortest text that reads back as the same double, without an exponent
// below 1e15: "144", "2.5", "144000000".
std::string shortestText(double value, char decimalSep = '.');
// For a spreadsheet: 10 significant digits, "inf", "-inf", and empty for undefined.
std::string csvNumber(double value);
// Hertz in MHz with six decimals (one hertz).
std::string mhzText(double hz, char decimalSep = '.');
