// Plot panes with sweeps of any point count: every point at its own frequency,
// long sweeps reduced to the pixel grid without losing a peak, a sweep without
// transmission, and the column spans the reduction rests on.
#include "data/sweep.h"
#include "plots/curvespans.h"
#include "plots/plotfeed.h"
#include "plots/xybase.h"

#include <QPainter>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>
#include <vector>

namespace {

const QSize kPaneSize(1200, 400);
const QColor kCurveMag(200, 0, 200);   // colours no axis uses, so curves can be told apart
const QColor kCurvePhi(0, 160, 0);

// The pane as its state shows it, with the curves in those colours.
QImage Render(const TPlotState& state, int pane)
{
    QImage img(kPaneSize, QImage::Format_RGB32);
    QPainter p(&img);
    DrawPlotPane(p, kPaneSize, state, pane, kCurveMag, kCurvePhi, state.PointCount);
    return img;
}

// Row of a value on the -80..0 dB scale; a curve's 2-pixel pen covers it and the row above.
int RowOf(double value, const QRect& plot)
{
    return static_cast<int>(std::lround(plot.bottom() - (value + 80.0) / 80.0 * (plot.bottom() - plot.top())));
}

int ColumnOf(double mhz, double minMHz, double maxMHz, const QRect& plot)
{
    return static_cast<int>(
        std::lround(plot.left() + (mhz - minMHz) / (maxMHz - minMHz) * (plot.right() - plot.left())));
}

// Top rows of the colour in each column of the plot area; -1 where there is none.
std::vector<int> TopRows(const QImage& img, const QColor& c, const QRect& plot)
{
    std::vector<int> top(static_cast<std::size_t>(img.width()), -1);
    for (int x = plot.left(); x <= plot.right(); ++x)
        for (int y = plot.top(); y <= plot.bottom(); ++y)
            if (img.pixelColor(x, y) == c) {
                top[static_cast<std::size_t>(x)] = y;
                break;
            }
    return top;
}

int CountColour(const QImage& img, const QColor& c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixelColor(x, y) == c;
    return n;
}

// n points from 100 to 200 MHz on the analyser's grid; |S11| = 0.0316 (-30 dB),
// except the samples listed, which stand at 0.5 (-6 dB).
TSweepRecord FlatSweep(int n, std::initializer_list<int> spikes = {})
{
    TSweepRecord r;
    r.StartFreq = 100e6f;
    r.StopFreq = 200e6f;
    r.S11Data.assign(static_cast<std::size_t>(n), TVNASample{0.0316228f, 0.0f});
    r.S21Data = r.S11Data;
    for (int i = 0; i < n; ++i)
        r.FreqHz.push_back(static_cast<double>(FirmwareGridHz(100000000, 200000000, n, i)));
    for (int i : spikes) {
        r.S11Data[static_cast<std::size_t>(i)] = {0.5f, 0.0f};
        r.S21Data[static_cast<std::size_t>(i)] = {0.5f, 0.0f};
    }
    return r;
}

struct Panes {
    TfrmXYBase xy;
    Panes()
    {
        xy.PaintBox(1)->resize(kPaneSize);
        xy.PaintBox(2)->resize(kPaneSize);
    }
};

}   // namespace

class TestPlotPoints : public QObject {
    Q_OBJECT

private slots:
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    void columnSpans_data();
    void columnSpans();
    void everyPeakAndDipSurvives_data();
    void everyPeakAndDipSurvives();
    void pointsStandAtTheirFrequencies();
    void sweepWithoutTransmission();
    void classicSweepAfterALongOne();
    void unequalLengthsRefused();
};

void TestPlotPoints::columnSpans_data()
{
    QTest::addColumn<QList<double>>("x");
    QTest::addColumn<QList<double>>("y");
    QTest::addColumn<QList<int>>("spans");   // first, last, top, bottom for each span
    const double nan = std::nan("");
    // A pen 2 pixels wide (half 1) inside columns 0..99 and rows 0..49.
    QTest::newRow("level line: two rows")
        << QList<double>{10, 20} << QList<double>{30, 30} << QList<int>{9, 20, 29, 30};
    QTest::newRow("upright line: two columns")
        << QList<double>{40, 40} << QList<double>{10, 20} << QList<int>{39, 40, 9, 20};
    // Many points in one column: its span runs from the lowest to the highest.
    QTest::newRow("spike inside one column")
        << QList<double>{50.1, 50.2, 50.3, 50.4} << QList<double>{30, 5, 45, 30} << QList<int>{49, 50, 4, 45};
    QTest::newRow("a gap breaks the line") << QList<double>{10, 12, nan, 30, 32} << QList<double>{20, 20, 0, 20, 20}
                                           << QList<int>{9, 12, 19, 20, 29, 32, 19, 20};
    QTest::newRow("a lone point draws nothing")
        << QList<double>{10, nan, 30} << QList<double>{20, 20, 20} << QList<int>{};
    QTest::newRow("cut at the area's edges")
        << QList<double>{-50, 150} << QList<double>{49.6, 49.6} << QList<int>{0, 99, 49, 49};
    QTest::newRow("far outside") << QList<double>{1e300, 2e300} << QList<double>{10, 10} << QList<int>{};
}

void TestPlotPoints::columnSpans()
{
    QFETCH(QList<double>, x);
    QFETCH(QList<double>, y);
    QFETCH(QList<int>, spans);
    const std::vector<double> vx(x.begin(), x.end()), vy(y.begin(), y.end());
    const std::vector<TColumnSpan> got = CurveSpans(vx, vy, 1.0, 0, 99, 0, 49);
    QList<int> flat;
    for (const TColumnSpan& s : got)
        flat << s.first << s.last << s.top << s.bottom;
    QCOMPARE(flat, spans);
}

void TestPlotPoints::everyPeakAndDipSurvives_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("spike");
    QTest::newRow("10001 points, one sample high") << 10001 << 4321;
    QTest::newRow("10001 points, the last sample") << 10001 << 10000;
    QTest::newRow("3201 points") << 3201 << 17;
    QTest::newRow("401 points: joined point by point") << 401 << 200;
}

void TestPlotPoints::everyPeakAndDipSurvives()
{
    QFETCH(int, points);
    QFETCH(int, spike);
    Panes p;
    p.xy.ShowPhase(1, false);
    const TSweepRecord r = FlatSweep(points, {spike});
    PlotSweepPanes(p.xy, r);
    const TPlotState& s = p.xy.State();
    QCOMPARE(s.PointCount, points);
    QCOMPARE(s.FreqValues[0].size(), std::size_t(points));

    const QImage img = Render(s, 1);
    const QRect plot = PanePlotArea(kPaneSize);
    const std::vector<int> top = TopRows(img, kCurveMag, plot);
    const int at = ColumnOf(r.FreqHz[static_cast<std::size_t>(spike)] / 1e6, 100, 200, plot);
    int peak = -1;
    for (int x = std::max(plot.left(), at - 1); x <= std::min(plot.right(), at + 1); ++x)
        if (top[static_cast<std::size_t>(x)] >= 0 && (peak < 0 || top[static_cast<std::size_t>(x)] < peak))
            peak = top[static_cast<std::size_t>(x)];
    QVERIFY2(peak >= 0 && std::abs(peak - RowOf(-6.0206, plot)) <= 2,
             qPrintable(QStringLiteral("peak row %1, expected %2").arg(peak).arg(RowOf(-6.0206, plot))));
    // Everywhere else the curve lies on -30 dB, unbroken from the first column to the last.
    const int rising = 2 + (plot.width() + points - 2) / (points - 1);   // the slopes to the spike
    for (int x = plot.left() + 1; x < plot.right(); ++x) {
        if (std::abs(x - at) <= rising)
            continue;
        QVERIFY2(std::abs(top[static_cast<std::size_t>(x)] - (RowOf(-30.0, plot) - 1)) <= 1,
                 qPrintable(QStringLiteral("column %1 at row %2").arg(x).arg(top[static_cast<std::size_t>(x)])));
    }
}

void TestPlotPoints::pointsStandAtTheirFrequencies()
{
    // 301 points, 300 of them crowded into 100..110 MHz and the last at 200 MHz:
    // a spike at point 150 stands near 105 MHz, not in the middle of the axis.
    Panes p;
    p.xy.ShowPhase(1, false);
    TSweepRecord r = FlatSweep(301, {150});
    for (int i = 0; i < 300; ++i)
        r.FreqHz[static_cast<std::size_t>(i)] = 100e6 + i * 10e6 / 299;
    PlotSweepPanes(p.xy, r);
    const QRect plot = PanePlotArea(kPaneSize);
    const std::vector<int> top = TopRows(Render(p.xy.State(), 1), kCurveMag, plot);
    int highest = -1;
    for (int x = plot.left(); x <= plot.right(); ++x)
        if (top[std::size_t(x)] >= 0 && (highest < 0 || top[std::size_t(x)] < top[std::size_t(highest)]))
            highest = x;
    const int expected = ColumnOf(r.FreqHz[150] / 1e6, 100, 200, plot);
    QVERIFY2(std::abs(highest - expected) <= 2,
             qPrintable(QStringLiteral("peak at column %1, expected %2").arg(highest).arg(expected)));
    // Between 110 and 200 MHz one straight segment at -30 dB.
    QVERIFY(std::abs(top[std::size_t(ColumnOf(150, 100, 200, plot))] - (RowOf(-30.0, plot) - 1)) <= 1);
}

void TestPlotPoints::sweepWithoutTransmission()
{
    Panes p;
    PlotSweepPanes(p.xy, FlatSweep(1001));
    QVERIFY(CountColour(Render(p.xy.State(), 2), kCurveMag) > 1000);
    TSweepRecord oneport = FlatSweep(1001, {500});
    oneport.HasS21 = false;
    PlotSweepPanes(p.xy, oneport);
    // Pane 2 keeps its axes and caption but has no curve, also after a repaint.
    QCOMPARE(CountColour(Render(p.xy.State(), 2), kCurveMag), 0);
    QCOMPARE(CountColour(Render(p.xy.State(), 2), kCurvePhi), 0);
    QVERIFY(CountColour(Render(p.xy.State(), 1), kCurveMag) > 1000);
    p.xy.RepaintPanes();
    QCOMPARE(p.xy.PaneImage(2), p.xy.RenderPane(2, kPaneSize));
}

void TestPlotPoints::classicSweepAfterALongOne()
{
    Panes p;
    PlotSweepPanes(p.xy, FlatSweep(10001, {5000}));
    TSweepRecord classic;
    classic.S11Data.assign(SweepPoints, TVNASample{0.5f, 0.0f});
    classic.S21Data = classic.S11Data;
    PlotSweepPanes(p.xy, classic);
    const TPlotState& s = p.xy.State();
    QCOMPARE(s.PointCount, SweepPoints);
    QVERIFY(s.FreqValues[0].empty() && s.FreqValues[1].empty());
    // The very picture the classic path draws on a holder that never saw the long sweep.
    Panes fresh;
    PlotSweepPanes(fresh.xy, classic);
    QCOMPARE(p.xy.PaneImage(1), fresh.xy.PaneImage(1));
    QCOMPARE(p.xy.PaneImage(2), fresh.xy.PaneImage(2));
}

void TestPlotPoints::unequalLengthsRefused()
{
    Panes p;
    PlotSweepPanes(p.xy, FlatSweep(401));
    const TPlotState before = p.xy.State();
    const int draws = p.xy.DrawCount(1);
    const std::vector<double> f(400, 150.0);
    const std::vector<float> v401(401, -10.0f), v400(400, -10.0f);
    QVERIFY(!p.xy.DrawSweepCurves(1, f, v401, v401));
    QVERIFY(!p.xy.DrawSweepCurves(1, {}, v401, v400));
    QCOMPARE(p.xy.DrawCount(1), draws);
    QVERIFY(p.xy.State().MagValues == before.MagValues);
    QVERIFY(p.xy.State().FreqValues == before.FreqValues);
    QCOMPARE(p.xy.State().PointCount, before.PointCount);
}

QTEST_MAIN(TestPlotPoints)
#include "test_plot_points.moc"
