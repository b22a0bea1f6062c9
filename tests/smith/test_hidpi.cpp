// The Smith chart and a plot pane on a screen of two pixels per widget pixel
// (QT_SCALE_FACTOR=2): drawn in the screen's own pixels, as sharp as the rest
// of the window, never a picture of the widget's size doubled; geometry stays
// in widget pixels, the cursor included.
#include <QApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <complex>

#include "plots/plotfeed.h"
#include "plots/xybase.h"
#include "smithtestutil.h"

namespace {

// A series resonator over 1..201 MHz: a curve with slopes in every direction.
TDataFld Resonator(int n)
{
    TDataFld d(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double w = 6.283185307179586 * (1e6 + 200e6 * i / (n - 1));
        const std::complex<double> z(20.0, w * 1e-6 - 1.0 / (w * 1e-10));
        const std::complex<double> g = (z - 50.0) / (z + 50.0);
        d[static_cast<std::size_t>(i)] = {static_cast<float>(g.real()), static_cast<float>(g.imag())};
    }
    return d;
}

QImage Rgb32(const QImage& img)
{
    return img.convertToFormat(QImage::Format_RGB32);
}

// Every widget pixel drawn as a 2 by 2 block of one colour.
QImage Doubled(const QImage& img)
{
    return Rgb32(img).scaled(img.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// Where a run of the colour starts or ends inside a row, how often that edge
// falls between the two screen pixels of one widget pixel: never, in a
// doubled picture.
double OddEdgeShare(const QImage& img, QRgb colour, const QRect& area)
{
    int edges = 0, odd = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left() + 1; x <= area.right(); ++x) {
            const bool in = (img.pixel(x, y) | 0xFF000000) == (colour | 0xFF000000);
            const bool before = (img.pixel(x - 1, y) | 0xFF000000) == (colour | 0xFF000000);
            if (in != before) {
                ++edges;
                odd += x % 2;
            }
        }
    return edges ? double(odd) / edges : 0.0;
}

// Whether any 2 by 2 block of screen pixels in the area holds more than one colour.
bool FinerThanWidgetPixels(const QImage& img, const QRect& area)
{
    for (int y = area.top() & ~1; y + 1 <= area.bottom(); y += 2)
        for (int x = area.left() & ~1; x + 1 <= area.right(); x += 2) {
            const QRgb c = img.pixel(x, y);
            if (img.pixel(x + 1, y) != c || img.pixel(x, y + 1) != c || img.pixel(x + 1, y + 1) != c)
                return true;
        }
    return false;
}

}   // namespace

class TestHiDpi : public QObject {
    Q_OBJECT

private slots:
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    void screenHasTwoPixelsPerWidgetPixel();
    void smithChartInScreenPixels_data();
    void smithChartInScreenPixels();
    void cursorInScreenPixels();
    void plotPaneInScreenPixels();
};

void TestHiDpi::screenHasTwoPixelsPerWidgetPixel()
{
    ShownPaintBox w(QSize(100, 100));
    QVERIFY(QTest::qWaitForWindowExposed(&w.top));
    QCOMPARE(w.box->devicePixelRatioF(), 2.0);
}

void TestHiDpi::smithChartInScreenPixels_data()
{
    QTest::addColumn<int>("points");
    QTest::newRow("101 points, stroked by QPainter") << 101;
    QTest::newRow("10001 points, stroked into the pixels") << 10001;
}

void TestHiDpi::smithChartInScreenPixels()
{
    QFETCH(int, points);
    ShownPaintBox w(QSize(400, 400));
    QVERIFY(QTest::qWaitForWindowExposed(&w.top));
    TSmithChart chart(w.box, points);
    PrepareChart(chart);
    chart.SetData(Resonator(points));
    QCOMPARE(chart.SurfaceSize(), QSize(400, 400));
    QCOMPARE(chart.Image().size(), QSize(800, 800));
    QCOMPARE(chart.Radius(), 160.0f);   // geometry in widget pixels

    const QImage shown = Rgb32(w.box->grab().toImage());
    QCOMPARE(shown.size(), QSize(800, 800));
    QCOMPARE(shown, Rgb32(chart.Image()));
    // The same chart on a screen of one pixel per widget pixel, doubled, is not what is shown.
    TSmithChart single(QSize(400, 400), points);
    PrepareChart(single);
    single.SetData(Resonator(points));
    QVERIFY(shown != Doubled(single.Image()));

    // The curve's edges step by single screen pixels; the caption and the labels are finer too.
    const double curve = OddEdgeShare(shown, kGreen, QRect(0, 0, 800, 800));
    QVERIFY2(curve > 0.2, qPrintable(QString::number(curve)));
    for (const TChartLabel& label : chart.Labels())
        QVERIFY2(FinerThanWidgetPixels(shown, QRect(label.cell.topLeft() * 2, label.cell.size() * 2)),
                 qPrintable(label.text));
    // Every drawn sample's whole widget pixel holds the curve colour, as the cursor expects.
    for (std::size_t i = 0; i < chart.Points().size(); i += 7) {
        const int x = int(chart.Points()[i].re), y = int(chart.Points()[i].im);
        for (const QPoint& d : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)})
            QCOMPARE(PixelAt(shown, 2 * x + d.x(), 2 * y + d.y()), kGreen);
    }
}

void TestHiDpi::cursorInScreenPixels()
{
    ShownPaintBox w(QSize(400, 400));
    QVERIFY(QTest::qWaitForWindowExposed(&w.top));
    TSmithChart chart(w.box, 101);
    PrepareRing(chart);
    CursorSpy spy;
    spy.Attach(chart);
    const QImage before = chart.Image().copy();

    const QPoint a(int(chart.Points()[20].re), int(chart.Points()[20].im));
    QTest::mouseMove(w.box, a + QPoint(1, 0));
    QTRY_COMPARE(spy.calls, 1);
    QCOMPARE(spy.freq, 21e6f);
    QCOMPARE(QPoint(chart.CursorX(), chart.CursorY()), a);
    // The marker: red in the centre and on its rings, within the stored square.
    const QImage& img = chart.Image();
    QCOMPARE(PixelAt(img, 2 * a.x(), 2 * a.y()), kRed);
    QCOMPARE(PixelAt(img, 2 * a.x() + 7, 2 * a.y()), kRed);
    QCOMPARE(PixelAt(img, 2 * a.x() + 3, 2 * a.y()), PixelAt(before, 2 * a.x() + 3, 2 * a.y()));
    const QRect store(2 * (a.x() - 5), 2 * (a.y() - 5), 20, 20);
    QVERIFY(store.contains(DiffBox(before, img)));
    QCOMPARE(Rgb32(w.box->grab().toImage()), Rgb32(img));

    // The next step pastes back every screen pixel the marker covered.
    const QPoint b(int(chart.Points()[70].re), int(chart.Points()[70].im));
    QTest::mouseMove(w.box, b);
    QTRY_COMPARE(spy.calls, 2);
    QVERIFY(QRect(2 * (b.x() - 5), 2 * (b.y() - 5), 20, 20).contains(DiffBox(before, img)));
}

void TestHiDpi::plotPaneInScreenPixels()
{
    QWidget window;
    auto* panel = new QWidget(&window);
    panel->setGeometry(0, 0, 600, 300);
    window.resize(600, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TfrmXYBase xy;
    xy.AttachPane(1, panel);
    TSweepRecord r;
    r.StartFreq = 1e6f;
    r.StopFreq = 201e6f;
    r.S11Data = Resonator(101);
    r.S21Data = r.S11Data;
    PlotSweepPanes(xy, r);
    QTRY_COMPARE(xy.PaintBox(1)->size(), QSize(600, 300));
    PlotSweepPanes(xy, r);

    const QImage shown = Rgb32(xy.PaintBox(1)->grab().toImage());
    QCOMPARE(shown.size(), QSize(1200, 600));
    QCOMPARE(shown, Rgb32(RenderPlotPane(xy.State(), 1, QSize(600, 300), 2.0)));
    QVERIFY(shown != Doubled(RenderPlotPane(xy.State(), 1, QSize(600, 300), 1.0)));

    // Inside the plot area the phase curve's edges step by single screen pixels.
    const QRect plot = PanePlotArea(QSize(600, 300));
    const QRect inner(2 * plot.left() + 4, 2 * plot.top(), 2 * plot.width() - 8, 2 * plot.height());
    const double edges = OddEdgeShare(shown, xy.State().PhiColor.rgb(), inner);
    QVERIFY2(edges > 0.2, qPrintable(QString::number(edges)));
    QVERIFY(FinerThanWidgetPixels(shown, QRect(0, 0, 1200, 2 * plot.top())));   // caption and titles
    // The axes keep the pane's geometry: one widget pixel wide, two screen pixels.
    const QColor back = xy.State().BackColor, axis = xy.State().MagColor;
    int rows = 0;
    for (int y = 2 * plot.top(); y <= 2 * plot.bottom(); ++y) {
        const int x = 2 * plot.left();
        const QColor phase = xy.State().PhiColor;
        if (shown.pixelColor(x - 1, y) != back || shown.pixelColor(x + 2, y) != back
            || shown.pixelColor(x + 3, y) != back || shown.pixelColor(x, y) == phase
            || shown.pixelColor(x + 1, y) == phase)
            continue;   // a tick mark, a grid line or a curve
        QCOMPARE(shown.pixelColor(x, y), axis);
        QCOMPARE(shown.pixelColor(x + 1, y), axis);
        ++rows;
    }
    QVERIFY(rows > 100);
}

int main(int argc, char** argv)
{
    // Before the application exists, which reads it once.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestHiDpi t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_hidpi.moc"
