/*
 * Follows the phase along a run of samples, takes its slope as delay, and turns samples by a known
 * delay. Unwrapping and slope both add up stepRad's turns between neighbours, which are right only
 * while the phase moves less than half a turn per step. Where samples and frequencies differ in
 * number, the shorter list sets the count.
 */
#include "analysis/phase.h"

#include <algorithm>
#include <cmath>

namespace {

// The turn from a to b in radians, in (-pi, pi].
double stepRad(const TVNASample& a, const TVNASample& b)
{
    // The conjugate product subtracts the angles before arg wraps them: from 170 to -170 degrees
    // is +20, not -340.
    return std::arg(toComplex(b) * std::conj(toComplex(a)));
}

}   // namespace

std::vector<double> unwrappedPhaseDeg(std::span<const TVNASample> samples)
{
    std::vector<double> out(samples.size());
    if (samples.empty())
        return out;
    constexpr double kDegPerRad = 360.0 / kTwoPi;
    double phase = std::arg(toComplex(samples[0]));
    out[0] = phase * kDegPerRad;
    for (size_t i = 1; i < samples.size(); ++i) {
        // Summing the turns lets the phase leave the +-180 range: 170, -170, -150 comes out as
        // 170, 190, 210.
        phase += stepRad(samples[i - 1], samples[i]);
        out[i] = phase * kDegPerRad;
    }
    return out;
}

double groupDelayAt(std::span<const TVNASample> samples, std::span<const double> hz, int i)
{
    const int n = static_cast<int>(std::min(samples.size(), hz.size()));
    if (n < 2 || i < 0 || i >= n)
        return std::nan("");
    const size_t lo = static_cast<size_t>(std::max(i - 1, 0));
    const size_t hi = static_cast<size_t>(std::min(i + 1, n - 1));
    double turn = 0.0;
    // An inner point adds two separate steps; one turn taken straight from lo to hi would wrap at
    // half the slope.
    for (size_t k = lo; k < hi; ++k)
        turn += stepRad(samples[k], samples[k + 1]);
    const double dOmega = kTwoPi * (hz[hi] - hz[lo]);
    if (!(dOmega != 0.0))
        return std::nan("");
    // A phase falling by 36 degrees over 1 MHz is a tenth of a turn, so 100 ns.
    return -turn / dOmega;
}

std::vector<double> groupDelay(std::span<const TVNASample> samples, std::span<const double> hz)
{
    const size_t n = std::min(samples.size(), hz.size());
    std::vector<double> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = groupDelayAt(samples, hz, static_cast<int>(i));
    return out;
}

double cableDelaySeconds(double lengthMetres, double velocityFactor)
{
    // The negated test also catches a NaN factor.
    if (!(velocityFactor > 0.0 && velocityFactor <= 1.0))
        return std::nan("");
    return lengthMetres / (velocityFactor * kSpeedOfLight);
}

void removeElectricalDelay(std::span<TVNASample> samples, std::span<const double> hz, double seconds)
{
    const size_t n = std::min(samples.size(), hz.size());
    for (size_t i = 0; i < n; ++i) {
        // Whole turns dropped first, so long delays at high frequencies keep their precision.
        const double cycles = hz[i] * seconds;
        // 145 MHz times 50 ns is 7.25 cycles, which leaves a quarter turn.
        const double turn = kTwoPi * (cycles - std::round(cycles));
        const Complex s = toComplex(samples[i]) * std::polar(1.0, turn);
        samples[i] = {static_cast<float>(s.real()), static_cast<float>(s.imag())};
    }
}
