// The filter-analysis and resonances windows' share of a sweep at 10,001
// points: the document takes the sweep with the window closed (nothing read)
// or open at its size (read, table filled and painted). The difference is the
// window's cost per sweep.
#include <benchmark/benchmark.h>

#include "bench/bench_app.h"
#include "bench/bench_sweeps.h"

#include "app/filterwindow.h"
#include "app/resonancewindow.h"
#include "data/settings.h"
#include "session/sweepdocument.h"

#include <QTableWidget>
#include <QTemporaryDir>

namespace {

template <class Window>
void windowSweep(benchmark::State& state)
{
    EnsureBenchApplication();
    QTemporaryDir dir;
    SetProgramPath(dir.filePath(QStringLiteral("velquor")).toStdString());
    TSweepDocument document;
    Window window(document);
    const bool open = state.range(0) != 0;
    if (open) {
        window.show();
        QCoreApplication::processEvents();
    }
    const TSweepRecord sweep = SeriesResonanceSweep(10001);
    for (auto _ : state) {
        document.SetMeasured(sweep);
        if (open)
            window.twTable->viewport()->repaint();
    }
    state.SetLabel(open ? "open" : "closed");
}

void BM_FilterWindowSweep10001(benchmark::State& state)
{
    windowSweep<TFilterWindow>(state);
}
BENCHMARK(BM_FilterWindowSweep10001)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

void BM_ResonanceWindowSweep10001(benchmark::State& state)
{
    windowSweep<TResonanceWindow>(state);
}
BENCHMARK(BM_ResonanceWindowSweep10001)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

}   // namespace
