/*
 * Builds a view of one sweep in time and reads values back from it. tdrView runs timeResponse
 * once, derives the step from that impulse for the low-pass modes and looks up the largest peak.
 * The TdrView methods then index the stored impulse and step by samples after time zero, so both
 * curves share one time grid. The axis helpers convert between round-trip seconds and the chosen
 * unit.
 */
#include "analysis/tdrview.h"

#include <algorithm>
#include <cmath>
#include <limits>

bool parseTdrAxis(std::string_view text, TdrAxis& out)
{
    for (TdrAxis a : {TdrAxis::Metres, TdrAxis::Feet, TdrAxis::Nanoseconds})
        if (text == tdrAxisName(a)) {
            out = a;
            return true;
        }
    return false;
}

const char* tdrAxisName(TdrAxis a)
{
    switch (a) {
    case TdrAxis::Metres: return "m";
    case TdrAxis::Feet: return "ft";
    case TdrAxis::Nanoseconds: return "ns";
    }
    return "";
}

double tdrAxisValue(double seconds, const TdrChoices& c)
{
    switch (c.axis) {
    case TdrAxis::Metres: return distanceMetres(seconds, c.velocityFactor);
    case TdrAxis::Feet: return distanceMetres(seconds, c.velocityFactor) * kFeetPerMetre;
    case TdrAxis::Nanoseconds: break;
    }
    return seconds * 1e9;
}

double tdrAxisSeconds(double value, const TdrChoices& c)
{
    // The axis is a straight line through zero, so the reading of one second is its scale. In
    // nanoseconds that is 1e9, and a value of 25 gives 25e-9 s. A scale that is zero, negative or
    // NaN gives 0 instead of a division.
    const double one = tdrAxisValue(1.0, c);
    return one > 0.0 ? value / one : 0.0;
}

double TdrView::Shown(TdrMode mode, size_t k) const
{
    if (mode == TdrMode::LowpassStep && !step.empty())
        return stepImpedance(step[Zero() + k]);
    return impulse.value[Zero() + k];
}

TdrReading TdrView::ReadingAt(size_t k, double velocityFactor) const
{
    TdrReading r;
    r.seconds = impulse.TimeAt(Zero() + k);
    r.metres = distanceMetres(r.seconds, velocityFactor);
    r.rho = impulse.value[Zero() + k];
    r.ohms = step.empty() ? std::numeric_limits<double>::quiet_NaN() : stepImpedance(step[Zero() + k]);
    return r;
}

size_t TdrView::IndexAt(double seconds) const
{
    if (Count() == 0 || !(impulse.dt > 0.0))
        return 0;
    // The test below is negated so that NaN, too, ends at sample 0 before the conversion to
    // size_t, which is undefined for negative or NaN values.
    const double k = std::round((seconds - impulse.TimeAt(Zero())) / impulse.dt);
    if (!(k > 0.0))
        return 0;
    return std::min(Count() - 1, static_cast<size_t>(k));
}

TdrView tdrView(std::span<const std::complex<double>> s, std::span<const double> hz, const TdrChoices& c)
{
    TdrView v;
    const bool bandpass = c.mode == TdrMode::Bandpass;
    // Both low-pass modes ask for the impulse, since the step can be summed from it but peaks are
    // sought in the impulse.
    TdrOptions o{bandpass ? TdrMode::Bandpass : TdrMode::LowpassImpulse, c.window, kTdrAutoPad};
    v.impulse = timeResponse(s, hz, o);
    v.error = v.impulse.error;
    if (!v.error.empty())
        return v;
    v.stopHz = hz.back();
    v.points = static_cast<int>(hz.size());
    if (!bandpass) {
        v.step.resize(v.impulse.value.size());
        double sum = 0.0;
        const double raw = v.impulse.rawScale;
        for (size_t i = 0; i < v.step.size(); ++i)
            v.step[i] = sum += v.impulse.value[i] * raw;
    }
    const std::vector<TdrPeak> peaks = findPeaks(v.impulse, kTdrLeastReflection);
    if (!peaks.empty()) {
        v.hasLargest = true;
        v.largest = peaks.front();
        // A peak carries only a magnitude, so its sign is read from the sample nearest its refined
        // time. IndexAt needs v.impulse, which is filled by now.
        const size_t at = v.Zero() + v.IndexAt(v.largest.seconds);
        v.largestSign = bandpass ? 0.0 : (v.impulse.value[at] < 0.0 ? -1.0 : 1.0);
    }
    return v;
}
