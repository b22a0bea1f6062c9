#pragma once
// Networks whose responses are known by hand, sampled into sweeps of any size.
#include "analysis/grid.h"
#include "analysis/sample.h"

#include <cmath>
#include <functional>
#include <utility>

namespace networks {

inline Complex reflection(Complex z)
{
    return (z - kReferenceOhms) / (z + kReferenceOhms);
}

inline TVNASample sample(Complex c)
{
    return {static_cast<float>(c.real()), static_cast<float>(c.imag())};
}

// R, L and C in series.
struct SeriesRlc {
    double r, l, c;
    double omega(double hz) const { return kTwoPi * hz; }
    Complex z(double hz) const { return {r, omega(hz) * l - 1.0 / (omega(hz) * c)}; }
    double resonanceHz() const { return 1.0 / (kTwoPi * std::sqrt(l * c)); }
    // As a one-port to ground.
    Complex s11(double hz) const { return reflection(z(hz)); }
    // In series between the two 50 ohm ports.
    Complex s21(double hz) const { return 2.0 * kReferenceOhms / (2.0 * kReferenceOhms + z(hz)); }
    // The two frequencies where |S21| is dropDb below its peak: |X| = (R + 100) sqrt(10^(drop/10) - 1).
    double edgeHz(double dropDb, bool upper) const
    {
        const double a = (r + 2.0 * kReferenceOhms) * std::sqrt(std::pow(10.0, dropDb / 10.0) - 1.0);
        const double w = ((upper ? a : -a) + std::sqrt(a * a + 4.0 * l / c)) / (2.0 * l);
        return w / kTwoPi;
    }
};

// A 5th-order Butterworth low-pass (and high-pass) cut at 100 MHz.
inline constexpr double kCutHz = 100e6;
inline constexpr int kOrder = 5;

// Of a Butterworth response: |x| where it is drop dB down, x = f/fc for a low-pass.
inline double butterworthX(double drop, int order)
{
    return std::pow(std::pow(10.0, drop / 10.0) - 1.0, 1.0 / (2.0 * order));
}

// Band-pass and band-stop from the low-pass by x = (f^2 - f0^2) / (f B): the
// -drop dB band is k B wide, k = butterworthX(drop, 3) (B / k for the stop).
inline constexpr double kCentreHz = 100e6;
inline constexpr double kBandHz = 10e6;

inline double bandX(double f)
{
    return (f * f - kCentreHz * kCentreHz) / (f * kBandHz);
}

inline std::pair<double, double> bandEdges(double widthHz)
{
    const double half = std::sqrt(widthHz * widthHz / 4.0 + kCentreHz * kCentreHz);
    return {half - widthHz / 2.0, half + widthHz / 2.0};
}

// Two series R-L-C in parallel: an antenna with resonances near 100 and 200 MHz
// and a high impedance between them.
inline const SeriesRlc kLow{40.0, 1e-6, 1.0 / (std::pow(kTwoPi * 100e6, 2) * 1e-6)};
inline const SeriesRlc kHigh{60.0, 0.8e-6, 1.0 / (std::pow(kTwoPi * 200e6, 2) * 0.8e-6)};

inline Complex antennaZ(double f)
{
    const Complex a = kLow.z(f), b = kHigh.z(f);
    return a * b / (a + b);
}

inline double antennaVswr(double f)
{
    return vswr(reflection(antennaZ(f)));
}

// The minimum of the antenna's VSWR between a and b, by golden section.
inline double vswrMinimum(double a, double b)
{
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    for (int i = 0; i < 200; ++i) {
        const double c = b - g * (b - a), d = a + g * (b - a);
        (antennaVswr(c) < antennaVswr(d) ? b : a) = antennaVswr(c) < antennaVswr(d) ? d : c;
    }
    return 0.5 * (a + b);
}

// A sweep with its frequencies beside it, as spans need them.
struct Swept {
    TSweepRecord record;
    std::vector<double> hz;
    SweepSpans spans() const { return sweepSpans(record, hz); }
};

inline Swept swept(TSweepRecord r)
{
    Swept s{std::move(r), {}};
    s.hz = SweepFrequencies(s.record);
    return s;
}

// n points from f0 to f1 inclusive, with their frequencies.
inline TSweepRecord sweepOf(int n, double f0, double f1, const std::function<Complex(double)>& s11,
                            const std::function<Complex(double)>& s21)
{
    TSweepRecord r;
    r.S11Data.resize(static_cast<size_t>(n));
    r.S21Data.resize(static_cast<size_t>(n));
    r.FreqHz.resize(static_cast<size_t>(n));
    r.StartFreq = static_cast<float>(f0);
    r.StopFreq = static_cast<float>(f1);
    for (int i = 0; i < n; ++i) {
        const double f = n > 1 ? f0 + (f1 - f0) * i / (n - 1) : f0;
        r.FreqHz[static_cast<size_t>(i)] = f;
        r.S11Data[static_cast<size_t>(i)] = sample(s11(f));
        r.S21Data[static_cast<size_t>(i)] = sample(s21(f));
    }
    return r;
}

// A load of fixed impedance at every frequency, with S21 at -6 dB.
inline TSweepRecord loadSweep(int n, Complex z)
{
    return sweepOf(
        n, 1e6, 101e6, [z](double) { return reflection(z); }, [](double) { return Complex(0.5, 0.0); });
}

// Equal within tol; infinities of one sign and NaNs match their own kind only.
inline bool same(double got, double want, double tol)
{
    if (std::isnan(want) || std::isnan(got))
        return std::isnan(want) && std::isnan(got);
    if (std::isinf(want) || std::isinf(got))
        return got == want;
    return std::fabs(got - want) <= tol;
}

}   // namespace networks
