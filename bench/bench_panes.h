#pragma once
// Both panes at 1200 x 400 drawing a new 10,001-point sweep as the display
// choices say, once an iteration, as each new sweep is drawn.
#include <benchmark/benchmark.h>

#include "bench/bench_app.h"
#include "bench/bench_sweeps.h"

#include "plots/displaychoices.h"
#include "plots/xybase.h"

inline void DrawPanesEachIteration(benchmark::State& state, const TDisplaySettings& d)
{
    EnsureBenchApplication();
    TfrmXYBase xy;
    xy.PaintBox(1)->resize(1200, 400);
    xy.PaintBox(2)->resize(1200, 400);
    const TSweepRecord measured = SeriesResonanceSweep(10001, 2e-9);
    TShownSweep shown;
    for (auto _ : state) {
        PlotPanesAs(xy, shown.Of(measured, d.DelaySeconds()), d);
        benchmark::DoNotOptimize(xy.PaneImage(2).constBits());
    }
}
