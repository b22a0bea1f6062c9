// The chart on a shown widget: its paint events, the mouse, resizes, a widget
// that goes first, and painting held until a first paint.
#include <QPaintEvent>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>

#include "smith/smithchart.h"
#include "smithtestutil.h"

// Runs the chart on real shown widgets and checks that the picture on screen, the chart's own
// image and the cursor callback agree. Events travel from the widget to the chart, and the tests
// compare a grab of the widget or the recorded paint regions with what the chart holds. Paints and
// mouse moves may arrive later through the event loop, so the tests wait for exposure first and
// poll for effects. Where a count or an unchanged image matters, pending paints are let through
// before the measurement starts.
class TestSmithWidget : public QObject {
    Q_OBJECT

private slots:
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    void widgetShowsImageAndTracksMouse();
    void widgetCursorUpdatesOnlyMarkerArea();
    void widgetResizeRepaints();
    void widgetGoneFirst();
    void heldPaintingDrawsOnce();
};

namespace {

// Records the paint events a widget receives, before the chart's hook sees them.
class PaintRecorder : public QObject {
public:
    // The union of all regions since the last reset, so a single paint outside the expected area
    // remains visible in it.
    QRegion painted;
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(e)->region();
            ++paints;
        }
        // Returning false passes the event on; true would swallow it and the widget would never be
        // painted.
        return false;
    }
};


}   // namespace

void TestSmithWidget::widgetShowsImageAndTracksMouse()
{
    ShownPaintBox w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.top));
    TSmithChart chart(w.box, 101);
    PrepareRing(chart);
    CursorSpy spy;
    spy.Attach(chart);
    QVERIFY(w.box->hasMouseTracking());
    QCOMPARE(chart.PaintBox(), w.box);
    QCOMPARE(chart.Image().size(), QSize(400, 400));
    // Both sides need the same pixel format, as a grab may come in another one than the chart's
    // image.
    QCOMPARE(w.box->grab().toImage().convertToFormat(QImage::Format_RGB32), chart.Image());

    const TVNASample p = chart.Points()[20];
    // One pixel beside the sample, so the reported value has to come from the nearest-point
    // search.
    QTest::mouseMove(w.box, QPoint(int(p.re) + 1, int(p.im)));
    QTRY_COMPARE(spy.calls, 1);
    QCOMPARE(spy.re, chart.Data()[20].re);
    // Sample 20 reads 21 MHz, as on a grid that starts at 1 MHz and rises by 1 MHz per sample.
    QCOMPARE(spy.freq, 21e6f);
    QCOMPARE(w.box->grab().toImage().convertToFormat(QImage::Format_RGB32), chart.Image());
}

void TestSmithWidget::widgetCursorUpdatesOnlyMarkerArea()
{
    ShownPaintBox w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.top));
    TSmithChart chart(w.box, 101);
    PrepareRing(chart);
    PaintRecorder rec;
    // Qt runs the filter installed last first, so it has to be installed after the chart is built
    // to come before the chart's own.
    w.box->installEventFilter(&rec);
    QTRY_VERIFY(rec.paints > 0);   // the full paint after SetData
    // Lets late paints arrive before the counters are reset; a leftover full paint would otherwise
    // count as one caused by the cursor.
    QTest::qWait(20);
    rec.painted = QRegion();
    rec.paints = 0;

    // Neighbouring samples, so that even a repaint manager that merges the
    // two marker areas into one rectangle stays within a small box.
    const QPoint a(int(chart.Points()[10].re), int(chart.Points()[10].im));
    const QPoint b(int(chart.Points()[12].re), int(chart.Points()[12].im));
    chart.MouseMove(Qt::NoButton, Qt::NoModifier, a.x(), a.y());
    QTRY_VERIFY(rec.paints > 0);
    chart.MouseMove(Qt::NoButton, Qt::NoModifier, b.x(), b.y());
    QTRY_VERIFY(rec.paints > 1);
    QTest::qWait(20);
    // The second move has to clear the marker at a and draw the one at b, so the box around both
    // areas is the most that may be painted.
    const QRect allowed = StoreBox(a) | StoreBox(b);
    QVERIFY2((rec.painted - QRegion(allowed)).isEmpty(), qPrintable(QString("painted %1 %2 %3 %4")
                                                                        .arg(rec.painted.boundingRect().x())
                                                                        .arg(rec.painted.boundingRect().y())
                                                                        .arg(rec.painted.boundingRect().width())
                                                                        .arg(rec.painted.boundingRect().height())));
    QCOMPARE(w.box->grab().toImage().convertToFormat(QImage::Format_RGB32), chart.Image());
}

void TestSmithWidget::widgetResizeRepaints()
{
    ShownPaintBox w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.top));
    TSmithChart chart(w.box, 101);
    PrepareChart(chart);
    // A visible widget gets its resize event inside resize(), so the new size and geometry can be
    // checked without waiting.
    w.box->resize(300, 500);
    QCOMPARE(chart.Image().size(), QSize(300, 500));
    QCOMPARE(chart.Radius(), 110.0f);
    QCOMPARE(chart.Labels()[5].text, QString("1.00"));
    QCOMPARE(chart.Labels()[5].cell.topLeft(), QPoint(138, 113));
}

void TestSmithWidget::widgetGoneFirst()
{
    auto* box = new QWidget;
    box->resize(300, 300);
    TSmithChart chart(box, 101);
    // The chart must notice the deletion and drop its pointer. The calls that follow then work on
    // the image alone, and a found sample still saves the picture under the marker.
    delete box;
    QVERIFY(chart.PaintBox() == nullptr);
    chart.SetData(Ring(101, 0.5f));
    chart.SetStartFreq(1e6f);
    chart.SetStopFreq(2e6f);
    chart.MouseMove(Qt::NoButton, Qt::NoModifier, int(chart.Points()[3].re), int(chart.Points()[3].im));
    QVERIFY(chart.CursorSaved());
}

void TestSmithWidget::heldPaintingDrawsOnce()
{
    // The twin gets the same calls without a hold and serves as the reference for what the release
    // must draw.
    ShownPaintBox w, twin;
    QVERIFY(QTest::qWaitForWindowExposed(&w.top));
    QVERIFY(QTest::qWaitForWindowExposed(&twin.top));
    TSmithChart chart(w.box, 101), unheld(twin.box, 101);
    for (TSmithChart* c : {&chart, &unheld})
        PrepareRing(*c);
    // Delivers pending paints now, because a paint that arrives during the hold would draw the
    // chart and spoil the comparison with the earlier image.
    QCoreApplication::processEvents();
    // A deep copy, so later drawing into the chart's image cannot reach it.
    const QImage before = chart.Image().copy();
    // held, the changes draw nothing
    chart.HoldPainting(true);
    for (TSmithChart* c : {&chart, &unheld}) {
        c->SetBackColor(qRgb(0, 0, 255));
        c->SetData(Ring(101, 0.25f));
    }
    QVERIFY(chart.Image() == before);
    // the release draws the chart as the changes left it
    chart.HoldPainting(false);
    QVERIFY(chart.Image() == unheld.Image());
    // a paint while held draws it first
    chart.HoldPainting(true);
    chart.SetBackColor(qRgb(255, 255, 255));
    // The corner pixel lies outside the chart circle and shows the background: still the blue of
    // the earlier release, as the white is only noted so far.
    QCOMPARE(PixelAt(chart.Image(), 5, 5), 0xFF0000FFu);
    // repaint() paints before it returns, unlike update(), so the next check needs no event loop.
    w.box->repaint();
    QCOMPARE(PixelAt(chart.Image(), 5, 5), 0xFFFFFFFFu);
}

#include "test_smith_widget.moc"

// Expects a QApplication made by the caller and returns nonzero if a test failed.
int RunSmithWidgetTests(int argc, char** argv)
{
    TestSmithWidget t;
    return QTest::qExec(&t, argc, argv);
}
