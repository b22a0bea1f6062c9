// The calibration wizard, the calibration state and averaging against the
// simulated analyser in process, on a clock that moves only when the device waits.
#include "app/averaging.h"
#include "app/calmenu.h"
#include "app/calwizard.h"
#include "data/settings.h"
#include "device/measurementcontrol.h"
#include "device/vnadevice.h"
#include "../device/devicetesting.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstring>

namespace {

// The device and ui come from the SimRig base, so they exist before controls is built on them. The
// signal is connected after DetectAs, so fields holds only what was announced since construction,
// as two texts joined by a space.
struct Rig : SimRig {
    explicit Rig(SimModel model = SimModel::H4) : controls(device, ui)
    {
        DetectAs(model);
        QObject::connect(&device, &TVNADevice::frequencyFieldsChanged,
                         [this](const QString& a, const QString& b) { fields = a + " " + b; });
    }
    // Draining read: each call returns what the simulator received since the previous one and
    // empties its log. A bare call therefore discards setup traffic, and the next comparison is an
    // exact list of the commands sent in between.
    std::string sent()
    {
        std::string s = sim->received();
        sim->clearReceived();
        return s;
    }
    // Connects a standard and measures it through the wizard.
    void measure(TCalWizard& w, SimStandard standard)
    {
        // The standard goes on first, because Measure runs the step to its end before it returns.
        sim->setStandard(standard);
        w.Measure();
    }
    // The worst return loss of the load over the shown sweep, in dB.
    double loadReturnLoss()
    {
        sim->setStandard(SimStandard::Load);
        // The -1 of a failed fetch lies outside what either caller accepts (15 to 25 dB, above 40
        // dB), so a failure can't pass for a result. The load stays connected afterwards.
        if (!device.FetchSweep())
            return -1;
        double worst = 1e9;
        // Return loss is -20 log10 |S11|, so the smallest value is the worst point: a magnitude of
        // 0.1 gives 20 dB, 0.01 gives 40 dB. An S11 of exactly 0 gives plus infinity and leaves
        // the minimum alone.
        for (const TVNASample& s : sweep.S11Data)
            worst = std::min(worst, -20.0 * std::log10(std::hypot(s.re, s.im)));
        return worst;
    }
    TMeasurementControl controls;
    QString fields;
};

// RMS distance of the shown S11 from the device under test itself.
double noiseOf(const TSweepRecord& r)
{
    // Sums the squared complex distance, so an error in phase counts as much as one in magnitude.
    // An error of 0.01 at every point gives 0.01.
    double sum = 0;
    for (int i = 0; i < r.Points(); ++i) {
        std::complex<double> s11, s21;
        SimAnalyser::Response(SweepPointHz(r, i), s11, s21);
        const TVNASample a = r.S11Data[size_t(i)];
        sum += std::norm(std::complex<double>(a.re, a.im) - s11);
    }
    return std::sqrt(sum / r.Points());
}

}   // namespace

class TestCalWizard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // the settings file of a program in a folder of its own
        QVERIFY(m_dir.isValid());
        SetProgramPath(m_dir.filePath("velquor.exe").toStdString());
    }
    // Qt drops the pattern at the end of each test function, so it is set again before each one.
    // It matches any text: a single warning fails the test.
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }
    void wholeCalibrationImprovesTheLoad();
    void stepPastItsDeadlineCanBeRepeated();
    void cancelAfterTheResetSaysUncalibratedAndRecalls();
    void cancelBeforeStartSendsNothing();
    void morePointsThanTheAnalyserSweeps();
    void stateAndUncalibratedMark();
    void classicAnalyserShowsNoCalibration();
    void averagingQuietsTheNoiseBySquareRoot_data();
    void averagingQuietsTheNoiseBySquareRoot();

private:
    QTemporaryDir m_dir;
};

void TestCalWizard::wholeCalibrationImprovesTheLoad()
{
    Rig rig;
    // Given straight to the simulator, not through the device. A fresh H4 starts with its
    // correction on, so without this the load would already measure well and there would be
    // nothing to improve.
    rig.sim->receive("cal reset\r");
    const double before = rig.loadReturnLoss();
    QVERIFY2(before > 15 && before < 25, QByteArray::number(before));
    // Set after the first load sweep, so only the wizard's steps take the 2000 ms that the loop
    // checks on the simulated clock.
    rig.sim->setSweepTimeMs(2000);
    rig.sent();

    TCalWizard w(rig.device, rig.ui, 1000);
    QCOMPARE(w.SlotCount(), 7);
    QVERIFY(w.laText->text().contains("current calibration will be replaced"));
    w.Start();
    QCOMPARE(w.CurrentPage(), TCalWizard::Page::Step);
    // The sweep to be calibrated is set and read back before the old correction is reset.
    QCOMPARE(rig.sent(), std::string("sweep 100000 900000000 101\rsweep\n\rcal reset\r"));
    // The load is listed twice because the isolation step is measured with it still connected. The
    // entries pair by index with the commands below.
    const SimStandard standards[] = {SimStandard::Open, SimStandard::Short, SimStandard::Load, SimStandard::Load,
                                     SimStandard::Thru};
    const char* const commands[] = {"cal open\r", "cal short\r", "cal load\r", "cal isoln\r", "cal thru\r"};
    for (int k = 0; k < 5; ++k) {
        QCOMPARE(int(w.CurrentStep()), k);
        QVERIFY(w.laText->text().startsWith(QStringLiteral("Step %1 of 5").arg(k + 1)));
        // Open, short and load can't be skipped; isolation and thru (k = 3 and 4) offer the
        // button.
        QCOMPARE(w.btSkip->isVisibleTo(&w), k >= 3);
        const std::int64_t t0 = rig.clock->NowMs();
        rig.measure(w, standards[k]);
        // the step waited for the analyser's measurement
        QVERIFY(rig.clock->NowMs() - t0 >= 2000);
        // The closing cal done follows the fifth measurement by itself, with no further call to
        // the wizard.
        QCOMPARE(rig.sent(), std::string(commands[k]) + (k == 4 ? "cal done\r" : ""));
    }
    QCOMPARE(w.CurrentPage(), TCalWizard::Page::Done);
    rig.sim->setSweepTimeMs(0);
    const double after = rig.loadReturnLoss();
    // Above 40 dB means every point is below 0.01 in magnitude, against roughly 0.06 to 0.18 at
    // the worst point before.
    QVERIFY2(after > 40, QByteArray::number(after));

    // the slot: asked first, since it replaces what the slot holds
    rig.sent();
    rig.ui.answer = DlgResult::Cancel;
    w.SaveToSlot(2);
    QCOMPARE(rig.sent(), std::string());
    rig.ui.answer = DlgResult::Yes;
    w.SaveToSlot(2);
    QCOMPARE(rig.ui.messages.back().text,
             std::string("save this calibration into slot 2? What the slot holds is replaced."));
    QCOMPARE(rig.sent(), std::string("save 2\r"));
    QCOMPARE(w.laStatus->text(), QStringLiteral("saved into slot 2."));
}

void TestCalWizard::stepPastItsDeadlineCanBeRepeated()
{
    Rig rig;
    TCalWizard w(rig.device, rig.ui, 1000);
    w.Start();
    // Slowed only after Start, so that it is the open step that runs into its deadline.
    rig.sim->setSweepTimeMs(30000);
    rig.measure(w, SimStandard::Open);
    QCOMPARE(w.CurrentPage(), TCalWizard::Page::Step);
    QCOMPARE(w.CurrentStep(), CalStep::Open);
    // The message names the longer of the two time limits, rounded up to whole seconds: 12000 ms
    // gives 12, 12001 ms gives 13.
    const int limitS = (std::max(CalStepTimeoutMs(101, 1000), CalStepTimeoutMs(rig.device, 101)) + 999) / 1000;
    QCOMPARE(w.laStatus->text(), QStringLiteral("the analyser did not finish cal open within %1 s. Check the "
                                                "connection and measure again, or cancel.")
                                     .arg(limitS));
    QVERIFY(w.btNext->isEnabled());
    rig.sim->setSweepTimeMs(0);
    rig.device.WaitPumping(30000);   // the late prompt goes by
    rig.measure(w, SimStandard::Open);
    QCOMPARE(w.CurrentStep(), CalStep::Short);
    // a refused step stays too
    w.SkipStep();
    // Short is one of the steps without a skip button, so a direct call must be refused as well.
    QCOMPARE(w.CurrentStep(), CalStep::Short);
}

void TestCalWizard::cancelAfterTheResetSaysUncalibratedAndRecalls()
{
    Rig rig;
    // Slot 1 keeps 1 to 30 MHz, then the sweep moves to 5 to 6 MHz, so a later recall shows as a
    // change of range. These commands bypass the device, which is why it has to read the sweep
    // afterwards.
    rig.sim->receive("sweep 1000000 30000000 101\r");
    rig.sim->receive("save 1\r");
    rig.sim->receive("sweep 5000000 6000000 101\r");
    QVERIFY(rig.device.ReadSweep());
    TCalWizard w(rig.device, rig.ui, 1000);
    w.Start();
    rig.measure(w, SimStandard::Open);
    rig.sent();
    // Attached after the first step, so the one signal counted below is the cancel's own.
    QSignalSpy changed(&w, &TCalWizard::calibrationChanged);
    w.reject();   // the window's close button is a cancel too
    QCOMPARE(w.CurrentPage(), TCalWizard::Page::Cancelled);
    QVERIFY(w.laText->text().contains("The analyser is now uncalibrated"));
    QVERIFY(w.btSlot->isVisibleTo(&w));
    QCOMPARE(w.btSlot->text(), QStringLiteral("recall slot"));
    QCOMPARE(changed.count(), 1);
    // Cancelling sends nothing: the correction was already lost to the reset in Start.
    QCOMPARE(rig.sent(), std::string());
    TCalState state;
    QVERIFY(ReadCalState(rig.device, state));
    QVERIFY(!state.Calibrated());

    w.RecallSlotNow(1);
    QCOMPARE(rig.sent(), std::string("cal\rrecall 1\rsweep\n\r"));
    // The recalled 1000000 and 30000000 Hz arrive as MHz texts through the frequency signal, so
    // the fields follow the analyser.
    QCOMPARE(rig.fields, QStringLiteral("1.000 30.000"));
    QCOMPARE(w.laStatus->text(), QStringLiteral("slot 1 recalled."));
    QVERIFY(ReadCalState(rig.device, state));
    QVERIFY(state.Calibrated());
}

void TestCalWizard::cancelBeforeStartSendsNothing()
{
    Rig rig;
    {
        // The inner scope destroys the wizard before the log is read, so a command sent by its
        // destructor would be caught too. Nothing was reset yet, so cancelling ends the dialog
        // instead of showing the Cancelled page.
        TCalWizard w(rig.device, rig.ui, 0);
        w.CancelWizard();
        QCOMPARE(w.result(), int(QDialog::Rejected));
    }
    QCOMPARE(rig.sent(), std::string());
}

void TestCalWizard::morePointsThanTheAnalyserSweeps()
{
    Rig rig;
    rig.device.SetPoints(801);
    TCalWizard w(rig.device, rig.ui, 1000);
    // 801 points are asked for, but the calibration runs over 401, and the sweep command below
    // must carry that number.
    QCOMPARE(w.CalPoints(), 401);
    QVERIFY(w.laText->text().contains("covers the analyser's own 401 points, and the joined sweep interpolates"));
    w.Start();
    QVERIFY(rig.sent().starts_with("sweep 100000 900000000 401\r"));
}

void TestCalWizard::stateAndUncalibratedMark()
{
    Rig rig;
    TCalibrationMenu menu(rig.device, rig.controls, rig.ui, nullptr);
    // A marker value: as long as it stands, CheckSweep has had nothing to say.
    QString message = QStringLiteral("untouched");
    menu.SetMessage = [&](const QString& t) { message = t; };
    menu.Refresh();
    // the analyser does not say what its correction covers: known once recalled here
    QCOMPARE(menu.StateText(), QStringLiteral("calibration on"));
    QVERIFY(RecallSlot(rig.device, 0).ok);
    menu.Refresh();
    QCOMPARE(menu.StateText(), QStringLiteral("calibration on: 0.100 to 900.000 MHz, 101 points"));
    QVERIFY(rig.device.FetchSweep());
    menu.CheckSweep();
    QCOMPARE(message, QStringLiteral("untouched"));
    // The range stays the same and only the point count differs from the recalled 101; that alone
    // makes the sweep uncalibrated.
    rig.device.SetPoints(201);
    QVERIFY(rig.device.FetchSweep());
    menu.CheckSweep();
    QCOMPARE(message, QStringLiteral("uncalibrated: the calibration covers 0.100 to 900.000 MHz, 101 points"));
    // Back to the calibrated point count, so the switched-off correction is the only reason left
    // for the message.
    rig.device.SetPoints(101);
    rig.sim->receive("cal off\r");
    menu.Refresh();
    QCOMPARE(menu.StateText(), QStringLiteral("calibration off"));
    menu.CheckSweep();
    QCOMPARE(message, QStringLiteral("uncalibrated: the analyser's correction is off"));
}

void TestCalWizard::classicAnalyserShowsNoCalibration()
{
    Rig rig(SimModel::Classic);
    TCalibrationMenu menu(rig.device, rig.controls, rig.ui, nullptr);
    bool said = false;
    menu.SetMessage = [&](const QString&) { said = true; };
    menu.Refresh();
    QVERIFY(rig.device.FetchSweep());
    menu.CheckSweep();
    QVERIFY(!said);
    QCOMPARE(menu.StateText(), QString());
    // nothing beyond the classic cycle went out
    QCOMPARE(rig.sent(), std::string("sweep\n\rsweep\n\rdata 0\n\rsweep\n\rdata 1\n\r"));
}

void TestCalWizard::averagingQuietsTheNoiseBySquareRoot_data()
{
    QTest::addColumn<int>("depth");
    QTest::newRow("4") << 4;
    QTest::newRow("16") << 16;
}

void TestCalWizard::averagingQuietsTheNoiseBySquareRoot()
{
    QFETCH(int, depth);
    Rig rig;
    rig.sim->setNoiseLevel(0.01);
    TSweepAveraging averaging;
    // one cycle alone
    QVERIFY(rig.device.FetchSweep());
    const double single = noiseOf(rig.sweep);
    // Makes sure the noise is really there; without it the ratio below would mean nothing.
    QVERIFY2(single > 0.005, QByteArray::number(single));
    averaging.SetDepth(depth);
    for (int k = 0; k < depth; ++k) {
        QVERIFY(rig.device.FetchSweep());
        // Apply puts the average back into the sweep it is given, so after the last round
        // rig.sweep holds the mean of depth cycles.
        averaging.Apply(rig.sweep);
        QCOMPARE(averaging.Count(), k + 1);
    }
    const double ratio = single / noiseOf(rig.sweep);
    // The mean of N independent readings has its noise divided by the square root of N. With 20 %
    // allowed, depth 4 passes from 1.6 to 2.4 and depth 16 from 3.2 to 4.8.
    QVERIFY2(std::abs(ratio / std::sqrt(double(depth)) - 1) < 0.2, QByteArray::number(ratio));
    // off: the sweep stays as measured
    averaging.SetDepth(1);
    QVERIFY(rig.device.FetchSweep());
    // Copied first because Apply works in place. The bytes are compared, so even a rounding change
    // would fail.
    const TSweepRecord measured = rig.sweep;
    averaging.Apply(rig.sweep);
    QCOMPARE(
        std::memcmp(rig.sweep.S11Data.data(), measured.S11Data.data(), sizeof(TVNASample) * measured.S11Data.size()),
        0);
    // SetDepth also writes the depth to the settings file; the default of 0 shows that the 1 was
    // really stored.
    QCOMPARE(ReadIniInt("sweep", "average", 0), 1);
}

QTEST_MAIN(TestCalWizard)
#include "test_calwizard.moc"
