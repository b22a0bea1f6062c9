// The view menu's further charts redrawing one sweep of 10,001 points, as each
// new sweep makes them: the polar chart drawn into an image of the window's
// size, the admittance Smith window's paint (the sweep into its chart, the
// grids, the curve and the markers), and both panes showing each further
// quantity (linear magnitude, Q, parallel Rp and Xp).
#include <benchmark/benchmark.h>

#include "bench/bench_app.h"
#include "bench/bench_panes.h"
#include "bench/bench_sweeps.h"

#include "app/polarwindow.h"
#include "app/smithwindow.h"
#include "data/settings.h"
#include "plots/polarplot.h"
#include "session/markers.h"
#include "session/sweepdocument.h"

#include <QPainter>
#include <QTemporaryDir>

namespace {

constexpr QSize kChartSize(540, 520);

// A document holding the sweep, with three markers on it, and a settings file of its own.
struct TChartDocument {
    TChartDocument()
    {
        d.SetMeasured(SeriesResonanceSweep(10001, 2e-9), TSweepOrigin::File);
        for (double hz : {120e6, 150e6, 180e6})
            d.Markers().Place(hz);
    }
    QTemporaryDir scratch;
    // before the document, which reads the settings file
    bool ready = [this] {
        EnsureBenchApplication();
        SetProgramPath(scratch.filePath(QStringLiteral("velquor")).toStdString());
        return true;
    }();
    TSweepDocument d;
};

void BM_PolarChartRedraw10001(benchmark::State& state)
{
    TChartDocument doc;
    TPolarWindow w(doc.d, nullptr);
    QImage image(kChartSize, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        DrawPolarPlot(painter, kChartSize, w.Plot());
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PolarChartRedraw10001)->Unit(benchmark::kMillisecond);

void BM_SmithAdmittanceRedraw10001(benchmark::State& state)
{
    TChartDocument doc;
    TSmithWindow w(doc.d, nullptr);
    for (auto _ : state) {
        const QImage image = w.Picture(kChartSize);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_SmithAdmittanceRedraw10001)->Unit(benchmark::kMillisecond);

// Argument: the quantity of both panes (S21 keeps dB where it does not offer it).
void BM_FurtherQuantityPanes10001(benchmark::State& state)
{
    TDisplaySettings d;
    const auto q = PaneQuantity(state.range(0));
    d.quantity = {q, quantityOnPane(2, q) ? q : PaneQuantity::Db};
    state.SetLabel(quantityWord(q));
    DrawPanesEachIteration(state, d);
}
BENCHMARK(BM_FurtherQuantityPanes10001)
    ->Arg(int(PaneQuantity::Linear))
    ->Arg(int(PaneQuantity::Q))
    ->Arg(int(PaneQuantity::Parallel))
    ->Unit(benchmark::kMillisecond);

}   // namespace
