// The log frequency axis and the log sweep choice of the view menu over a real
// settings file: the axis's decades and labels, markers and the zoom on it,
// both choices kept across a restart and the analyser told of the sweep's.
#include "app/displaymenu.h"
#include "app/mainwindow.h"
#include "app/markertools.h"
#include "app/velquorapp.h"
#include "data/settings.h"
#include "device/vnadevice.h"
#include "plots/logaxis.h"
#include "plots/panemarkers.h"
#include "plots/xybase.h"
#include "plots/xygraph.h"
#include "protocol/logplan.h"
#include "session/markers.h"
#include "windowrig.h"

#include <QAction>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// A 1-100 MHz log sweep of 201 points at the analyser's own frequencies, S11 of a 75 ohm load.
TSweepRecord logSweep()
{
    TSweepRecord r;
    // The plan sets how many points come out, so both traces below take their length from FreqHz
    // and not from the 201 asked for.
    r.FreqHz = PlanFrequencies(PlanLogSegments(1000000, 100000000, 201, 401));
    // The 75 ohm load seen from 50 ohm: (75 - 50) / (75 + 50) = 0.2, the same at each frequency.
    r.S11Data.assign(r.FreqHz.size(), TVNASample{0.2f, 0.0f});
    r.S21Data.assign(r.FreqHz.size(), TVNASample{0.9f, 0.0f});
    r.StartFreq = 1e6f;
    r.StopFreq = 1e8f;
    return r;
}

// Looks the action up by object name among all descendants of the window. An unknown name gives
// null, and the tests use the result unchecked, so a renamed action has to be renamed here too.
QAction* action(QObject* window, const char* name)
{
    return window->findChild<QAction*>(QString::fromLatin1(name));
}

}   // namespace

// The app tests run on a settings directory of their own: init() sets it up before each test
// function and data row, start() builds the app on it, and a second start() in the same test plays
// the restart because the directory stays.
class TestLogAxis : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void ticksOfDecades_data();
    void ticksOfDecades();
    void positionsRoundTrip();
    void axisLabelsWhereTheirValuesLie();
    void markersAndZoomOnTheLogAxis();
    void logSweepReachesTheAnalyser();

private:
    void start();
    // Valid only after start(). Ask again after a restart and keep no reference across it, as the
    // app behind it is replaced.
    const TPlotState& state() { return m_app->frmXYBase->State(); }

    // Declared before m_app, so that members destroyed in reverse order take the app down before
    // its directory.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TVelquorApp> m_app;
};

void TestLogAxis::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Has to come before the app is built, which reads its saved choices at start.
    SetProgramPath(m_dir->filePath(QStringLiteral("velquor")).toStdString());
}

void TestLogAxis::cleanup()
{
    // The app goes first, while the directory it works on still exists.
    m_app.reset();
    m_dir.reset();
}

void TestLogAxis::start()
{
    // Ends the old app before the new one is built; the assignment alone would construct the
    // second while the first still lives.
    m_app.reset();
    m_app = std::make_unique<TVelquorApp>();
    QVERIFY(windowrig::ShowWindow(m_app->frmMain));
}

void TestLogAxis::ticksOfDecades_data()
{
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<QList<double>>("majors");
    QTest::addColumn<int>("minors");
    // Majors are 1, 2 and 5 of a decade, minors the other six (3, 4, 6, 7, 8, 9): two decades give
    // 12.
    QTest::newRow("1-100 MHz") << 1.0 << 100.0 << QList<double>{1, 2, 5, 10, 20, 50, 100} << 12;
    // Four minors from 0.06 to 0.09, then six in each of the four decades from 0.1 to 1000; the
    // next one, 2000, lies past the end.
    QTest::newRow("50 kHz-1.5 GHz") << 0.05 << 1500.0
                                    << QList<double>{0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000}
                                    << 4 + 4 * 6;
    // Both ends count as ticks: 3, 4, 6, 7 and 8 are the five minors.
    QTest::newRow("inside one decade") << 3.0 << 8.0 << QList<double>{5} << 5;
}

void TestLogAxis::ticksOfDecades()
{
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(QList<double>, majors);
    QFETCH(int, minors);
    const TTickSet t = LogTicks(lo, hi);
    // The counts must agree before the loop, which indexes the expected list by the position in
    // the result.
    QCOMPARE(int(t.majors.size()), int(majors.size()));
    for (size_t i = 0; i < t.majors.size(); ++i)
        QVERIFY2(std::fabs(t.majors[i] / majors[qsizetype(i)] - 1.0) < 1e-9, qPrintable(QString::number(t.majors[i])));
    QCOMPARE(int(t.minors.size()), minors);
    QCOMPARE(LogTickDecimals(0.05), 2);
    QCOMPARE(LogTickDecimals(0.5), 1);
    QCOMPARE(LogTickDecimals(1.0), 0);
    QCOMPARE(LogTickDecimals(200.0), 0);
}

void TestLogAxis::positionsRoundTrip()
{
    // One decade of two: log10(10 / 1) / log10(100 / 1) = 0.5.
    QCOMPARE(AxisFraction(10.0, 1.0, 100.0, true), 0.5);
    QVERIFY(std::fabs(AxisValue(0.5, 1.0, 100.0, true) - 10.0) < 1e-12);
    QVERIFY(std::fabs(AxisValue(AxisFraction(33.0, 1.0, 100.0, true), 1.0, 100.0, true) - 33.0) < 1e-12);
    // from 0 Hz no log scale can be drawn: linear
    QCOMPARE(AxisFraction(50.0, 0.0, 100.0, true), 0.5);
    QCOMPARE(AxisValue(0.25, 0.0, 100.0, true), 25.0);
    // The same value on the linear axis: (10 - 1) / (100 - 1) = 9 / 99.
    QCOMPARE(AxisFraction(10.0, 1.0, 100.0, false), 0.09090909090909091);
}

void TestLogAxis::axisLabelsWhereTheirValuesLie()
{
    QImage image(600, 300, QImage::Format_RGB32);
    QPainter p(&image);
    TXYGraph g;
    g.BeginDraw(p, image.width(), image.height(), Qt::white, Qt::black, 1.3);
    g.GraphRegion(0.0, 1.0, 0.0, 1.0, 40, 40, 20, 50);
    g.SetLogFrequency(true);
    g.FrequencyAxis(Qt::black, QStringLiteral("f [MHz]"), 1.0, 100.0);
    const std::vector<QRect>& labels = g.TickLabelRects();
    const double values[] = {1, 2, 5, 10, 20, 50, 100};
    QCOMPARE(int(labels.size()), 7);
    const QRect area = g.PlotArea();
    for (size_t i = 0; i < labels.size(); ++i) {
        // The range starts at 1 MHz and spans two decades, so 20 MHz belongs at log10(20) / 2 =
        // 0.65 of the width.
        const double x = area.left() + std::log10(values[i]) / 2.0 * (area.right() - area.left());
        QVERIFY2(std::fabs(labels[i].center().x() - x) <= 2.0, qPrintable(QString::number(values[i])));
    }
    // the decade 10 MHz has its dotted grid line, the plot between decades none
    const int x10 = int(std::lround(g.MapX(10.0)));
    int dark = 0;
    // The rows next to the frame are left out so that its lines don't count as grid; a quarter of
    // the height is enough, since a dotted line leaves gaps.
    for (int y = area.top() + 2; y < area.bottom() - 1; ++y)
        dark += qGray(image.pixel(x10, y)) < 128;
    QVERIFY2(dark > (area.bottom() - area.top()) / 4, qPrintable(QString::number(dark)));
    QCOMPARE(qGray(image.pixel(int(std::lround(g.MapX(30.0))), area.center().y())), 255);
}

void TestLogAxis::markersAndZoomOnTheLogAxis()
{
    start();
    // off by default, and nothing of it in the settings file
    QVERIFY(!action(m_app->frmMain, "logFrequency")->isChecked());
    QVERIFY(!state().LogFreq);
    // The fallback "none" tells a key never written from a stored "0", which is what switching off
    // leaves at the end of this test.
    QCOMPARE(ReadIniString("display", "logfreq", "none"), std::string("none"));
    windowrig::ShowSweep(m_app->frmMain, logSweep());
    action(m_app->frmMain, "logFrequency")->trigger();
    QVERIFY(state().LogFreq);
    QCOMPARE(ReadIniString("display", "logfreq", "none"), std::string("1"));
    QWidget* box = m_app->frmXYBase->PaintBox(1);
    const QRect area = PanePlotArea(box->size(), state(), 1);
    // 10 MHz halfway along a 1-100 MHz axis, a marker there too
    const int mid = area.left() + (area.right() - area.left()) / 2;
    QVERIFY(std::fabs(PaneFrequencyAt(state(), 1, box->size(), mid) / 10.0 - 1.0) < 0.01);
    TMarkers& markers = *m_app->frmMain->MarkerTools->Markers;
    markers.Place(10e6);
    QPointF at;
    QVERIFY(PaneMarkerPoint(state(), 1, area, markers.Index(0), at));
    QVERIFY2(std::fabs(at.x() - mid) <= 1.5, qPrintable(QString::number(at.x() - mid)));
    markers.Remove(0);
    // a zoom dragged from the 2 MHz pixel to the 50 MHz one
    const auto pixelOf = [&](double mhz) {
        // With the sweep starting at 1 MHz, 2 MHz lies at 0.15 of the width and 50 MHz at 0.85.
        return int(std::lround(area.left() + std::log10(mhz) / 2.0 * (area.right() - area.left())));
    };
    QTest::mousePress(box, Qt::LeftButton, Qt::ShiftModifier, QPoint(pixelOf(2.0), area.center().y()));
    QTest::mouseMove(box, QPoint(pixelOf(50.0), area.center().y()));
    QTest::mouseRelease(box, Qt::LeftButton, Qt::ShiftModifier, QPoint(pixelOf(50.0), area.center().y()));
    QVERIFY(state().Zoomed);
    // The tolerance is a ratio because a pixel on a log axis is a constant factor, not a constant
    // number of MHz.
    QVERIFY2(std::fabs(state().ZoomMin / 2.0 - 1.0) < 0.02, qPrintable(QString::number(state().ZoomMin)));
    QVERIFY2(std::fabs(state().ZoomMax / 50.0 - 1.0) < 0.02, qPrintable(QString::number(state().ZoomMax)));
    // kept across a restart, and off again gives the linear axis
    m_app->frmMain->close();
    start();
    QVERIFY(action(m_app->frmMain, "logFrequency")->isChecked());
    QVERIFY(state().LogFreq);
    action(m_app->frmMain, "logFrequency")->trigger();
    QVERIFY(!state().LogFreq);
    QCOMPARE(ReadIniString("display", "logfreq", "none"), std::string("0"));
}

void TestLogAxis::logSweepReachesTheAnalyser()
{
    start();
    QVERIFY(!action(m_app->frmMain, "logSweep")->isChecked());
    QVERIFY(!m_app->frmMain->Device->LogSweep());
    action(m_app->frmMain, "logSweep")->trigger();
    QVERIFY(m_app->frmMain->Device->LogSweep());
    QCOMPARE(ReadIniString("display", "logsweep", "none"), std::string("1"));
    // the axis is a choice of its own
    QVERIFY(!state().LogFreq);
    m_app->frmMain->close();
    start();
    QVERIFY(action(m_app->frmMain, "logSweep")->isChecked());
    // Nothing was triggered in this run, so the device got the setting from the saved choice at
    // start.
    QVERIFY(m_app->frmMain->Device->LogSweep());
}

QTEST_MAIN(TestLogAxis)
#include "test_logaxis.moc"
