/*
 * Derives decibels, angle, VSWR, Q and an equivalent element from single values, with no state
 * between calls.
 */
#include "analysis/sample.h"

#include <cmath>

double magnitudeDb(Complex g)
{
    const double m = std::abs(g);
    if (m == 0.0)
        return -kInfinity;
    return 20.0 * std::log10(m);   // NaN stays NaN
}

double phaseDeg(Complex g)
{
    const double a = std::atan2(g.imag(), g.real()) * (360.0 / kTwoPi);
    // atan2 gives -180 for a negative real part with a negative zero imaginary part.
    return a == -180.0 ? 180.0 : a;
}

double returnLossDb(Complex g)
{
    return -magnitudeDb(g);
}

double vswr(Complex g)
{
    const double m = std::abs(g);
    return m < 1.0 ? (1.0 + m) / (1.0 - m) : kInfinity;
}

double seriesQ(const Impedance& z)
{
    // The negated test also catches a NaN resistance.
    if (!(z.r >= 0.0) || std::isnan(z.x))
        return std::nan("");
    if (z.r == 0.0)
        return z.x == 0.0 ? std::nan("") : kInfinity;
    return std::fabs(z.x) / z.r;
}

Element elementFromReactance(double x, double hz)
{
    if (x == 0.0 || !std::isfinite(x) || !(hz > 0.0))
        return {};
    const double omega = kTwoPi * hz;
    if (x > 0.0)
        return {ElementKind::Inductor, x / omega};
    // -50 ohms at 100 MHz gives about 31.8 pF.
    return {ElementKind::Capacitor, -1.0 / (omega * x)};
}
