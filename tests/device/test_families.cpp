// Each firmware family through the real serial port on a pseudo-terminal,
// velquor-sim answering as that firmware's source does: detection, every
// bandwidth choice, the analyser's own sweep after fetches of other point
// counts, the calibration state line and the recall of an empty slot.
#include "data/settings.h"
#include "device/calibration.h"
#include "device/vnadevice.h"
#include "devicetesting.h"
#include "tests/simprocess.h"

#include <QtTest>

namespace {

struct PtyRig {
    bool start(const QString& model)
    {
        if (!sim.start({"--model", model}))
            return false;
        WriteIniString("ports", "7", sim.path.toStdString());
        if (!device.ConnectPort(7))
            return false;
        device.DetectFirmware();
        return device.IsOpen();
    }
    // The analyser's own sweep, as `sweep` says it.
    QString analyserSweep()
    {
        TCalResult r = RunDeviceCommand(device, "sweep");
        return r.ok && r.lines.size() == 1 ? QString::fromStdString(r.lines[0]) : QStringLiteral("(no answer)");
    }
    SimServer sim;
    TSweepRecord sweep;
    RecordingUi ui;
    TVNADevice device{sweep, ui, '.'};
};

const char* familyName(FamilyId id)
{
    switch (id) {
    case FamilyId::Classic: return "classic";
    case FamilyId::Original: return "original";
    case FamilyId::NanoVNAD: return "NanoVNA-D";
    case FamilyId::NanoVNAH: return "NanoVNA-H";
    }
    return "?";
}

}   // namespace

class TestFamilies : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(kSimProgram), qPrintable(kSimProgram));
        QVERIFY(m_ini.isValid());
        SetProgramPath(m_ini.filePath("velquor").toStdString());
    }
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }
    void detection_data();
    void detection();
    void everyBandwidthChoice_data();
    void everyBandwidthChoice();
    void analyserSweepAfterFetches_data();
    void analyserSweepAfterFetches();
    void calStateAndEmptySlot_data();
    void calStateAndEmptySlot();
    void cyclesApart();

private:
    QTemporaryDir m_ini;
};

// clang-format off
void TestFamilies::detection_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("maxPoints");
    QTest::addColumn<int>("slots");
    QTest::addColumn<int>("bandwidthHz");   // read at detection where the family can be asked
    QTest::newRow("classic") << "classic" << "classic" << 101 << 5 << 0;
    QTest::newRow("original") << "original" << "original" << 101 << 5 << 0;
    QTest::newRow("nanovna-d") << "nanovna-d" << "NanoVNA-D" << 101 << 5 << 1000;
    QTest::newRow("nanovna-d4") << "nanovna-d4" << "NanoVNA-D" << 401 << 7 << 1000;
    QTest::newRow("nanovna-h") << "nanovna-h" << "NanoVNA-H" << 101 << 5 << 1000;
    QTest::newRow("nanovna-h4") << "nanovna-h4" << "NanoVNA-H" << 401 << 7 << 1000;
    QTest::newRow("h4 is nanovna-h4") << "h4" << "NanoVNA-H" << 401 << 7 << 1000;
}
// clang-format on

void TestFamilies::detection()
{
    QFETCH(QString, model);
    PtyRig rig;
    QVERIFY(rig.start(model));
    QTEST(QString(familyName(rig.device.Family().Id())), "family");
    QTEST(rig.device.Limits().maxPoints, "maxPoints");
    QTEST(SlotCount(rig.device), "slots");
    QTEST(rig.device.BandwidthHz(), "bandwidthHz");
}

// clang-format off
void TestFamilies::everyBandwidthChoice_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("choices");
    QTest::newRow("original: hertz, never said") << "original" << "1000 300 100 30 10";
    QTest::newRow("nanovna-d: dividers of 4 kHz") << "nanovna-d" << "4000 2000 1000 333 100 30 10";
    QTest::newRow("nanovna-h4") << "nanovna-h4" << "4000 2000 1000 333 100 30 10";
}
// clang-format on

void TestFamilies::everyBandwidthChoice()
{
    QFETCH(QString, model);
    PtyRig rig;
    QVERIFY(rig.start(model));
    TBandwidthInfo info;
    QVERIFY(ReadBandwidth(rig.device, info));
    QStringList offered;
    for (const TBandwidthChoice& c : info.choices)
        offered << QString::number(c.hz);
    QTEST(offered.join(' '), "choices");
    for (const TBandwidthChoice& c : info.choices) {
        const TCalResult r = SetBandwidth(rig.device, c);
        QVERIFY2(r.ok, r.message.c_str());
        QCOMPARE(rig.device.BandwidthHz(), c.hz);
        TBandwidthInfo now;
        QVERIFY(ReadBandwidth(rig.device, now));
        // read back from the analyser where it can say, else what was set here
        QCOMPARE(now.currentHz, c.hz);
        QVERIFY(now.current() && now.current()->hz == c.hz);
    }
}

void TestFamilies::analyserSweepAfterFetches_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("after");   // what `sweep` says after the fetch
    // the user's range and the analyser's own point count stay as they were
    for (const int n : {101, 201, 1001, 11}) {
        const QByteArray p = QByteArray::number(n);
        QTest::newRow("nanovna-d4, " + p) << "nanovna-d4" << n << "1000000 30000000 401";
        QTest::newRow("nanovna-h4, " + p) << "nanovna-h4" << n << "1000000 30000000 101";
        QTest::newRow("nanovna-h, " + p) << "nanovna-h" << n << "1000000 30000000 101";
    }
    for (const int n : {101, 201, 1001})
        QTest::newRow("original, " + QByteArray::number(n)) << "original" << n << "1000000 30000000 101";
}

void TestFamilies::analyserSweepAfterFetches()
{
    QFETCH(QString, model);
    QFETCH(int, points);
    PtyRig rig;
    QVERIFY(rig.start(model));
    rig.device.SendSweep("1", "30");
    rig.device.SetPoints(points);
    QVERIFY2(rig.device.FetchSweep(), qPrintable(rig.device.CycleMessage()));
    QCOMPARE(int(rig.sweep.FreqHz.empty() ? SweepPoints : rig.sweep.FreqHz.size()), points);
    QTEST(rig.analyserSweep(), "after");
    // and the next cycle reads the same range back
    QVERIFY2(rig.device.FetchSweep(), qPrintable(rig.device.CycleMessage()));
    QCOMPARE(rig.device.RangeStartHz(), 1e6);
    QCOMPARE(rig.device.RangeStopHz(), 30e6);
    QTEST(rig.analyserSweep(), "after");
}

// clang-format off
void TestFamilies::calStateAndEmptySlot_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("recallMessage");
    QTest::addColumn<QString>("sweepAfter");
    QTest::addColumn<QString>("lineAfter");   // the state line after the recall
    QTest::newRow("original") << "original" << "slot 4 was empty; the analyser loaded its defaults"
                              << "100000 900000000 101" << "none";
    QTest::newRow("nanovna-d") << "nanovna-d" << "slot 4 holds no calibration; nothing was loaded"
                               << "2000000 3000000 101" << "load isoln Es Er Et cal'ed";
    QTest::newRow("nanovna-h4") << "nanovna-h4" << "slot 6 holds no calibration; nothing was loaded"
                                << "2000000 3000000 101" << "load isoln Es Er Et cal'ed";
}
// clang-format on

void TestFamilies::calStateAndEmptySlot()
{
    QFETCH(QString, model);
    PtyRig rig;
    QVERIFY(rig.start(model));
    // each state line the firmware prints: factory, reset, taken, done, off
    const std::pair<const char*, const char*> steps[] = {
        {nullptr, "load isoln Es Er Et cal'ed"},
        {"cal reset", "none"},
        {"cal open", "open"},
        {"cal short", "open short"},
        {"cal load", "load open short"},
        {"cal done", "load Es Er cal'ed"},
        {"cal off", "load Es Er"},
        {"cal on", "load Es Er cal'ed"},
    };
    for (const auto& [command, line] : steps) {
        if (command)
            QVERIFY(RunDeviceCommand(rig.device, command, 10000).ok);
        TCalState state;
        QVERIFY(ReadCalState(rig.device, state));
        QCOMPARE(QString::fromStdString(state.BitsText()), QString(line));
    }
    // the recall of an empty slot says what the firmware really did
    QVERIFY(RecallSlot(rig.device, 0).ok);
    rig.device.SendSweep("2", "3");
    const TCalResult r = RecallSlot(rig.device, SlotCount(rig.device) - 1);
    QVERIFY(!r.ok);
    QTEST(QString::fromStdString(r.message), "recallMessage");
    QTEST(rig.analyserSweep(), "sweepAfter");
    TCalState state;
    QVERIFY(ReadCalState(rig.device, state));
    QTEST(QString::fromStdString(state.BitsText()), "lineAfter");
}

void TestFamilies::cyclesApart()
{
    // the echo of what puts the analyser back after a scan comes while nothing
    // waits; it was once taken for a scan_bin's echo and the next reply read as its block
    PtyRig rig;
    QVERIFY(rig.start("nanovna-h4"));
    for (int k = 0; k < 3; ++k) {
        QVERIFY2(rig.device.FetchSweep(),
                 qPrintable(QString("cycle %1: %2").arg(k + 1).arg(rig.device.CycleMessage())));
        rig.device.WaitPumping(300);
    }
}

QTEST_GUILESS_MAIN(TestFamilies)
#include "test_families.moc"
