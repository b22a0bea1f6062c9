// What each firmware family's pace and habits ask of the device, on a clock
// that moves only when the device waits, so a 80-second sweep takes no time:
// deadlines that grow with the bandwidth, a new calibration the original
// firmware would drop, and automatic mode backing off a failing analyser.
#include "device/calibration.h"
#include "device/measurementcontrol.h"
#include "device/vnadevice.h"
#include "devicetesting.h"

#include <QtTest>

namespace {

struct Rig : SimRig {
    explicit Rig(SimModel model)
    {
        DetectAs(model);
        // measuring takes what the firmware's own DSP takes per point
        sim->setTimeScale(1.0);
    }
    bool narrowest()
    {
        TBandwidthInfo info;
        if (!ReadBandwidth(device, info) || info.choices.empty())
            return false;
        return SetBandwidth(device, info.choices.back()).ok;
    }
    bool fetch(int points)
    {
        device.SetPoints(points);
        return device.FetchSweep();
    }
    bool calibrate()
    {
        if (!SetCalSweep(device, 1e6, 30e6, 101).ok || !RunCal(device, "reset").ok)
            return false;
        for (const auto& [standard, step] :
             {std::pair{SimStandard::Open, CalStep::Open}, std::pair{SimStandard::Short, CalStep::Short},
              std::pair{SimStandard::Load, CalStep::Load}}) {
            sim->setStandard(standard);
            if (!RunCalStep(device, step, 101, device.BandwidthHz()).ok)
                return false;
        }
        sim->setStandard(SimStandard::Dut);
        return RunCal(device, "done").ok;
    }
    // The analyser applies what this program made, not a slot's or the factory's.
    bool ownCorrection() const { return sim->correctionOn() && !sim->correction().ideal; }
};

}   // namespace

class TestFamilyPace : public QObject {
    Q_OBJECT
private slots:
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }
    void narrowestBandwidth_data();
    void narrowestBandwidth();
    void originalKeepsANewCalibration();
    void automaticModeBacksOff();
};

void TestFamilyPace::narrowestBandwidth_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("atLeastMs");   // what the analyser takes for it
    // NanoVNA-D/H at 10 Hz: 2·(399+2)·0.25 ms a point; the original at 10 Hz 2·(1+100) ms
    QTest::newRow("nanovna-d4, 101") << int(SimModel::NanoVNAD4) << 101 << 20000;
    QTest::newRow("nanovna-d4, 401") << int(SimModel::NanoVNAD4) << 401 << 80000;
    QTest::newRow("nanovna-h, 101") << int(SimModel::NanoVNAH) << 101 << 20000;
    QTest::newRow("nanovna-h4, 401") << int(SimModel::NanoVNAH4) << 401 << 80000;
    QTest::newRow("original, 101") << int(SimModel::Original) << 101 << 20000;
}

void TestFamilyPace::narrowestBandwidth()
{
    QFETCH(int, model);
    QFETCH(int, points);
    Rig rig{SimModel(model)};
    QVERIFY(rig.narrowest());
    QCOMPARE(rig.device.BandwidthHz(), 10);
    const std::int64_t before = rig.clock->NowMs();
    QVERIFY2(rig.fetch(points), qPrintable(rig.device.CycleMessage()));
    QFETCH(int, atLeastMs);
    QVERIFY(rig.clock->NowMs() - before >= atLeastMs);
    QCOMPARE(rig.sweep.Points(), points);
    // the expected time was shown while it swept
    QVERIFY(rig.device.ExpectedSweepMs(points) >= atLeastMs);
}

void TestFamilyPace::originalKeepsANewCalibration()
{
    Rig rig{SimModel::Original};
    QVERIFY(rig.calibrate());
    QVERIFY(rig.ownCorrection());
    QVERIFY(rig.device.CalibrationUnsaved());
    // 101 points come through data, which leaves the correction alone
    QVERIFY2(rig.fetch(101), qPrintable(rig.device.CycleMessage()));
    QVERIFY(rig.fetch(101));
    QVERIFY(rig.ownCorrection());
    // more points would scan, and its scan puts slot 0 back: refused, nothing sent, and said
    rig.sim->clearReceived();
    QVERIFY(!rig.fetch(201));
    QCOMPARE(QString::fromStdString(rig.sim->received()), QString());
    QVERIFY(rig.device.CycleMessage().contains("not saved in a slot"));
    QVERIFY(rig.ownCorrection());
    // saved into a slot, it is what every re-grid reads from then on
    QVERIFY(SaveSlot(rig.device, 2).ok);
    QVERIFY(!rig.device.CalibrationUnsaved());
    QVERIFY2(rig.fetch(201), qPrintable(rig.device.CycleMessage()));
    QVERIFY(rig.ownCorrection());
    QCOMPARE(rig.sim->lastSaveId(), 2);
    TCalState state;
    QVERIFY(ReadCalState(rig.device, state));
    QCOMPARE(QString::fromStdString(state.BitsText()), QStringLiteral("load Es Er cal'ed"));
    QVERIFY(state.hasRange);
    QCOMPARE(state.stopHz, 30000000u);
}

void TestFamilyPace::automaticModeBacksOff()
{
    Rig rig{SimModel::NanoVNAD4};
    TMeasurementControl control(rig.device, rig.ui);
    control.SetPause(0);
    QStringList panel;
    connect(&control, &TMeasurementControl::progressChanged, [&](const QString& t) { panel << t; });
    SimFaults silent;
    silent.noReply = true;
    rig.sim->setFaults(silent);
    control.btStartAutoClick();
    for (int k = 0; k < 8; ++k)
        control.Timer1Timer();
    QCOMPARE(control.FailedCycles(), 8);
    QCOMPARE(control.Timer1.interval(), TMeasurementControl::kMostBackoffMs);
    QVERIFY(panel.last().contains("8 cycles failed in a row, the next in 1000 ms"));
    // the menu's pause is still the user's, and a success returns to it
    QCOMPARE(control.Pause(), 0);
    rig.sim->setFaults(SimFaults());
    rig.device.WaitPumping(2000);   // what was owed is given up
    control.Timer1Timer();
    QCOMPARE(control.FailedCycles(), 0);
    QCOMPARE(control.Timer1.interval(), 0);
    control.btStopAutoClick();
}

QTEST_GUILESS_MAIN(TestFamilyPace)
#include "test_familypace.moc"
