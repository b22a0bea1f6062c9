/*
 * Turns an equally spaced reflection sweep into a time response and reads peaks, distance and
 * impedance from it. timeResponse checks the grid first, then takes one of two paths: band-pass
 * windows the band and keeps the magnitude of a complex transform, while low-pass extends the
 * sweep to DC, windows it and makes a real inverse transform. Both paths put time zero at the
 * middle sample and pad with zero bins for a finer time step. Plans and window weights are kept
 * per thread, so a reference to the weights lasts only until that thread asks for a different
 * window or size.
 */
#include "analysis/timedomain.h"

#include "analysis/fftwplan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

using Cx = std::complex<double>;
using fftwplan::CachedPlan;

// numpy.unwrap of the second phase against the first.
double unwrapAgainst(double first, double second)
{
    // Moves the second phase by whole turns until it lies within half a turn of the first. For 3
    // and -3, d is -6 and mod comes to 0.283, so the result is 3.283, a small step forward instead
    // of a large one back.
    const double pi = std::numbers::pi;
    const double d = second - first;
    if (std::abs(d) < pi)
        return second;
    double mod = std::fmod(d + pi, 2.0 * pi);
    if (mod < 0.0)
        mod += 2.0 * pi;
    mod -= pi;
    // A jump of exactly plus half a turn folds to -pi; this keeps its direction.
    if (mod == -pi && d > 0.0)
        mod = pi;
    return second + (mod - d);
}

// scipy's interp1d, linear, extrapolated to zero
double lineAtZero(double x0, double y0, double x1, double y1)
{
    const double slope = (y1 - y0) / (x1 - x0);
    return slope * (0.0 - x0) + y0;
}

// Floater and Hormann's barycentric rational interpolation of degree d, as
// scikit-rf's mathFunctions.rational_interp evaluates it.
std::vector<Cx> rationalInterp(const std::vector<double>& x, const std::vector<Cx>& y, const std::vector<double>& at)
{
    const int n = static_cast<int>(x.size());
    // The degree falls with the node count: two nodes give degree 1, a straight line.
    const int d = std::min(4, n - 1);
    std::vector<double> w(x.size(), 0.0);
    // Each weight sums over the runs of d + 1 neighbouring nodes that contain node k, with
    // alternating signs. The nodes must be distinct, or the differences divide by zero.
    for (int k = 0; k < n; ++k)
        for (int i = std::max(0, k - d); i < std::min(k + 1, n - d); ++i) {
            double p = 1.0;
            for (int j = i; j < std::min(n, i + d + 1); ++j)
                if (j != k)
                    p *= 1.0 / (x[k] - x[j]);
            w[k] += (i % 2 == 0 ? 1.0 : -1.0) * p;
        }
    std::vector<Cx> out(at.size());
    for (size_t m = 0; m < at.size(); ++m) {
        const double xi = at[m];
        // a node itself is singular in the formula: its own value
        const auto nearest = std::lower_bound(x.begin(), x.end(), xi);
        size_t node = static_cast<size_t>(nearest - x.begin());
        // lower_bound gives the first node not below xi. Step back when there is none or the left
        // neighbour is nearer; this relies on x being sorted.
        if (node == x.size() || (node > 0 && xi - x[node - 1] < x[node] - xi))
            --node;
        if (std::abs(x[node] - xi) < 1e-9) {
            out[m] = y[node];
            continue;
        }
        Cx num = 0.0;
        double den = 0.0;
        // Each output off the nodes sums over all n nodes, so the cost grows with outputs times
        // nodes.
        for (int i = 0; i < n; ++i) {
            const double c = w[i] / (xi - x[i]);
            num += y[i] * c;
            den += c;
        }
        out[m] = num / den;
    }
    return out;
}

// fftshift of numpy's irfft(x, n): index n/2 is time zero.
std::vector<double> inverseReal(const std::vector<Cx>& x, int n)
{
    // A real signal of n samples is described by n / 2 + 1 bins. Those past the end of x are set
    // to zero, which is how the padding takes effect.
    const int bins = n / 2 + 1;
    thread_local CachedPlan plan(true);
    fftw_complex* in = plan.Prepare(n);
    for (int k = 0; k < bins; ++k) {
        const Cx v = k < static_cast<int>(x.size()) ? x[static_cast<size_t>(k)] : Cx();
        in[k][0] = v.real();
        in[k][1] = v.imag();
    }
    // numpy drops what a real signal cannot have; FFTW's result would depend on it
    in[0][1] = 0.0;
    if (n % 2 == 0)
        in[bins - 1][1] = 0.0;
    plan.Execute();
    const double* out = plan.Signal();
    std::vector<double> shifted(static_cast<size_t>(n));
    const int half = n / 2;
    // The division by n is irfft's scaling, which FFTW leaves out. With n = 8, output 0 moves to
    // index 4 and output 4, the most negative time, to index 0.
    for (int i = 0; i < n; ++i)
        shifted[static_cast<size_t>((i + half) % n)] = out[i] / n;
    return shifted;
}

// The weights over count points: the right half of the window for low-pass, all of it for band-pass.
// Kept for the next sweep of the same size: Kaiser's Bessel function is slow.
const std::vector<double>& windowWeights(const TdrWindow& w, size_t count, bool lowpass)
{
    thread_local struct {
        TdrWindow window{TdrWindow::Kind::Rect, -1.0};
        bool lowpass = false;
        std::vector<double> weights;
    } last;
    // The key is kind, beta, side and count. timeResponse asks for the band-pass weights again
    // right after bandpassAnalytic did, and this hit spares computing them twice.
    if (last.window.kind == w.kind && last.window.beta == w.beta && last.lowpass == lowpass
        && last.weights.size() == count)
        return last.weights;
    last.window = w;
    last.lowpass = lowpass;
    last.weights.resize(count);
    // With 4 points, low-pass samples the window at 0, 0.25, 0.5 and 0.75, so DC gets the full
    // weight; band-pass samples it at -1, -0.5, 0 and 0.5.
    const double c = static_cast<double>(count);
    for (size_t k = 0; k < count; ++k)
        last.weights[k] = windowWeight(w,
                                       lowpass ? static_cast<double>(k) / c : 2.0 * static_cast<double>(k) / c - 1.0);
    return last.weights;
}

// scikit-rf's count of steps between DC and the start, from the first step
double stepsBelow(std::span<const double> hz)
{
    // A start of 300 Hz with steps of 100 Hz gives 3. Halves go to the even number in the default
    // rounding mode, as in numpy, so 2.5 gives 2.
    return std::max(0.0, std::nearbyint(hz[0] / (hz[1] - hz[0])));
}

int resolvePad(int pad, size_t count)
{
    if (pad != kTdrAutoPad)
        return std::max(0, pad);
    // Callers use a transform of 2 (count + pad - 1) samples. With this pad the bracket is exactly
    // the smooth length, so the transform is twice a length FFTW handles well.
    return fftwplan::smoothLength(static_cast<int>(8 * count - 1)) + 1 - static_cast<int>(count);
}

}   // namespace

std::string sweepGridError(std::span<const Cx> s, std::span<const double> hz)
{
    // The order of the checks matters: front() and back() need a non-empty sweep, and the mean
    // step divides by size - 1.
    if (s.size() != hz.size())
        return "the sweep has " + std::to_string(s.size()) + " samples for " + std::to_string(hz.size())
               + " frequencies";
    if (s.size() < 2)
        return "a time response needs at least two points";
    const double step = (hz.back() - hz.front()) / static_cast<double>(hz.size() - 1);
    if (!(step > 0.0) || hz.front() < 0.0)
        return "a time response needs rising frequencies from 0 Hz up";
    // the analyser's grid is whole hertz: each point within 1 Hz of the line,
    // each step within 2 Hz of the mean, which shifts a phase by at most
    // pi 2 Hz / step at the range's end; that is kept under a thousandth
    const double tolerance = std::max(1e-6 * step, std::min(2.0, 1e-3 * step));
    // The tolerance is 0.1 Hz for a step of 100 Hz, 2 Hz for 10 kHz, and 10 Hz for 10 MHz, where
    // the relative floor takes over. The message counts points from 1, so i and i + 1 name the
    // samples i - 1 and i.
    for (size_t i = 1; i < hz.size(); ++i)
        if (std::abs(hz[i] - hz[i - 1] - step) > tolerance)
            return "a time response needs equally spaced frequencies (points " + std::to_string(i) + " and "
                   + std::to_string(i + 1) + " are not)";
    return {};
}

double windowWeight(const TdrWindow& w, double x)
{
    const double pi = std::numbers::pi;
    switch (w.kind) {
    case TdrWindow::Kind::Rect: return 1.0;
    case TdrWindow::Kind::Hann: return 0.5 + 0.5 * std::cos(pi * x);
    case TdrWindow::Kind::Hamming: return 0.54 + 0.46 * std::cos(pi * x);
    case TdrWindow::Kind::Kaiser:
        // At the middle the ratio is 1 and at the ends 1 / I0(beta); beta 0 makes it rectangular.
        // The max keeps rounding near the ends from putting a negative number under the root.
        return std::cyl_bessel_i(0.0, w.beta * std::sqrt(std::max(0.0, 1.0 - x * x))) / std::cyl_bessel_i(0.0, w.beta);
    }
    return 1.0;
}

DcSweep extrapolateToDc(std::span<const Cx> s, std::span<const double> hz)
{
    DcSweep out;
    // A sweep that already starts at 0 Hz passes through unchanged; an imaginary part at DC is
    // dropped later by inverseReal.
    if (hz.front() == 0.0) {
        out.hz.assign(hz.begin(), hz.end());
        out.s.assign(s.begin(), s.end());
        return out;
    }
    // Only the first two points set DC. Magnitudes of 0.9 at 100 Hz and 0.8 at 200 Hz extend to
    // 1.0 at 0 Hz; the phase follows the same kind of line once unwrapped.
    const double f0 = hz[0], f1 = hz[1];
    const double rad0 = std::arg(s[0]);
    const double rad1 = unwrapAgainst(rad0, std::arg(s[1]));
    // the line may reach 0 Hz below zero, which numpy multiplies through; std::polar
    // is undefined there (and aborts under the library's assertions)
    const double mag = lineAtZero(f0, std::abs(s[0]), f1, std::abs(s[1]));
    const double rad = lineAtZero(f0, rad0, f1, rad1);
    const Cx dc(mag * std::cos(rad), mag * std::sin(rad));
    const double step = (hz.back() - hz.front()) / static_cast<double>(hz.size() - 1);
    const double below = stepsBelow(hz);
    const size_t points = hz.size() + static_cast<size_t>(below);
    // The tolerance is relative to the stop: at 900 MHz the start may miss the step by 0.9 Hz and
    // still count as on the grid, which avoids the much slower interpolation.
    if (below == 1.0 && std::abs(f0 - step) <= 1e-9 * hz.back()) {
        // start = step: the sweep is the grid already, only DC is new
        out.hz.push_back(0.0);
        out.hz.insert(out.hz.end(), hz.begin(), hz.end());
        out.s.push_back(dc.real());
        out.s.insert(out.s.end(), s.begin(), s.end());
        return out;
    }
    // DC joins the nodes, so the new grid is interpolated and not extrapolated. The first
    // frequency is above 0 here, which keeps the nodes distinct.
    std::vector<double> x{0.0};
    x.insert(x.end(), hz.begin(), hz.end());
    std::vector<Cx> y{dc};
    y.insert(y.end(), s.begin(), s.end());
    out.hz.resize(points);
    // The step may change. Points at 250, 350 and 450 Hz have 2 steps below them, so 5 points are
    // laid out 112.5 Hz apart from 0 to 450.
    const double newStep = hz.back() / static_cast<double>(points - 1);
    for (size_t i = 0; i < points; ++i)
        out.hz[i] = static_cast<double>(i) * newStep;
    // Rounding in the product could miss the stop; setting it makes the last point hit its node
    // and return the measured value.
    out.hz.back() = hz.back();
    out.s = rationalInterp(x, y, out.hz);
    out.s[0] = out.s[0].real();
    out.interpolated = true;
    return out;
}

std::vector<Cx> bandpassAnalytic(std::span<const Cx> s, const TdrWindow& window, int pad)
{
    const size_t count = s.size();
    const int n = 2 * (static_cast<int>(count) + resolvePad(pad, count) - 1);
    const std::vector<double>& w = windowWeights(window, count, false);
    thread_local CachedPlan plan(false);
    fftw_complex* buf = plan.Prepare(n);
    // The band is placed from bin 0 whatever its start frequency. That leaves out a phase turning
    // with time, which does not change the magnitude timeResponse takes. Bins from count up are
    // cleared because the transform runs in place and the buffer is reused.
    for (int k = 0; k < n; ++k) {
        Cx v;
        if (static_cast<size_t>(k) < count)
            v = s[static_cast<size_t>(k)] * w[static_cast<size_t>(k)];
        buf[k][0] = v.real();
        buf[k][1] = v.imag();
    }
    plan.Execute();
    std::vector<Cx> out(static_cast<size_t>(n));
    const int half = n / 2;
    for (int i = 0; i < n; ++i)
        out[static_cast<size_t>((i + half) % n)] = Cx(buf[i][0], buf[i][1]);
    return out;
}

TdrResult timeResponse(std::span<const Cx> s, std::span<const double> hz, const TdrOptions& o)
{
    TdrResult r;
    r.error = sweepGridError(s, hz);
    if (!r.error.empty())
        return r;
    if (o.mode == TdrMode::Bandpass) {
        // The pad is resolved here to a count of zero or more, which bandpassAnalytic's own call
        // to resolvePad leaves as it is.
        const std::vector<Cx> z = bandpassAnalytic(s, o.window, resolvePad(o.pad, s.size()));
        double sum = 0.0;
        // At the peak of a lone reflection the weighted samples add in phase to rho times the sum
        // of the weights, so dividing by that sum gives rho.
        for (double w : windowWeights(o.window, s.size(), false))
            sum += w;
        const double step = (hz.back() - hz.front()) / static_cast<double>(hz.size() - 1);
        r.value.resize(z.size());
        for (size_t i = 0; i < z.size(); ++i)
            r.value[i] = std::abs(z[i]) / sum;
        r.rawScale = sum;
        // A transform of 1600 samples with a 1 MHz step gives a dt of 0.625 ns and times up to 500
        // ns.
        r.dt = 1.0 / (static_cast<double>(z.size()) * step);
        r.t0 = -static_cast<double>(z.size() / 2) * r.dt;
        r.resolution = 1.0 / (hz.back() - hz.front());
        r.aliasFree = 0.5 / step;
        return r;
    }
    // This must come before extrapolateToDc, which allocates the points and interpolates over
    // them. A sweep starting at 0 Hz is not resampled, so its size is not limited here.
    if (hz.front() > 0.0 && static_cast<double>(hz.size()) + stepsBelow(hz) > static_cast<double>(kTdrMostDcPoints)) {
        r.error = "low-pass would resample this sweep onto " + std::to_string(std::llround(stepsBelow(hz)))
                  + " more points down to 0 Hz (more than " + std::to_string(kTdrMostDcPoints)
                  + " in all): start it nearer 0 Hz, or use band-pass";
        return r;
    }
    DcSweep full = extrapolateToDc(s, hz);
    const size_t count = full.s.size();
    const int n = 2 * (static_cast<int>(count) + resolvePad(o.pad, count) - 1);
    const std::vector<double>& weights = windowWeights(o.window, count, true);
    for (size_t k = 0; k < count; ++k)
        full.s[k] *= weights[k];
    std::vector<double> h = inverseReal(full.s, n);
    // The step is taken from the extended grid, since resampling may have changed it; the old one
    // would stretch the time axis.
    const double step = full.hz.back() / static_cast<double>(count - 1);
    r.dt = 1.0 / (static_cast<double>(n) * step);
    r.t0 = -static_cast<double>(n / 2) * r.dt;
    r.resolution = 1.0 / full.hz.back();
    r.aliasFree = 0.5 / step;
    r.interpolated = full.interpolated;
    // The sum runs over the impulse before it is scaled to rho and starts at the earliest negative
    // time, so the level at time zero already holds what lies before it. rawScale stays 1.
    if (o.mode == TdrMode::LowpassStep) {
        double sum = 0.0;
        for (double& v : h)
            v = sum += v;
        r.value = std::move(h);
        return r;
    }
    // the height a lone reflection on the time grid reaches, in rho: DC and the
    // Nyquist bin count once, every other bin twice
    double gain = 0.0;
    // The Nyquist bin holds data only when pad is 0. Three rectangular weights with pad 0 give n =
    // 4 and a gain of 1 + 2 + 1 = 4, so rawScale is 1; with pad 2, n is 8, the gain 5 and rawScale
    // 0.625.
    for (size_t k = 0; k < count && static_cast<int>(k) <= n / 2; ++k) {
        gain += (k == 0 || static_cast<int>(k) == n / 2) ? weights[k] : 2.0 * weights[k];
    }
    r.rawScale = gain / n;
    for (double& v : h)
        v /= r.rawScale;
    r.value = std::move(h);
    return r;
}

double distanceMetres(double seconds, double velocityFactor)
{
    // Halved because the time covers the way there and back: 10 ns at a velocity factor of 0.66 is
    // 0.989 m.
    return seconds * 299792458.0 * velocityFactor / 2.0;
}

double stepImpedance(double rho)
{
    // past an open or a short, as a window's ripple or noise takes the level,
    // the formula turns negative: no line reads below 0 ohms or beyond an open
    if (rho >= 1.0)
        return std::numeric_limits<double>::infinity();
    if (rho <= -1.0)
        return 0.0;
    // The reference is 50 ohms: a rho of 0 reads 50, and 0.2 reads 75. The guards above also keep
    // the divisor from reaching zero.
    return 50.0 * (1.0 + rho) / (1.0 - rho);
}

std::vector<TdrPeak> findPeaks(const TdrResult& r, double minRho)
{
    std::vector<TdrPeak> peaks;
    const size_t zero = r.value.size() / 2;
    // Both neighbours must exist, so the search starts at index 1 at the earliest and the last
    // sample cannot be a peak.
    for (size_t i = std::max<size_t>(zero, 1); i + 1 < r.value.size(); ++i) {
        const double a = std::abs(r.value[i - 1]), b = std::abs(r.value[i]), c = std::abs(r.value[i + 1]);
        // The uneven comparisons make a flat top count once, at its last sample: 0.1, 0.5, 0.5,
        // 0.2 gives one peak.
        if (b < minRho || b < a || b <= c)
            continue;
        // The vertex of the parabola through three samples. Heights 0.4, 0.5 and 0.3 give a curve
        // of -0.3, a shift of -0.167 samples and a height of 0.504. The shift stays within half a
        // sample, so a peak at time zero can read slightly negative.
        const double curve = a - 2.0 * b + c;
        const double shift = curve < 0.0 ? 0.5 * (a - c) / curve : 0.0;
        peaks.push_back({r.TimeAt(i) + shift * r.dt, b - 0.25 * (a - c) * shift});
    }
    // Peaks of equal height keep their time order, so the earlier one comes first.
    std::stable_sort(peaks.begin(), peaks.end(), [](const TdrPeak& x, const TdrPeak& y) { return x.rho > y.rho; });
    return peaks;
}

bool parseWindow(std::string_view text, TdrWindow& out)
{
    const std::pair<std::string_view, TdrWindow::Kind> names[] = {
        {"rect", TdrWindow::Kind::Rect}, {"hann", TdrWindow::Kind::Hann}, {"hamming", TdrWindow::Kind::Hamming}};
    for (const auto& [name, kind] : names)
        if (text == name) {
            out = {kind, 0.0};
            return true;
        }
    if (text == "kaiser") {
        out = {TdrWindow::Kind::Kaiser, 6.0};
        return true;
    }
    constexpr std::string_view prefix = "kaiser:";
    if (!text.starts_with(prefix))
        return false;
    const std::string_view number = text.substr(prefix.size());
    double beta = 0.0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), beta);
    // The whole text must be a number, so "kaiser:6x" fails, and the negated comparison also
    // rejects NaN, which from_chars accepts. out is left untouched on failure.
    if (ec != std::errc() || end != number.data() + number.size() || number.empty() || !(beta >= 0.0) || beta > 100.0)
        return false;
    out = {TdrWindow::Kind::Kaiser, beta};
    return true;
}

std::string windowName(const TdrWindow& w)
{
    switch (w.kind) {
    case TdrWindow::Kind::Rect: return "rect";
    case TdrWindow::Kind::Hann: return "hann";
    case TdrWindow::Kind::Hamming: return "hamming";
    case TdrWindow::Kind::Kaiser: break;
    }
    char buf[32];
    // to_chars writes the shortest digits that read back as the same beta, so parseWindow recovers
    // it exactly; 6 gives "kaiser:6".
    const auto res = std::to_chars(buf, buf + sizeof buf, w.beta);
    return "kaiser:" + std::string(buf, res.ptr);
}

bool parseTdrMode(std::string_view text, TdrMode& out)
{
    // Comparing with tdrModeName keeps the accepted words and the printed ones the same; a new
    // mode must be added both to this list and to that switch.
    for (TdrMode m : {TdrMode::LowpassImpulse, TdrMode::LowpassStep, TdrMode::Bandpass})
        if (text == tdrModeName(m)) {
            out = m;
            return true;
        }
    return false;
}

const char* tdrModeName(TdrMode m)
{
    switch (m) {
    case TdrMode::LowpassImpulse: return "lowpass-impulse";
    case TdrMode::LowpassStep: return "lowpass-step";
    case TdrMode::Bandpass: return "bandpass";
    }
    return "";
}
