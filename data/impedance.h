#pragma once
// The one conversion from a reflection sample to impedance against 50 ohms, for
// every readout: the Smith chart's cursor, the marker readouts and the tables.
// Inline, so that each caller computes the very same bits.
#include <cmath>
#include <limits>

inline constexpr double kReferenceOhms = 50.0;

// Series R + jX and parallel Rp, Xp in ohms.
struct Impedance {
    double r = 0.0;
    double x = 0.0;
    double rp = 0.0;
    double xp = 0.0;   // 0 where the load is purely resistive
};

// Z / 50 = (1 + g) / (1 - g) of g = re + j im, written out term by term. An
// exact open (1 + 0j) has no finite impedance: R and X then take openStandIn
// before the scaling to 50 ohms (the Smith chart's cursor shows 1e99 there).
inline Impedance impedanceFromReflection(double re, double im,
                                         double openStandIn = std::numeric_limits<double>::infinity())
{
    Impedance z;
    const double den = (1.0 - re) * (1.0 - re) + im * im;
    if (den != 0.0) {
        z.r = ((1.0 + re) * (1.0 - re) - im * im) / den;
        z.x = ((1.0 + re) + (1.0 - re)) * im / den;
    } else {
        z.r = openStandIn;
        z.x = openStandIn;
    }
    z.r *= kReferenceOhms;
    z.x *= kReferenceOhms;
    const double mag = std::sqrt(z.r * z.r + z.x * z.x);
    const double phi = std::atan2(z.x, z.r);
    z.rp = mag / std::cos(phi);
    const double s = std::sin(phi);
    z.xp = s == 0.0 ? 0.0 : mag / s;
    return z;
}
