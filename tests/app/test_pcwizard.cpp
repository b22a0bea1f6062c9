// The PC calibration end to end on the simulated analyser in process: the
// wizard's raw standards, the source of correction, the cycle corrected before
// the document, calibration files loaded against another sweep, the settings file.
#include "app/pccal.h"
#include "app/pcwizard.h"
#include "app/mainwindow.h"
#include "app/velquorapp.h"
#include "calibration/kit.h"
#include "data/fileio.h"
#include "data/settings.h"
#include "device/measurementcontrol.h"
#include "device/vnadevice.h"
#include "session/sweepdocument.h"
#include "../device/devicetesting.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <complex>
#include <filesystem>
#include <utility>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The worst return loss of a load's sweep, in dB.
double worstReturnLoss(const TSweepRecord& sweep)
{
    // The worst return loss is the smallest: |S11| of 0.1 gives 20 dB and 0.001 gives 60 dB. A
    // sample of exactly zero gives infinity and leaves the minimum alone; an empty sweep returns
    // the starting 1e9.
    double worst = 1e9;
    for (const TVNASample& s : sweep.S11Data)
        worst = std::min(worst, -20.0 * std::log10(std::hypot(s.re, s.im)));
    return worst;
}

// The simulated analyser wired up without the window: the measurement controls, the PC calibration
// with its menu and status bar, and a document that takes the device's sweep on each plot request.
// Tests read the corrected data from the document, as the window would.
struct Rig : SimRig {
    explicit Rig(SimModel model = SimModel::H4) : controls(device, ui), pc(device, controls, ui, nullptr)
    {
        DetectAs(model);
        pc.Install(&menu, &bar);
        QObject::connect(&controls, &TMeasurementControl::plotRequested,
                         [this] { document.SetMeasured(device.Sweep); });
    }
    // Returns what the analyser has received since the last call and forgets it, so a call whose
    // result is dropped marks the start of the stretch to be checked.
    std::string sent()
    {
        std::string s = sim->received();
        sim->clearReceived();
        return s;
    }
    // The wizard with the simulated analyser connecting each standard, as the window has it.
    bool calibrate(bool thru, const std::string& kitFile = {})
    {
        TPcCalWizard w(device, ui);
        if (!kitFile.empty() && !w.UseKitFile(kitFile))
            return false;
        // Any step other than Open, Short and Thru connects the load.
        w.ConnectStandard = [this](CalStep step) {
            sim->setStandard(step == CalStep::Open    ? SimStandard::Open
                             : step == CalStep::Short ? SimStandard::Short
                             : step == CalStep::Thru  ? SimStandard::Thru
                                                      : SimStandard::Load);
            return true;
        };
        // Connected before the measuring starts, so the result of Finish is not missed. Use has to
        // come before Choose, because PC is refused as a source while there is no calibration.
        QObject::connect(&w, &TPcCalWizard::calibrationMade, [this](const TCalFile& cal, const QString& file) {
            if (pc.Use(cal, file.toStdString()))
                pc.Choose(TCorrectionSource::PC);
        });
        // Stops at the first standard that fails, and Finish is then not reached.
        for (auto s : {TPcCalWizard::Short, TPcCalWizard::Open, TPcCalWizard::Load})
            if (!w.Measure(s))
                return false;
        // The && keeps the thru from being measured after a failed isolation. Without thru the
        // calibration rests on the three reflection standards alone.
        if (thru && !(w.Measure(TPcCalWizard::Isolation) && w.Measure(TPcCalWizard::Thru)))
            return false;
        return w.Finish();
    }
    // The worst return loss of the load over what reached the document, in dB.
    double loadReturnLoss()
    {
        sim->setStandard(SimStandard::Load);
        // The document is read right after the click, so this counts on the whole cycle running
        // inside btGetDataClick. The window test waits for plotRequested instead.
        controls.btGetDataClick();
        return worstReturnLoss(document.Measured());
    }
    // Members are built in this order, and pc is constructed with controls, so controls has to
    // stay ahead of it.
    TMeasurementControl controls;
    TPcCalibration pc;
    TSweepDocument document;
    QMenu menu;
    QStatusBar bar;
};

// The worst difference of the DUT's sweep in the document from its true response: dB and degrees.
std::pair<double, double> dutError(Rig& rig)
{
    rig.sim->setStandard(SimStandard::Dut);
    rig.controls.btGetDataClick();
    const TSweepRecord& got = rig.document.Measured();
    double worstDb = 0, worstDeg = 0;
    for (int i = 0; i < got.Points(); ++i) {
        std::complex<double> s[2];
        // The true S11 and S21 are asked for at the frequency of this very point, so an error in
        // the frequency axis shows up as well.
        SimAnalyser::Response(SweepPointHz(got, i), s[0], s[1]);
        const TVNASample m[2] = {got.S11Data[size_t(i)], got.S21Data[size_t(i)]};
        for (int k = 0; k < 2; ++k) {
            const std::complex<double> g(m[k].re, m[k].im);
            // A ratio of magnitudes taken to dB: a reading 1% too large is off by about 0.086 dB,
            // well over the 0.01 dB the tests allow.
            worstDb = std::max(worstDb, std::abs(20 * std::log10(std::abs(g) / std::abs(s[k]))));
            // Dividing first gives the phase difference already wrapped: 179 against -179 degrees
            // counts as 2, not 358.
            worstDeg = std::max(worstDeg, std::abs(std::arg(g / s[k])) * 180 / kPi);
        }
    }
    return {worstDb, worstDeg};
}

// Fetches the load directly from the device, past the controls and the document. A failed fetch
// gives -1, which falls outside the range the caller expects.
double rawLoadReturnLoss(Rig& rig)
{
    rig.sim->setStandard(SimStandard::Load);
    return rig.device.FetchRawSweep() ? worstReturnLoss(rig.device.Sweep) : -1;
}

}   // namespace

// Tests build their own rigs but share one temporary directory and the settings file, so what
// carries over between them is what lies on disk.
class TestPcWizard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The program path is moved into the temporary directory before a rig or window exists, so
        // the settings are not looked for beside the test program.
        QVERIFY(m_dir.isValid());
        SetProgramPath(m_dir.filePath("velquor.exe").toStdString());
    }
    // A source or calibration stored by one test must not be restored in the next. Removing a file
    // that is not there is no error.
    void init() { std::filesystem::remove(IniFileName()); }
    void loadAndDutAfterCalibrationAtEveryPoint_data();
    void loadAndDutAfterCalibrationAtEveryPoint();
    void kitModelOfStandardsThatAreNotIdeal();
    void classicAnalyserRefusesPc();
    void standardPastItsDeadlineOrCancelled();
    void loadedFileAgainstTheSweep();
    void sourceKeptInTheSettingsFile();
    void kitsOfTheSettingsFile();
    void inTheWindow();

private:
    QTemporaryDir m_dir;
};

void TestPcWizard::loadAndDutAfterCalibrationAtEveryPoint_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("points");
    QTest::newRow("NanoVNA-H4 1001") << int(SimModel::H4) << 1001;
    QTest::newRow("NanoVNA-D 1001") << int(SimModel::NanoVNAD) << 1001;
    QTest::newRow("NanoVNA-H4 237") << int(SimModel::H4) << 237;
}

void TestPcWizard::loadAndDutAfterCalibrationAtEveryPoint()
{
    QFETCH(int, model);
    QFETCH(int, points);
    // The braces matter: with parentheses this line would declare a function named rig.
    Rig rig{SimModel(model)};
    rig.device.SetPoints(points);
    const double raw = rawLoadReturnLoss(rig);
    // The load must look poor before the calibration, around 20 dB, or the 60 dB asked for below
    // would prove nothing about the correction.
    QVERIFY2(raw > 15 && raw < 25, QByteArray::number(raw));
    // Read before the calibration and compared at the end, so calibrating and sweeping must both
    // leave the analyser's own setting as they found it.
    const bool analyserCorrection = rig.sim->correctionOn();

    QVERIFY(rig.calibrate(true));
    QCOMPARE(rig.pc.Source(), TCorrectionSource(TCorrectionSource::PC));
    QCOMPARE(int(rig.pc.Calibration().hz.size()), points);
    QVERIFY(QFileInfo(QString::fromStdString(rig.pc.FileName())).absolutePath()
            == QString::fromStdString(CalibrationFolder()));
    // The bar is never shown, so isVisible would be false whatever the label's state; isVisibleTo
    // asks whether it would show along with the bar.
    QVERIFY(rig.bar.findChild<QLabel*>("laCorrection")->isVisibleTo(&rig.bar));
    QCOMPARE(rig.bar.findChild<QLabel*>("laCorrection")->text(), QStringLiteral("correction: PC"));
    // Drops the commands of the calibration itself; the check further down sees those of the load
    // and DUT sweeps.
    rig.sent();

    const double after = rig.loadReturnLoss();
    QVERIFY2(after > 60, QByteArray::number(after));
    QCOMPARE(rig.document.Measured().Points(), points);

    const auto [worstDb, worstDeg] = dutError(rig);
    QCOMPARE(rig.document.Measured().Points(), points);
    QVERIFY2(worstDb < 0.01, QByteArray::number(worstDb));
    QVERIFY2(worstDeg < 0.1, QByteArray::number(worstDeg));

    // the analyser's own correction was never switched on for these sweeps, and stays as it was
    const std::string commands = rig.sent();
    // With an empty log the search for "cal on" would pass without having looked at anything.
    QVERIFY(!commands.empty());
    QVERIFY2(commands.find("cal on") == std::string::npos, commands.c_str());
    QCOMPARE(rig.sim->correctionOn(), analyserCorrection);
}

// The simulated open and short as a real kit's are (a fringe capacitance and a
// short's inductance behind offset lines): calibrated as if ideal the DUT comes
// back visibly wrong; with the kit that describes them, right at every point.
void TestPcWizard::kitModelOfStandardsThatAreNotIdeal()
{
    const std::string kitFile = m_dir.filePath("real.kit").toStdString();
    std::string error;
    QVERIFY(WriteFileAtomically(kitFile, "open_c0 50\nopen_delay 30\nshort_l0 20\nshort_delay 25\n", &error));
    TCalKit kit;
    QVERIFY2(LoadKitFile(kitFile, kit, &error), error.c_str());
    Rig rig;
    rig.device.SetPoints(1001);
    // The simulated standards are computed from the very kit that the second calibration loads, so
    // with that kit no difference is left between the description and the standards.
    rig.sim->setStandardModel([kit](SimStandard standard, double hz) {
        return standard == SimStandard::Open    ? OpenActual(kit, hz)
               : standard == SimStandard::Short ? ShortActual(kit, hz)
                                                : LoadActual(kit, hz);
    });

    QVERIFY(rig.calibrate(true));
    const auto [idealDb, idealDeg] = dutError(rig);
    // Either error is enough, as wrongly described standards may show mainly in phase. Both bounds
    // are ten times the limits that the kit has to meet below.
    QVERIFY2(idealDb > 0.1 || idealDeg > 1.0, qPrintable(QStringLiteral("%1 dB %2 deg").arg(idealDb).arg(idealDeg)));

    QVERIFY(rig.calibrate(true, kitFile));
    QCOMPARE(rig.document.Measured().Points(), 1001);
    const auto [kitDb, kitDeg] = dutError(rig);
    QVERIFY2(kitDb < 0.01, QByteArray::number(kitDb));
    QVERIFY2(kitDeg < 0.1, QByteArray::number(kitDeg));
}

void TestPcWizard::classicAnalyserRefusesPc()
{
    Rig rig{SimModel::H4};
    // Calibrated while still an H4, so that a calibration exists and the later refusal can only
    // come from the change of model.
    QVERIFY(rig.calibrate(false));
    rig.pc.Choose(TCorrectionSource::Analyser);
    rig.DetectAs(SimModel::Classic);
    // Cleared so that the count below is of the messages from this one refusal.
    rig.ui.messages.clear();
    QVERIFY(!rig.pc.Choose(TCorrectionSource::PC));
    QCOMPARE(rig.pc.Source(), TCorrectionSource(TCorrectionSource::Analyser));
    QCOMPARE(rig.ui.messages.size(), size_t(1));
    QVERIFY(rig.ui.messages[0].text.starts_with("correction PC refused: "));
    // A refused choice must not leave the menu on PC: entry 1 is the analyser's correction, entry
    // 2 is PC.
    QVERIFY(rig.pc.source1[1]->isChecked());
    QVERIFY(!rig.pc.Choose(TCorrectionSource::None));
    QCOMPARE(rig.pc.Source(), TCorrectionSource(TCorrectionSource::Analyser));
    // the wizard refuses to measure as well, sending nothing
    rig.sent();
    // The traffic so far was dropped just before, so an empty log after Measure means the refusal
    // came before a command went out.
    TPcCalWizard w(rig.device, rig.ui);
    QVERIFY(!w.Measure(TPcCalWizard::Short));
    QCOMPARE(rig.sent(), std::string());
    // without a calibration PC cannot be chosen either
    Rig fresh;
    QVERIFY(!fresh.pc.Choose(TCorrectionSource::PC));
    QCOMPARE(fresh.pc.Source(), TCorrectionSource());
}

void TestPcWizard::standardPastItsDeadlineOrCancelled()
{
    Rig rig;
    rig.device.SetPoints(1001);
    TPcCalWizard w(rig.device, rig.ui);
    // Ten minutes for a sweep, so that the measurement gives up first.
    rig.sim->setSweepTimeMs(600000);
    QVERIFY(!w.Measure(TPcCalWizard::Short));
    QVERIFY(!w.Measured(TPcCalWizard::Short));
    QVERIFY(rig.ui.messages.back().text.starts_with("short not measured"));
    rig.sim->setSweepTimeMs(0);
    // Waits as long as the slow sweep takes, so its reply is not still on the way when the same
    // standard is measured again.
    rig.device.WaitPumping(600000);   // the late reply goes by
    QVERIFY(w.Measure(TPcCalWizard::Short));

    // cancelled as any sweep: nothing kept, the analyser's state put back
    const bool correction = rig.sim->correctionOn();
    rig.sim->setSweepTimeMs(3000);
    bool once = true;
    QObject::connect(&rig.device, &TVNADevice::progressChanged, &w, [&] {
        // Progress can be reported many times. exchange returns the old value and stores false, so
        // the cancel happens on the first report, and !once afterwards shows that it did happen.
        if (std::exchange(once, false))
            w.CancelMeasuring();
    });
    QVERIFY(!w.Measure(TPcCalWizard::Open));
    QVERIFY(!once);
    QVERIFY(!w.Measured(TPcCalWizard::Open));
    // Cancelling the open loses the open alone; the short measured earlier stays.
    QVERIFY(w.Measured(TPcCalWizard::Short));
    rig.sim->setSweepTimeMs(0);
    // Long enough for the cancelled sweep of 3000 ms to run out before the state is compared.
    rig.device.WaitPumping(10000);
    QCOMPARE(rig.sim->correctionOn(), correction);
}

void TestPcWizard::loadedFileAgainstTheSweep()
{
    Rig rig;
    rig.device.SetPoints(201);
    QVERIFY(rig.calibrate(false));
    // This file covers the default range with 201 points; the rigs below load it against sweeps of
    // their own.
    const std::string file = rig.pc.FileName();

    // the same sweep: nothing to say
    Rig same;
    same.device.SetPoints(201);
    QVERIFY(same.pc.Load(file));
    QCOMPARE(same.ui.messages.size(), size_t(0));

    // other points inside the range: said, then interpolated
    Rig other;
    other.device.SetPoints(101);
    QVERIFY(other.pc.Load(file));
    QCOMPARE(other.ui.messages.size(), size_t(1));
    QVERIFY(other.ui.messages[0].text.find("interpolated") != std::string::npos);
    QVERIFY(other.pc.Choose(TCorrectionSource::PC));
    // Between calibration points the correction is interpolated, so 40 dB is asked for here, |S11|
    // below 0.01, instead of the 60 dB at matching points.
    const double rl = other.loadReturnLoss();
    QVERIFY2(rl > 40, QByteArray::number(rl));

    // a range reaching outside: refused, the calibration in force unchanged
    Rig outside;
    // SendSweep returns an error text, so empty means that the sweep was accepted.
    QVERIFY(outside.device.SendSweep("50", "1000").isEmpty());
    QVERIFY(!outside.pc.Load(file));
    // This rig had no calibration before, so unchanged means still none. The case with one in
    // force is the bad file below.
    QVERIFY(!outside.pc.HasCalibration());
    QVERIFY(outside.ui.messages.back().text.find("outside the calibration") != std::string::npos);

    // a file that does not read: said, nothing changes
    const std::string bad = m_dir.filePath("bad.cal").toStdString();
    QVERIFY(WriteFileAtomically(bad, "velquor calibration 1\npoints x\n"));
    QVERIFY(!same.pc.Load(bad));
    QCOMPARE(same.pc.FileName(), file);
    QVERIFY(same.ui.messages.back().text.find("bad.cal") != std::string::npos);
}

void TestPcWizard::sourceKeptInTheSettingsFile()
{
    std::string file;
    {
        // This rig ends with the block, so the next one can learn of the source and the file only
        // from disk.
        Rig rig;
        QVERIFY(!rig.bar.findChild<QLabel*>("laCorrection")->isVisibleTo(&rig.bar));
        QVERIFY(rig.calibrate(false));
        file = rig.pc.FileName();
    }
    Rig again;
    again.pc.Restore();
    QCOMPARE(again.pc.Source(), TCorrectionSource(TCorrectionSource::PC));
    QCOMPARE(again.pc.FileName(), file);
    QVERIFY(again.pc.source1[2]->isChecked());
    // Choosing none is written to the settings at once but does not drop the calibration, which is
    // why PC can be chosen again below.
    QVERIFY(again.pc.Choose(TCorrectionSource::None));
    QCOMPARE(QString::fromStdString(ReadIniString("correction", "source", "")), QStringLiteral("none"));
    QCOMPARE(again.bar.findChild<QLabel*>("laCorrection")->text(), QStringLiteral("correction: none"));

    // a calibration file gone: the analyser's correction stands in, and the panel says why
    QVERIFY(again.pc.Choose(TCorrectionSource::PC));
    // The settings still say PC and name this file when the next rig restores them.
    std::filesystem::remove(file);
    Rig gone;
    QString panel;
    // Set before Restore, since that is when the message comes.
    gone.pc.SetMessage = [&](const QString& text) { panel = text; };
    gone.pc.Restore();
    QCOMPARE(gone.pc.Source(), TCorrectionSource());
    QVERIFY(panel.startsWith(QStringLiteral("PC calibration not loaded: ")));
}

void TestPcWizard::kitsOfTheSettingsFile()
{
    QVERIFY(WriteFileAtomically(IniFileName(), "[kit lab]\nopen_c0=50\n[kit bad]\nopen_c9=1\n"));
    // Either kind of line end is accepted, sections other than kits are passed over, and just one
    // space after "kit" is taken off, so the third name keeps its leading blank.
    QCOMPARE(SettingsKitNames("[kit lab]\r\nx=1\n[other]\n[kit  b c]\n"), (QStringList{"lab", " b c"}));
    Rig rig;
    TPcCalWizard w(rig.device, rig.ui);
    QCOMPARE(w.cbKit->count(), 4);   // ideal, lab, bad, kit file…
    QVERIFY(w.ChooseKit(1));
    QCOMPARE(w.Kit().value[kOpenC0], 50.0);
    // The bad kit is listed like the others and refused only when chosen. The kit in force stays,
    // as the 50 below shows.
    QVERIFY(!w.ChooseKit(2));
    QCOMPARE(w.Kit().value[kOpenC0], 50.0);
    QVERIFY(rig.ui.messages.back().text.find("open_c9") != std::string::npos);
    const std::string kitFile = m_dir.filePath("k.kit").toStdString();
    QVERIFY(WriteFileAtomically(kitFile, "short_l0 20 # pH\n"));
    QVERIFY(w.UseKitFile(kitFile));
    QCOMPARE(w.Kit().value[kShortL0], 20.0);
    QVERIFY(w.ChooseKit(0));
    QVERIFY(w.Kit().IsIdeal());
    // short, open and load come first
    QVERIFY(!w.Finish());
    QVERIFY(rig.ui.messages.back().text.find("short") != std::string::npos);
}

void TestPcWizard::inTheWindow()
{
    auto app = std::make_unique<TVelquorApp>();
    TfrmMain* w = app->frmMain;
    QStringList messages;
    // Takes the place of the modal box, which would block the test, and keeps the texts. The last
    // checks expect none at all.
    w->ExecuteMessage = [&](const QString& text, DlgKind, std::uint32_t) {
        messages << text;
        return DlgResult::OK;
    };
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    auto* label = w->findChild<QLabel*>("laCorrection");
    QVERIFY(label && !label->isVisible());
    w->findChild<QAction*>("simulatedH4")->trigger();
    // Opening and recognising the analyser go on in the event loop, so the test waits until it is
    // open, known and idle before setting the points.
    QTRY_VERIFY(w->Device->IsOpen() && w->Device->Firmware().known && !w->Device->Busy());
    w->Device->SetPoints(1001);
    auto* pc = w->findChild<TPcCalibration*>();
    QVERIFY(pc);

    // the wizard as the window opens it: the simulated analyser connects each standard
    TPcCalWizard wizard(*w->Device, *w, w);
    wizard.ConnectStandard = pc->ConnectStandard;
    QObject::connect(&wizard, &TPcCalWizard::calibrationMade, pc, [&](const TCalFile& cal, const QString& file) {
        if (pc->Use(cal, file.toStdString()))
            pc->Choose(TCorrectionSource::PC);
    });
    // Isolation is left out here, so the calibration must also finish without it. On a failure the
    // collected messages are printed.
    for (auto s : {TPcCalWizard::Short, TPcCalWizard::Open, TPcCalWizard::Load, TPcCalWizard::Thru})
        QVERIFY2(wizard.Measure(s), qPrintable(messages.join('|')));
    QVERIFY(wizard.Finish());
    pc->StandardsDone();
    QVERIFY(w->findChild<QAction*>("correctionPC1")->isChecked());
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), QStringLiteral("correction: PC"));

    w->findChild<QAction*>("simLoad")->trigger();
    // The spy has to exist before the click, or the plot request could be missed.
    QSignalSpy plotted(w->Controls, &TMeasurementControl::plotRequested);
    w->Controls->btGetDataClick();
    QTRY_COMPARE(plotted.count(), 1);
    QCOMPARE(w->Document->Sweep().Points(), 1001);
    const double rl = worstReturnLoss(w->Document->Sweep());
    QVERIFY2(rl > 60, QByteArray::number(rl));
    QVERIFY(!w->StatusText(1).contains(QStringLiteral("uncalibrated")));
    QCOMPARE(messages, QStringList());
    QCOMPARE(QString::fromStdString(ReadIniString("correction", "source", "")), QStringLiteral("PC"));
}

QTEST_MAIN(TestPcWizard)
#include "test_pcwizard.moc"
