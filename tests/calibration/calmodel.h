#pragma once
// Raw readings made by formula from known error terms: the analyser's one-path
// error model around actual standards and a DUT, for tests and benchmarks.
#include "calibration/errormodel.h"

#include <cmath>
#include <numbers>
#include <vector>

struct KnownTerms {
    CalComplex ed, es, er, et, el, ei;
};

// Smooth, clearly non-ideal terms: a short cable of some mismatch before the port.
inline KnownTerms KnownTermsAt(double hz, bool isolation)
{
    const double t = 2.0 * std::numbers::pi * hz;
    const auto turn = [t](double seconds) { return std::polar(1.0, -t * seconds); };
    return {0.12 * turn(0.7e-9) + CalComplex(0.03, -0.01),
            0.18 * turn(1.1e-9),
            0.85 * turn(2.3e-9),
            0.6 * turn(3.1e-9),
            0.15 * turn(0.4e-9) + 0.02,
            isolation ? 0.004 * turn(0.2e-9) : 0.0};
}

inline CalComplex RawReflection(const KnownTerms& k, CalComplex g)
{
    return k.ed + k.er * g / (1.0 - k.es * g);
}

// A unilateral DUT (S12 = S22 = 0): what the enhanced response corrects exactly.
inline CalComplex DutS11(double hz)
{
    return 0.3 * std::polar(1.0, -2.0 * std::numbers::pi * hz * 0.9e-9) + 0.05;
}
inline CalComplex DutS21(double hz)
{
    return 0.5 * std::polar(1.0, -2.0 * std::numbers::pi * hz * 1.7e-9);
}

// The standards measured through the terms at every point of hz.
inline TCalStandards MeasuredStandards(const std::vector<double>& hz, const TCalKit& kit, TS21Model s21, bool isolation)
{
    TCalStandards s;
    s.hz = hz;
    s.kit = kit;
    s.s21 = s21;
    for (const double f : hz) {
        const KnownTerms k = KnownTermsAt(f, isolation);
        s.shortRaw.push_back(RawReflection(k, ShortActual(kit, f)));
        s.openRaw.push_back(RawReflection(k, OpenActual(kit, f)));
        s.loadRaw.push_back(RawReflection(k, LoadActual(kit, f)));
        if (s21 == TS21Model::None)
            continue;
        const TThruActual th = ThruActual(kit, f);
        const CalComplex e = th.s11, b = th.s21, det = e * e - b * b;
        const CalComplex d1 = 1.0 - k.es * e - k.el * e + k.es * k.el * det;
        s.thru11.push_back(k.ed + k.er * (e - k.el * det) / d1);
        s.thru21.push_back(k.ei + k.et * b / d1);
        if (isolation)
            s.isolation.push_back(k.ei);
    }
    return s;
}

inline void RawDut(double hz, bool isolation, CalComplex& s11, CalComplex& s21)
{
    const KnownTerms k = KnownTermsAt(hz, isolation);
    const CalComplex d = DutS11(hz);
    s11 = RawReflection(k, d);
    s21 = k.ei + k.et * DutS21(hz) / (1.0 - k.es * d);
}

inline std::vector<double> LinearGrid(int n, double from, double to)
{
    std::vector<double> hz(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        hz[static_cast<size_t>(i)] = n == 1 ? from : from + (to - from) * i / (n - 1);
    return hz;
}

// A kit unlike the ideal one in every key.
inline TCalKit NonIdealKit()
{
    TCalKit kit;
    const double values[kKitKeyCount] = {12.5, -150.3, 30.1, -1.2, 4.2, -35.7, 8.1,  -0.3, 31.5, 30.8,
                                         1.5,  45.2,   1.3,  1.2,  2.1, 50.5,  49.8, 51.0, 50.6, 3.1};
    for (int k = 0; k < kKitKeyCount; ++k)
        kit.value[static_cast<size_t>(k)] = values[k];
    return kit;
}
