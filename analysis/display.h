#pragma once
// What a plot pane shows of a sweep: the curves of a quantity of the table in
// analysis/quantity.h beside wrapped or unwrapped phase; a line's delay taken
// out of a whole sweep; and an axis range that fits a set of curves.
#include "analysis/quantity.h"
#include "data/sweep.h"

#include <span>
#include <string>
#include <vector>

// The sweep with a line of this one-way delay taken out: S11 passes it twice
// (there and back), S21 once. 0 gives the sweep unchanged.
TSweepRecord withoutLineDelay(const TSweepRecord& sweep, double seconds);

// One pane's curves in the units of the quantity, as its row's function makes
// them: one left curve, or R, X and |Z| in ohms for Impedance; the phase in degrees as measured (wrapped into
// (-180, 180] or continued). Points that have no finite
// value (VSWR of |G| >= 1, return loss of a perfect match, an open's impedance,
// group delay with neighbours at one frequency) are infinite or NaN.
struct PaneCurves {
    std::vector<double> mhz;
    std::vector<std::vector<double>> left;
    std::vector<double> phase;
};
// pane 1 is S11, any other S21; a sweep without S21 gives pane 2 no points.
PaneCurves paneCurves(const TSweepRecord& sweep, int pane, PaneQuantity q, bool unwrapPhase);

// An axis range holding every finite value of the curves, widened outwards to
// whole steps of 1, 2 or 5 times a power of ten (about four to eight of them).
// A single value (or values within 0.1 % of each other) gets a range around
// it. False when no value is finite.
bool fitRange(std::span<const std::vector<double>> curves, double& lo, double& hi);

// fitRange for a pane's curves of these samples, where the points that reflect
// almost everything (|G| >= 0.99) count only when no other point exists: near
// a short or an open R, X and |Z| run to extremes that would flatten the rest.
bool fitRangeAwayFromTotalReflection(std::span<const std::vector<double>> curves, std::span<const TVNASample> samples,
                                     double& lo, double& hi);

// A pane's left axis for the quantity: the chosen limits, or fitted to the
// curves as the quantity's row says (the chosen limits where nothing is
// finite); a fixed floor stays, and its fitted top stops at the chosen max.
// samples are the pane's, for the fits that look at the reflection.
void paneAxisRange(PaneQuantity q, std::span<const std::vector<double>> curves, std::span<const TVNASample> samples,
                   const TPaneScaleChoice& s, double& lo, double& hi);
