#pragma once
// A reflection sweep seen in time: low-pass impulse and step, band-pass impulse,
// the window taken over the spectrum, and what a time reads as distance and
// impedance along a line. Built to give what scikit-rf's Network.extrapolate_to_dc,
// impulse_response and step_response give on the same data, except that:
// - scikit-rf 0.15 labels sample k with (k + 1 - n/2) dt, one step late; here time
//   zero is sample n/2, where the transform puts it;
// - its impulse is numpy's irfft (1/n): here it is scaled so a lone reflection
//   peaks at its rho (rawScale gives the factor back);
// - its band-pass response is irfft of the band as if it began at DC, a real
//   curve; here it is the magnitude of the complex transform, the envelope.
// Gating, and how it stands to scikit-rf's time_gate: timegate.h.
#include <complex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class TdrMode { LowpassImpulse, LowpassStep, Bandpass };

struct TdrWindow {
    enum class Kind { Rect, Hann, Hamming, Kaiser };
    Kind kind = Kind::Kaiser;
    double beta = 6.0;   // Kaiser only; "minimum" 0, "normal" 6, "maximum" 13
};

// Padding for a smooth curve at any point count: the transform at least eight
// times the sweep's length, a peak's top sampled finely enough to read, and a
// length of small prime factors, which FFTW transforms fastest.
inline constexpr int kTdrAutoPad = -1;

// The most points a low-pass transform resamples a sweep onto from DC (a
// hundred times the longest sweep, some hundred megabytes of transform): a
// narrow band far above DC (a crystal's 100 Hz at 10 MHz in 101 points) would
// fill the gap with ten million made-up points and gigabytes, and is refused,
// band-pass showing it.
inline constexpr size_t kTdrMostDcPoints = 1000001;

struct TdrOptions {
    TdrMode mode = TdrMode::LowpassImpulse;
    TdrWindow window;
    // Zero bins added above the highest frequency (scikit-rf's pad): a finer
    // time step, the same response. The transform is 2 (points + pad - 1) long,
    // points counting DC once it is added.
    int pad = kTdrAutoPad;
};

struct TdrResult {
    std::vector<double> value;   // impulse in rho (a lone reflection peaks at it), step in rho, band-pass |rho|
    double t0 = 0.0;             // seconds of value[0]; time zero is value[value.size() / 2]
    double dt = 0.0;             // seconds between values
    // Impulse values times this give scikit-rf's impulse_response (1/n, no
    // normalisation); 1 for the step, which both take as the running sum of that.
    double rawScale = 1.0;
    double resolution = 0.0;   // seconds: 1 / the span the transform covers (from DC for low-pass)
    // seconds: the latest time shown, half the period 1 / step; a response later
    // than this wraps round to negative times
    double aliasFree = 0.0;
    bool interpolated = false;   // off the harmonic grid: resampled from DC as scikit-rf does
    std::string error;           // why there is no result; empty on success

    double TimeAt(size_t i) const { return t0 + dt * static_cast<double>(i); }
};

// The window's weight at x in [-1, 1] (0 its middle): scikit-rf takes the
// right half of a periodic window of 2 N points for a low-pass transform
// (x = k / N) and a periodic window of N points for a band-pass one (x = 2 k / N - 1).
double windowWeight(const TdrWindow& w, double x);

// A sweep brought down to DC as Network.extrapolate_to_dc(kind='rational',
// coords='cart') does: DC from a straight line through the first two points'
// magnitude and unwrapped phase, then, off the grid start = step, the whole
// sweep resampled by Floater-Hormann rational interpolation (degree 4) onto
// points + round(start / step) points from 0 to the stop. DC keeps its real part.
struct DcSweep {
    std::vector<double> hz;
    std::vector<std::complex<double>> s;
    bool interpolated = false;
};
DcSweep extrapolateToDc(std::span<const std::complex<double>> s, std::span<const double> hz);

// The band-pass transform before its magnitude is taken: sum over k of
// w_k s_k exp(+j 2 pi k m / n), in time order like TdrResult (not normalised).
std::vector<std::complex<double>> bandpassAnalytic(std::span<const std::complex<double>> s, const TdrWindow& window,
                                                   int pad);

// Why a sweep cannot be taken to time: other than one sample per frequency,
// fewer than two points, not rising from 0 Hz up, or unequal steps; empty when it can.
std::string sweepGridError(std::span<const std::complex<double>> s, std::span<const double> hz);

// The response of an equally spaced S11 sweep (at least two points). A
// sweep whose steps differ by more than a millionth of the step, or than the
// analyser's whole-hertz grid makes them (2 Hz, within a thousandth of the
// step), is refused.
TdrResult timeResponse(std::span<const std::complex<double>> s, std::span<const double> hz, const TdrOptions& o);

// Metres to a reflection seen at this round-trip time.
double distanceMetres(double seconds, double velocityFactor);
// The line impedance a step response level reads as: 50 (1 + rho) / (1 - rho);
// infinite from 1 up (an open), 0 from -1 down (a short).
double stepImpedance(double rho);

// Local maxima of |value| from time zero on, at least minRho, largest first;
// each at its time and height refined between samples by a parabola.
struct TdrPeak {
    double seconds = 0.0;
    double rho = 0.0;
};
std::vector<TdrPeak> findPeaks(const TdrResult& r, double minRho);

// "rect", "hann", "hamming", "kaiser" (beta 6), "kaiser:BETA"; false for anything else.
bool parseWindow(std::string_view text, TdrWindow& out);
std::string windowName(const TdrWindow& w);
// "lowpass-impulse", "lowpass-step", "bandpass".
bool parseTdrMode(std::string_view text, TdrMode& out);
const char* tdrModeName(TdrMode m);
