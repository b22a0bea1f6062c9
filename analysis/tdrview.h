#pragma once
// A sweep in time as the time-domain window shows it: one transform per sweep,
// from which the curve, the largest reflection, a cable's end and a marker's
// readout are all read; no Qt, so a tool can draw the same without the window.
#include "analysis/timedomain.h"

#include <complex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class TdrAxis { Metres, Feet, Nanoseconds };

struct TdrChoices {
    TdrMode mode = TdrMode::LowpassImpulse;
    TdrWindow window;
    double velocityFactor = 0.66;
    TdrAxis axis = TdrAxis::Metres;
    double showTo = 0.0;   // the axis' end in its unit; 0 for as far as the response reaches
};

inline constexpr double kFeetPerMetre = 1.0 / 0.3048;
// Below this |rho| nothing counts as a reflection: the ripple of a matched line.
inline constexpr double kTdrLeastReflection = 0.02;
// A cable's end open or short reflects at least this much of its impulse.
inline constexpr double kTdrEndReflection = 0.5;

// "m", "ft", "ns"; false for anything else.
bool parseTdrAxis(std::string_view text, TdrAxis& out);
const char* tdrAxisName(TdrAxis a);

// What a time reads on the axis: metres or feet of line (round trip), or ns.
double tdrAxisValue(double seconds, const TdrChoices& c);
// The time an axis value stands for.
double tdrAxisSeconds(double value, const TdrChoices& c);

struct TdrReading {
    double seconds = 0.0;
    double metres = 0.0;
    double rho = 0.0;    // the impulse (signed) or band-pass |rho| there
    double ohms = 0.0;   // the line there, from the step; NaN for band-pass, which has no DC
};

struct TdrView {
    std::string error;          // why there is nothing to show; empty otherwise
    TdrResult impulse;          // low-pass impulse in rho, or band-pass |rho|; time zero at value.size() / 2
    std::vector<double> step;   // low-pass: the step response in rho, on the same times; empty for band-pass
    bool hasLargest = false;
    TdrPeak largest;            // the largest reflection from time zero on, |rho|
    double largestSign = 0.0;   // +1 towards an open, -1 towards a short
    // step frequency and stop of the sweep, for the harmonic grid's start (stop / points)
    double stopHz = 0.0;
    int points = 0;

    // Samples from time zero on.
    size_t Count() const { return impulse.value.size() - impulse.value.size() / 2; }
    size_t Zero() const { return impulse.value.size() / 2; }
    // The curve's value k samples after time zero as the mode shows it: rho, ohms or |rho|.
    double Shown(TdrMode mode, size_t k) const;
    TdrReading ReadingAt(size_t k, double velocityFactor) const;
    // The sample nearest this time from zero on, clamped to the shown ones.
    size_t IndexAt(double seconds) const;
    // The start a low-pass transform wants for this stop and point count.
    double HarmonicStartHz() const { return points > 0 ? stopHz / points : 0.0; }
};

// The sweep's view; impulse and step come from one transform, the step being
// the impulse's running sum as timeResponse makes it.
TdrView tdrView(std::span<const std::complex<double>> s, std::span<const double> hz, const TdrChoices& c);
