// Plot panes: both panes repainted at 1200 by 400, the way every sweep and
// every phase switch redraws them, with the classic 101 points and with 10,001;
// and what 10,001 points cost in memory, panes and Smith chart together.
#include <benchmark/benchmark.h>

#include "bench/bench_app.h"

#include <complex>
#include <fstream>
#include <malloc.h>
#include <memory>

#include "plots/plotfeed.h"
#include "plots/xybase.h"
#include "smith/smithchart.h"
#include "smith/smithview.h"

namespace {

// A resonance dip in S11 and a band-pass in S21 over 50 to 150 MHz; other
// than 101 points on the firmware's grid, each point with its frequency.
TSweepRecord ResonanceSweep(int n)
{
    TSweepRecord r;
    r.StartFreq = 50e6f;
    r.StopFreq = 150e6f;
    r.S11Data.resize(static_cast<size_t>(n));
    r.S21Data.resize(static_cast<size_t>(n));
    if (n != SweepPoints)
        for (int i = 0; i < n; ++i)
            r.FreqHz.push_back(static_cast<double>(FirmwareGridHz(50000000, 150000000, n, i)));
    for (int i = 0; i < n; ++i) {
        const double w = 2.0 * 3.141592653589793 * (50e6 + 100e6 * i / (n - 1));
        const double x = w * 1e-6 - 1.0 / (w * 2.533e-12);
        const std::complex<double> s11 = (std::complex<double>(45.0, x) - 50.0)
                                         / (std::complex<double>(45.0, x) + 50.0);
        const std::complex<double> s21 = 100.0 / (100.0 + std::complex<double>(5.0, 0.3 * x));
        r.S11Data[static_cast<size_t>(i)] = {static_cast<float>(s11.real()), static_cast<float>(s11.imag())};
        r.S21Data[static_cast<size_t>(i)] = {static_cast<float>(s21.real()), static_cast<float>(s21.imag())};
    }
    return r;
}

struct Panes {
    TfrmXYBase xy;
    explicit Panes(int n)
    {
        xy.PaintBox(1)->resize(1200, 400);
        xy.PaintBox(2)->resize(1200, 400);
        PlotSweepPanes(xy, ResonanceSweep(n));
    }
};

void BM_PlotRepaintBothPanes(benchmark::State& state)
{
    EnsureBenchApplication();
    Panes panes(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        panes.xy.RepaintPanes();
        benchmark::DoNotOptimize(panes.xy.PaneImage(2).constBits());
    }
}
BENCHMARK(BM_PlotRepaintBothPanes)->Arg(101)->Arg(10001)->Unit(benchmark::kMillisecond);

// The whole feeding path of one sweep: axes and curves of both panes.
void BM_PlotSweepPanes(benchmark::State& state)
{
    EnsureBenchApplication();
    const int n = static_cast<int>(state.range(0));
    Panes panes(n);
    const TSweepRecord sweep = ResonanceSweep(n);
    for (auto _ : state)
        PlotSweepPanes(panes.xy, sweep);
}
BENCHMARK(BM_PlotSweepPanes)->Arg(101)->Arg(10001)->Unit(benchmark::kMillisecond);

// One pane into a new image, as a tool rendering pictures does.
void BM_PlotRenderPaneImage(benchmark::State& state)
{
    EnsureBenchApplication();
    Panes panes(101);
    for (auto _ : state) {
        const QImage img = panes.xy.RenderPane(1, QSize(1200, 400));
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_PlotRenderPaneImage)->Unit(benchmark::kMillisecond);

double ResidentMiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

double HeapMiB()
{
    return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

// What a sweep of 10,001 points adds over one of 101: the record, both panes
// (1200 by 400) and the Smith chart (800 by 800) with its cursor index, all
// drawn once. Reported as counters (MiB), heap in use and resident set.
void BM_MemoryOf10001Points(benchmark::State& state)
{
    EnsureBenchApplication();
    double heap = 0.0, resident = 0.0;
    for (auto _ : state) {
        auto panes = std::make_unique<Panes>(101);
        auto chart = std::make_unique<TSmithChart>(QSize(800, 800), 101);
        TDataFld buffer(101);
        SetSmithData(*chart, buffer, ResonanceSweep(101));
        chart->FindNearestPoint(400, 400);
        malloc_trim(0);
        const double heap0 = HeapMiB(), resident0 = ResidentMiB();
        {
            const TSweepRecord big = ResonanceSweep(10001);
            PlotSweepPanes(panes->xy, big);
            SetSmithData(*chart, buffer, big);
            chart->FindNearestPoint(400, 400);
            heap = HeapMiB() - heap0;
            resident = ResidentMiB() - resident0;
        }
    }
    state.counters["heap_MiB"] = heap;
    state.counters["resident_MiB"] = resident;
}
BENCHMARK(BM_MemoryOf10001Points)->Iterations(1)->Unit(benchmark::kMillisecond);

}   // namespace
