#pragma once
// How far a sweep of the simulated analyser's built-in device lies from what
// its hardware reads without correction (raw), or from the device itself.
#include "data/sweep.h"
#include "sim/simanalyser.h"
#include "sim/simcalibration.h"

#include <algorithm>
#include <complex>

inline double SimWorstError(const TSweepRecord& rec, bool raw)
{
    double worst = 0.0;
    for (int i = 0; i < rec.Points(); ++i) {
        const double hz = SweepPointHz(rec, i);
        SimComplex s11, s21;
        SimAnalyser::Response(hz, s11, s21);
        if (raw) {
            const SimComplex a11 = s11, a21 = s21;
            SimRawMeasure(SimHardwareErrors(hz), a11, a21, s11, s21);
        }
        const TVNASample& g11 = rec.S11Data[size_t(i)];
        const TVNASample& g21 = rec.S21Data[size_t(i)];
        worst = std::max(
            {worst, std::abs(SimComplex(g11.re, g11.im) - s11), std::abs(SimComplex(g21.re, g21.im) - s21)});
    }
    return worst;
}
