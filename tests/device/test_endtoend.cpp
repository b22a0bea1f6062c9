// The real serial port on a pseudo-terminal served by velquor-sim: bytes on
// the wire, replies through the real splitter and parser, and an analyser that
// goes away in the middle of a reply.
#include "data/settings.h"
#include "device/measurementcontrol.h"
#include "device/vnadevice.h"
#include "devicetesting.h"
#include "tests/simprocess.h"

#include <QtTest>

#include <csignal>

namespace {

// The bytes one FetchSweep writes: the range is asked for before, between and around the two
// traces, and each line ends in \n\r, not \r\n. Tests compare the whole record, so an added or
// reordered query shows up here.
const std::string kCycle = "sweep\n\rsweep\n\rdata 0\n\rsweep\n\rdata 1\n\r";

// velquor-sim that records every byte it receives.
class SimProcess : public SimServer {
public:
    bool start(QStringList args = {})
    {
        args << "--record" << record();
        return SimServer::start(args);
    }
    QString record() const { return m_dir.filePath("received.bin"); }
    // A record that can't be opened reads as empty, so a comparison with expected bytes fails
    // instead of stopping the test.
    QByteArray received() const
    {
        QFile f(record());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
};

// velquor-sim behind COM 7 and a device connected to it.
struct PtyRig {
    bool start(const QStringList& args)
    {
        if (!sim.start(args))
            return false;
        // The path is known only once the simulator has started, and ConnectPort(7) needs the
        // entry in place, so the order of these three steps is fixed.
        WriteIniString("ports", "7", sim.path.toStdString());
        return device.ConnectPort(7);
    }
    // The order matters twice: the tests unpack the members by position, and device, which holds
    // references to sweep and ui, must be built last and destroyed first.
    SimProcess sim;
    TSweepRecord sweep;
    RecordingUi ui;
    TVNADevice device{sweep, ui, '.'};
};

}   // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(kSimProgram), qPrintable(kSimProgram));
        QVERIFY(m_ini.isValid());
        SetProgramPath(m_ini.filePath("velquor").toStdString());
    }
    // Qt forgets this setting after each test function, so it is set again before every one.
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }
    void dataOverThePseudoTerminal();
    void cyclesAcrossCloseAndReopen();
    void repliesToAnEarlierConnectionAreDropped();
    void analyserGoesAway_data();
    void analyserGoesAway();
    void stopsCleanlyAndRemovesItsLink();

private:
    QTemporaryDir m_ini;
};

void TestEndToEnd::dataOverThePseudoTerminal()
{
    PtyRig rig;
    QVERIFY(rig.start({}));
    auto& [sim, sweep, ui, device] = rig;
    QCOMPARE(device.PortLabel(), QString("COM 7"));
    QVERIFY(device.FetchTrace(0));
    QCOMPARE(device.State.RxCount, SweepPoints);
    QCOMPARE(sim.received(), QByteArray("sweep\n\rdata 0\n\r"));
    // A second analyser, in this process, gives the expected values; it must start with the same
    // default range as the spawned one.
    SimAnalyser model;
    for (int i = 0; i < SweepPoints; ++i) {
        std::complex<double> s11, s21;
        SimAnalyser::Response(double(model.pointHz(i)), s11, s21);
        QVERIFY(std::abs(device.Received().S11Data[i].re - s11.real()) < 1e-7);
        QVERIFY(std::abs(device.Received().S11Data[i].im - s11.imag()) < 1e-7);
    }
    QCOMPARE(sweep.S11Data[0].re, 0.0f);   // one trace is not a whole sweep
    QCOMPARE(ui.log.front(), std::string("connected"));
    QVERIFY(ui.messages.empty());
}

void TestEndToEnd::cyclesAcrossCloseAndReopen()
{
    PtyRig rig;
    QVERIFY(rig.start({}));
    auto& [sim, sweep, ui, device] = rig;
    device.SendSweep("433.92", "3000");
    QVERIFY(device.FetchSweep());
    // Both limits are exact as float: 3000000000 is 5859375 * 2^9 and 433920000 is 211875 * 2^11,
    // so nothing is lost to rounding.
    QCOMPARE(sweep.StopFreq, 3000000000.0f);
    // the program closes and opens the port again: the analyser is still there
    QVERIFY(device.ConnectPort(7));
    QVERIFY(device.FetchSweep());
    QCOMPARE(sweep.StartFreq, 433920000.0f);
    // The range is sent once, and the second cycle still finds it. Reopening the port adds no
    // bytes of its own.
    QCOMPARE(sim.received(), QByteArray::fromStdString("sweep 433920000 3000000000\n\r\n\r" + kCycle + kCycle));
    QVERIFY(ui.messages.empty());
}

void TestEndToEnd::repliesToAnEarlierConnectionAreDropped()
{
    PtyRig rig;
    QVERIFY(rig.start({"--target", "data 0", "--delay", "100"}));
    auto& [sim, sweep, ui, device] = rig;
    // Written past the device's own fetch, so nothing waits for the reply, due 100 ms later.
    QVERIFY(device.Link()->write("data 0\n\r"));
    WriteIniString("ports", "8", "/nonexistent/tty");
    QVERIFY(!device.ConnectPort(8));   // closed while the reply is on its way
    // Longer than the 100 ms delay, so the reply falls due while no port is open.
    device.WaitPumping(300);
    QVERIFY(device.ConnectPort(7));
    // Poses as a fetch waiting for data 1, so that a leftover sample could be counted; RxCount
    // must stay 0.
    device.State.CmdKind = kCmdData1;
    device.WaitPumping(100);
    QCOMPARE(device.State.RxCount, 0);
    QVERIFY(device.FetchTrace(1));
}

void TestEndToEnd::analyserGoesAway_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("killed while data 1 is awaited") << "kill";
    QTest::newRow("gone after 40 samples of data 1") << "vanish";
}

void TestEndToEnd::analyserGoesAway()
{
    QFETCH(QString, how);
    PtyRig rig;
    auto& [sim, sweep, ui, device] = rig;
    TMeasurementControl control(device, ui);
    QSignalSpy lost(&device, &TVNADevice::linkLost);
    QSignalSpy plots(&control, &TMeasurementControl::plotRequested);
    QVERIFY(rig.start(how == "kill" ? QStringList{"--target", "data 1", "--delay", "800"}
                                    : QStringList{"--target", "data 1", "--vanish-after", "41"}));
    // Progress at 101 means data 0 is complete. The kill 100 ms later falls inside the 800 ms
    // delay of data 1, so the link drops while the fetch is waiting.
    connect(&device, &TVNADevice::progressChanged, this, [&](const QString& text) {
        if (text.startsWith("fetching 101/") && how == "kill")
            QTimer::singleShot(100, this, [&] { rig.sim.process().kill(); });
    });
    control.btStartAutoClick();
    // Called directly, the tick runs its cycle before returning, so the checks below need no
    // waiting.
    control.Timer1Timer();
    QCOMPARE(plots.size(), 0);
    QCOMPARE(lost.size(), 1);
    QVERIFY2(lost[0][0].toString().startsWith("COM 7: "), qPrintable(lost[0][0].toString()));
    QCOMPARE(int(ui.messages.size()), 1);
    QCOMPARE(ui.messages[0].kind, DlgKind::Error);
    QVERIFY(!device.IsOpen());
    QVERIFY(!control.AutoMode());
    // With the timer still running, each later tick would try the lost port again.
    QVERIFY(!control.Timer1.isActive());
    if (how == "vanish")
        QCOMPARE(device.State.RxCount, 40);
    // waitForFinished returns false for a process that has already ended, hence the check first.
    if (sim.process().state() != QProcess::NotRunning)
        QVERIFY(sim.process().waitForFinished(5000));
}

void TestEndToEnd::stopsCleanlyAndRemovesItsLink()
{
    QTemporaryDir dir;
    const QString link = dir.filePath("nanovna");
    SimProcess sim;
    QVERIFY(sim.start({"--link", link}));
    QCOMPARE(QFileInfo(link).symLinkTarget(), sim.path);
    ::kill(pid_t(sim.process().processId()), SIGINT);
    QVERIFY(sim.process().waitForFinished(5000));
    // Death by an unhandled SIGINT would count as CrashExit; NormalExit with code 0 shows the
    // simulator caught it and shut down itself.
    QCOMPARE(sim.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.process().exitCode(), 0);
    // isSymLink looks at the link itself; exists() would follow it and miss one left dangling.
    QVERIFY(!QFileInfo(link).isSymLink());
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "test_endtoend.moc"
