// The window's first paint is complete: both plot panes and the Smith chart
// arrive with it, each painted once before the event loop first goes idle, at
// their final place and size, which at the start size are the sizes pictures are
// drawn at without one of their own; and an automatic cycle repaints each of them once.
// A lone analyser is searched for only once that first paint is complete, and
// connected then.
#include "app/mainwindow.h"
#include "app/portwatch.h"
#include "app/velquorapp.h"
#include "data/settings.h"
#include "plots/plotcolumn.h"
#include "plots/startlayout.h"
#include "plots/xybase.h"
#include "smith/smithchart.h"
#include "tests/simprocess.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QMenu>
#include <QRegularExpression>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <array>
#include <map>
#include <span>

namespace {

// Counts the paint events of the widgets it watches and notes, for each,
// whether its first paint found it in its place with its final size. It sees
// them before any filter of the widgets' own (the Smith chart takes its paint
// events through one).
class PaintLog : public QObject {
public:
    struct Entry {
        int paints = 0;
        QWidget* parentAtFirst = nullptr;
        QSize sizeAtFirst;
    };
    explicit PaintLog(std::span<QWidget* const> watched = {})
    {
        qApp->installEventFilter(this);
        for (QWidget* w : watched)
            Watch(w);
    }
    void Watch(QWidget* w) { m_entries[w]; }
    const Entry& Of(QWidget* w) const { return m_entries.at(w); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (const auto found = m_entries.find(w); found != m_entries.end()) {
            Entry& e = found->second;
            if (e.paints++ == 0) {
                e.parentAtFirst = w->parentWidget();
                e.sizeAtFirst = w->size();
            }
        }
        return false;
    }
    void Reset()
    {
        for (auto& [w, e] : m_entries)
            e = Entry();
    }

private:
    std::map<QWidget*, Entry> m_entries;
};

// The surfaces of the first paint: both plot panes and the Smith chart.
std::array<QWidget*, 3> Surfaces(const TVelquorApp& app)
{
    return {app.frmXYBase->PaintBox(1), app.frmXYBase->PaintBox(2), app.frmMain->pbSmith};
}

// Runs the event loop until it has nothing left to do.
void RunUntilIdle()
{
    QEventLoop loop;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop,
                     &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);   // never hang a test run
    loop.exec();
}

}   // namespace

class TestStartPaint : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstPaintIsComplete_data();
    void firstPaintIsComplete();
    void cycleRepaintsEachSurfaceOnce();
    void loneAnalyserAfterFirstPaint();
    void startLayoutGivesThePictureSizes();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestStartPaint::init()
{
    // The offscreen platform's own notes on what it cannot do are no fault of ours.
    QTest::failOnWarning(
        QRegularExpression("^(?!This plugin does not support (propagateSizeHints\\(\\)|raise\\(\\))).*"));
    m_dir = std::make_unique<QTemporaryDir>();
    SetProgramPath(m_dir->filePath(QStringLiteral("velquor")).toStdString());
}

void TestStartPaint::cleanup()
{
    m_dir.reset();
}

void TestStartPaint::firstPaintIsComplete_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::newRow("first start, no settings file") << QByteArray();
    QTest::newRow("stored layout, colour set 2, S21 and phase of S11 off")
        << QByteArray("[show]\nphiS11=0\nS21=0\n[layout]\nS11=200\nsmith=420\n[view]\ncolors=2\n");
}

void TestStartPaint::firstPaintIsComplete()
{
    QFETCH(QByteArray, settings);
    if (!settings.isEmpty()) {
        QFile f(QString::fromStdString(IniFileName()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(settings);
    }
    TVelquorApp app;
    TfrmMain* w = app.frmMain;
    const std::pair<QWidget*, QWidget*> surfaces[] = {{app.frmXYBase->PaintBox(1), w->paRight->paS11()},
                                                      {app.frmXYBase->PaintBox(2), w->paRight->paS21()},
                                                      {w->pbSmith, w->paSmith}};
    PaintLog log;
    for (const auto& [surface, panel] : surfaces)
        log.Watch(surface);

    w->show();
    w->activateWindow();
    RunUntilIdle();
    QVERIFY(QTest::qWaitForWindowActive(w));
    RunUntilIdle();

    QVERIFY(!w->FirstActivationPending());
    QVERIFY(w->Chart() != nullptr);
    for (const auto& [surface, panel] : surfaces) {
        if (!panel->isVisible()) {
            QCOMPARE(log.Of(surface).paints, 0);
            continue;
        }
        const PaintLog::Entry& e = log.Of(surface);
        QVERIFY2(e.paints == 1,
                 qPrintable(QStringLiteral("%1 painted %2 times").arg(surface->objectName()).arg(e.paints)));
        QCOMPARE(e.parentAtFirst, panel);
        QCOMPARE(e.sizeAtFirst, panel->size());
    }
    // What the first paint showed is the finished picture.
    for (int pane : {1, 2})
        if (app.frmXYBase->PaintBox(pane)->isVisible())
            QCOMPARE(app.frmXYBase->PaneImage(pane),
                     app.frmXYBase->RenderPane(pane, app.frmXYBase->PaintBox(pane)->size()));
    QCOMPARE(w->Chart()->SurfaceSize(), w->pbSmith->size());
}

void TestStartPaint::cycleRepaintsEachSurfaceOnce()
{
    TVelquorApp app;
    TfrmMain* w = app.frmMain;
    const auto surfaces = Surfaces(app);
    PaintLog log(surfaces);
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QAction* simulated = nullptr;
    for (QAction* a : w->ComPortSelect->actions())
        if (a->objectName() == QStringLiteral("simulatedAnalyser1"))
            simulated = a;
    QVERIFY(simulated);
    simulated->trigger();
    QTRY_COMPARE(w->StatusText(0), QStringLiteral("simulated analyser"));
    RunUntilIdle();

    for (int cycle = 1; cycle <= 2; ++cycle) {
        log.Reset();
        const int draws = app.frmXYBase->DrawCount(1);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_F2);
        QTRY_VERIFY(app.frmXYBase->DrawCount(1) > draws);
        RunUntilIdle();
        QCOMPARE(app.frmXYBase->DrawCount(1), draws + 1);   // axes and curves in one picture
        for (QWidget* surface : surfaces)
            QVERIFY2(log.Of(surface).paints == 1, qPrintable(QStringLiteral("cycle %1: %2 painted %3 times")
                                                                 .arg(cycle)
                                                                 .arg(surface->objectName())
                                                                 .arg(log.Of(surface).paints)));
        QCOMPARE(app.frmXYBase->DrawCount(2), app.frmXYBase->DrawCount(1));
    }
    QCOMPARE(app.frmXYBase->State().PointCount, SweepPoints);
}

void TestStartPaint::loneAnalyserAfterFirstPaint()
{
    SimServer sim;
    QVERIFY(sim.start({"--model", "h4"}));
    WriteIniString("ports", "3", sim.path.toStdString());
    TVelquorApp app;
    TfrmMain* w = app.frmMain;
    const auto surfaces = Surfaces(app);
    PaintLog log(surfaces);
    // the pseudo-terminal as the analyser on its USB id, which a terminal has not
    int searches = 0;
    int paintedAtSearch = -1;
    w->PortWatch->SetLister([&] {
        ++searches;
        paintedAtSearch = int(
            std::count_if(surfaces.begin(), surfaces.end(), [&](QWidget* s) { return log.Of(s).paints > 0; }));
        TSerialDeviceInfo d;
        d.comNumber = 3;
        d.path = sim.path;
        d.hasUsbId = true;
        d.vendorId = kAnalyserVendorId;
        d.productId = kAnalyserProductId;
        d.isAnalyser = true;
        return QList<TSerialDeviceInfo>{d};
    });
    w->show();
    w->activateWindow();
    QTRY_COMPARE(w->StatusText(0), QStringLiteral("COM 3"));
    QCOMPARE(searches, 1);
    QCOMPARE(paintedAtSearch, 3);
    QCOMPARE(ReadIniInt("port", "nr", 0), 3);
}

// velquor-cli render draws the panes and the chart without the window at the
// sizes the window gives them when it starts; the two must not drift apart.
void TestStartPaint::startLayoutGivesThePictureSizes()
{
    TVelquorApp app;
    TfrmMain* w = app.frmMain;
    w->show();
    RunUntilIdle();
    QCOMPARE(w->size(), kStartWindowSize);
    QCOMPARE(app.frmXYBase->PaintBox(1)->size(), kStartS11PaneSize);
    QCOMPARE(app.frmXYBase->PaintBox(2)->size(), kStartS21PaneSize);
    QCOMPARE(StartPaneSize(1), kStartS11PaneSize);
    QCOMPARE(StartPaneSize(2), kStartS21PaneSize);
    QVERIFY(w->Chart() != nullptr);
    QCOMPARE(w->pbSmith->size(), kStartSmithSize);
    QCOMPARE(w->Chart()->Image().size(), kStartSmithSize);
}

QTEST_MAIN(TestStartPaint)
#include "test_startpaint.moc"
