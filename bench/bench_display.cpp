// Display choices: one sweep of 10,001 points drawn into both panes at
// 1200x400 the usual way and with every choice changed at once (S11 as R, X
// and |Z|, S21 as group delay, unwrapped phase, fitted scales, an electrical
// delay taken out of a copy of the sweep), as each new sweep is drawn.
#include <benchmark/benchmark.h>

#include "bench/bench_panes.h"

namespace {

// Argument 0: every choice at its default; 1: every choice changed.
void BM_DisplayChoicesNewSweep10001(benchmark::State& state)
{
    TDisplaySettings d;
    if (state.range(0) != 0) {
        d.quantity = {PaneQuantity::Impedance, PaneQuantity::GroupDelay};
        d.unwrapPhase = true;
        d.delayPs = 2000.0;
    }
    DrawPanesEachIteration(state, d);
}
BENCHMARK(BM_DisplayChoicesNewSweep10001)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}   // namespace
