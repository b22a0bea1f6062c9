// A 10,001-point sweep in time, with the padding velquor-cli tdr uses: on the
// harmonic grid, and off it (resampled from DC, every output point from every input);
// and gated, as every sweep of the same size and gate (the gate's kernel kept),
// and as a new gate each time.
#include <benchmark/benchmark.h>

#include "analysis/timedomain.h"
#include "analysis/timegate.h"

#include <cmath>
#include <complex>
#include <vector>

namespace {

// 2 m of 50 ohm line, 3 m of 75 ohm, then a matched load: two reflections.
struct CableSweep {
    std::vector<double> hz;
    std::vector<std::complex<double>> s;
};

// Needs n of at least 2, since the frequency step divides by n - 1.
CableSweep cable(int n, double start, double stop)
{
    CableSweep c;
    const double v = 299792458.0 * 0.66;
    for (int i = 0; i < n; ++i) {
        const double f = start + (stop - start) * i / (n - 1);
        const double w = 2.0 * 3.141592653589793 * f;
        const std::complex<double> far = -0.2 * std::polar(1.0, -2.0 * w * 3.0 / v);
        // The step from 50 to 75 ohm reflects (75 - 50) / (75 + 50) = 0.2, and the step back
        // reflects -0.2 after a round trip of 3 m. The denominator adds the repeated bounces
        // between the two steps.
        const std::complex<double> g = (0.2 + far) / (1.0 + 0.2 * far);
        c.hz.push_back(f);
        c.s.push_back(g * std::polar(1.0, -2.0 * w * 2.0 / v));
    }
    return c;
}

// The caller builds the sweep before the loop starts, so its cost stays out of the measured time.
void runTransform(benchmark::State& state, const CableSweep& c, TdrMode mode)
{
    const TdrOptions o{mode, {TdrWindow::Kind::Kaiser, 6.0}, kTdrAutoPad};
    for (auto _ : state) {
        TdrResult r = timeResponse(c.s, c.hz, o);
        benchmark::DoNotOptimize(r.value.data());
    }
}

void BM_TdrLowpassImpulse10001(benchmark::State& state)
{
    // The step is 1000 MHz / 10000 = 0.1 MHz, equal to the start, so the points are harmonics 1 to
    // 10001 of it.
    runTransform(state, cable(10001, 0.1e6, 1000.1e6), TdrMode::LowpassImpulse);
}
BENCHMARK(BM_TdrLowpassImpulse10001);

void BM_TdrLowpassStep10001(benchmark::State& state)
{
    runTransform(state, cable(10001, 0.1e6, 1000.1e6), TdrMode::LowpassStep);
}
BENCHMARK(BM_TdrLowpassStep10001);

void BM_TdrBandpass10001(benchmark::State& state)
{
    runTransform(state, cable(10001, 50e6, 1050e6), TdrMode::Bandpass);
}
BENCHMARK(BM_TdrBandpass10001);

void BM_TdrLowpassOffGrid10001(benchmark::State& state)
{
    // With the same 0.1 MHz step, a start of 0.25 MHz lies 2.5 steps from DC, so no point is a
    // harmonic.
    runTransform(state, cable(10001, 0.25e6, 1000.25e6), TdrMode::LowpassImpulse);
}
BENCHMARK(BM_TdrLowpassOffGrid10001)->Unit(benchmark::kMillisecond);

void BM_TdrPeaks10001(benchmark::State& state)
{
    const CableSweep c = cable(10001, 0.1e6, 1000.1e6);
    // Transformed once outside the loop, so that only the peak search is timed.
    const TdrResult r = timeResponse(c.s, c.hz, TdrOptions{TdrMode::LowpassImpulse, {}, kTdrAutoPad});
    for (auto _ : state) {
        std::vector<TdrPeak> p = findPeaks(r, 0.05);
        benchmark::DoNotOptimize(p.data());
    }
}
BENCHMARK(BM_TdrPeaks10001);

// 1.5-4 m along, around the far end of the 75 ohm section
TimeGate sectionEnd(double widen)
{
    const double c = 299792458.0 * 0.66 / 2.0;
    return gateBetween(1.5 / c, (4.0 + widen) / c, TdrWindow{TdrWindow::Kind::Kaiser, 6.0});
}

void BM_TdrGate10001(benchmark::State& state)
{
    const CableSweep c = cable(10001, 50e6, 1050e6);
    const TimeGate gate = sectionEnd(0.0);
    for (auto _ : state) {
        GatedSweep g = timeGate(c.s, c.hz, gate);
        benchmark::DoNotOptimize(g.s.data());
    }
}
BENCHMARK(BM_TdrGate10001);

void BM_TdrGateNewGate10001(benchmark::State& state)
{
    const CableSweep c = cable(10001, 50e6, 1050e6);
    int turn = 0;
    for (auto _ : state) {
        // a gate a sample wider each time, so its kernel is worked out afresh
        GatedSweep g = timeGate(c.s, c.hz, sectionEnd(0.1 * (turn++ % 2)));
        benchmark::DoNotOptimize(g.s.data());
    }
}
BENCHMARK(BM_TdrGateNewGate10001);

}   // namespace
