/*
 * Converts between values and positions on a linear or logarithmic axis, both ways choosing the
 * scale by LogScaleFits so that they stay inverse, and picks the log axis's ticks and grid
 * decades.
 */
#include "plots/logaxis.h"

#include <cmath>

bool LogScaleFits(double min, double max)
{
    // Reversed ends pass, but equal ones do not: AxisFraction divides by log(max / min), which
    // would be 0.
    return min > 0.0 && max > 0.0 && min != max && std::isfinite(min) && std::isfinite(max);
}

double AxisFraction(double v, double min, double max, bool log)
{
    // On 1..100 the value 10 lies at 0.5 in log scale, but at 9/99, about 0.09, in linear.
    if (log && LogScaleFits(min, max))
        return v > 0.0 ? std::log(v / min) / std::log(max / min) : -HUGE_VAL;
    return (v - min) / (max - min);
}

double AxisValue(double t, double min, double max, bool log)
{
    if (log && LogScaleFits(min, max))
        return min * std::pow(max / min, t);
    return min + t * (max - min);
}

namespace {

// v within lo..hi but for rounding in the last digits
bool within(double v, double lo, double hi)
{
    const double slack = 1e-9 * hi;
    return v >= lo - slack && v <= hi + slack;
}

}   // namespace

TTickSet LogTicks(double lo, double hi)
{
    TTickSet t;
    if (!LogScaleFits(lo, hi) || lo > hi)
        return t;
    // For 20..300 the majors are 20, 50, 100 and 200, the minors 30, 40, 60 to 90 and 300.
    for (int e = int(std::floor(std::log10(lo))); e <= int(std::ceil(std::log10(hi))); ++e) {
        const double decade = std::pow(10.0, e);
        for (int digit = 1; digit <= 9; ++digit) {
            const double v = digit * decade;
            if (!within(v, lo, hi))
                continue;
            (digit == 1 || digit == 2 || digit == 5 ? t.majors : t.minors).push_back(v);
        }
    }
    return t;
}

int LogTickDecimals(double v)
{
    // For 0.02 the logarithm, about -1.7, is floored to -2, giving 2 decimals. The 1e-9 keeps a
    // power of ten from dropping a decade by rounding. v must be above zero.
    return v >= 1.0 ? 0 : int(std::lround(-std::floor(std::log10(v) + 1e-9)));
}

std::vector<double> LogDecades(double lo, double hi)
{
    std::vector<double> out;
    if (!LogScaleFits(lo, hi) || lo > hi)
        return out;
    for (int e = int(std::floor(std::log10(lo))); e <= int(std::ceil(std::log10(hi))); ++e)
        if (within(std::pow(10.0, e), lo, hi))
            out.push_back(std::pow(10.0, e));
    return out;
}
