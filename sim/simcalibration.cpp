/*
 * Models the analyser's measuring errors and the calibration that removes them. SimRawMeasure
 * passes true reflection and transmission through a set of error terms, Solve recovers such terms
 * from measured standards, and apply inverts the same equations with terms interpolated to the
 * wanted frequency. A change to the error equations must therefore be made in all three. SimNoise
 * is separate and computes its sample from its arguments alone, so a run can be repeated.
 */
#include "sim/simcalibration.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The phase falls as frequency rises, by half a turn for 1.6 ns at 312.5 MHz; a negative delay
// turns it the other way.
SimComplex delayed(double magnitude, double phase, double hz, double seconds)
{
    return std::polar(magnitude, phase - 2.0 * std::numbers::pi * hz * seconds);
}

// Real and imaginary parts are interpolated, not magnitude and phase: halfway between 1 and j lies
// 0.5+0.5j, of magnitude 0.707, so widely spaced points lose accuracy.
SimErrorTerms mix(const SimErrorTerms& a, const SimErrorTerms& b, double t)
{
    const auto lerp = [t](SimComplex x, SimComplex y) { return x + (y - x) * t; };
    return {lerp(a.ed, b.ed), lerp(a.es, b.es), lerp(a.er, b.er), lerp(a.et, b.et), lerp(a.ex, b.ex)};
}

std::uint64_t splitMix(std::uint64_t x)
{
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// (0, 1], never 0 so the logarithm stays finite
double unit(std::uint64_t bits)
{
    // The shift leaves 53 bits, which a double holds exactly: 0 gives 2^-53 and the largest value
    // gives 1.
    return (static_cast<double>(bits >> 11) + 1.0) * 0x1.0p-53;
}

}   // namespace

SimErrorTerms SimHardwareErrors(double hz)
{
    const double ghz = hz / 1e9;
    SimErrorTerms e;
    e.ed = delayed(0.09 + 0.02 * ghz, 0.6, hz, 0.35e-9);
    e.es = delayed(0.12 + 0.04 * ghz, -1.1, hz, 0.5e-9);
    e.er = delayed(0.93 - 0.05 * ghz, 0.0, hz, 1.6e-9);
    e.et = delayed(0.88 - 0.06 * ghz, 0.0, hz, 0.95e-9);
    e.ex = delayed(0.0004 + 0.0003 * ghz, 2.0, hz, -0.2e-9);
    return e;
}

void SimRawMeasure(const SimErrorTerms& e, SimComplex s11, SimComplex s21, SimComplex& raw11, SimComplex& raw21)
{
    // the source mismatch re-reflects what the device reflects, on both paths
    const SimComplex mismatch = 1.0 - e.es * s11;
    raw11 = e.ed + e.er * s11 / mismatch;
    raw21 = e.ex + e.et * s21 / mismatch;
}

SimCorrection SimCorrection::Solve(const SimCalMeasurements& m)
{
    SimCorrection c;
    // Every standard taken must have one sample per frequency, since the loop below indexes them
    // all by i.
    for (int s = 0; s < kCalStandards; ++s)
        if (m.has(SimCalStandard(s)) && m.raw[size_t(s)].size() != m.hz.size())
            return c;
    if (m.taken == 0 || m.hz.empty())
        return c;
    c.valid = true;
    c.reflection = m.has(kCalOpen) || m.has(kCalShort) || m.has(kCalLoad);
    c.isolation = m.has(kCalIsoln);
    c.transmission = m.has(kCalThru);
    c.startHz = m.hz.front();
    c.stopHz = m.hz.back();
    c.points = static_cast<int>(m.hz.size());
    c.hz = m.hz;
    c.terms.resize(m.hz.size());
    for (size_t i = 0; i < m.hz.size(); ++i) {
        SimErrorTerms& t = c.terms[i];
        if (m.has(kCalLoad))
            t.ed = m.raw[kCalLoad][i];
        const SimComplex a = m.raw[kCalOpen].empty() ? SimComplex() : m.raw[kCalOpen][i] - t.ed;
        const SimComplex b = m.raw[kCalShort].empty() ? SimComplex() : m.raw[kCalShort][i] - t.ed;
        // Equal readings would divide by zero, so they fall through to the open alone.
        if (m.has(kCalOpen) && m.has(kCalShort) && a != b) {
            // open +1 and short -1 seen through the bridge: a = er/(1-es), b = -er/(1+es)
            t.es = (a + b) / (a - b);
            // With es = 0.2 and er = 0.8, a is 1 and b is -0.667, which gives back 0.333/1.667 =
            // 0.2 and 1.333/1.667 = 0.8.
            t.er = -2.0 * a * b / (a - b);
        } else if (m.has(kCalOpen)) {
            t.er = a;
        } else if (m.has(kCalShort)) {
            t.er = -b;
        }
        if (c.isolation)
            t.ex = m.raw[kCalIsoln][i];
        if (c.transmission)
            t.et = m.raw[kCalThru][i] - t.ex;
    }
    return c;
}

SimErrorTerms SimCorrection::termsAt(std::uint64_t f) const
{
    if (terms.empty())
        return {};
    if (f <= hz.front())
        return terms.front();
    if (f >= hz.back())
        return terms.back();
    // The early returns leave f strictly inside the grid, so hi is at least 1 and hz[hi] lies
    // above f, which keeps the divisor nonzero. This relies on hz being ascending.
    const size_t hi = static_cast<size_t>(std::upper_bound(hz.begin(), hz.end(), f) - hz.begin());
    const size_t lo = hi - 1;
    if (hz[lo] == f)
        return terms[lo];
    const double t = static_cast<double>(f - hz[lo]) / static_cast<double>(hz[hi] - hz[lo]);
    return mix(terms[lo], terms[hi], t);
}

void SimCorrection::apply(std::uint64_t f, SimComplex raw11, SimComplex raw21, SimComplex& s11, SimComplex& s21) const
{
    const SimErrorTerms t = termsAt(f);
    s11 = raw11;
    if (reflection) {
        const SimComplex d = raw11 - t.ed;
        s11 = d / (t.er + t.es * d);
    }
    s21 = raw21;
    if (isolation)
        s21 -= t.ex;
    // Uses the s11 corrected above, so the reflection step has to come first.
    if (transmission)
        s21 = s21 * (1.0 - t.es * s11) / t.et;
}

SimComplex SimNoise(double sigma, std::uint64_t sweep, int point, int channel)
{
    const std::uint64_t key = splitMix(splitMix(sweep * 0x100000001b3ull + static_cast<std::uint64_t>(point))
                                       ^ static_cast<std::uint64_t>(channel + 1));
    // Box-Muller from two independent draws
    const double u1 = unit(key);
    const double u2 = unit(splitMix(key));
    // A draw of 1 gives 0, and the smallest, 2^-53, limits the result to about 8.6 sigma.
    const double r = sigma * std::sqrt(-2.0 * std::log(u1));
    const double a = 2.0 * std::numbers::pi * u2;
    return {r * std::cos(a), r * std::sin(a)};
}
