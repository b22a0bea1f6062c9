#pragma once
// A frequency axis on a log scale: where a value lies along it, and its ticks
// (1, 2 and 5 of each decade labelled, the other digits as minor ticks).
#include "plots/xygraph.h"

// Position of v along min..max as a fraction (0 at min, 1 at max); log scale
// only where both ends are above zero, else linear.
double AxisFraction(double v, double min, double max, bool log);
// The value at fraction t, the inverse of AxisFraction.
double AxisValue(double t, double min, double max, bool log);
// Whether a log scale can be drawn over min..max.
bool LogScaleFits(double min, double max);

// 1-2-5 majors and the other digits of each decade within lo..hi (lo < hi,
// both above zero); decimals is unused, each label takes LogTickDecimals.
TTickSet LogTicks(double lo, double hi);
int LogTickDecimals(double v);
// The decades (powers of ten) within lo..hi, for the grid.
std::vector<double> LogDecades(double lo, double hi);
