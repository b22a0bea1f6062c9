/*
 * Finds places on a rising frequency grid and reads complex samples or plain values there. Work
 * goes in two steps: gridPosition turns a frequency into an index and a fraction, then sampleAt or
 * valueAt blends the two neighbours, so one position can serve several traces on the same grid.
 * resampleOnto walks the grid itself, because it must give NaN outside the source where
 * gridPosition clamps, and differenceFromReference builds on it.
 */
#include "analysis/grid.h"

#include <algorithm>
#include <cmath>

int SweepSpans::points() const
{
    size_t n = std::min(s11.size(), hz.size());
    if (hasS21)
        n = std::min(n, s21.size());
    return static_cast<int>(n);
}

SweepSpans sweepSpans(const TSweepRecord& sweep, const std::vector<double>& hz)
{
    // The spans only point into sweep and hz, so the sweep too must outlive the result and keep
    // its data in place.
    return {sweep.S11Data, sweep.S21Data, hz, sweep.HasS21};
}

int nearestPoint(std::span<const double> hz, double f)
{
    if (hz.empty())
        return -1;
    const auto above = std::lower_bound(hz.begin(), hz.end(), f);
    if (above == hz.begin())
        return 0;
    if (above == hz.end())
        return static_cast<int>(hz.size()) - 1;
    const auto below = above - 1;
    // The strict comparison gives a tie to the lower point: with points at 100 and 110, f = 105
    // compares 5 < 5 and takes 100.
    return static_cast<int>((*above - f < f - *below ? above : below) - hz.begin());
}

GridPosition gridPosition(std::span<const double> hz, double f)
{
    if (hz.empty())
        return {};
    const int last = static_cast<int>(hz.size()) - 1;
    // Written negated so that a NaN also ends here, at the first point, before the search.
    if (!(f > hz.front()))
        return {0, 0.0};
    if (!(f < hz.back()))
        return {last, 0.0};
    // upper_bound finds the first point above f, so an f on a point gives that point with t = 0.
    // With 100, 110, 120, f = 115 finds 120, hence index 1 and t = 0.5.
    const auto above = std::upper_bound(hz.begin(), hz.end(), f);
    const int i = static_cast<int>(above - hz.begin()) - 1;
    const double step = hz[static_cast<size_t>(i) + 1] - hz[static_cast<size_t>(i)];
    return {i, step > 0.0 ? (f - hz[static_cast<size_t>(i)]) / step : 0.0};
}

Complex sampleAt(std::span<const TVNASample> samples, GridPosition p)
{
    if (p.index < 0 || static_cast<size_t>(p.index) >= samples.size())
        return {};
    const Complex a = toComplex(samples[static_cast<size_t>(p.index)]);
    // At t = 0 the next sample must stay out of the sum: a NaN there would spoil the result even
    // when multiplied by zero.
    if (p.t == 0.0 || static_cast<size_t>(p.index) + 1 >= samples.size())
        return a;
    return a + p.t * (toComplex(samples[static_cast<size_t>(p.index) + 1]) - a);
}

double valueAt(std::span<const double> values, GridPosition p)
{
    if (p.index < 0 || static_cast<size_t>(p.index) >= values.size())
        return std::nan("");
    const double a = values[static_cast<size_t>(p.index)];
    if (p.t == 0.0 || static_cast<size_t>(p.index) + 1 >= values.size())
        return a;
    return a + p.t * (values[static_cast<size_t>(p.index) + 1] - a);
}

Complex interpolateSample(std::span<const TVNASample> samples, std::span<const double> hz, double f)
{
    return sampleAt(samples, gridPosition(hz.first(std::min(hz.size(), samples.size())), f));
}

std::vector<Complex> resampleOnto(std::span<const TVNASample> samples, std::span<const double> hz,
                                  std::span<const double> targetHz)
{
    const double nan = std::nan("");
    std::vector<Complex> out(targetHz.size(), Complex(nan, nan));
    const size_t n = std::min(samples.size(), hz.size());
    if (n == 0)
        return out;
    // Both grids rise, so one walk along the source serves every target.
    size_t i = 0;
    for (size_t k = 0; k < targetHz.size(); ++k) {
        const double f = targetHz[k];
        if (f < hz[0] || f > hz[n - 1] || std::isnan(f))
            continue;
        // A target lower than the one before it restarts the walk, which otherwise only moves up.
        if (f < hz[i])
            i = 0;
        while (i + 1 < n && hz[i + 1] <= f)
            ++i;
        const Complex a = toComplex(samples[i]);
        if (f == hz[i] || i + 1 >= n) {
            out[k] = a;
            continue;
        }
        // The walk stopped with hz[i + 1] above f, so the step is never zero here.
        const double t = (f - hz[i]) / (hz[i + 1] - hz[i]);
        out[k] = a + t * (toComplex(samples[i + 1]) - a);
    }
    return out;
}

std::vector<TraceDifference> differenceFromReference(std::span<const TVNASample> samples, std::span<const double> hz,
                                                     std::span<const TVNASample> reference,
                                                     std::span<const double> referenceHz)
{
    const size_t n = std::min(samples.size(), hz.size());
    const std::vector<Complex> ref = resampleOnto(reference, referenceHz, hz.first(n));
    std::vector<TraceDifference> out(n);
    for (size_t i = 0; i < n; ++i) {
        const Complex s = toComplex(samples[i]);
        const Complex r = ref[i];
        // One logarithm of the power ratio: a zero reference gives +inf, a zero sample -inf, both NaN.
        out[i].db = 10.0 * std::log10(std::norm(s) / std::norm(r));
        out[i].deg = std::isnan(r.real()) ? r.real() : phaseDeg(s * std::conj(r));
    }
    return out;
}
