#pragma once
// Time gating: S11 with all but (or all of) one stretch of its time response
// taken out, given back at the sweep's own frequencies. It is scikit-rf
// 0.15's time_gate, which works on the band as measured (no DC added), so the
// times it gates are those of the band-pass response; for N points of step df:
// - the sweep is moved so the gate's centre tc is at time zero: u = s e^(+j 2 pi f tc);
// - the gate is W samples of the window, periodic over W as in band-pass, W
//   counted on scikit-rf's time axis linspace(-1/(2 df), 1/(2 df), N) between
//   the samples nearest the gate's start and stop;
// - its kernel K is the magnitude of the N-point DFT of those W weights, zero
//   frequency in the middle (index N/2), summed to 1;
// - u is convolved with K (scipy.ndimage.convolve1d: index i takes K[j] times
//   u at i - j + N/2, reflected about the ends: ... u1 u0 | u0 ... uN-1 | uN-1 ...);
// - and moved back by e^(-j 2 pi f tc). The stop gate is s minus that.
// Kept as scikit-rf has it, so its numbers check ours: the magnitude drops the
// sign of the kernel's side lobes, so the gate as applied is the window only
// as far as its centred spectrum has no negative lobes (Kaiser and Hann
// nearly, their side lobes being small; rect far from it);
// the convolution resolves times 1 / (N df) apart, not scikit-rf's axis's
// 1 / ((N - 1) df), so the gate is (N - 1) / N of its W samples of that axis;
// the reflection at the ends leaves the band's edges, over about half the
// kernel's main lobe, less exact than its middle. Where this differs:
// - times are seconds (scikit-rf: ns); metres convert with c vf / 2 as
//   distanceMetres does;
// - a gate reaching past +-1/(2 df), where the response wraps, or narrower
//   than two samples of that axis is refused, not cut to fit;
// - only the windows of TdrWindow.
#include "analysis/timedomain.h"

#include <complex>
#include <span>
#include <string>
#include <vector>

// scikit-rf's mode 'bandpass' keeps what the gate spans, 'bandstop' removes it.
enum class GateMode { Pass, Stop };

struct TimeGate {
    double centre = 0.0;   // seconds, round trip
    double span = 0.0;     // seconds, start to stop
    TdrWindow window;      // Kaiser 6, scikit-rf's default
    GateMode mode = GateMode::Pass;
};

struct GatedSweep {
    std::vector<std::complex<double>> s;   // at the sweep's frequencies
    int samples = 0;                       // W
    std::string error;                     // why there is no result; empty on success
};

// The gated S11 of an equally spaced sweep of at least two points (sweepGridError's rules).
GatedSweep timeGate(std::span<const std::complex<double>> s, std::span<const double> hz, const TimeGate& g);

// The gate from its two ends.
TimeGate gateBetween(double startSeconds, double stopSeconds, const TdrWindow& window, GateMode mode = GateMode::Pass);

// The round-trip time of a reflection at this distance: distanceMetres turned round.
double roundTripSeconds(double metres, double velocityFactor);
