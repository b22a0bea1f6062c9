#pragma once
// What one reflection or transmission sample says on its own: VSWR, return loss,
// the equivalent series or parallel element and Q; impedance comes from
// impedanceFromReflection (data/impedance.h), shared with the Smith chart.
// All in double precision; infinities stand for what has no finite value.
#include <complex>
#include <limits>

#include "data/impedance.h"
#include "data/sweep.h"

using Complex = std::complex<double>;

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();
inline constexpr double kTwoPi = 6.283185307179586477;

inline Complex toComplex(const TVNASample& s)
{
    return {static_cast<double>(s.re), static_cast<double>(s.im)};
}

// 20 log10 |g|; minus infinity for a zero sample.
double magnitudeDb(Complex g);
// Degrees in (-180, 180].
double phaseDeg(Complex g);
// -20 log10 |g|: infinite for a perfect match, negative where |g| > 1.
double returnLossDb(Complex g);
// (1 + |g|) / (1 - |g|); infinite where |g| >= 1.
double vswr(Complex g);
// Q of the series equivalent, |X| / R: infinite for a lossless reactance,
// undefined (NaN) without a positive resistance to compare against.
double seriesQ(const Impedance& z);

// The inductor or capacitor a reactance stands for at one frequency.
enum class ElementKind { None, Inductor, Capacitor };
struct Element {
    ElementKind kind = ElementKind::None;
    double value = 0.0;   // henry or farad
};
// None where the reactance is zero or not finite, or the frequency not above zero.
Element elementFromReactance(double x, double hz);
