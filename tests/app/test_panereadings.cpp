// The panes read as the rest of the window does: the phase as measured in every
// pane mode, a difference on an axis that shows it, and the SVG picture with
// the grid the panes have on screen.
#include "app/displaymenu.h"
#include "app/mainwindow.h"
#include "session/markers.h"
#include "app/markertools.h"
#include "app/picturecommands.h"
#include "session/references.h"
#include "app/velquorapp.h"
#include "data/settings.h"
#include "plots/xybase.h"
#include "windowrig.h"

#include <QAction>
#include <QtTest>

#include <cmath>
#include <complex>
#include <memory>

namespace {

using Complex = std::complex<double>;
constexpr double kDegree = 3.14159265358979323846 / 180.0;

// 101 points from 100 to 200 MHz, S11 and S21 the same at every point.
TSweepRecord constantSweep(Complex s11, Complex s21)
{
    TSweepRecord r;
    r.S11Data.clear();
    r.S21Data.clear();
    for (int i = 0; i <= 100; ++i) {
        r.FreqHz.push_back(100e6 + 1e6 * i);
        r.S11Data.push_back({float(s11.real()), float(s11.imag())});
        r.S21Data.push_back({float(s21.real()), float(s21.imag())});
    }
    r.StartFreq = 100e6f;
    r.StopFreq = 200e6f;
    return r;
}

// S11 of 0.3 and S21 of 0.8, each changed by so many dB.
TSweepRecord scaled(double s11Db, double s21Db)
{
    return constantSweep(std::polar(0.3 * std::pow(10.0, s11Db / 20.0), 0.0),
                         std::polar(0.8 * std::pow(10.0, s21Db / 20.0), 0.0));
}

}   // namespace

class TestPaneReadings : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void phaseAsMeasuredInEveryMode_data();
    void phaseAsMeasuredInEveryMode();
    void differenceFitsItsAxis_data();
    void differenceFitsItsAxis();
    void svgPictureHasTheGrid();

private:
    void start();
    void show(const TSweepRecord& sweep);
    const TPlotState& state() { return m_app->frmXYBase->State(); }
    TReferences& refs() { return *m_app->frmMain->findChild<TReferences*>(); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TVelquorApp> m_app;
};

void TestPaneReadings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    SetProgramPath(m_dir->filePath(QStringLiteral("velquor")).toStdString());
}

void TestPaneReadings::cleanup()
{
    m_app.reset();
    m_dir.reset();
}

void TestPaneReadings::start()
{
    m_app = std::make_unique<TVelquorApp>();
    QVERIFY(windowrig::ShowWindow(m_app->frmMain));
}

void TestPaneReadings::show(const TSweepRecord& sweep)
{
    windowrig::ShowSweep(m_app->frmMain, sweep);
}

void TestPaneReadings::phaseAsMeasuredInEveryMode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("wrapped") << "wrapped";
    QTest::newRow("unwrapped") << "unwrapped";
    QTest::newRow("reference") << "reference";
    QTest::newRow("reference, unwrapped") << "reference unwrapped";
    QTest::newRow("difference from a through") << "difference";
}

void TestPaneReadings::phaseAsMeasuredInEveryMode()
{
    QFETCH(QString, mode);
    // S11 = 0.5 at +45 degrees, S21 = 0.7 at -120 degrees: the marker reads these, and so must the panes
    const TSweepRecord sweep = constantSweep(std::polar(0.5, 45 * kDegree), std::polar(0.7, -120 * kDegree));
    start();
    if (mode.contains("unwrapped"))
        m_app->frmMain->findChild<QAction*>(QStringLiteral("unwrapPhase"))->trigger();
    if (mode == "difference") {
        QString why;
        QVERIFY(refs().Store(constantSweep(1.0, 1.0), &why));
        refs().SetDifferenceFrom(0);
    }
    show(sweep);
    TMarkers& markers = *m_app->frmMain->MarkerTools->Markers;
    markers.Place(150e6);
    QVERIFY(std::fabs(markers.Rows().front().readout.s11Deg - 45.0) < 1e-4);
    QVERIFY(std::fabs(markers.Rows().front().readout.s21Deg + 120.0) < 1e-4);
    if (mode.startsWith("reference")) {
        QString why;
        QVERIFY(refs().Store(sweep, &why));
        show(constantSweep(0.1, 0.1));
    }
    for (int pane : {1, 2}) {
        const float want = pane == 1 ? 45.0f : -120.0f;
        const std::vector<float>& phi = mode.startsWith("reference") ? state().ExtraTraces[size_t(pane - 1)].front().phi
                                                                     : state().PhiValues[size_t(pane - 1)];
        QCOMPARE(phi.size(), size_t(101));
        for (float v : phi)
            QVERIFY2(std::fabs(v - want) < 1e-3f, qPrintable(QStringLiteral("pane %1: %2").arg(pane).arg(v)));
    }
}

void TestPaneReadings::differenceFitsItsAxis_data()
{
    QTest::addColumn<double>("s11Db");
    QTest::addColumn<double>("s21Db");
    QTest::newRow("half a dB less through") << 0.0 << -0.5;
    QTest::newRow("9 dB more reflected") << 9.0 << 0.0;
    QTest::newRow("the same again") << 0.0 << 0.0;
}

void TestPaneReadings::differenceFitsItsAxis()
{
    QFETCH(double, s11Db);
    QFETCH(double, s21Db);
    start();
    QString why;
    QVERIFY(refs().Store(scaled(0.0, 0.0), &why));
    refs().SetDifferenceFrom(0);
    show(scaled(s11Db, s21Db));
    for (int pane : {1, 2}) {
        const double db = pane == 1 ? s11Db : s21Db;
        const TPaneView& v = state().View[size_t(pane - 1)];
        QVERIFY(v.set);
        QVERIFY2(v.min < db && db < v.max, qPrintable(QStringLiteral("%1 in %2..%3").arg(db).arg(v.min).arg(v.max)));
        // the difference takes a good part of the axis: 0.5 dB is not a hair on a line
        QVERIFY2(v.max - v.min <= std::max(4.0, 4.0 * std::fabs(db)),
                 qPrintable(QStringLiteral("%1..%2").arg(v.min).arg(v.max)));
        QCOMPARE(v.phiMin, -180.0);
        QCOMPARE(v.phiMax, 180.0);
        for (float m : state().MagValues[size_t(pane - 1)])
            QVERIFY(std::fabs(m - db) < 1e-3);
    }
}

void TestPaneReadings::svgPictureHasTheGrid()
{
    start();
    show(scaled(-3.0, -1.0));
    const QString svg = QString::fromUtf8(
        m_app->frmMain->findChild<TPictureCommands*>()->Svg(TPictureArea::PlotColumn));
    // the grid of the magnitude axis as the screen has it: dashes at major ticks, dots at minor ones
    QVERIFY2(svg.contains("stroke-dasharray=\"4,4\""), qPrintable(svg.left(2000)));
    QVERIFY(svg.contains("stroke-dasharray=\"1,7\""));
}

QTEST_MAIN(TestPaneReadings)
#include "test_panereadings.moc"
