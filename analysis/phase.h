#pragma once
// Phase along a trace: unwrapped, its slope as group delay, and a known
// electrical delay taken out of the samples.
#include <span>
#include <vector>

#include "analysis/sample.h"

inline constexpr double kSpeedOfLight = 299792458.0;   // m/s

// Each sample's phase in degrees, continued across +-180 instead of wrapping:
// every step between neighbours is taken as the shorter turn.
std::vector<double> unwrappedPhaseDeg(std::span<const TVNASample> samples);

// Group delay -dphi/domega in seconds at point i, from its neighbours (one-sided
// at the ends); NaN with fewer than two points or neighbours at one frequency.
double groupDelayAt(std::span<const TVNASample> samples, std::span<const double> hz, int i);
// The same for every point.
std::vector<double> groupDelay(std::span<const TVNASample> samples, std::span<const double> hz);

// Seconds a cable of this length (metres) delays a signal passing it once; NaN
// for a velocity factor outside (0, 1]. A reflection passes it twice.
double cableDelaySeconds(double lengthMetres, double velocityFactor);

// Takes a delay out of the samples: each is turned by +2 pi f seconds, so a
// line of exactly that delay reads zero phase. A negative delay adds one.
void removeElectricalDelay(std::span<TVNASample> samples, std::span<const double> hz, double seconds);
