// Markers in the window: what each new sweep costs them with 8 markers (follow
// the sweep, search markers, every readout and delta), and one step of a marker
// dragged over a 1200x400 pane of 10,001 points, painted where it changed.
#include <benchmark/benchmark.h>

#include "bench/bench_app.h"
#include "bench/bench_sweeps.h"

#include "session/markers.h"
#include "app/markertable.h"
#include "app/markertools.h"
#include "plots/plotfeed.h"
#include "plots/xybase.h"
#include "smith/smithchart.h"
#include "smith/smithview.h"

#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>
#include <complex>

namespace {

void placeEight(TMarkers& markers)
{
    for (double mhz : {110.0, 125.0, 140.0, 144.0, 145.3, 146.0, 160.0, 190.0})
        markers.Place(mhz * 1e6);
}

// A new sweep with 8 markers and a delta base: the markers follow it, the
// search markers are found, and the table's rows computed.
void BM_MarkersNewSweep10001(benchmark::State& state)
{
    const TSweepRecord sweep = SeriesResonanceSweep(10001);
    TMarkers markers;
    markers.SetSweep(sweep);
    placeEight(markers);
    markers.SetDeltaBase(0);
    for (auto _ : state) {
        markers.SetSweep(sweep);
        benchmark::DoNotOptimize(markers.Rows());
    }
}
BENCHMARK(BM_MarkersNewSweep10001)->Unit(benchmark::kMicrosecond);

// One mouse move of a dragged marker over pane 1, 1200x400, with the second
// pane and the Smith chart showing it as well, each painted where it changed.
// Argument 1: the markers window is open and follows too.
void BM_MarkerDragStep10001(benchmark::State& state)
{
    EnsureBenchApplication();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    TfrmXYBase panes;
    QWidget chartBox;
    chartBox.setFixedSize(400, 400);
    TSmithChart chart(&chartBox, 10001);
    for (int pane : {1, 2}) {
        QWidget* panel = new QWidget;
        panel->setFixedSize(1200, 400);
        layout->addWidget(panel);
        panes.AttachPane(pane, panel);
    }
    layout->addWidget(&chartBox);
    window.show();
    const TSweepRecord sweep = SeriesResonanceSweep(10001);
    PlotSweepPanes(panes, sweep);
    TDataFld buffer;
    SetSmithData(chart, buffer, sweep);
    TMarkerTools tools(&window);
    tools.Panes = [&panes] { return &panes; };
    tools.Chart = [&chart] { return &chart; };
    tools.SetSweep(sweep);
    placeEight(*tools.Markers);
    if (state.range(0) == 1)
        tools.Table()->show();
    QCoreApplication::processEvents();

    QWidget* box = panes.PaintBox(1);
    const QRect area = PanePlotArea(box->size(), panes.State(), 1);
    QPointF at;
    PaneMarkerPoint(panes.State(), 1, area, tools.Markers->Index(3), at);
    {
        QMouseEvent press(QEvent::MouseButtonPress, at - QPointF(0, 3), box->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &press);
    }
    int x = int(at.x()), step = 1;
    for (auto _ : state) {
        x += step;
        if (x >= area.right() || x <= area.left())
            step = -step;
        QMouseEvent move(QEvent::MouseMove, QPointF(x, at.y()), box->mapToGlobal(QPointF(x, at.y())), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &move);
        // the paints the step asked for
        QCoreApplication::processEvents();
    }
    state.SetLabel(state.range(0) == 1 ? "markers window open" : "markers window closed");
}
BENCHMARK(BM_MarkerDragStep10001)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}   // namespace
