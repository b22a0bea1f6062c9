#pragma once
// Sweeps the benchmarks measure with: a series resonance of 20 ohm, 1 uH and
// 1.1258 pF (150 MHz) over 100 to 200 MHz, to ground for S11 and between the
// ports for S21, optionally behind a line of some delay.
#include "data/sweep.h"

#include <cmath>
#include <complex>

inline TSweepRecord SeriesResonanceSweep(int n, double lineSeconds = 0.0)
{
    TSweepRecord r;
    r.S11Data.resize(size_t(n));
    r.S21Data.resize(size_t(n));
    r.FreqHz.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const double f = 100e6 + 100e6 * i / (n - 1);
        const double w = 2 * M_PI * f;
        const std::complex<double> z(20.0, w * 1e-6 - 1.0 / (w * 1.1258e-12));
        const std::complex<double> line = std::polar(1.0, -w * lineSeconds);
        const std::complex<double> g = (z - 50.0) / (z + 50.0) * line * line, t = 100.0 / (100.0 + z) * line;
        r.FreqHz[size_t(i)] = f;
        r.S11Data[size_t(i)] = {float(g.real()), float(g.imag())};
        r.S21Data[size_t(i)] = {float(t.real()), float(t.imag())};
    }
    r.StartFreq = 100e6f;
    r.StopFreq = 200e6f;
    return r;
}
