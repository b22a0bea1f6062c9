// Marker readouts and search markers on a 10,001-point sweep, as each new sweep
// recomputes them for the marker table.
#include <benchmark/benchmark.h>

#include "analysis/average.h"
#include "analysis/filter.h"
#include "analysis/grid.h"
#include "analysis/limitset.h"
#include "analysis/matching.h"
#include "analysis/resonance.h"
#include "analysis/table.h"

#include <cmath>
#include <complex>

namespace {

// A series R-L-C through resonance at port 1 and in series between the ports,
// 100 to 200 MHz.
TSweepRecord resonatorSweep(int n)
{
    TSweepRecord r;
    r.S11Data.resize(static_cast<size_t>(n));
    r.S21Data.resize(static_cast<size_t>(n));
    r.FreqHz.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double f = 100e6 + 100e6 * i / (n - 1);
        const double w = kTwoPi * f;
        const Complex z(20.0, w * 1e-6 - 1.0 / (w * 1.2e-12));
        const Complex g = (z - 50.0) / (z + 50.0);
        const Complex t = 100.0 / (100.0 + z);
        const auto k = static_cast<size_t>(i);
        r.FreqHz[k] = f;
        r.S11Data[k] = {static_cast<float>(g.real()), static_cast<float>(g.imag())};
        r.S21Data[k] = {static_cast<float>(t.real()), static_cast<float>(t.imag())};
    }
    return r;
}

const std::vector<double> kMarkerHz{110e6, 125e6, 140e6, 144e6, 145.3e6, 146e6, 160e6, 190e6};

// Eight markers against the first, the search markers, and both tables as text.
void BM_MarkerTableAndSearch10001(benchmark::State& state)
{
    const TSweepRecord sweep = resonatorSweep(10001);
    const std::vector<double> hz = SweepFrequencies(sweep);
    for (auto _ : state) {
        const SweepSpans spans = sweepSpans(sweep, hz);
        const std::vector<MarkerRow> rows = markerRows(spans, kMarkerHz, 0);
        const SearchMarkers search = findSearchMarkers(spans);
        benchmark::DoNotOptimize(formatMarkerTable(rows, TableFormat::Text));
        benchmark::DoNotOptimize(formatSearchTable(search, TableFormat::Text));
    }
}
BENCHMARK(BM_MarkerTableAndSearch10001)->Unit(benchmark::kMicrosecond);

void BM_SearchMarkers10001(benchmark::State& state)
{
    const TSweepRecord sweep = resonatorSweep(10001);
    const std::vector<double> hz = SweepFrequencies(sweep);
    for (auto _ : state)
        benchmark::DoNotOptimize(findSearchMarkers(sweepSpans(sweep, hz)));
}
BENCHMARK(BM_SearchMarkers10001)->Unit(benchmark::kMicrosecond);

// S21 of the resonator read as a filter, recognised, and its figures as text.
void BM_FilterAnalysis10001(benchmark::State& state)
{
    const TSweepRecord sweep = resonatorSweep(10001);
    const std::vector<double> hz = SweepFrequencies(sweep);
    for (auto _ : state)
        benchmark::DoNotOptimize(formatFilterAnalysis(analyseFilter(sweepSpans(sweep, hz)), false));
}
BENCHMARK(BM_FilterAnalysis10001)->Unit(benchmark::kMicrosecond);

void BM_Resonances10001(benchmark::State& state)
{
    const TSweepRecord sweep = resonatorSweep(10001);
    const std::vector<double> hz = SweepFrequencies(sweep);
    for (auto _ : state)
        benchmark::DoNotOptimize(formatResonances(findResonances(sweepSpans(sweep, hz)), false));
}
BENCHMARK(BM_Resonances10001)->Unit(benchmark::kMicrosecond);

// A production set over the whole sweep, as each sweep is checked in the window:
// every quantity, flat and sloped, two group delays; with the status line.
void BM_LimitSet10001(benchmark::State& state)
{
    const TSweepRecord sweep = resonatorSweep(10001);
    const std::vector<double> hz = SweepFrequencies(sweep);
    std::vector<Limit> limits;
    parseLimitLines(
        "vswr<2@140-150\nrl>6@100-200\ns11<-3..-10@120-180\ns21>-3..-20@100-200\n"
        "s21<0@100-200\ngd<20@100-200\ngd>-5..5@100-200\n",
        limits);
    for (auto _ : state) {
        const LimitSetResult r = checkLimitSet(limits, sweepSpans(sweep, hz));
        benchmark::DoNotOptimize(limitSetSummary(limits, r));
    }
}
BENCHMARK(BM_LimitSet10001)->Unit(benchmark::kMicrosecond);

// The networks at the resonator's 150 MHz point and the first one's matched trace, as the matching
// window redraws it for each sweep.
void BM_MatchedTrace10001(benchmark::State& state)
{
    const TSweepRecord sweep = resonatorSweep(10001);
    const std::vector<double> hz = SweepFrequencies(sweep);
    std::vector<TVNASample> out(hz.size());
    for (auto _ : state) {
        const Impedance z = impedanceFromReflection(sweep.S11Data[5000].re, sweep.S11Data[5000].im);
        const MatchSolutions s = lNetworks({z.r, z.x}, hz[5000]);
        matchedTrace(s.networks.front(), sweep.S11Data, hz, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MatchedTrace10001)->Unit(benchmark::kMicrosecond);

// A reference on the classic 101-point grid against a 10,001-point sweep.
void BM_DifferenceFromReference10001(benchmark::State& state)
{
    const TSweepRecord sweep = resonatorSweep(10001);
    const TSweepRecord ref = resonatorSweep(101);
    const std::vector<double> hz = SweepFrequencies(sweep);
    const std::vector<double> refHz = SweepFrequencies(ref);
    for (auto _ : state)
        benchmark::DoNotOptimize(differenceFromReference(sweep.S11Data, hz, ref.S11Data, refHz));
}
BENCHMARK(BM_DifferenceFromReference10001)->Unit(benchmark::kMicrosecond);

// One more sweep into an average of 16.
void BM_AverageOf16Sweeps10001(benchmark::State& state)
{
    const TSweepRecord sweep = resonatorSweep(10001);
    SweepAverager avg(16);
    for (int i = 0; i < 16; ++i)
        avg.add(sweep);
    for (auto _ : state)
        benchmark::DoNotOptimize(avg.add(sweep));
}
BENCHMARK(BM_AverageOf16Sweeps10001)->Unit(benchmark::kMicrosecond);

}   // namespace
