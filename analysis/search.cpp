#include "analysis/search.h"

#include <algorithm>
#include <cmath>

namespace {

// Far below any real reading; stands in for the dB of a zero sample where a
// straight line in dB must be drawn through it.
constexpr double kFloorDb = -400.0;

double power(const TVNASample& s)
{
    const double re = s.re, im = s.im;
    return re * re + im * im;
}

double floorDb(double db)
{
    return std::max(db, kFloorDb);
}

// The vertex of the parabola through three points (x from the middle one),
// when it opens the wanted way; the vertex stays within the outer points.
struct Vertex {
    bool ok = false;
    double x = 0.0;
    double y = 0.0;
};

Vertex parabolaVertex(double x0, double y0, double y1, double x2, double y2, bool opensUp)
{
    // y = a x^2 + b x + y1
    const double det = x0 * x2 * (x0 - x2);
    if (!std::isfinite(y0) || !std::isfinite(y1) || !std::isfinite(y2) || !(det != 0.0))
        return {};
    const double a = ((y0 - y1) * x2 - (y2 - y1) * x0) / det;
    const double b = ((y2 - y1) * x0 * x0 - (y0 - y1) * x2 * x2) / det;
    if (opensUp ? !(a > 0.0) : !(a < 0.0))
        return {};
    const double x = std::clamp(-b / (2.0 * a), std::min(x0, x2), std::max(x0, x2));
    return {true, x, y1 + (a * x + b) * x};
}

// Where a trace comes nearest to zero: from its smallest point best, the parabola
// in |s|^2 through it and its neighbours (exact where the trace runs straight
// through the complex plane). Where that parabola does not fit (it opens down
// or dips below zero), the nearest approach of the straight lines to the neighbours.
struct Approach {
    double hz = 0.0;
    double power = 0.0;
};

// The first smallest and first largest point, in one pass; unreadable (NaN)
// samples are passed over.
struct Extremes {
    int smallest = 0;
    int largest = 0;
};

Extremes extremes(std::span<const TVNASample> s, int n)
{
    Extremes e;
    double low = kInfinity;
    double high = -kInfinity;
    for (int i = 0; i < n; ++i) {
        const double p = power(s[static_cast<size_t>(i)]);
        if (p < low) {
            low = p;
            e.smallest = i;
        }
        if (p > high) {
            high = p;
            e.largest = i;
        }
    }
    return e;
}

Approach nearestToZero(std::span<const TVNASample> s, std::span<const double> hz, int best)
{
    const int n = static_cast<int>(std::min(s.size(), hz.size()));
    const double bestPower = power(s[static_cast<size_t>(best)]);
    Approach out{hz[static_cast<size_t>(best)], bestPower};
    if (best == 0 || best == n - 1)
        return out;
    const auto i = static_cast<size_t>(best);
    const Vertex v = parabolaVertex(hz[i - 1] - hz[i], power(s[i - 1]), bestPower, hz[i + 1] - hz[i], power(s[i + 1]),
                                    true);
    if (v.ok && v.y >= 0.0)
        return {hz[i] + v.x, std::min(v.y, bestPower)};
    for (size_t j : {i - 1, i}) {
        const Complex a = toComplex(s[j]);
        const Complex b = toComplex(s[j + 1]) - a;
        const double bb = std::norm(b);
        if (!(bb > 0.0))
            continue;
        const double t = std::clamp(-(a.real() * b.real() + a.imag() * b.imag()) / bb, 0.0, 1.0);
        const double p = std::norm(a + t * b);
        if (p < out.power)
            out = {hz[j] + t * (hz[j + 1] - hz[j]), p};
    }
    return out;
}

double powerDb(double p)
{
    return p > 0.0 ? 10.0 * std::log10(p) : -kInfinity;
}

double powerVswr(double p)
{
    const double m = std::sqrt(p);
    return m < 1.0 ? (1.0 + m) / (1.0 - m) : kInfinity;
}

// Where the line in dB from point a to point b crosses level, as a frequency.
double crossing(std::span<const TVNASample> s, std::span<const double> hz, size_t a, size_t b, double level)
{
    const double ya = floorDb(magnitudeDb(toComplex(s[a])));
    const double yb = floorDb(magnitudeDb(toComplex(s[b])));
    const double t = yb != ya ? std::clamp((level - ya) / (yb - ya), 0.0, 1.0) : 0.0;
    return hz[a] + t * (hz[b] - hz[a]);
}

SearchPoint minS21At(const SweepSpans& sweep, int n, int smallest)
{
    const std::span<const double> hz = sweep.hz.first(static_cast<size_t>(n));
    const Approach a = nearestToZero(sweep.s21.first(static_cast<size_t>(n)), hz, smallest);
    return {true, a.hz, powerDb(a.power)};
}

SearchPoint maxS21At(const SweepSpans& sweep, int n, int i)
{
    const auto at = static_cast<size_t>(i);
    SearchPoint out{true, sweep.hz[at], magnitudeDb(toComplex(sweep.s21[at]))};
    if (i == 0 || i == n - 1)
        return out;
    const Vertex v = parabolaVertex(sweep.hz[at - 1] - sweep.hz[at], magnitudeDb(toComplex(sweep.s21[at - 1])),
                                    out.value, sweep.hz[at + 1] - sweep.hz[at],
                                    magnitudeDb(toComplex(sweep.s21[at + 1])), false);
    if (v.ok) {
        out.hz += v.x;
        out.value = std::max(v.y, out.value);
    }
    return out;
}

// The band around the largest point top, whose interpolated peak is given.
PassBand passBandAt(const SweepSpans& sweep, int n, int top, const SearchPoint& peak, double dropDb)
{
    PassBand band;
    const std::span<const TVNASample> s = sweep.s21;
    const std::span<const double> hz = sweep.hz;
    band.peakHz = peak.hz;
    band.peakDb = peak.value;
    const double level = peak.value - dropDb;
    const double levelPower = std::pow(10.0, level / 10.0);
    int low = top;
    while (low > 0 && power(s[static_cast<size_t>(low) - 1]) >= levelPower)
        --low;
    int high = top;
    while (high < n - 1 && power(s[static_cast<size_t>(high) + 1]) >= levelPower)
        ++high;
    if (low == 0 && high == n - 1)
        return band;
    // On noise the largest point is a spike alone, or one of several near its height.
    bool returns = false;
    for (int i = 0; i < n && !returns; ++i)
        returns = (i < low || i > high) && power(s[static_cast<size_t>(i)]) >= levelPower;
    if (returns || low == high) {
        band.doubt = returns ? BandDoubt::TraceReturns : BandDoubt::OnePoint;
        return band;
    }
    if (low > 0) {
        band.lowerFound = true;
        band.lowerHz = crossing(s, hz, static_cast<size_t>(low) - 1, static_cast<size_t>(low), level);
    }
    if (high < n - 1) {
        band.upperFound = true;
        band.upperHz = crossing(s, hz, static_cast<size_t>(high) + 1, static_cast<size_t>(high), level);
    }
    if (band.found()) {
        band.bandwidthHz = band.upperHz - band.lowerHz;
        band.centreHz = 0.5 * (band.lowerHz + band.upperHz);
        band.loadedQ = band.bandwidthHz > 0.0 ? band.centreHz / band.bandwidthHz : kInfinity;
    }
    return band;
}

}   // namespace

SearchPoint findMinVswr(const SweepSpans& sweep)
{
    const int n = sweep.points();
    if (n == 0)
        return {};
    const std::span<const double> hz = sweep.hz.first(static_cast<size_t>(n));
    const std::span<const TVNASample> s11 = sweep.s11.first(static_cast<size_t>(n));
    const Approach a = nearestToZero(s11, hz, extremes(s11, n).smallest);
    return {true, a.hz, powerVswr(a.power)};
}

SearchPoint vswrMinimumAt(const SweepSpans& sweep, int index)
{
    const int n = sweep.points();
    if (index < 0 || index >= n)
        return {};
    const std::span<const double> hz = sweep.hz.first(static_cast<size_t>(n));
    const Approach a = nearestToZero(sweep.s11.first(static_cast<size_t>(n)), hz, index);
    return {true, a.hz, powerVswr(a.power)};
}

SearchPoint findMinS21(const SweepSpans& sweep)
{
    const int n = sweep.points();
    if (n == 0 || !sweep.hasS21)
        return {};
    return minS21At(sweep, n, extremes(sweep.s21, n).smallest);
}

SearchPoint findMaxS21(const SweepSpans& sweep)
{
    const int n = sweep.points();
    if (n == 0 || !sweep.hasS21)
        return {};
    return maxS21At(sweep, n, extremes(sweep.s21, n).largest);
}

PassBand findPassBand(const SweepSpans& sweep, double dropDb)
{
    const int n = sweep.points();
    if (n == 0 || !sweep.hasS21)
        return {};
    const int top = extremes(sweep.s21, n).largest;
    return passBandAt(sweep, n, top, maxS21At(sweep, n, top), dropDb);
}

SearchMarkers findSearchMarkers(const SweepSpans& sweep)
{
    SearchMarkers m;
    m.minVswr = findMinVswr(sweep);
    const int n = sweep.points();
    if (n == 0 || !sweep.hasS21)
        return m;
    const Extremes e = extremes(sweep.s21, n);
    m.maxS21 = maxS21At(sweep, n, e.largest);
    m.minS21 = minS21At(sweep, n, e.smallest);
    m.band = passBandAt(sweep, n, e.largest, m.maxS21, kBandDropDb);
    return m;
}
