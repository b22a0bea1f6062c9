#pragma once
// Numbers for files other programs read: the shortest text that reads back as
// exactly the same value, never following the process locale.
#include <string>

// The shortest decimal that reads back as this double, written positionally
// (no exponent) with the decimal point moved shift places to the left: shift 3
// turns hertz into kilohertz without rounding. "100000", "0.0001", "-2.5".
std::string PlainDecimal(double value, int shift = 0);

// The shortest text that reads back as this single, "1e-05" form where shorter.
std::string ShortestText(float value);
