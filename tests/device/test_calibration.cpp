// The analyser's calibration, slots and bandwidth: the replies read as text,
// and the commands against the simulated analyser on a clock that moves only
// when the device waits.
#include "device/calibration.h"
#include "protocol/firmware/families.h"
#include "device/vnadevice.h"
#include "devicetesting.h"

#include <QtTest>

namespace {

// Adds a detection to the plain rig, so each test starts with a device that knows the model's
// commands and with an empty record of received bytes. Tests can therefore compare that record in
// full with what one call should send.
struct Rig : SimRig {
    explicit Rig(SimModel model = SimModel::H4) { DetectAs(model); }
};

std::vector<std::string> stdLines(const QStringList& lines)
{
    std::vector<std::string> in;
    for (const QString& l : lines)
        in.push_back(l.toStdString());
    return in;
}

}   // namespace

// The parsing and deadline tests need no analyser. The others call the calibration functions on a
// rig and check the result, its message, the bytes sent or the range and bandwidth the device
// holds afterwards.
class TestCalibration : public QObject {
    Q_OBJECT
private slots:
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }
    void calStateLine_data();
    void calStateLine();
    void bandwidthReply_data();
    void bandwidthReply();
    void stepDeadlineGrowsWithPointsAndNarrowBandwidth();
    void stepsWaitForTheMeasurement_data();
    void stepsWaitForTheMeasurement();
    void stepRefusedOrLate();
    void recallBringsTheSlotsRange();
    void emptySlotRecall_data();
    void emptySlotRecall();
    void bandwidthReadAndSet();
    void classicAnalyserShowsNoState();
};

// clang-format off
void TestCalibration::calStateLine_data()
{
    // `cal` prints one line of the state bits' names, each followed by a blank
    QTest::addColumn<QStringList>("lines");
    // This column says whether the reply could be read, not whether there is a calibration: an
    // empty reply is known with everything off, while an error echo or another layout is not
    // known.
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("standards");
    QTest::addColumn<QString>("terms");
    QTest::addColumn<bool>("on");
    QTest::newRow("full calibration, applied") << QStringList{"load isoln Es Er Et cal'ed "} << true << "load isoln"
                                               << "Es Er Et" << true;
    QTest::newRow("nothing set: an empty line") << QStringList{} << true << "" << "" << false;
    QTest::newRow("standards taken, not done") << QStringList{"load open short "} << true << "load open short" << ""
                                               << false;
    QTest::newRow("switched off") << QStringList{"load isoln Es Er Et "} << true << "load isoln" << "Es Er Et"
                                  << false;
    // There is no trailing blank here, unlike the rows above, and the last word must still be
    // found.
    QTest::newRow("every bit") << QStringList{"load open short thru isoln Es Er Et cal'ed"} << true
                               << "load open short thru isoln" << "Es Er Et" << true;
    QTest::newRow("unknown command") << QStringList{"cal?"} << false << "" << "" << false;
    QTest::newRow("another firmware's lines") << QStringList{"standards: open", "correction: on"} << false << ""
                                              << "" << false;
    // One strange word rejects the whole line: load and cal'ed are not reported, although both are
    // valid on their own.
    QTest::newRow("a word no firmware prints") << QStringList{"load cal'ed interpolated "} << false << "" << ""
                                               << false;
}
// clang-format on

void TestCalibration::calStateLine()
{
    QFETCH(QStringList, lines);
    // The same table is run through each family, so one that brings its own ParseCal is held to
    // the same results.
    for (const TFirmwareFamily* family : Families()) {
        const TCalState s = family->ParseCal(stdLines(lines));
        QTEST(s.known, "known");
        const auto joined = [](const std::vector<std::string>& words) {
            QStringList l;
            for (const std::string& w : words)
                l << QString::fromStdString(w);
            return l.join(' ');
        };
        QTEST(joined(s.standards), "standards");
        QTEST(joined(s.terms), "terms");
        QTEST(s.correctionOn, "on");
        // the range is not in the line: only what the program knows covers it
        QVERIFY(!s.hasRange);
        // With no range known, Covers has nothing to compare the sweep with and answers by the
        // correction alone.
        QCOMPARE(s.Covers(1e5, 9e8, 101), s.correctionOn);
    }
}

void TestCalibration::bandwidthReply_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("currentHz");
    QTest::addColumn<QString>("choices");   // divider=hertz
    // The hertz are base / (divider + 1), rounded down. Divider 3 at 1000 Hz gives a base of 4 *
    // 1000 = 4000, and from that base divider 11 stands for 4000 / 12 = 333.
    QTest::newRow("default on a 4 kHz build") << QStringList{"bandwidth 3 (1000Hz)"} << true << 4000 << 1000
                                              << "0=4000 1=2000 3=1000 11=333 39=100 132=30 399=10";
    QTest::newRow("an 8 kHz build") << QStringList{"bandwidth 7 (1000Hz)"} << true << 8000 << 1000
                                    << "0=8000 1=4000 3=2000 7=1000 23=333 79=100 266=29";
    // 132 * 30 is 3960 and not 4000, because 4000 / 132 = 30.3 is printed as 30; the parser has to
    // allow for that loss. Divider 131 joins the list beside 132, although both show 30 Hz, so the
    // current setting is among the choices.
    QTest::newRow("the firmware's own 30 Hz divider") << QStringList{"bandwidth 131 (30Hz)"} << true << 4000 << 30
                                                      << "0=4000 1=2000 3=1000 11=333 39=100 131=30 132=30 399=10";
    // Here the loss is larger: 512 * 7 = 3584 must still lead to a base of 4000.
    QTest::newRow("narrowest") << QStringList{"bandwidth 511 (7Hz)"} << true << 4000 << 7
                               << "0=4000 1=2000 3=1000 11=333 39=100 132=30 399=10 511=7";
    QTest::newRow("not a reply") << QStringList{"bandwidth?"} << false << 0 << 0 << "";
    // A number broken by a stray letter rejects the reply and leaves base, hertz and choices
    // empty.
    QTest::newRow("garbled") << QStringList{"bandwidth 3 (10x0Hz)"} << false << 0 << 0 << "";
}

void TestCalibration::bandwidthReply()
{
    QFETCH(QStringList, lines);
    TBandwidthInfo info;
    const bool read = NanoVNADFamily().ParseBandwidth(stdLines(lines), info);
    QTEST(read, "read");
    QTEST(info.baseHz, "base");
    QTEST(info.currentHz, "currentHz");
    QStringList got;
    for (const TBandwidthChoice& c : info.choices)
        got << QStringLiteral("%1=%2").arg(c.value).arg(c.hz);
    QTEST(got.join(' '), "choices");
    // the original firmware cannot be asked: its choices are the hertz its command takes
    TBandwidthInfo none;
    QVERIFY(!OriginalFamily().ParseBandwidth(stdLines(lines), none));
    QStringList original;
    for (const TBandwidthChoice& c : OriginalFamily().BandwidthChoices(none))
        original << OriginalFamily().BandwidthCommand(c).c_str();
    QCOMPARE(original.join(','),
             QStringLiteral("bandwidth 1000,bandwidth 300,bandwidth 100,bandwidth 30,bandwidth 10"));
}

void TestCalibration::stepDeadlineGrowsWithPointsAndNarrowBandwidth()
{
    // A fixed 10 s plus four sweeps at 2 ms a point: 10000 + 4 * 101 * 2 = 10808 ms.
    QCOMPARE(CalStepTimeoutMs(101, 1000), 10000 + 4 * 101 * 2);
    QVERIFY(CalStepTimeoutMs(401, 1000) > CalStepTimeoutMs(101, 1000));
    // 401 points at 10 Hz: four sweeps of 40 s each at least
    QVERIFY(CalStepTimeoutMs(401, 10) >= 4 * 401 * 100);
    // A bandwidth of 0 gives nothing to reckon with, so the deadline must be no shorter than for
    // 10 Hz, or a slow measurement would be given up too early.
    QVERIFY(CalStepTimeoutMs(401, 0) >= CalStepTimeoutMs(401, 10));
}

void TestCalibration::stepsWaitForTheMeasurement_data()
{
    // Held as an int, which Qt Test can store without registering the enum; the test casts it back
    // to CalStep.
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
    // Well inside the 10808 ms that 101 points at 1000 Hz allow, so the step has to wait for the
    // analyser and still succeed.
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
    // Rounds up to whole seconds as the message does; 10808 ms, for example, reads as 11 s.
    const int limitS = (CalStepTimeoutMs(rig.device, 101) + 999) / 1000;
    QCOMPARE(QString::fromStdString(r.message),
             QStringLiteral("the analyser did not finish cal load within %1 s").arg(limitS));
    rig.sim->setSweepTimeMs(0);
    // The step has given up, but its reply is still on the clock's timeline. Waiting past the 60 s
    // lets it arrive here, where it cannot be read as the answer to the next command.
    rig.device.WaitPumping(61000);   // the late reply comes and goes
    r = RunCal(rig.device, "bogus");
    QVERIFY(!r.ok);
    QCOMPARE(
        QString::fromStdString(r.message),
        QStringLiteral("the analyser refused cal bogus: usage: cal [load|open|short|thru|isoln|done|on|off|reset]"));
    r = SaveSlot(rig.device, 9);
    QCOMPARE(QString::fromStdString(r.message), QStringLiteral("the analyser refused save 9: usage: save 0..6"));
}

void TestCalibration::recallBringsTheSlotsRange()
{
    Rig rig;
    const std::string set = "sweep 1000000 30000000 201\r";
    rig.sim->receive(set);
    QVERIFY(SaveSlot(rig.device, 3).ok);
    // A second range, read by the device, makes sure that the 30 MHz found later come from the
    // slot and are not left over from before.
    rig.sim->receive("sweep 2000000 4000000 101\r");
    QVERIFY(rig.device.ReadSweep());
    QCOMPARE(rig.device.RangeStopHz(), 4e6);
    rig.sim->clearReceived();
    const TCalResult r = RecallSlot(rig.device, 3);
    QVERIFY2(r.ok, r.message.c_str());
    // The device asks for the range after the recall; without that question it would go on working
    // with 2 to 4 MHz.
    QCOMPARE(QString::fromStdString(rig.sim->received()), QStringLiteral("recall 3\rsweep\n\r"));
    QCOMPARE(rig.device.RangeStartHz(), 1e6);
    QCOMPARE(rig.device.RangeStopHz(), 30e6);
}

void TestCalibration::emptySlotRecall_data()
{
    // Recalling an empty slot counts as a failure in all three rows, but what follows differs. The
    // first two models keep the range set just before and stay calibrated, while the original
    // firmware ends on its default range up to 900 MHz with no calibration.
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("message");
    QTest::addColumn<qulonglong>("stop");   // the range after it
    QTest::addColumn<bool>("calibrated");
    // NanoVNA-D/H load nothing (data_storage.c:103-107); the original firmware its defaults (flash.c:194-196)
    QTest::newRow("NanoVNA-H") << int(SimModel::NanoVNAH4) << "slot 6 holds no calibration; nothing was loaded"
                               << 4000000ull << true;
    QTest::newRow("NanoVNA-D") << int(SimModel::NanoVNAD) << "slot 4 holds no calibration; nothing was loaded"
                               << 4000000ull << true;
    QTest::newRow("original") << int(SimModel::Original) << "slot 4 was empty; the analyser loaded its defaults"
                              << 900000000ull << false;
}

void TestCalibration::emptySlotRecall()
{
    QFETCH(int, model);
    Rig rig{SimModel(model)};
    rig.sim->receive("sweep 2000000 4000000\r");
    // The last slot, which this test never fills: a count of 7 gives slot 6 and a count of 5 gives
    // slot 4, the numbers in the expected messages.
    const int slot = SlotCount(rig.device) - 1;
    const TCalResult r = RecallSlot(rig.device, slot);
    QVERIFY(!r.ok);
    QTEST(QString::fromStdString(r.message), "message");
    // Asks the device and not the simulator, so a range changed by the recall must have reached
    // the program as well.
    QTEST(qulonglong(rig.device.RangeStopHz()), "stop");
    TCalState state;
    QVERIFY(ReadCalState(rig.device, state));
    QTEST(state.Calibrated(), "calibrated");
}

void TestCalibration::bandwidthReadAndSet()
{
    Rig rig;
    TBandwidthInfo info;
    QVERIFY(ReadBandwidth(rig.device, info));
    QCOMPARE(info.currentHz, 1000);
    QCOMPARE(int(info.choices.size()), 7);
    for (const TBandwidthChoice& c : info.choices) {
        const TCalResult r = SetBandwidth(rig.device, c);
        QVERIFY2(r.ok, r.message.c_str());
        // Both sides have to agree after each choice: the simulator's own bandwidth here and the
        // value the device remembers below.
        QCOMPARE(rig.sim->bandwidthHz(), c.hz);
        QCOMPARE(rig.device.BandwidthHz(), c.hz);
    }
    // a divider this build does not have: the analyser's answer says what it set
    const TCalResult bad = SetBandwidth(rig.device, TBandwidthChoice{600, 8000});
    QVERIFY(!bad.ok);
    QCOMPARE(QString::fromStdString(bad.message), QStringLiteral("the analyser set 44 Hz, not 8000 Hz"));
    QCOMPARE(rig.device.BandwidthHz(), 44);
}

void TestCalibration::classicAnalyserShowsNoState()
{
    // its help does not list cal: nothing is asked, nothing is shown
    Rig rig(SimModel::Classic);
    TCalState state;
    QVERIFY(!ReadCalState(rig.device, state));
    TBandwidthInfo info;
    QVERIFY(!ReadBandwidth(rig.device, info));
    // DetectAs cleared the record, so an empty one means that both reads gave up without sending a
    // byte.
    QCOMPARE(QString::fromStdString(rig.sim->received()), QString());
    QCOMPARE(SlotCount(rig.device), 5);
}

QTEST_GUILESS_MAIN(TestCalibration)
#include "test_calibration.moc"
