// Smith chart: a full paint at 800 by 800, and one cursor step, over a curve of
// the classic 101 points and of 10,001.
#include <benchmark/benchmark.h>

#include "bench/bench_app.h"

#include <cmath>
#include <complex>

#include "smith/smithchart.h"

namespace {

// A series R-L-C through resonance, swept over 1 to 201 MHz: a curve that
// wanders across the chart like a real antenna's.
TDataFld ResonatorSweep(int n)
{
    TDataFld d(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double w = 2.0 * 3.141592653589793 * (1e6 + 200e6 * i / (n - 1));
        const std::complex<double> z(20.0, w * 1e-6 - 1.0 / (w * 1e-10));
        const std::complex<double> g = (z - 50.0) / (z + 50.0);
        d[static_cast<size_t>(i)] = {static_cast<float>(g.real()), static_cast<float>(g.imag())};
    }
    return d;
}

void BM_SmithFullPaint(benchmark::State& state)
{
    EnsureBenchApplication();
    const int n = static_cast<int>(state.range(0));
    TSmithChart chart(QSize(800, 800), n);
    chart.SetCurveColor(qRgb(0, 128, 0));
    chart.SetData(ResonatorSweep(n));
    for (auto _ : state) {
        chart.Repaint();
        benchmark::DoNotOptimize(chart.Image().constBits());
    }
}
BENCHMARK(BM_SmithFullPaint)->Arg(101)->Arg(10001)->Unit(benchmark::kMicrosecond);

void BM_SmithCursorMove(benchmark::State& state)
{
    EnsureBenchApplication();
    const int n = static_cast<int>(state.range(0));
    TSmithChart chart(QSize(800, 800), n);
    chart.SetCurveColor(qRgb(0, 128, 0));
    chart.SetData(ResonatorSweep(n));
    chart.SetStartFreq(1e6f);
    chart.SetStopFreq(201e6f);
    int calls = 0;
    chart.fOnCursorMove = {[](void* ctx, float, float, float) { ++*static_cast<int*>(ctx); }, &calls};
    const TVNASample a = chart.Points()[static_cast<size_t>(n * 3 / 10)];
    const TVNASample b = chart.Points()[static_cast<size_t>(n * 7 / 10)];
    chart.FindNearestPoint(0, 0);   // short sweeps are sorted by place at the first search, long ones at the paint
    bool flip = false;
    for (auto _ : state) {
        const TVNASample& p = flip ? a : b;
        flip = !flip;
        chart.MouseMove(Qt::NoButton, Qt::NoModifier, static_cast<int>(p.re) + 1, static_cast<int>(p.im) - 1);
    }
    benchmark::DoNotOptimize(calls);
    if (calls != static_cast<int>(state.iterations()))
        state.SkipWithError("the cursor did not fire on every step");
}
BENCHMARK(BM_SmithCursorMove)->Arg(101)->Arg(10001)->Unit(benchmark::kMicrosecond);

}   // namespace
