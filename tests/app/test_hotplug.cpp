// An analyser pulled out and plugged in again: velquor-sim behind a fixed link
// path, killed and started anew. The program reconnects by itself, says so,
// and leaves automatic mode off. At a first start, a lone analyser on its USB
// id is connected only when it answers version as an analyser does.
#include "app/portmenu.h"
#include "app/portwatch.h"
#include "data/settings.h"
#include "device/measurementcontrol.h"
#include "device/vnadevice.h"
#include "tests/device/devicetesting.h"
#include "tests/simprocess.h"

#include <QtTest>

namespace {

struct Rig {
    // window: the one whose first paint the search at start waits for
    explicit Rig(QWidget* window = nullptr)
        : device(sweep, ui, '.'), menu(device, ui, window), watch(device, menu), control(device, ui)
    {
        QObject::connect(&menu, &TPortMenu::statusChanged, [this](const QString& s) { status << s; });
    }
    TSweepRecord sweep;
    RecordingUi ui;
    TVNADevice device;
    TPortMenu menu;
    TPortWatch watch;
    TMeasurementControl control;
    QStringList status;
};

TSerialDeviceInfo analyserAt(int n, const QString& path)
{
    TSerialDeviceInfo d;
    d.comNumber = n;
    d.path = path;
    d.hasUsbId = true;
    d.vendorId = kAnalyserVendorId;
    d.productId = kAnalyserProductId;
    d.isAnalyser = true;
    return d;
}

}   // namespace

class TestHotplug : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        SetProgramPath(m_dir.filePath("velquor").toStdString());
    }
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }
    void replugReconnects();
    void versionAnswers_data();
    void versionAnswers();
    void loneAnalyserAtStart_data();
    void loneAnalyserAtStart();
    void loneAnalyserAfterPaint_data();
    void loneAnalyserAfterPaint();

private:
    QTemporaryDir m_dir;
};

void TestHotplug::replugReconnects()
{
    const QString link = m_dir.filePath("nanovna");
    WriteIniString("ports", "5", link.toStdString());
    auto sim = std::make_unique<SimServer>();
    QVERIFY(sim->start({"--link", link}));
    Rig rig;
    QSignalSpy reconnected(&rig.watch, &TPortWatch::reconnected);
    QSignalSpy lost(&rig.device, &TVNADevice::linkLost);
    rig.menu.PortMenuClick(5);
    QVERIFY(rig.device.IsOpen());
    rig.control.btStartAutoClick();
    QVERIFY(rig.control.AutoMode());

    sim->vanish();
    // the device node goes with the device; a killed simulator cannot take its
    // link away, and the terminal it pointed at may be handed to another program
    QFile::remove(link);
    QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 1, 5000);
    QVERIFY(!rig.device.IsOpen());
    QVERIFY(!rig.control.AutoMode());
    QVERIFY(rig.watch.Poll.isActive());
    // still gone for a while: nothing happens
    QTest::qWait(TPortWatch::kPollMs + 200);
    QVERIFY(reconnected.isEmpty());

    sim = std::make_unique<SimServer>();
    QVERIFY(sim->start({"--link", link}));
    QTRY_COMPARE_WITH_TIMEOUT(reconnected.size(), 1, 5000);
    QCOMPARE(reconnected[0][0].toString(), QString("reconnected to COM 5"));
    QVERIFY(rig.device.IsOpen());
    QCOMPARE(rig.status.last(), QString("COM 5"));
    QVERIFY(!rig.watch.Poll.isActive());
    // automatic mode that ran before the unplug waits for the user
    QVERIFY(!rig.control.AutoMode());
    QVERIFY(rig.device.FetchSweep());
}

void TestHotplug::versionAnswers_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("analyser");
    QTest::newRow("1.2.43") << "1.2.43" << true;
    QTest::newRow("0.2.3-2-g1234abc") << "0.2.3-2-g1234abc" << true;
    QTest::newRow("unknown command") << "version?" << false;
    QTest::newRow("a modem") << "OK" << false;
    QTest::newRow("a number only") << "12345" << false;
    QTest::newRow("empty") << "" << false;
}

void TestHotplug::versionAnswers()
{
    QFETCH(QString, line);
    QFETCH(bool, analyser);
    QCOMPARE(TPortWatch::LooksLikeVersion(line.toStdString()), analyser);
}

void TestHotplug::loneAnalyserAtStart_data()
{
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<int>("analysers");   // devices with the analyser's USB id
    QTest::addColumn<bool>("connected");
    QTest::newRow("one that answers version") << QStringList{"--model", "h4"} << 1 << true;
    QTest::newRow("one that does not know version") << QStringList{} << 1 << false;
    QTest::newRow("two of them") << QStringList{"--model", "h4"} << 2 << false;
}

void TestHotplug::loneAnalyserAtStart()
{
    QFETCH(QStringList, simArgs);
    QFETCH(int, analysers);
    QFETCH(bool, connected);
    WriteIniInt("port", "nr", 0);
    SimServer sim;
    QVERIFY(sim.start(simArgs));
    WriteIniString("ports", "3", sim.path.toStdString());
    Rig rig;
    QList<TSerialDeviceInfo> devices{analyserAt(3, sim.path)};
    if (analysers > 1)
        devices << analyserAt(4, m_dir.filePath("other"));
    rig.watch.SetLister([devices] { return devices; });
    rig.menu.FindAnalyser = [&rig] { return rig.watch.ConnectLoneAnalyser(); };
    rig.menu.ConnectStoredPort();
    // the search runs once the events of the start are through
    QCOMPARE(rig.status.last(), QString("not connected"));
    QCoreApplication::processEvents();
    QCOMPARE(rig.device.IsOpen(), connected);
    QCOMPARE(rig.status.last(), connected ? QString("COM 3") : QString("not connected"));
    QCOMPARE(ReadIniInt("port", "nr", 0), connected ? 3 : 0);
    QVERIFY(rig.ui.messages.empty());
}

void TestHotplug::loneAnalyserAfterPaint_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("searched once the window is painted") << true;
    QTest::newRow("a window never painted: searched all the same") << false;
}

void TestHotplug::loneAnalyserAfterPaint()
{
    QFETCH(bool, shown);
    WriteIniInt("port", "nr", 0);
    SimServer sim;
    QVERIFY(sim.start({"--model", "h4"}));
    WriteIniString("ports", "3", sim.path.toStdString());
    QWidget window;
    window.resize(200, 100);
    Rig rig(&window);
    bool painted = false;
    struct PaintSeen : QObject {
        bool& seen;
        explicit PaintSeen(bool& s) : seen(s) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            seen = seen || e->type() == QEvent::Paint;
            return false;
        }
    } paintSeen(painted);
    window.installEventFilter(&paintSeen);
    int searches = 0;
    bool paintedAtSearch = false;
    const QList<TSerialDeviceInfo> devices{analyserAt(3, sim.path)};
    rig.watch.SetLister([&] {
        ++searches;
        paintedAtSearch = painted;
        return devices;
    });
    rig.menu.FindAnalyser = [&rig] { return rig.watch.ConnectLoneAnalyser(); };
    rig.menu.ConnectStoredPort();
    QCoreApplication::processEvents();
    QCOMPARE(searches, 0);
    if (shown)
        window.show();
    QTRY_COMPARE(rig.status.last(), QString("COM 3"));
    QCOMPARE(searches, 1);
    QCOMPARE(paintedAtSearch, shown);
    QVERIFY(rig.ui.messages.empty());
}

QTEST_MAIN(TestHotplug)
#include "test_hotplug.moc"
