// Plot panes: both panes repainted at 1200 by 400 with 101-point curves, the
// way every sweep and every phase switch redraws them.
#include <benchmark/benchmark.h>

#include "bench/bench_app.h"

#include <complex>

#include "plots/plotfeed.h"
#include "plots/xybase.h"

namespace {

// A resonance dip in S11 and a band-pass in S21 over 50 to 150 MHz.
TSweepRecord ResonanceSweep()
{
    TSweepRecord r;
    r.StartFreq = 50e6f;
    r.StopFreq = 150e6f;
    for (int i = 0; i < SweepPoints; ++i) {
        const double w = 2.0 * 3.141592653589793 * (50e6 + i * 1e6);
        const double x = w * 1e-6 - 1.0 / (w * 2.533e-12);
        const std::complex<double> s11 = (std::complex<double>(45.0, x) - 50.0) / (std::complex<double>(45.0, x) + 50.0);
        const std::complex<double> s21 = 100.0 / (100.0 + std::complex<double>(5.0, 0.3 * x));
        r.S11Data[static_cast<size_t>(i)] = {static_cast<float>(s11.real()), static_cast<float>(s11.imag())};
        r.S21Data[static_cast<size_t>(i)] = {static_cast<float>(s21.real()), static_cast<float>(s21.imag())};
    }
    return r;
}

struct Panes {
    TfrmXYBase xy;
    Panes()
    {
        xy.PaintBox(1)->resize(1200, 400);
        xy.PaintBox(2)->resize(1200, 400);
        PlotSweepPanes(xy, ResonanceSweep());
    }
};

void BM_PlotRepaintBothPanes(benchmark::State& state)
{
    EnsureBenchApplication();
    Panes panes;
    for (auto _ : state) {
        panes.xy.RepaintPanes();
        benchmark::DoNotOptimize(panes.xy.PaneImage(2).constBits());
    }
}
BENCHMARK(BM_PlotRepaintBothPanes)->Unit(benchmark::kMillisecond);

// The whole feeding path of one sweep: axes and curves of both panes.
void BM_PlotSweepPanes(benchmark::State& state)
{
    EnsureBenchApplication();
    Panes panes;
    const TSweepRecord sweep = ResonanceSweep();
    for (auto _ : state)
        PlotSweepPanes(panes.xy, sweep);
}
BENCHMARK(BM_PlotSweepPanes)->Unit(benchmark::kMillisecond);

// One pane into a new image, as a tool rendering pictures does.
void BM_PlotRenderPaneImage(benchmark::State& state)
{
    EnsureBenchApplication();
    Panes panes;
    for (auto _ : state) {
        const QImage img = panes.xy.RenderPane(1, QSize(1200, 400));
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_PlotRenderPaneImage)->Unit(benchmark::kMillisecond);

} // namespace
