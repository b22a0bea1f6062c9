/*
 * Turns a sweep into what a plot pane draws: the curves of the chosen quantity, the phase, and
 * limits for the left axis. paneCurves() cuts samples and frequencies to a common length so all
 * curves share one x axis. paneAxisRange() then takes the fixed limits or fits them to those
 * curves with fitRange(), whose result snaps outwards to round steps. withoutLineDelay() works on
 * a whole sweep and returns a changed copy.
 */
#include "analysis/display.h"

#include "analysis/phase.h"
#include "analysis/sample.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// 1, 2 or 5 times a power of ten, the smallest not below x.
double stepAtLeast(double x)
{
    // x must be positive and finite for the logarithm. For 0.3 the power is 0.1 and the result
    // 0.5; for 12.5 it is 10 and the result 20.
    const double p = std::pow(10.0, std::floor(std::log10(x)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * p >= x * (1 - 1e-12))
            return m * p;
    return 10.0 * p;
}

}   // namespace

TSweepRecord withoutLineDelay(const TSweepRecord& sweep, double seconds)
{
    TSweepRecord out = sweep;
    if (seconds == 0.0 || !std::isfinite(seconds))
        return out;
    const std::vector<double> hz = SweepFrequencies(sweep);
    removeElectricalDelay(out.S11Data, hz, 2.0 * seconds);
    if (out.HasS21)
        removeElectricalDelay(out.S21Data, hz, seconds);
    return out;
}

PaneCurves paneCurves(const TSweepRecord& sweep, int pane, PaneQuantity q, bool unwrapPhase)
{
    PaneCurves c;
    const bool s11 = pane == 1;
    if (!s11 && !sweep.HasS21)
        return c;
    const TVNADataFld& samples = s11 ? sweep.S11Data : sweep.S21Data;
    const std::vector<double> hz = SweepFrequencies(sweep);
    const size_t n = std::min(samples.size(), hz.size());
    c.mhz.resize(n);
    for (size_t i = 0; i < n; ++i)
        c.mhz[i] = hz[i] / kMHz;

    c.left = quantityRow(q).curves(std::span(samples).first(n), std::span(hz).first(n));
    if (unwrapPhase) {
        c.phase = unwrappedPhaseDeg(std::span(samples).first(n));
    } else {
        c.phase.resize(n);
        for (size_t i = 0; i < n; ++i)
            c.phase[i] = phaseDeg(toComplex(samples[i]));
    }
    return c;
}

bool fitRange(std::span<const std::vector<double>> curves, double& lo, double& hi)
{
    // Starting from +infinity and -infinity makes a <= b false when no finite value turns up; lo
    // and hi are then left untouched.
    double a = std::numeric_limits<double>::infinity(), b = -a;
    for (const std::vector<double>& curve : curves)
        for (double v : curve)
            if (std::isfinite(v)) {
                a = std::min(a, v);
                b = std::max(b, v);
            }
    if (!(a <= b))
        return false;
    if (b - a <= 1e-3 * std::max(std::fabs(a), std::fabs(b))) {
        // one value, give or take the last digits of a single float: a range
        // of a tenth of it around it, at least 1, rather than a scale of noise
        const double mid = (a + b) / 2, half = std::max(std::fabs(mid) * 0.1, 1.0);
        a = mid - half;
        b = mid + half;
    }
    // An eighth of the range is rounded up to a round step. Values from -23 to 2 give 25 / 8 =
    // 3.125, so the step is 5 and the axis runs from -25 to 5.
    const double step = stepAtLeast((b - a) / 8.0);
    lo = std::floor(a / step) * step;
    hi = std::ceil(b / step) * step;
    if (hi - lo < step)
        hi = lo + step;
    return true;
}

bool fitRangeAwayFromTotalReflection(std::span<const std::vector<double>> curves, std::span<const TVNASample> samples,
                                     double& lo, double& hi)
{
    constexpr double kNearlyAll = 0.99;
    // Works on a copy, where strongly reflecting points become NaN because fitRange() skips those.
    // The untouched curves remain for the second try, when nothing finite is left.
    std::vector<std::vector<double>> kept(curves.begin(), curves.end());
    for (std::vector<double>& curve : kept)
        for (size_t i = 0; i < curve.size() && i < samples.size(); ++i)
            if (std::abs(toComplex(samples[i])) >= kNearlyAll)
                curve[i] = std::nan("");
    return fitRange(kept, lo, hi) || fitRange(curves, lo, hi);
}

void paneAxisRange(PaneQuantity q, std::span<const std::vector<double>> curves, std::span<const TVNASample> samples,
                   const TPaneScaleChoice& s, double& lo, double& hi)
{
    const TQuantity& row = quantityRow(q);
    lo = s.min;
    hi = s.max;
    if (s.autoScale) {
        const bool fitted = row.fit == QuantityFit::AwayFromTotalReflection
                                ? fitRangeAwayFromTotalReflection(curves, samples, lo, hi)
                                : fitRange(curves, lo, hi);
        if (!fitted) {
            lo = s.min;
            hi = s.max;
        }
    }
    if (row.floorFixed) {
        // the floor up to the chosen maximum, or less where the data stay lower
        const double floor = row.scale.min;
        lo = floor;
        // With a floor of 1 and a chosen maximum of 10, a fitted top of 14 becomes 10 and one of 3
        // stays 3. The 0.1 keeps the axis from shrinking to nothing when the data lie on the
        // floor.
        hi = s.autoScale ? std::min(std::max(hi, floor + 0.1), s.max) : s.max;
    }
}
