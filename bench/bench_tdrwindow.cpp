// The time-domain window's work per sweep at 10,001 points on the harmonic
// grid: transform, window, largest reflection, curve and its drawing. Once as
// plain drawing into an image (what a tool rendering the view pays), once as
// the open window at 900 x 560 taking the sweep and painting it.
#include <benchmark/benchmark.h>

#include "bench/bench_app.h"

#include "analysis/tdrview.h"
#include "app/tdrwindow.h"
#include "data/settings.h"
#include "data/sweep.h"
#include "plots/tdrplot.h"

#include <QComboBox>
#include <QPainter>

#include <QTemporaryDir>

#include <cmath>
#include <complex>
#include <vector>

namespace {

constexpr TdrMode kModes[] = {TdrMode::LowpassImpulse, TdrMode::LowpassStep, TdrMode::Bandpass};
const char* const kModeLabels[] = {"low-pass impulse", "low-pass step (impedance)", "band-pass"};

// 2 m of 50 ohm line, 3 m of 75 ohm, 5 m of 50 ohm, open; 0.1 to 1000.1 MHz.
TSweepRecord steppedCable(int n)
{
    TSweepRecord r;
    r.S11Data.resize(size_t(n));
    r.S21Data.assign(size_t(n), TVNASample{});
    const double v = 299792458.0 * 0.66;
    for (int i = 0; i < n; ++i) {
        const double f = 0.1e6 * (i + 1);
        const double w = 2.0 * M_PI * f;
        const auto way = [&](double m) { return std::polar(1.0, -2.0 * w * m / v); };
        const std::complex<double> open = way(5.0);
        const std::complex<double> at75 = (-0.2 + open) / (1.0 - 0.2 * open);
        const std::complex<double> far = at75 * way(3.0);
        const std::complex<double> g = (0.2 + far) / (1.0 + 0.2 * far) * way(2.0);
        r.S11Data[size_t(i)] = {float(g.real()), float(g.imag())};
        r.FreqHz.push_back(f);
    }
    r.StartFreq = float(r.FreqHz.front());
    r.StopFreq = float(r.FreqHz.back());
    return r;
}

void BM_TdrViewDrawn10001(benchmark::State& state)
{
    EnsureBenchApplication();
    const TSweepRecord sweep = steppedCable(10001);
    const std::vector<double> hz = SweepFrequencies(sweep);
    std::vector<std::complex<double>> s;
    for (const TVNASample& v : sweep.S11Data)
        s.emplace_back(v.re, v.im);
    TdrChoices c;
    c.mode = kModes[state.range(0)];
    QImage image(880, 390, QImage::Format_RGB32);
    std::vector<double> curve;
    for (auto _ : state) {
        const TdrView v = tdrView(s, hz, c);
        curve.resize(v.Count());
        for (size_t k = 0; k < curve.size(); ++k)
            curve[k] = v.Shown(c.mode, k);
        TTdrPlot p;
        p.y = curve;
        p.xStep = tdrAxisValue(v.impulse.dt, c);
        p.xMax = tdrAxisValue(v.impulse.aliasFree, c);
        p.yMin = -1.0;
        p.yMax = 1.0;
        QPainter painter(&image);
        DrawTdrPlot(painter, image.size(), p);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(kModeLabels[state.range(0)]);
}
BENCHMARK(BM_TdrViewDrawn10001)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_TdrWindowSweep10001(benchmark::State& state)
{
    EnsureBenchApplication();
    // the mode chosen is kept in a settings file of its own
    QTemporaryDir dir;
    SetProgramPath(dir.filePath(QStringLiteral("velquor")).toStdString());
    TTdrWindow window;
    window.resize(900, 560);
    window.show();
    const TSweepRecord sweep = steppedCable(10001);
    const int mode = int(state.range(0));
    window.cbMode->setCurrentIndex(mode);
    emit window.cbMode->activated(mode);
    window.SetSweep(sweep);
    window.PlaceMarker(50e-9);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        window.SetSweep(sweep);
        window.pbPlot->repaint();
    }
    state.SetLabel(kModeLabels[mode]);
}
BENCHMARK(BM_TdrWindowSweep10001)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}   // namespace
