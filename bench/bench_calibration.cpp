// Correcting a 10,001-point raw sweep with a PC calibration: the error terms
// solved from the standards at every point, then S11 and S21 corrected.
#include <benchmark/benchmark.h>

#include "calibration/calfile.h"
#include "tests/calibration/calmodel.h"

namespace {

struct CalBench {
    TCalFile cal;
    TSweepRecord raw;
    CalBench()
    {
        const std::vector<double> hz = LinearGrid(10001, 50e3, 1.5e9);
        cal = MeasuredStandards(hz, NonIdealKit(), TS21Model::Enhanced, true);
        TVNADataFld s11, s21;
        for (const double f : hz) {
            CalComplex a, b;
            RawDut(f, true, a, b);
            s11.push_back({static_cast<float>(a.real()), static_cast<float>(a.imag())});
            s21.push_back({static_cast<float>(b.real()), static_cast<float>(b.imag())});
        }
        raw = SweepOfPoints(hz, s11, s21, true);
    }
};

const CalBench& bench()
{
    static const CalBench b;
    return b;
}

// The terms solved once, as a run of sweeps with one calibration uses them.
void BM_CorrectSweep10001(benchmark::State& state)
{
    TErrorTerms terms;
    SolveErrorTerms(bench().cal, terms, nullptr);
    for (auto _ : state) {
        TSweepRecord sweep = bench().raw;
        ApplyErrorTerms(terms, sweep, nullptr);
        benchmark::DoNotOptimize(sweep.S21Data.data());
    }
}
BENCHMARK(BM_CorrectSweep10001)->Unit(benchmark::kMicrosecond);

// Everything convert --cal does after reading the files: solve, then correct.
void BM_SolveAndCorrect10001(benchmark::State& state)
{
    for (auto _ : state) {
        TSweepRecord sweep = bench().raw;
        ApplyCalibration(bench().cal, sweep, nullptr);
        benchmark::DoNotOptimize(sweep.S21Data.data());
    }
}
BENCHMARK(BM_SolveAndCorrect10001)->Unit(benchmark::kMicrosecond);

}   // namespace
