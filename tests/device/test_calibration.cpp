// The analyser's calibration, slots and bandwidth: the replies read as text,
// and the commands against the simulated analyser on a clock that moves only
// when the device waits.
#include "device/calibration.h"
#include "device/vnadevice.h"
#include "devicetesting.h"

#include <QtTest>

namespace {

struct Rig : SimRig {
    explicit Rig(SimModel model = SimModel::H4) { DetectAs(model); }
};

TFirmwareInfo firmwareOf(int maxPoints, const std::string& model = {})
{
    TFirmwareInfo f;
    f.known = true;
    f.maxPoints = maxPoints;
    f.model = model;
    return f;
}

} // namespace

class TestCalibration : public QObject {
    Q_OBJECT
private slots:
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }
    void calStateText_data();
    void calStateText();
    void slotCounts_data();
    void slotCounts();
    void bandwidthText_data();
    void bandwidthText();
    void stepDeadlineGrowsWithPointsAndNarrowBandwidth();
    void stepsWaitForTheMeasurement_data();
    void stepsWaitForTheMeasurement();
    void stepRefusedOrLate();
    void recallBringsTheSlotsRange();
    void emptySlotLoadsTheDefaults();
    void bandwidthReadAndSet();
    void classicAnalyserShowsNoState();
};

void TestCalibration::calStateText_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QStringList>("standards");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("ranged");
    QTest::addColumn<qulonglong>("start");
    QTest::addColumn<qulonglong>("stop");
    QTest::addColumn<int>("points");
    QTest::newRow("factory") << QStringList{"standards: open short load isoln thru", "correction: on",
                                            "range: 100000 900000000 101"}
                             << true << QStringList{"open", "short", "load", "isoln", "thru"} << true << true
                             << 100000ull << 900000000ull << 101;
    QTest::newRow("reset") << QStringList{"standards: none", "correction: off"} << true << QStringList{} << false
                           << false << 0ull << 0ull << 0;
    QTest::newRow("taken, not done") << QStringList{"standards: open short", "correction: off"} << true
                                     << QStringList{"open", "short"} << false << false << 0ull << 0ull << 0;
    QTest::newRow("range with a bad number")
        << QStringList{"standards: load", "correction: on", "range: 1000 2x00 51"} << true << QStringList{"load"}
        << true << false << 0ull << 0ull << 0;
    QTest::newRow("another firmware's words") << QStringList{"value = 0x1f"} << false << QStringList{} << false
                                              << false << 0ull << 0ull << 0;
    QTest::newRow("unknown command") << QStringList{"cal?"} << false << QStringList{} << false << false << 0ull
                                     << 0ull << 0;
}

void TestCalibration::calStateText()
{
    QFETCH(QStringList, lines);
    std::vector<std::string> in;
    for (const QString& l : lines)
        in.push_back(l.toStdString());
    const TCalState s = ParseCalState(in);
    QFETCH(bool, known);
    QCOMPARE(s.known, known);
    QStringList got;
    for (const std::string& n : s.standards)
        got << QString::fromStdString(n);
    QTEST(got, "standards");
    QTEST(s.correctionOn, "on");
    QTEST(s.hasRange, "ranged");
    if (s.hasRange) {
        QTEST(qulonglong(s.startHz), "start");
        QTEST(qulonglong(s.stopHz), "stop");
        QTEST(s.points, "points");
        QVERIFY(s.Covers(100000, 900000000, 101));
        QVERIFY(s.Covers(1e6, 2e6, 51));
        QVERIFY(!s.Covers(50000, 900000000, 101));
        QVERIFY(!s.Covers(100000, 900000001, 101));
        QVERIFY(!s.Covers(100000, 900000000, 201));
    }
}

void TestCalibration::slotCounts_data()
{
    QTest::addColumn<int>("maxPoints");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("usage");
    QTest::addColumn<int>("slots");
    QTest::newRow("classic, no usage") << 101 << "" << "" << 5;
    QTest::newRow("classic usage without range") << 101 << "" << "usage: recall {id}" << 5;
    QTest::newRow("401 points, no usage") << 401 << "" << "" << 7;
    QTest::newRow("H4 by name") << 101 << "NanoVNA-H 4" << "" << 7;
    QTest::newRow("usage says") << 101 << "" << "usage: recall 0..6" << 7;
    QTest::newRow("usage says fewer") << 401 << "" << "usage: save 0..2" << 3;
}

void TestCalibration::slotCounts()
{
    QFETCH(int, maxPoints);
    QFETCH(QString, model);
    QFETCH(QString, usage);
    std::vector<std::string> lines;
    if (!usage.isEmpty())
        lines.push_back(usage.toStdString());
    QTEST(CalSlotCount(firmwareOf(maxPoints, model.toStdString()), lines), "slots");
}

void TestCalibration::bandwidthText_data()
{
    QTest::addColumn<int>("maxPoints");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("choices");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("fromTable");
    QTest::newRow("usage lists them")
        << 401
        << QStringList{"usage: bandwidth {0..7} 0=8000Hz 1=4000Hz 2=2000Hz 3=1000Hz 4=333Hz 5=100Hz 6=30Hz 7=10Hz",
                       "bandwidth 3 (1000Hz)"}
        << "0=8000 1=4000 2=2000 3=1000 4=333 5=100 6=30 7=10" << 3 << false;
    QTest::newRow("bare usage, 401-point table") << 401 << QStringList{"usage: bandwidth {0..7}", "bandwidth 5 (100Hz)"}
                                                 << "0=8000 1=4000 2=2000 3=1000 4=333 5=100 6=30 7=10" << 5 << true;
    QTest::newRow("nothing, 101-point table") << 101 << QStringList{} << "0=4000 1=2000 2=1000 3=333 4=100 5=30 6=10"
                                              << -1 << true;
    QTest::newRow("odd entries skipped") << 401 << QStringList{"usage: bandwidth {0..2} 0=500Hz x=3Hz 2=Hz 1=50Hz"}
                                         << "0=500 1=50" << -1 << false;
}

void TestCalibration::bandwidthText()
{
    QFETCH(int, maxPoints);
    QFETCH(QStringList, lines);
    std::vector<std::string> in;
    for (const QString& l : lines)
        in.push_back(l.toStdString());
    const TBandwidthInfo info = ParseBandwidth(firmwareOf(maxPoints), in);
    QStringList got;
    for (const TBandwidthChoice& c : info.choices)
        got << QStringLiteral("%1=%2").arg(c.index).arg(c.hz);
    QTEST(got.join(' '), "choices");
    QTEST(info.current, "current");
    QTEST(info.fromTable, "fromTable");
}

void TestCalibration::stepDeadlineGrowsWithPointsAndNarrowBandwidth()
{
    QCOMPARE(CalStepTimeoutMs(101, 1000), 10000 + 4 * 101 * 2);
    QVERIFY(CalStepTimeoutMs(401, 1000) > CalStepTimeoutMs(101, 1000));
    // 401 points at 10 Hz: four sweeps of 40 s each at least
    QVERIFY(CalStepTimeoutMs(401, 10) >= 4 * 401 * 100);
    QVERIFY(CalStepTimeoutMs(401, 0) >= CalStepTimeoutMs(401, 10));
}

void TestCalibration::stepsWaitForTheMeasurement_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("sent");
    QTest::newRow("open") << int(CalStep::Open) << "cal open\r";
    QTest::newRow("short") << int(CalStep::Short) << "cal short\r";
    QTest::newRow("load") << int(CalStep::Load) << "cal load\r";
    QTest::newRow("isolation") << int(CalStep::Isolation) << "cal isoln\r";
    QTest::newRow("thru") << int(CalStep::Thru) << "cal thru\r";
}

void TestCalibration::stepsWaitForTheMeasurement()
{
    QFETCH(int, step);
    Rig rig;
    rig.sim->setSweepTimeMs(2500);
    const std::int64_t before = rig.clock->NowMs();
    const TCalResult r = RunCalStep(rig.device, CalStep(step), 101, 1000);
    QVERIFY2(r.ok, r.message.c_str());
    QTEST(QString::fromStdString(rig.sim->received()), "sent");
    // it returned only once the analyser had measured
    QVERIFY(rig.clock->NowMs() - before >= 2500);
}

void TestCalibration::stepRefusedOrLate()
{
    Rig rig;
    // a measurement longer than the deadline: said in words, with the time waited
    rig.sim->setSweepTimeMs(60000);
    TCalResult r = RunCalStep(rig.device, CalStep::Load, 101, 1000);
    QVERIFY(!r.ok);
    QCOMPARE(QString::fromStdString(r.message), QStringLiteral("the analyser did not finish cal load within 11 s"));
    rig.sim->setSweepTimeMs(0);
    rig.device.WaitPumping(61000);   // the late reply comes and goes
    r = RunCal(rig.device, "bogus");
    QVERIFY(!r.ok);
    QCOMPARE(QString::fromStdString(r.message),
             QStringLiteral("the analyser refused cal bogus: usage: cal [load|open|short|thru|isoln|done|reset|on|off]"));
    r = SaveSlot(rig.device, 9);
    QCOMPARE(QString::fromStdString(r.message), QStringLiteral("the analyser refused save 9: usage: save 0..6"));
}

void TestCalibration::recallBringsTheSlotsRange()
{
    Rig rig;
    const std::string set = "sweep 1000000 30000000 201\r";
    rig.sim->receive(set);
    QVERIFY(SaveSlot(rig.device, 3).ok);
    rig.sim->receive("sweep 2000000 4000000 101\r");
    QVERIFY(rig.device.ReadSweep());
    QCOMPARE(rig.device.RangeStopHz(), 4e6);
    rig.sim->clearReceived();
    const TCalResult r = RecallSlot(rig.device, 3);
    QVERIFY2(r.ok, r.message.c_str());
    QCOMPARE(QString::fromStdString(rig.sim->received()), QStringLiteral("recall 3\rsweep\n\r"));
    QCOMPARE(rig.device.RangeStartHz(), 1e6);
    QCOMPARE(rig.device.RangeStopHz(), 30e6);
}

void TestCalibration::emptySlotLoadsTheDefaults()
{
    Rig rig;
    rig.sim->receive("sweep 2000000 4000000 101\r");
    const TCalResult r = RecallSlot(rig.device, 5);
    QVERIFY(!r.ok);
    QCOMPARE(QString::fromStdString(r.message), QStringLiteral("slot 5 holds nothing: the analyser loaded its defaults"));
    QCOMPARE(rig.device.RangeStartHz(), 1e5);
    QCOMPARE(rig.device.RangeStopHz(), 9e8);
    TCalState state;
    QVERIFY(ReadCalState(rig.device, state));
    QVERIFY(!state.Calibrated());
}

void TestCalibration::bandwidthReadAndSet()
{
    Rig rig;
    TBandwidthInfo info;
    QVERIFY(ReadBandwidth(rig.device, info));
    QCOMPARE(info.current, 3);
    QCOMPARE(int(info.choices.size()), 8);
    QVERIFY(SetBandwidth(rig.device, 5).ok);
    QCOMPARE(rig.sim->bandwidthHz(), 100);
    QVERIFY(ReadBandwidth(rig.device, info));
    QCOMPARE(info.current, 5);
    const TCalResult bad = SetBandwidth(rig.device, 9);
    QVERIFY(!bad.ok);
    QCOMPARE(rig.sim->bandwidthHz(), 100);
}

void TestCalibration::classicAnalyserShowsNoState()
{
    // its help does not list cal: nothing is asked, nothing is shown
    Rig rig(SimModel::Classic);
    TCalState state;
    QVERIFY(!ReadCalState(rig.device, state));
    TBandwidthInfo info;
    QVERIFY(!ReadBandwidth(rig.device, info));
    QCOMPARE(QString::fromStdString(rig.sim->received()), QString());
    QCOMPARE(CalSlotCount(rig.device.Firmware()), 5);
}

QTEST_GUILESS_MAIN(TestCalibration)
#include "test_calibration.moc"
