/*
 * Keeps or removes the part of a reflection sweep that arrives within a span of time, working on
 * the frequency samples. timeGate turns the phases so that the gate's centre falls on time zero,
 * convolves the sweep with a kernel made from the window's transform, and turns the phases back.
 * The convolution is a product of spectra, with the sweep mirrored at both ends to give the kernel
 * something to overlap. kernelFor keeps the last kernel per thread, as repeated sweeps usually
 * share a gate.
 */
#include "analysis/timegate.h"

#include "analysis/fftwplan.h"
#include "analysis/numtext.h"

#include <cmath>
#include <numbers>

namespace {

using Cx = std::complex<double>;
using fftwplan::CachedPlan;

// numpy's argmin of |linspace(-1/(2 df), 1/(2 df), n) - t|, the first of equals
size_t nearestSample(double t, double df, size_t n)
{
    // The grid spans one period 1 / df with both ends included: 5 points at a 1 MHz step lie at
    // -500, -250, 0, 250 and 500 ns.
    const double first = -0.5 / df, last = 0.5 / df;
    const double delta = (last - first) / static_cast<double>(n - 1);
    size_t best = 0;
    double bestDistance = std::abs(first - t);
    for (size_t k = 1; k < n; ++k) {
        const double tk = k + 1 == n ? last : static_cast<double>(k) * delta + first;
        const double d = std::abs(tk - t);
        if (d < bestDistance) {
            best = k;
            bestDistance = d;
        }
    }
    return best;
}

// The kernel's spectrum on the convolution's length, kept for the next sweep
// of the same size and gate: the gate's own transform is half the work.
struct Kernel {
    // These fields and length form the cache key. A sweep that reaches kernelFor has at least two
    // points, so the initial 0 cannot match.
    size_t points = 0;
    int samples = 0;
    TdrWindow window{TdrWindow::Kind::Rect, -1.0};
    int length = 0;
    std::vector<Cx> spectrum;
};

const Kernel& kernelFor(size_t points, int samples, const TdrWindow& window, int length)
{
    thread_local Kernel k;
    // The returned reference is overwritten by the next call on this thread with another key.
    if (k.points == points && k.samples == samples && k.window.kind == window.kind && k.window.beta == window.beta
        && k.length == length)
        return k;
    k = Kernel{points, samples, window, length, {}};
    const int n = static_cast<int>(points);
    thread_local CachedPlan gatePlan(false, FFTW_FORWARD);
    fftw_complex* g = gatePlan.Prepare(n);
    for (int i = 0; i < n; ++i) {
        // scipy gives a window of one point as 1 whatever its kind
        const double x = 2.0 * i / samples - 1.0;
        // The window sits at the start of the buffer and not around the gate. Its position affects
        // only the phase, which the magnitude below discards.
        g[i][0] = i >= samples ? 0.0 : samples == 1 ? 1.0 : windowWeight(window, x);
        g[i][1] = 0.0;
    }
    gatePlan.Execute();
    std::vector<double> taps(points);
    double sum = 0.0;
    for (int j = 0; j < n; ++j) {
        // Puts bin 0 at tap n / 2, the kernel's middle. With n = 5, taps 0 to 4 read bins 3, 4, 0,
        // 1 and 2.
        const int bin = ((j - n / 2) % n + n) % n;
        taps[static_cast<size_t>(j)] = std::hypot(g[bin][0], g[bin][1]);
        sum += taps[static_cast<size_t>(j)];
    }
    thread_local CachedPlan forward(false, FFTW_FORWARD);
    fftw_complex* buf = forward.Prepare(length);
    for (int j = 0; j < length; ++j) {
        // Taps that add up to 1 pass a constant unchanged, so a reflection at the gate's centre
        // keeps its height.
        buf[j][0] = j < n ? taps[static_cast<size_t>(j)] / sum : 0.0;
        buf[j][1] = 0.0;
    }
    forward.Execute();
    k.spectrum.resize(static_cast<size_t>(length));
    // FFTW scales neither direction, so a forward and backward pass multiplies by length; dividing
    // here settles it once per kernel.
    for (int j = 0; j < length; ++j)
        k.spectrum[static_cast<size_t>(j)] = Cx(buf[j][0], buf[j][1]) / static_cast<double>(length);
    return k;
}

}   // namespace

TimeGate gateBetween(double startSeconds, double stopSeconds, const TdrWindow& window, GateMode mode)
{
    // The two times may come in either order: the mean and the absolute difference are the same.
    return TimeGate{(startSeconds + stopSeconds) / 2.0, std::abs(stopSeconds - startSeconds), window, mode};
}

double roundTripSeconds(double metres, double velocityFactor)
{
    return metres * 2.0 / (299792458.0 * velocityFactor);
}

GatedSweep timeGate(std::span<const Cx> s, std::span<const double> hz, const TimeGate& g)
{
    GatedSweep out;
    out.error = sweepGridError(s, hz);
    if (!out.error.empty())
        return out;
    const size_t n = s.size();
    const double df = (hz.back() - hz.front()) / static_cast<double>(n - 1);
    const double start = g.centre - g.span / 2.0, stop = g.centre + g.span / 2.0;
    const double reach = 0.5 / df;
    // Written as a negation so that NaN limits are refused as well. With a 1 MHz step the reach is
    // 500 ns.
    if (!(start >= -reach && stop <= reach)) {
        out.error = "the gate reaches past +-" + fixedText(reach * 1e9, 3)
                    + " ns, where the response of this sweep's step wraps round";
        return out;
    }
    const size_t first = nearestSample(start, df, n), last = nearestSample(stop, df, n);
    // The count is the distance between the two indices: on a grid of -500 to 500 ns in steps of
    // 250, a gate from -250 to 250 ns has 2 samples.
    out.samples = static_cast<int>(last > first ? last - first : 0);
    if (out.samples < 2) {
        out.error = "the gate is narrower than two of the sweep's time steps ("
                    + fixedText(2.0 / (df * static_cast<double>(n - 1)) * 1e9, 3) + " ns)";
        return out;
    }
    // the convolution's outputs need 2n - 1 reflected inputs and no wrap
    const int length = fftwplan::smoothLength(static_cast<int>(2 * n - 1));
    const Kernel& kernel = kernelFor(n, out.samples, g.window, length);
    // A reflection at time t turns the phase by -2 pi f t; the opposite turn at the centre makes
    // one arriving there constant over frequency.
    const double w = 2.0 * std::numbers::pi * g.centre;
    std::vector<Cx> moved(n);
    for (size_t i = 0; i < n; ++i)
        moved[i] = s[i] * std::polar(1.0, w * hz[i]);
    thread_local CachedPlan forward(false, FFTW_FORWARD);
    fftw_complex* buf = forward.Prepare(length);
    const long count = static_cast<long>(n);
    for (long p = 0; p < length; ++p) {
        Cx v;
        if (p < 2 * count - 1) {
            long m = p - (count - 1) + count / 2;
            // Mirrors with the edge sample repeated. For n = 5, m runs from -2 to 6: -1 reads
            // sample 0, -2 reads 1, 5 reads 4 and 6 reads 3.
            m = m < 0 ? -m - 1 : m >= count ? 2 * count - 1 - m : m;
            v = moved[static_cast<size_t>(m)];
        }
        buf[p][0] = v.real();
        buf[p][1] = v.imag();
    }
    forward.Execute();
    thread_local CachedPlan backward(false, FFTW_BACKWARD);
    fftw_complex* product = backward.Prepare(length);
    for (int j = 0; j < length; ++j) {
        const Cx v = Cx(buf[j][0], buf[j][1]) * kernel.spectrum[static_cast<size_t>(j)];
        product[j][0] = v.real();
        product[j][1] = v.imag();
    }
    backward.Execute();
    out.s.resize(n);
    for (size_t i = 0; i < n; ++i) {
        // At this offset the kernel's middle tap meets sample i. Wrapped products reach only the
        // outputs below n - 1, which are not read.
        const size_t q = i + n - 1;
        const Cx gated = Cx(product[q][0], product[q][1]) * std::polar(1.0, -w * hz[i]);
        // Outside Pass mode the gated part is subtracted, so the two results for one gate add up
        // to the sweep.
        out.s[i] = g.mode == GateMode::Pass ? gated : s[i] - gated;
    }
    return out;
}
