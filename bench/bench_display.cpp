// Display choices: one sweep of 10,001 points drawn into both panes at
// 1200x400 the usual way and with every choice changed at once (S11 as R, X
// and |Z|, S21 as group delay, unwrapped phase, fitted scales, an electrical
// delay taken out of a copy of the sweep), as each new sweep is drawn.
#include <benchmark/benchmark.h>

#include "bench/bench_app.h"

#include "app/displaychoices.h"
#include "plots/xybase.h"

#include <complex>

namespace {

// A series resonance over 100 to 200 MHz behind 2 ns of line, through both ports.
TSweepRecord lineToResonance(int n)
{
    TSweepRecord r;
    r.S11Data.resize(size_t(n));
    r.S21Data.resize(size_t(n));
    r.FreqHz.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const double f = 100e6 + 100e6 * i / (n - 1);
        const double w = 2 * M_PI * f;
        const std::complex<double> z(20.0, w * 1e-6 - 1.0 / (w * 1.1258e-12));
        const std::complex<double> line = std::polar(1.0, -w * 2e-9);
        const std::complex<double> g = (z - 50.0) / (z + 50.0) * line * line, t = 100.0 / (100.0 + z) * line;
        r.FreqHz[size_t(i)] = f;
        r.S11Data[size_t(i)] = {float(g.real()), float(g.imag())};
        r.S21Data[size_t(i)] = {float(t.real()), float(t.imag())};
    }
    r.StartFreq = 100e6f;
    r.StopFreq = 200e6f;
    return r;
}

// Argument 0: every choice at its default; 1: every choice changed.
void BM_DisplayChoicesNewSweep10001(benchmark::State& state)
{
    EnsureBenchApplication();
    TfrmXYBase xy;
    xy.PaintBox(1)->resize(1200, 400);
    xy.PaintBox(2)->resize(1200, 400);
    const TSweepRecord measured = lineToResonance(10001);
    TDisplaySettings d;
    if (state.range(0) != 0) {
        d.quantity = {PaneQuantity::Impedance, PaneQuantity::GroupDelay};
        d.unwrapPhase = true;
        d.delayPs = 2000.0;
    }
    TShownSweep shown;
    for (auto _ : state) {
        PlotPanesAs(xy, shown.Of(measured, d.DelaySeconds()), d);
        benchmark::DoNotOptimize(xy.PaneImage(2).constBits());
    }
}
BENCHMARK(BM_DisplayChoicesNewSweep10001)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
