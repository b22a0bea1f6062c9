#pragma once
// What the time-domain window says of a sweep in time, each place along the
// line as metres, feet and ns, with the screen's decimal separator.
#include "analysis/tdrview.h"

#include <QString>

#include <span>

// The resolution and how far the response reaches before it wraps round.
QString TdrRangeText(const TdrView& v, double vf);
// The largest reflection and, where it reflects enough to be an open or a
// short end, the cable's length to it.
QString TdrLargestText(const TdrView& v, TdrMode mode, double vf);
// The marker's readout k samples after time zero; how to place it while k < 0.
QString TdrMarkerText(const TdrView& v, TdrMode mode, int k, double vf);
// The start (MHz) of the harmonic grid at the view's stop and point count.
QString TdrHarmonicStartText(const TdrView& v);
// A sweep off that grid (hz its frequencies): what was done, and what would avoid it.
QString TdrOffGridText(const TdrView& v, std::span<const double> hz);
