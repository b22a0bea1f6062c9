// Whole traces: values between points, a sweep against a reference on another
// grid, unwrapped phase, group delay, electrical delay, and averaging.
#include <QRegularExpression>
#include <QTest>

#include "analysis/average.h"
#include "analysis/grid.h"
#include "analysis/phase.h"
#include "networks.h"

using namespace networks;

namespace {

// A line of this delay and loss: S21 = a exp(-j 2 pi f tau).
std::function<Complex(double)> line(double tau, double a = 1.0)
{
    return [=](double f) { return std::polar(a, -kTwoPi * f * tau); };
}

TSweepRecord constantSweep(int n, Complex s11, Complex s21)
{
    return sweepOf(
        n, 1e6, 2e6, [=](double) { return s11; }, [=](double) { return s21; });
}

}   // namespace

class TestTraces : public QObject {
    Q_OBJECT

private slots:
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    void interpolation();
    void differenceOnAnotherGrid();
    void differenceOnTheSameGrid();
    void unwrappedPhase();
    void groupDelayOfALine_data();
    void groupDelayOfALine();
    void electricalDelay();
    void averageOfSweeps();
    void averageStartsAfreshOnANewShape();
};

void TestTraces::interpolation()
{
    const std::vector<double> hz{10.0, 20.0, 40.0};
    const TVNADataFld s{{0.0f, 0.0f}, {1.0f, 2.0f}, {-1.0f, 0.0f}};
    QCOMPARE(interpolateSample(s, hz, 12.5), Complex(0.25, 0.5));
    QCOMPARE(interpolateSample(s, hz, 30.0), Complex(0.0, 1.0));
    QCOMPARE(interpolateSample(s, hz, 20.0), Complex(1.0, 2.0));
    QCOMPARE(interpolateSample(s, hz, 5.0), Complex(0.0, 0.0));     // the first outside
    QCOMPARE(interpolateSample(s, hz, 99.0), Complex(-1.0, 0.0));   // the last outside
    QCOMPARE(interpolateSample({}, {}, 1.0), Complex());
    const GridPosition p = gridPosition(hz, 25.0);
    QCOMPARE(p.index, 1);
    QCOMPARE(p.t, 0.25);
    QCOMPARE(valueAt(hz, p), 25.0);
}

void TestTraces::differenceOnAnotherGrid()
{
    // A reference straight through the complex plane on a coarse grid is exact
    // between its points; the sweep is it times 0.5 at -150 degrees, on a finer
    // grid that reaches past the reference at both ends.
    auto reference = [](double f) { return Complex(0.2 + f / 1e8, 0.5 - f / 2e8); };
    const Complex k = std::polar(0.5, kTwoPi * -150.0 / 360.0);
    const TSweepRecord ref = sweepOf(11, 10e6, 30e6, reference, reference);
    const TSweepRecord sweep = sweepOf(
        101, 5e6, 35e6, [&](double f) { return k * reference(f); }, [&](double f) { return k * reference(f); });
    const std::vector<double> refHz = SweepFrequencies(ref);
    const std::vector<double> hz = SweepFrequencies(sweep);
    const std::vector<TraceDifference> d = differenceFromReference(sweep.S11Data, hz, ref.S11Data, refHz);
    QCOMPARE(d.size(), hz.size());
    int compared = 0;
    for (size_t i = 0; i < d.size(); ++i) {
        if (hz[i] < 10e6 || hz[i] > 30e6) {
            QVERIFY2(std::isnan(d[i].db) && std::isnan(d[i].deg), qPrintable(QString::number(hz[i])));
            continue;
        }
        ++compared;
        QVERIFY2(same(d[i].db, 20.0 * std::log10(0.5), 1e-5), qPrintable(QString::number(d[i].db)));
        QVERIFY2(same(d[i].deg, -150.0, 1e-4), qPrintable(QString::number(d[i].deg)));
    }
    QCOMPARE(compared, 67);   // 10 to 30 MHz in steps of 0.3 MHz
    const std::vector<Complex> onto = resampleOnto(ref.S11Data, refHz, hz);
    QVERIFY(std::isnan(onto.front().real()) && std::isnan(onto.back().imag()));
}

void TestTraces::differenceOnTheSameGrid()
{
    // Same grid, no interpolation: each point against its own; a zero reference has no ratio.
    TSweepRecord sweep = sweepOf(11, 1e6, 2e6, line(50e-9, 0.9), line(50e-9, 0.9));
    const TSweepRecord ref = sweepOf(11, 1e6, 2e6, line(40e-9), line(40e-9));
    const std::vector<double> hz = SweepFrequencies(sweep);
    sweep.S21Data[4] = {0.0f, 0.0f};
    TSweepRecord zeroRef = ref;
    zeroRef.S21Data[5] = {0.0f, 0.0f};
    const std::vector<TraceDifference> d = differenceFromReference(sweep.S21Data, hz, zeroRef.S21Data, hz);
    for (size_t i = 0; i < hz.size(); ++i) {
        if (i == 4 || i == 5)
            continue;
        QVERIFY(same(d[i].db, 20.0 * std::log10(0.9), 1e-5));
        const double deg = std::remainder(-360.0 * hz[i] * 10e-9, 360.0);
        QVERIFY2(same(d[i].deg, deg, 1e-3), qPrintable(QString::number(d[i].deg)));
    }
    QCOMPARE(d[4].db, -kInfinity);
    QCOMPARE(d[5].db, kInfinity);
}

void TestTraces::unwrappedPhase()
{
    // 1 us of line over 1 to 2 MHz turns 360 degrees, in 101 steps of 3.6.
    const TSweepRecord r = sweepOf(101, 1e6, 2e6, line(1e-6), line(1e-6));
    const std::vector<double> phase = unwrappedPhaseDeg(r.S21Data);
    QCOMPARE(phase.size(), size_t(101));
    QVERIFY(same(phase[0], 0.0, 1e-3));   // -360 wraps to 0
    for (size_t i = 1; i < phase.size(); ++i)
        QVERIFY2(same(phase[i] - phase[0], -360.0 * (static_cast<double>(i) / 100.0), 1e-3),
                 qPrintable(QString::number(phase[i])));
    QVERIFY(unwrappedPhaseDeg({}).empty());
}

void TestTraces::groupDelayOfALine_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("tau");
    // The steps stay below half a turn, whatever the point count.
    QTest::newRow("11") << 11 << 3e-6;
    QTest::newRow("101") << 101 << 30e-6;
    QTest::newRow("10001") << 10001 << 1e-6;
}

void TestTraces::groupDelayOfALine()
{
    QFETCH(int, points);
    QFETCH(double, tau);
    const TSweepRecord r = sweepOf(points, 1e6, 2e6, line(tau), line(tau));
    const std::vector<double> hz = SweepFrequencies(r);
    const std::vector<double> delay = groupDelay(r.S21Data, hz);
    QCOMPARE(delay.size(), hz.size());
    // Singles carry the phase to about 1e-7 rad; the steps make it a relative error.
    const double tolerance = 1e-6 / (kTwoPi * (hz[1] - hz[0])) + 1e-9 * tau;
    for (size_t i = 0; i < delay.size(); ++i)
        QVERIFY2(same(delay[i], tau, tolerance), qPrintable(QStringLiteral("%1 at %2").arg(delay[i]).arg(i)));
    QVERIFY(std::isnan(groupDelayAt(r.S21Data, std::span<const double>(hz).first(1), 0)));
}

void TestTraces::electricalDelay()
{
    QVERIFY(same(cableDelaySeconds(1.0, 0.66), 1.0 / (0.66 * kSpeedOfLight), 1e-20));
    QVERIFY(same(cableDelaySeconds(1.0, 0.66), 5.054e-9, 1e-12));
    QVERIFY(std::isnan(cableDelaySeconds(1.0, 0.0)));
    QVERIFY(std::isnan(cableDelaySeconds(1.0, 1.5)));
    // 100 ns at up to 3 GHz: hundreds of turns taken out to within a millidegree.
    const double tau = 100e-9;
    TSweepRecord r = sweepOf(10001, 1e9, 3e9, line(tau, 0.7), line(tau, 0.7));
    const std::vector<double> hz = SweepFrequencies(r);
    removeElectricalDelay(r.S21Data, hz, tau);
    for (const TVNASample& s : r.S21Data) {
        QVERIFY(same(std::abs(toComplex(s)), 0.7, 1e-6));
        QVERIFY2(std::fabs(phaseDeg(toComplex(s))) < 1e-3, qPrintable(QString::number(phaseDeg(toComplex(s)))));
    }
    // A negative delay puts it back.
    removeElectricalDelay(r.S21Data, hz, -tau);
    for (size_t i = 0; i < hz.size(); i += 97)
        QVERIFY(same(std::arg(toComplex(r.S21Data[i]) / line(tau)(hz[i])), 0.0, 1e-4));
}

void TestTraces::averageOfSweeps()
{
    SweepAverager avg(4);
    QCOMPARE(avg.count(), 0);
    // Means of 1; 1, 2; 1..3; 1..4; then the newest four, 2..5.
    const double means[] = {1.0, 1.5, 2.0, 2.5, 3.5};
    for (int k = 1; k <= 5; ++k) {
        const TSweepRecord out = avg.add(constantSweep(101, {double(k), 0.0}, {0.0, -double(k)}));
        QCOMPARE(avg.count(), std::min(k, 4));
        QCOMPARE(out.S11Data[50].re, float(means[k - 1]));
        QCOMPARE(out.S21Data[50].im, float(-means[k - 1]));
        QCOMPARE(out.FreqHz.size(), size_t(101));
    }
    // The complex mean: opposite phases cancel where a mean of magnitudes would not.
    SweepAverager pair(2);
    pair.add(constantSweep(11, std::polar(1.0, 0.5), {}));
    const TSweepRecord m = pair.add(constantSweep(11, std::polar(1.0, -0.5), {}));
    QVERIFY(same(m.S11Data[3].re, std::cos(0.5), 1e-7));
    QVERIFY(same(m.S11Data[3].im, 0.0, 1e-7));
    // Fewer sweeps keeps the newest; depth 1 passes each sweep through.
    avg.setDepth(2);
    QCOMPARE(avg.count(), 2);
    QCOMPARE(avg.add(constantSweep(101, {6.0, 0.0}, {})).S11Data[0].re, 5.5f);
    avg.setDepth(0);
    QCOMPARE(avg.depth(), 1);
    QCOMPARE(avg.add(constantSweep(101, {7.0, 0.0}, {})).S11Data[0].re, 7.0f);
    QCOMPARE(avg.count(), 1);
    avg.setDepth(1000);
    QCOMPARE(avg.depth(), kMaxAverageDepth);
}

void TestTraces::averageStartsAfreshOnANewShape()
{
    SweepAverager avg(8);
    avg.add(constantSweep(101, {1.0, 0.0}, {}));
    avg.add(constantSweep(101, {1.0, 0.0}, {}));
    QCOMPARE(avg.count(), 2);
    // Another point count, another range, then no S21: each starts over.
    QCOMPARE(avg.add(constantSweep(201, {3.0, 0.0}, {})).S11Data[0].re, 3.0f);
    QCOMPARE(avg.count(), 1);
    TSweepRecord moved = constantSweep(201, {5.0, 0.0}, {});
    moved.FreqHz[7] += 1.0;
    QCOMPARE(avg.add(moved).S11Data[0].re, 5.0f);
    QCOMPARE(avg.count(), 1);
    TSweepRecord oneport = moved;
    oneport.HasS21 = false;
    avg.add(oneport);
    QCOMPARE(avg.count(), 1);
    // classic sweeps 30 Hz apart at 900 MHz: one float holds both stops, the whole hertz do not
    TSweepRecord classic = constantSweep(101, {1.0, 0.0}, {});
    classic.StartHz = 100000;
    classic.StopHz = 900000000;
    classic.FreqHz.clear();
    classic.StartFreq = float(classic.StartHz);
    classic.StopFreq = float(classic.StopHz);
    avg.add(classic);
    avg.add(classic);
    QCOMPARE(avg.count(), 2);
    TSweepRecord shifted = classic;
    shifted.StopHz += 30;
    shifted.StopFreq = float(shifted.StopHz);
    QVERIFY(shifted.StopFreq == classic.StopFreq);
    avg.add(shifted);
    QCOMPARE(avg.count(), 1);
    avg.clear();
    QCOMPARE(avg.count(), 0);
}

int RunTraceTests(int argc, char** argv)
{
    TestTraces t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_traces.moc"
