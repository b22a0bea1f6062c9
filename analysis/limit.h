#pragma once
// Frequencies as typed for markers, and limit checks over a band such as
// "vswr<2@144-146", for scripts that pass or fail an antenna or a filter.
#include <optional>
#include <string>
#include <string_view>

#include "analysis/grid.h"

// "145" is MHz, as the range is typed; a unit letter gives the scale instead:
// "433.92M", "7100k", "1.2G", "50000Hz" (k, M, G in either case, "Hz" optional).
// A decimal point or comma. On failure error says what is wrong and hz is untouched.
bool parseFrequency(std::string_view text, double& hz, std::string* error = nullptr);

// S11 and S21 in dB; GroupDelay is S21's, in ns.
enum class LimitQuantity { Vswr, ReturnLoss, S21, S11, GroupDelay };

struct Limit {
    LimitQuantity quantity = LimitQuantity::Vswr;
    bool below = true;      // "<" or "<=": values must stay under; ">" or ">=": over
    bool orEqual = false;   // "<=", ">=": a value on the limit passes; with "<", ">" it fails
    double value = 0.0;     // VSWR, dB or ns; at lowHz when sloped
    // Set: the limit goes from value at lowHz to this at highHz, straight in frequency.
    std::optional<double> endValue;
    double lowHz = 0.0;
    double highHz = 0.0;

    // The limit at a frequency of its band.
    double at(double hz) const;
    bool operator==(const Limit&) const = default;
};

// quantity ("vswr", "rl", "s11", "s21", "gd"), "<", "<=", ">" or ">=", a number or
// a slope "FROM..TO", "@", band "LOW-HIGH" (frequencies as parseFrequency reads
// them; bare numbers in MHz). Blanks anywhere, any letter case. On failure error
// says what is wrong.
bool parseLimit(std::string_view text, Limit& out, std::string* error = nullptr);

// The limit applied to every point in its band and to the band's own edges
// (interpolated where they fall between points). A value on the limit passes
// "<=" and ">=" and fails "<" and ">".
struct LimitResult {
    bool evaluated = false;   // false: error says why (no S21, band not covered)
    bool passed = false;
    double worstHz = 0.0;
    double worstValue = 0.0;    // the value furthest on the wrong side (or nearest the limit when all pass)
    double worstLimit = 0.0;    // the limit at worstHz
    double worstExcess = 0.0;   // how far worstValue is past it (negative: inside by so much)
    int checked = 0;            // values looked at
    int failed = 0;             // values on the wrong side
    std::string error;
};
LimitResult checkLimit(const Limit& limit, const SweepSpans& sweep);

// "VSWR", "RL", "S21", "S11", "GD".
std::string_view limitQuantityName(LimitQuantity q);
// The word parseLimit reads: "vswr", "rl", "s21", "s11", "gd".
std::string_view limitQuantityWord(LimitQuantity q);
// A value of the quantity as the reports show it: "2.310", "-3.00 dB", "12.300 ns".
std::string limitValueText(LimitQuantity q, double v);
// The limit written back, as "VSWR < 2 at 144-146 MHz", "VSWR <= 2 at ..." or
// "S21 > -3..-10 dB at 100-200 MHz".
std::string limitText(const Limit& limit);
// One line for a script's log: "PASS: ..." or "FAIL: ..., worst VSWR 2.31 at 145.2 MHz";
// a sloped limit adds its value there.
std::string limitReport(const Limit& limit, const LimitResult& result);
