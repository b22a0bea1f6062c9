// The simulated analyser's own errors and its calibration: raw data before,
// a corrected 50 ohm load after the calibration steps, slots carrying their
// range, and the receiver noise that bandwidth and averaging reduce.
#include "data/sweep.h"
#include "simtesting.h"

#include <QtTest>

#include <numbers>

using namespace simtest;

namespace {

SimAnalyser powerUp(bool h4)
{
    SimAnalyser sim;
    sim.setModel(h4 ? SimModel::H4 : SimModel::Classic);
    return sim;
}

// The analyser's calibration steps with the right standard connected for
// each; `steps` names them in the order taken.
void calibrate(SimAnalyser& sim, const QStringList& steps)
{
    QCOMPARE(ask(sim, "cal reset"), std::string());
    for (const QString& step : steps) {
        const std::string connect = step == "isoln" ? "load" : step.toStdString();
        QCOMPARE(ask(sim, "simdut " + connect), std::string());
        QCOMPARE(ask(sim, "cal " + step.toStdString()), std::string());
    }
    QCOMPARE(ask(sim, "cal done"), std::string());
}

double worstReturnLossDb(const std::vector<std::complex<double>>& s11)
{
    double worst = INFINITY;
    for (const auto& v : s11)
        worst = std::min(worst, returnLossDb(v));
    return worst;
}

double bestReturnLossDb(const std::vector<std::complex<double>>& s11)
{
    double best = 0.0;
    for (const auto& v : s11)
        best = std::max(best, returnLossDb(v));
    return best;
}

// How far a sweep is from the device under test: the root mean square of the
// differences of every part of every sample.
double rmsError(SimAnalyser& sim, const std::vector<std::complex<double>>& s11,
                const std::vector<std::complex<double>>& s21)
{
    double sum = 0.0;
    for (size_t i = 0; i < s11.size(); ++i) {
        std::complex<double> e11, e21;
        SimAnalyser::Response(double(sim.pointHz(int(i))), e11, e21);
        sum += std::norm(s11[i] - e11) + std::norm(s21[i] - e21);
    }
    return std::sqrt(sum / double(4 * s11.size()));
}

}   // namespace

class TestSimCalibration : public QObject {
    Q_OBJECT
private slots:
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }
    void stateReport();
    void calibrationSteps_data();
    void calibrationSteps();
    void rawAcrossTheBand();
    void correctionCoversItsRange();
    void savedSlots_data();
    void savedSlots();
    void slotRefusals_data();
    void slotRefusals();
    void bandwidthChoice();
    void originalElectricalDelay();
    void averagingReducesNoise();
    void noiseRepeatsAndFollowsTheSweep();
};

void TestSimCalibration::stateReport()
{
    // one line naming the state bits set, each followed by a blank
    for (const bool h4 : {false, true}) {
        SimAnalyser sim = powerUp(h4);
        const std::vector<std::string> factory{"load isoln Es Er Et cal'ed "};
        QCOMPARE(askLines(sim, "cal"), factory);
        QVERIFY(sim.correctionOn());
        ask(sim, "cal off");
        QCOMPARE(askLines(sim, "cal"), std::vector<std::string>{"load isoln Es Er Et "});
        ask(sim, "cal on");
        QCOMPARE(askLines(sim, "cal"), factory);
        ask(sim, "cal reset");
        QCOMPARE(ask(sim, "cal"), std::string("\r\n"));   // no bit set: an empty line
        ask(sim, "cal on");                               // nothing to apply
        QVERIFY(!sim.correctionOn());
        ask(sim, "cal reset");
        ask(sim, "sweep 1000000 2000000");
        ask(sim, "cal short");
        ask(sim, "cal load");
        QCOMPARE(askLines(sim, "cal"), std::vector<std::string>{"load short "});
        ask(sim, "cal done");
        // short alone gives the reflection tracking, not the source match
        QCOMPARE(askLines(sim, "cal"), std::vector<std::string>{"load Er cal'ed "});
        QVERIFY(sim.correctionOn());
        // a standard taken drops the correction; over another range it starts a new set
        ask(sim, "sweep 3000000 4000000");
        ask(sim, "cal open");
        QCOMPARE(askLines(sim, "cal"), std::vector<std::string>{"open "});
        QCOMPARE(ask(sim, "cal fix"), std::string("usage: cal [load|open|short|thru|isoln|done|on|off|reset]\r\n"));
    }
}

void TestSimCalibration::calibrationSteps_data()
{
    QTest::addColumn<bool>("h4");
    QTest::addColumn<QString>("range");   // sent as "sweep ..." before calibrating
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("wrongFor");   // a step taken with the device under test still connected
    const QStringList reflection{"open", "short", "load"};
    const QStringList full{"open", "short", "load", "isoln", "thru"};
    QTest::newRow("classic, reflection") << false << "" << reflection << "";
    QTest::newRow("classic, all five") << false << "" << full << "";
    QTest::newRow("h4, reflection") << true << "" << reflection << "";
    QTest::newRow("h4, all five at 401 points") << true << "1000000 2700000000 401" << full << "";
    QTest::newRow("h4, other order, odd range")
        << true << "433000123 435000777 51" << QStringList{"load", "isoln", "thru", "short", "open"} << "";
    QTest::newRow("load taken with the device still on") << true << "" << full << "load";
}

void TestSimCalibration::calibrationSteps()
{
    QFETCH(bool, h4);
    QFETCH(QString, range);
    QFETCH(QStringList, steps);
    QFETCH(QString, wrongFor);
    SimAnalyser sim = powerUp(h4);
    if (!range.isEmpty())
        ask(sim, "sweep " + range.toStdString());

    // uncalibrated, a 50 ohm load shows the bridge's directivity
    ask(sim, "cal reset");
    ask(sim, "simdut load");
    const auto raw = samples(sim, "data 0");
    QCOMPARE(int(raw.size()), sim.points());
    QVERIFY2(worstReturnLossDb(raw) > 15.0 && bestReturnLossDb(raw) < 25.0,
             qPrintable(QString("%1..%2 dB").arg(worstReturnLossDb(raw)).arg(bestReturnLossDb(raw))));

    ask(sim, "cal reset");
    for (const QString& step : steps) {
        const std::string connect = step == wrongFor ? "dut" : step == "isoln" ? "load" : step.toStdString();
        ask(sim, "simdut " + connect);
        ask(sim, "cal " + step.toStdString());
    }
    ask(sim, "cal done");
    QVERIFY(sim.correctionOn());

    ask(sim, "simdut load");
    const double load = worstReturnLossDb(samples(sim, "data 0"));
    if (!wrongFor.isEmpty()) {
        QVERIFY2(load < 40.0, qPrintable(QString::number(load)));
        return;
    }
    QVERIFY2(load > 40.0, qPrintable(QString::number(load)));
    ask(sim, "simdut open");
    for (const auto& v : samples(sim, "data 0"))
        QVERIFY(std::abs(v - 1.0) < 1e-6);

    // the device under test itself, and its transmission where a thru was taken
    ask(sim, "simdut dut");
    const auto s11 = samples(sim, "data 0");
    const auto s21 = samples(sim, "data 1");
    ask(sim, "cal off");
    const auto rawS21 = samples(sim, "data 1");
    const bool thru = steps.contains("thru");
    for (int i = 0; i < sim.points(); ++i) {
        std::complex<double> e11, e21;
        SimAnalyser::Response(double(sim.pointHz(i)), e11, e21);
        QVERIFY(std::abs(s11[size_t(i)] - e11) < 1e-6);
        if (thru)
            QVERIFY(std::abs(s21[size_t(i)] - e21) < 1e-6);
        else
            QCOMPARE(s21[size_t(i)], rawS21[size_t(i)]);
    }
}

void TestSimCalibration::rawAcrossTheBand()
{
    // scan's mask bit 8 reads past the correction; so does an analyser whose
    // calibration is off: the load's raw return loss stays in 15..25 dB everywhere
    SimAnalyser sim = powerUp(true);
    ask(sim, "simdut load");
    std::vector<std::complex<double>> raw;
    for (const std::string& l : askLines(sim, "scan 600 2700000000 401 10"))
        raw.push_back(sample(l));
    QCOMPARE(int(raw.size()), 401);
    QVERIFY(worstReturnLossDb(raw) > 15.0 && bestReturnLossDb(raw) < 25.0);
    ask(sim, "cal off");
    std::vector<std::complex<double>> off;
    for (const std::string& l : askLines(sim, "scan 600 2700000000 401 2"))
        off.push_back(sample(l));
    QCOMPARE(off, raw);
    // with the factory correction on, the load is perfect
    ask(sim, "cal on");
    for (const std::string& l : askLines(sim, "scan 600 2700000000 401 2"))
        QCOMPARE(l, std::string("0.000000000 0.000000000 "));
}

void TestSimCalibration::correctionCoversItsRange()
{
    SimAnalyser sim = powerUp(true);
    ask(sim, "sweep 100000000 200000000 101");
    calibrate(sim, {"open", "short", "load"});
    ask(sim, "simdut load");
    // between its points the correction is interpolated, beyond its ends it is not valid
    ask(sim, "sweep 120000000 180000000 401");
    QVERIFY(worstReturnLossDb(samples(sim, "data 0")) > 40.0);
    ask(sim, "sweep 300000000 400000000 101");
    QVERIFY(worstReturnLossDb(samples(sim, "data 0")) < 40.0);
    QCOMPARE(sim.correction().startHz, 100000000u);
    QCOMPARE(sim.correction().stopHz, 200000000u);
    QCOMPARE(sim.correction().points, 101);
}

void TestSimCalibration::savedSlots_data()
{
    QTest::addColumn<bool>("h4");
    QTest::addColumn<int>("slot");
    QTest::newRow("classic slot 4") << false << 4;
    QTest::newRow("classic slot 0") << false << 0;
    QTest::newRow("h4 slot 6") << true << 6;
    QTest::newRow("h4 slot 3") << true << 3;
}

void TestSimCalibration::savedSlots()
{
    QFETCH(bool, h4);
    QFETCH(int, slot);
    SimAnalyser sim = powerUp(h4);
    const std::string n = IntText(slot);
    const std::string range = h4 ? "1000000 2000000 201" : "1000000 2000000 101";
    ask(sim, "sweep " + range);
    calibrate(sim, {"open", "short", "load"});
    ask(sim, h4 ? "bandwidth 39" : "bandwidth 100");
    const std::vector<std::string> state = askLines(sim, "cal");
    QCOMPARE(ask(sim, "save " + n), std::string());
    QCOMPARE(sim.saveCount(), 1);

    // elsewhere, uncalibrated, then back
    ask(sim, "sweep 5000000 6000000 51");
    ask(sim, "cal reset");
    ask(sim, h4 ? "bandwidth 0" : "bandwidth 1000");
    QCOMPARE(ask(sim, "recall " + n), std::string());
    QCOMPARE(askLines(sim, "sweep"), std::vector<std::string>{range});
    QCOMPARE(askLines(sim, "cal"), state);
    // the newer firmwares keep the bandwidth in the config, not in the slot
    QCOMPARE(sim.bandwidthHz(), h4 ? 4000 : 1000);
    ask(sim, "simdut load");
    QVERIFY(worstReturnLossDb(samples(sim, "data 0")) > 40.0);

    // an empty slot (1 in every row): the classic analyser loads its defaults
    // (default range, no correction), the newer firmware nothing
    QCOMPARE(ask(sim, "recall 1"), std::string("Err, default load\r\n"));
    QCOMPARE(askLines(sim, "sweep"), std::vector<std::string>{h4 ? range : "100000 900000000 101"});
    QCOMPARE(askLines(sim, "cal"), h4 ? state : std::vector<std::string>{""});
}

// clang-format off
void TestSimCalibration::slotRefusals_data()
{
    QTest::addColumn<bool>("h4");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("reply");
    QTest::newRow("classic save past the last slot") << false << "save 5" << "usage: save {id}";
    QTest::newRow("classic recall of a word") << false << "recall one" << "usage: recall {id}";
    QTest::newRow("classic recall with no slot") << false << "recall" << "usage: recall {id}";
    QTest::newRow("h4 save past the last slot") << true << "save 7" << "usage: save 0..6";
    QTest::newRow("h4 save with no slot") << true << "save" << "usage: save 0..6";
    QTest::newRow("h4 recall past the last slot") << true << "recall 9" << "usage: recall 0..6";
}
// clang-format on

void TestSimCalibration::slotRefusals()
{
    QFETCH(bool, h4);
    QFETCH(QString, command);
    QFETCH(QString, reply);
    SimAnalyser sim = powerUp(h4);
    ask(sim, "sweep 1000000 2000000");
    QCOMPARE(ask(sim, command.toStdString()), reply.toStdString() + "\r\n");
    // nothing changed
    QCOMPARE(sim.saveCount(), 0);
    QCOMPARE(askLines(sim, "sweep")[0], std::string("1000000 2000000 101"));
}

void TestSimCalibration::bandwidthChoice()
{
    // a divider of 4 kHz, or hertz with a second word; every form answers the state
    SimAnalyser sim = powerUp(true);
    QCOMPARE(askLines(sim, "bandwidth"), std::vector<std::string>{"bandwidth 3 (1000Hz)"});
    QCOMPARE(askLines(sim, "bandwidth 131"), std::vector<std::string>{"bandwidth 131 (30Hz)"});
    QCOMPARE(sim.bandwidthHz(), 30);
    QCOMPARE(askLines(sim, "bandwidth 100 Hz"), std::vector<std::string>{"bandwidth 39 (100Hz)"});
    QCOMPARE(askLines(sim, "bandwidth 600"), std::vector<std::string>{"bandwidth 88 (44Hz)"});   // 9 bits kept
    sim.setBandwidthBase(8000);
    QCOMPARE(askLines(sim, "bandwidth 0"), std::vector<std::string>{"bandwidth 0 (8000Hz)"});
    // the original firmware takes the hertz as text, says nothing, and refuses anything else
    SimAnalyser original;
    original.setModel(SimModel::Original);
    QCOMPARE(ask(original, "bandwidth 30"), std::string());
    QCOMPARE(original.bandwidthHz(), 30);
    QCOMPARE(ask(original, "bandwidth 3"), std::string("usage: bandwidth {1000|300|100|30|10}\r\n"));
    QCOMPARE(ask(original, "bandwidth"), std::string("usage: bandwidth {1000|300|100|30|10}\r\n"));
    QCOMPARE(original.bandwidthHz(), 30);
}

void TestSimCalibration::originalElectricalDelay()
{
    SimAnalyser sim;
    sim.setModel(SimModel::Original);
    QCOMPARE(askLines(sim, "edelay"), std::vector<std::string>{"0.000000000"});
    const auto before = samples(sim, "data 0");
    // my_atof: what follows the number is ignored
    QCOMPARE(ask(sim, "edelay 125.5e1ps"), std::string());
    QCOMPARE(askLines(sim, "edelay"), std::vector<std::string>{"1255.000000000"});
    // every sample turned by 2 pi f tau, with the correction off too
    for (const char* cal : {"cal on", "cal off"}) {
        ask(sim, cal);
        const auto turned = samples(sim, "data 0");
        for (int i = 0; i < SimAnalyser::kPoints; i += 10) {
            const double w = 2 * std::numbers::pi * double(sim.pointHz(i)) * 1255e-12;
            const auto want = (std::string(cal) == "cal on" ? before[size_t(i)] : [&] {
                SimComplex a11, a21, r11, r21;
                SimAnalyser::Response(double(sim.pointHz(i)), a11, a21);
                SimRawMeasure(SimHardwareErrors(double(sim.pointHz(i))), a11, a21, r11, r21);
                return r11;
            }()) * std::polar(1.0, w);
            QVERIFY2(std::abs(turned[size_t(i)] - want) < 2e-9, cal);
        }
    }
    // kept with the slot; an empty one's defaults have none
    ask(sim, "save 2");
    ask(sim, "edelay -3");
    QCOMPARE(askLines(sim, "edelay"), std::vector<std::string>{"-3.000000000"});
    ask(sim, "recall 2");
    QCOMPARE(askLines(sim, "edelay"), std::vector<std::string>{"1255.000000000"});
    ask(sim, "recall 4");
    QCOMPARE(askLines(sim, "edelay"), std::vector<std::string>{"0.000000000"});
}

void TestSimCalibration::averagingReducesNoise()
{
    // the complex mean of N sweeps: the noise falls by the square root of N,
    // and a bandwidth ten times narrower gives what ten sweeps do
    SimAnalyser sim = powerUp(true);
    sim.setNoiseLevel(1e-3);
    ask(sim, "sweep 1000000 900000000 401");
    const auto averaged = [&](int n) {
        std::vector<std::complex<double>> s11(401), s21(401);
        for (int k = 0; k < n; ++k) {
            const auto a = samples(sim, "data 0");
            const auto b = samples(sim, "data 1");
            for (size_t i = 0; i < 401; ++i) {
                s11[i] += a[i] / double(n);
                s21[i] += b[i] / double(n);
            }
        }
        return rmsError(sim, s11, s21);
    };
    const double one = averaged(1);
    QVERIFY2(std::abs(one / 1e-3 - 1.0) < 0.1, qPrintable(QString::number(one)));
    for (const int n : {4, 16}) {
        const double ratio = one / averaged(n) / std::sqrt(double(n));
        QVERIFY2(std::abs(ratio - 1.0) < 0.2, qPrintable(QString("N=%1: %2").arg(n).arg(ratio)));
    }
    ask(sim, "bandwidth 39");
    const double ratio = one / averaged(1) / std::sqrt(10.0);
    QVERIFY2(std::abs(ratio - 1.0) < 0.2, qPrintable(QString::number(ratio)));
}

void TestSimCalibration::noiseRepeatsAndFollowsTheSweep()
{
    const auto run = [](SimAnalyser& sim) {
        return ask(sim, "data 0") + ask(sim, "data 1") + ask(sim, "data 0") + ask(sim, "scan 1000000 2000000 11 6");
    };
    SimAnalyser a = powerUp(true), b = powerUp(true), quiet = powerUp(true);
    a.setNoiseLevel(1e-3);
    b.setNoiseLevel(1e-3);
    // the same seed every run
    QCOMPARE(run(a), run(b));
    QVERIFY(run(a) != run(quiet));
    // while sweeping each data 0 finds a new sweep; paused (as after a scan), the last one stays
    QVERIFY(a.paused());
    QCOMPARE(ask(a, "data 0"), ask(a, "data 0"));
    ask(a, "resume");
    QVERIFY(ask(a, "data 0") != ask(a, "data 0"));
    ask(a, "pause");
    const std::string held = ask(a, "data 0");
    QCOMPARE(ask(a, "data 0"), held);
    // no noise, no change: the classic analyser's samples are exact
    SimAnalyser classic;
    QCOMPARE(samples(classic, "data 0"), samples(classic, "data 0"));
}

QTEST_GUILESS_MAIN(TestSimCalibration)
#include "test_simcalibration.moc"
