// Faults on the real serial path: QSerialPort on a velquor-sim pseudo-terminal,
// driven through the measurement controls as the window drives them. Whatever
// the analyser does, the operation ends in a defined state within its time
// limit plus a second, the event loop keeps turning, and a new connection
// afterwards works.
#include "data/settings.h"
#include "device/measurementcontrol.h"
#include "device/vnadevice.h"
#include "hardening.h"
#include "tests/device/devicetesting.h"

#include <QtTest>

namespace {

constexpr int kPort = 7;
constexpr int kMissingPort = 8;
const QString kPortLabel = QStringLiteral("COM 7");

// Slices an operation may wait at most: one cycle is sweep, sweep, data 0, sweep, data 1.
int limitMs(const QString& op)
{
    const int slices = op == "cycle" ? 11 + 11 + 51 + 11 + 51 : 11;
    return slices * TVNADevice::SliceMs;
}

void mapPort(int n, const QString& path)
{
    WriteIniString("ports", QString::number(n).toStdString(), path.toStdString());
}

bool hasLine(const std::vector<std::string>& log, const std::string& line)
{
    return std::find(log.begin(), log.end(), line) != log.end();
}

}   // namespace

class TestFaultTable : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(kSimProgram), qPrintable(kSimProgram));
        QVERIFY(m_ini.isValid());
        SetProgramPath(m_ini.filePath("velquor").toStdString());
        mapPort(kMissingPort, m_ini.filePath("no-such-tty"));
    }
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }
    void faults_data();
    void faults();
    void cleanupTestCase()
    {
        for (const QString& line : m_figures)
            qInfo("%s", qPrintable(line));
    }

private:
    QTemporaryDir m_ini;
    QStringList m_figures;
};

// clang-format off
void TestFaultTable::faults_data()
{
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<QString>("op");     // cycle (get data), save (save settings), read (read frequencies)
    QTest::addColumn<QString>("kill");   // when velquor-sim is killed: before, idle, data 0, data 1, save
    // complete, timeout, lost (during the operation), not connected (lost before it began)
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("closeEarly");   // the port is closed while the reply is on its way

    const QStringList paced64 = {"--chunk", "64", "--gap", "5"};
    // slow enough that a lagging test still kills it long before the last line
    const QStringList paced32 = {"--chunk", "32", "--gap", "20"};
    QTest::newRow("vanished before a cycle") << QStringList() << "cycle" << "before" << "lost" << false;
    QTest::newRow("vanished and noticed before a cycle")
        << QStringList() << "cycle" << "idle" << "not connected" << false;
    QTest::newRow("vanished in the middle of data 0")
        << (QStringList{"--target", "data 0"} + paced32) << "cycle" << "data 0" << "lost" << false;
    QTest::newRow("vanished in the middle of data 1")
        << (QStringList{"--target", "data 1"} + paced32) << "cycle" << "data 1" << "lost" << false;
    QTest::newRow("vanished during save")
        << QStringList{"--target", "save", "--delay", "1000"} << "save" << "save" << "lost" << false;
    QTest::newRow("silent analyser") << QStringList{"--no-reply"} << "cycle" << "" << "timeout" << false;
    QTest::newRow("silent analyser, save") << QStringList{"--no-reply"} << "save" << "" << "timeout" << false;
    QTest::newRow("garbage bytes instead of replies")
        << QStringList{"--no-reply", "--noise", "3000"} << "cycle" << "" << "timeout" << false;
    QTest::newRow("garbage bytes ahead of every reply")
        << QStringList{"--noise", "500"} << "cycle" << "" << "complete" << false;
    QTest::newRow("one byte every 10 ms") << QStringList{"--chunk", "1", "--gap", "10"} << "cycle" << ""
                                          << "timeout" << false;
    QTest::newRow("one byte every 10 ms, save echo in time")
        << QStringList{"--chunk", "1", "--gap", "10"} << "save" << "" << "complete" << false;
    QTest::newRow("prompt split across reads") << QStringList{"--split-prompt", "30"} << "cycle" << ""
                                               << "complete" << false;
    QTest::newRow("lines split across reads") << paced64 << "cycle" << "" << "complete" << false;
    QTest::newRow("bytes still arriving after the port was closed")
        << QStringList{"--target", "sweep", "--delay", "600"} << "read" << "" << "timeout" << true;
}
// clang-format on

void TestFaultTable::faults()
{
    QFETCH(QStringList, simArgs);
    QFETCH(QString, op);
    QFETCH(QString, kill);
    QFETCH(QString, end);
    QFETCH(bool, closeEarly);

    SimServer sim;
    QVERIFY(sim.start(simArgs));
    mapPort(kPort, sim.path);
    TSweepRecord sweep;
    RecordingUi ui;
    TVNADevice device(sweep, ui, '.');
    TMeasurementControl control(device, ui);
    QVERIFY(device.ConnectPort(kPort));
    QSignalSpy lost(&device, &TVNADevice::linkLost);
    QSignalSpy plotted(&control, &TMeasurementControl::plotRequested);
    QSignalSpy fields(&control, &TMeasurementControl::frequencyFieldsChanged);
    QSignalSpy getData(&control, &TMeasurementControl::getDataEnabledChanged);

    bool killed = false;
    const auto vanish = [&] {
        if (!killed)
            sim.vanish();
        killed = true;
    };
    if (kill == "before" || kill == "idle") {
        vanish();
        QVERIFY(sim.process().waitForFinished(5000));
        // idle: the program notices by itself and says so before any click
        if (kill == "idle") {
            QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 1, 5000);
            QCOMPARE(ui.texts(), std::vector<std::string>{lost[0][0].toString().toStdString()});
            QVERIFY(!device.IsOpen());
        }
    } else if (kill.startsWith("data")) {
        // some samples of the trace are in, the rest is still to come
        const std::uint8_t kind = kill == "data 0" ? kCmdData0 : kCmdData1;
        auto* watch = new QTimer(&device);
        watch->setInterval(5);
        connect(watch, &QTimer::timeout, &device, [&, kind] {
            if (device.State.CmdKind == kind && device.State.RxCount >= 20)
                vanish();
        });
        watch->start();
    } else if (kill == "save") {
        ui.onMessage = [&] {
            if (ui.messages.back().kind == DlgKind::Confirmation)
                QTimer::singleShot(60, &device, vanish);
        };
    }

    Heartbeat beat;
    beat.start();
    if (op == "cycle")
        control.btGetDataClick();
    else if (op == "save")
        control.btSaveSettingsClick();
    else
        control.brReadFrqClick();
    const qint64 took = beat.elapsed();
    const qint64 gap = beat.stop();
    ui.onMessage = nullptr;
    m_figures << QStringLiteral("%1: %2 after %3 ms (limit %4 ms), largest heartbeat gap %5 ms%6")
                     .arg(QTest::currentDataTag(), end)
                     .arg(took)
                     .arg(limitMs(op) + 1000)
                     .arg(gap)
                     .arg(lost.isEmpty() ? QString() : " \"" + lost[0][0].toString() + "\"");

    QVERIFY2(took <= limitMs(op) + 1000, qPrintable(QString::number(took)));
    QVERIFY2(gap <= 100, qPrintable(QString::number(gap)));
    if (op == "cycle") {
        // the button is back whenever a cycle ran; none runs on a port known to be gone
        QCOMPARE(getData.isEmpty(), end == "not connected");
        if (!getData.isEmpty())
            QCOMPARE(getData.last()[0].toBool(), true);
        QCOMPARE(plotted.size(), end == "complete" ? 1 : 0);
    }
    if (end == "lost" || end == "not connected") {
        QCOMPARE(lost.size(), 1);
        const QString text = lost[0][0].toString();
        // the port as the user knows it, then what the serial layer said
        QVERIFY2(text.startsWith(kPortLabel + ": ") && text.size() > kPortLabel.size() + 2, qPrintable(text));
        QVERIFY(!device.IsOpen());
        QVERIFY(device.PortLabel().isEmpty());
        std::vector<std::string> expected;
        if (op == "save")
            expected.push_back("save configuration in device ?");
        expected.push_back(text.toStdString());
        if (end == "not connected")
            expected.push_back("com port not open");
        QCOMPARE(ui.texts(), expected);
        QCOMPARE(ui.messages.back().kind, end == "lost" ? DlgKind::Error : DlgKind::Warning);
        if (kill.startsWith("data")) {
            // it went in the middle of the trace: part of it had come
            QCOMPARE(device.State.CmdKind, kill == "data 0" ? kCmdData0 : kCmdData1);
            QVERIFY2(device.State.RxCount >= 20 && device.State.RxCount < SweepPoints,
                     qPrintable(QString::number(device.State.RxCount)));
        } else if (kill == "save") {
            QCOMPARE(device.State.CmdKind, kCmdSave);
            QCOMPARE(device.State.RxDone, false);
        }
    } else {
        QCOMPARE(lost.size(), 0);
        QVERIFY(device.IsOpen());
        if (op == "cycle") {
            QVERIFY(ui.messages.empty());
            QCOMPARE(hasLine(ui.log, "error data "), end == "timeout");
            if (end == "complete")
                QVERIFY(SampleError(sweep, SimAnalyser()) < kSampleTolerance);
        } else if (op == "save") {
            QCOMPARE(ui.texts().back(),
                     std::string(end == "complete" ? "configuration saved" : "error saving configuration"));
        } else {
            QCOMPARE(fields.size(), 1);
            QCOMPARE(fields[0][0].toString(), QString("error"));
        }
    }

    if (closeEarly) {
        // The user picks another port while the late reply is still on its way;
        // it lands in a line nobody holds and must reach nothing, not even the
        // next connection to the same analyser.
        QVERIFY(!device.ConnectPort(kMissingPort));
        QVERIFY(!device.IsOpen());
        device.WaitPumping(800);
        QVERIFY(device.ConnectPort(kPort));
        device.WaitPumping(100);
        QCOMPARE(device.State.RxDone, false);
        QCOMPARE(sweep.StartFreq, kDefaultStartFreq);
        QCOMPARE(sweep.StopFreq, kDefaultStopFreq);
        QCOMPARE(lost.size(), 0);
    }

    // Connecting again works: to the same analyser where it is still there,
    // and a whole cycle against a sound one where the old one died or misbehaves.
    if (!killed) {
        QVERIFY(device.ConnectPort(kPort));
        QCOMPARE(device.PortLabel(), kPortLabel);
    }
    sim.stop();
    SimServer fresh;
    QVERIFY(fresh.start({}));
    mapPort(kPort, fresh.path);
    ui.messages.clear();
    lost.clear();
    plotted.clear();
    QVERIFY(device.ConnectPort(kPort));
    QCOMPARE(device.PortLabel(), kPortLabel);
    control.btGetDataClick();
    QCOMPARE(plotted.size(), 1);
    QVERIFY(SampleError(sweep, SimAnalyser()) < kSampleTolerance);
    QVERIFY(ui.messages.empty());
    QCOMPARE(lost.size(), 0);
}

QTEST_GUILESS_MAIN(TestFaultTable)
#include "test_faulttable.moc"
