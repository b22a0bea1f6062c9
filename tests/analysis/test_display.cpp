// What the panes can show of a sweep: each quantity of networks known by hand,
// a line's delay taken out, and the ranges an axis fits to its curves.
#include <QRegularExpression>
#include <QTest>

#include "analysis/display.h"
#include "networks.h"

using namespace networks;

namespace {

// A matched line of this one-way delay: S11 of a load at its end, S21 through it.
TSweepRecord lineSweep(int n, double tau, Complex load)
{
    // The reflected wave crosses the line twice and the transmitted one once. With tau = 5 ns at
    // 100 MHz, S21 has turned by half a turn and S11 by a full one.
    const Complex g = reflection(load);
    return sweepOf(
        n, 1e6, 301e6, [=](double f) { return g * std::polar(1.0, -2.0 * kTwoPi * f * tau); },
        [=](double f) { return std::polar(1.0, -kTwoPi * f * tau); });
}

}   // namespace

// The curve tests build sweeps from closed formulas and compare what paneCurves() makes of them.
// Most range tests skip the sweep and hand bare lists of values to the fitting functions, so a
// failure there points at the axis logic and not at the curves.
class TestDisplay : public QObject {
    Q_OBJECT

private slots:
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    void quantitiesOfKnownLoads_data();
    void quantitiesOfKnownLoads();
    void groupDelayAndUnwrappedPhaseOfALine();
    void lineDelayTakenOut();
    void paneWithoutS21HasNoPoints();
    void fittedRanges_data();
    void fittedRanges();
    void impedanceRangeAwayFromTotalReflection();
    void paneAxisRanges_data();
    void paneAxisRanges();
    void settingsWords();
};

void TestDisplay::quantitiesOfKnownLoads_data()
{
    QTest::addColumn<double>("ohms");
    QTest::addColumn<double>("db");
    QTest::addColumn<double>("vswr");
    QTest::addColumn<double>("rl");
    QTest::addColumn<double>("r");
    const double inf = kInfinity;
    // a perfect match: no return loss to speak of, never a huge finite number
    QTest::newRow("50 ohm") << 50.0 << -inf << 1.0 << inf << 50.0;
    // The reflection is (100 - 50) / (100 + 50) = 1/3, which gives 20 log10(1/3) = -9.54 dB and a
    // VSWR of (1 + 1/3) / (1 - 1/3) = 2.
    QTest::newRow("100 ohm") << 100.0 << -9.5424250944 << 2.0 << 9.5424250944 << 100.0;
    // The reflection is -1/3, of the same size as for 100 ohm, so dB, VSWR and return loss agree
    // with the row above and only the impedance tells the two loads apart.
    QTest::newRow("25 ohm") << 25.0 << -9.5424250944 << 2.0 << 9.5424250944 << 25.0;
    // an open: |G| = 1, VSWR and impedance without finite value
    QTest::newRow("open") << inf << 0.0 << inf << 0.0 << inf;
}

void TestDisplay::quantitiesOfKnownLoads()
{
    QFETCH(double, ohms);
    QFETCH(double, db);
    QFETCH(double, vswr);
    QFETCH(double, rl);
    QFETCH(double, r);
    // An open is written directly as S11 = 1, because (Z - 50) / (Z + 50) has no value for an
    // infinite Z. Its sweep ends at 5 MHz and loadSweep() ends at 101 MHz, hence the two expected
    // ends of the axis below.
    const TSweepRecord s = std::isinf(ohms) ? sweepOf(
                               5, 1e6, 5e6, [](double) { return Complex(1.0, 0.0); },
                               [](double) { return Complex(0.5, 0.0); })
                                            : loadSweep(5, Complex(ohms, 0.0));
    const struct {
        PaneQuantity q;
        double want;
        // Impedance draws three curves, R, X and |Z| in that order; the other quantities draw one.
        size_t curves;
    } cases[] = {{PaneQuantity::Db, db, 1},
                 {PaneQuantity::Vswr, vswr, 1},
                 {PaneQuantity::ReturnLoss, rl, 1},
                 {PaneQuantity::Impedance, r, 3}};
    for (const auto& c : cases) {
        const PaneCurves curves = paneCurves(s, 1, c.q, false);
        QCOMPARE(curves.left.size(), c.curves);
        QCOMPARE(curves.mhz.size(), size_t(5));
        QCOMPARE(curves.mhz.back(), std::isinf(ohms) ? 5.0 : 101.0);
        // The wanted value may be infinite, so the comparison goes through same(): the plain
        // difference of two infinities is NaN and would pass no tolerance.
        for (double v : curves.left[0])
            QVERIFY2(same(v, c.want, 1e-5),
                     qPrintable(QStringLiteral("%1: %2, want %3").arg(quantityWord(c.q)).arg(v).arg(c.want)));
        if (c.q == PaneQuantity::Impedance && std::isfinite(r)) {
            QVERIFY(same(curves.left[1][2], 0.0, 1e-5));   // X
            QVERIFY(same(curves.left[2][2], r, 1e-5));     // |Z|
        }
    }
}

void TestDisplay::groupDelayAndUnwrappedPhaseOfALine()
{
    // 5 ns through: -1800 degrees per 1 GHz, far beyond one turn over 300 MHz
    const double tau = 5e-9;
    // The step is 0.5 MHz, which turns the phase by 0.9 degrees per point. That is far below the
    // 180 degrees at which unwrapping becomes ambiguous. The load affects only S11, and the panes
    // below ask for port 2, which reads S21.
    const TSweepRecord s = lineSweep(601, tau, Complex(0.0, 0.0));
    const PaneCurves gd = paneCurves(s, 2, PaneQuantity::GroupDelay, false);
    for (double v : gd.left[0])
        QVERIFY(same(v, 5.0, 1e-4));
    const PaneCurves unwrapped = paneCurves(s, 2, PaneQuantity::Db, true);
    const PaneCurves wrapped = paneCurves(s, 2, PaneQuantity::Db, false);
    // the phase as measured: a delay falls, as its positive group delay says
    for (size_t i = 0; i < unwrapped.phase.size(); ++i) {
        // The unwrapped phase is held to its absolute value and not just its slope: it runs from
        // -1.8 degrees at 1 MHz to -541.8 degrees at 301 MHz.
        QVERIFY(same(unwrapped.phase[i], -360.0 * s.FreqHz[i] * tau, 1e-3));
        QVERIFY(wrapped.phase[i] > -180.0 - 1e-9 && wrapped.phase[i] <= 180.0 + 1e-9);
        // std::remainder() gives the distance to the nearest multiple of 360, so this holds only
        // if the wrapped and unwrapped phases differ by whole turns.
        QVERIFY(same(std::remainder(unwrapped.phase[i] - wrapped.phase[i], 360.0), 0.0, 1e-6));
    }
}

void TestDisplay::lineDelayTakenOut()
{
    // 1 ns one way to a 100 ohm load: S11 turns by 2 ns, S21 by 1 ns
    const TSweepRecord s = lineSweep(201, 1e-9, Complex(100.0, 0.0));
    // The argument is the one-way delay, and the function itself must apply it twice to S11. What
    // remains is the bare load, (100 - 50) / (100 + 50) = 1/3, and a through of 1.
    const TSweepRecord out = withoutLineDelay(s, 1e-9);
    for (size_t i = 0; i < s.FreqHz.size(); ++i) {
        QVERIFY(same(out.S11Data[i].re, 1.0 / 3.0, 1e-6));
        QVERIFY(same(out.S11Data[i].im, 0.0, 1e-6));
        QVERIFY(same(out.S21Data[i].re, 1.0, 1e-6));
        QVERIFY(same(out.S21Data[i].im, 0.0, 1e-6));
    }
    QCOMPARE(out.FreqHz, s.FreqHz);
    // no delay: the very same samples
    const TSweepRecord same0 = withoutLineDelay(s, 0.0);
    // The bytes are compared, so even a rounding in the last bit of a sample would fail.
    QVERIFY(std::memcmp(same0.S11Data.data(), s.S11Data.data(), s.S11Data.size() * sizeof(TVNASample)) == 0);
}

void TestDisplay::paneWithoutS21HasNoPoints()
{
    TSweepRecord s = loadSweep(11, Complex(75.0, 0.0));
    // Only the flag is cleared. The port 2 pane must then come out empty, while the S11 pane of
    // the same sweep keeps all its points.
    s.HasS21 = false;
    QVERIFY(paneCurves(s, 2, PaneQuantity::GroupDelay, false).mhz.empty());
    QCOMPARE(paneCurves(s, 1, PaneQuantity::Vswr, false).left[0].size(), size_t(11));
}

void TestDisplay::fittedRanges_data()
{
    QTest::addColumn<std::vector<double>>("values");
    QTest::addColumn<bool>("found");
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    const double inf = kInfinity, nan = std::nan("");
    // Limits move outwards to round numbers: -63.2 goes down to -70 and -0.4 goes up to 0.
    QTest::newRow("dB of a filter") << std::vector<double>{-63.2, -3.1, -0.4} << true << -70.0 << 0.0;
    QTest::newRow("VSWR near 1") << std::vector<double>{1.02, 1.5, 3.7} << true << 1.0 << 4.0;
    QTest::newRow("impedance with negative X") << std::vector<double>{-180.0, 12.0, 260.0} << true << -200.0 << 300.0;
    QTest::newRow("infinities and NaN ignored") << std::vector<double>{inf, 2.0, nan, 4.0, -inf} << true << 2.0 << 4.0;
    // Equal values have no spread to fit, so the range is opened evenly around them, here by 6 on
    // each side.
    QTest::newRow("one value") << std::vector<double>{50.0, 50.0} << true << 44.0 << 56.0;
    // A spread of 0.00008 around 3 counts as a single value; fitted literally, the axis would blow
    // float noise up to full height.
    QTest::newRow("one value and float noise") << std::vector<double>{2.99996, 3.00004} << true << 2.0 << 4.0;
    QTest::newRow("nothing finite") << std::vector<double>{inf, nan} << false << 0.0 << 0.0;
}

void TestDisplay::fittedRanges()
{
    QFETCH(std::vector<double>, values);
    QFETCH(bool, found);
    QFETCH(double, lo);
    QFETCH(double, hi);
    double a = 0.0, b = 0.0;
    // The function takes a list of curves, so the single vector is passed as a span of length one.
    QCOMPARE(fitRange(std::span(&values, 1), a, b), found);
    // Without a finite value there is no range to judge, and the limits are left unchecked.
    if (!found)
        return;
    QVERIFY2(same(a, lo, 1e-9) && same(b, hi, 1e-9), qPrintable(QStringLiteral("%1..%2").arg(a).arg(b)));
}

void TestDisplay::impedanceRangeAwayFromTotalReflection()
{
    // an antenna that is nearly an open at its first point and 40..120 ohm after it
    TSweepRecord s = sweepOf(
        11, 1e6, 11e6, [](double f) { return reflection(Complex(40.0 + 8.0 * (f / 1e6 - 1.0), 0.0)); },
        [](double) { return Complex(0.5, 0.0); });
    // A reflection of 0.9995 is about 200000 ohm, since 50 * 1.9995 / 0.0005 = 199950. If this one
    // point counted, the 40 to 120 ohm of the others would be squeezed flat against the axis.
    s.S11Data[0] = sample(Complex(0.9995, 0.0));
    const PaneCurves c = paneCurves(s, 1, PaneQuantity::Impedance, false);
    double lo = 0.0, hi = 0.0;
    QVERIFY(fitRangeAwayFromTotalReflection(c.left, s.S11Data, lo, hi));
    // The lower limit must reach 0 because X, which is 0 for these resistive loads, is among the
    // fitted curves. The upper one must cover 120 ohm without being pulled up by the first point.
    QVERIFY2(lo <= 0.0 && hi >= 120.0 && hi <= 200.0, qPrintable(QStringLiteral("%1..%2").arg(lo).arg(hi)));
    // a pure reactance reflects everything at every point: then all of it counts
    const TSweepRecord reactance = sweepOf(
        11, 1e6, 11e6, [](double f) { return reflection(Complex(0.0, f / 1e5)); }, [](double) { return Complex(); });
    const PaneCurves x = paneCurves(reactance, 1, PaneQuantity::Impedance, false);
    QVERIFY(fitRangeAwayFromTotalReflection(x.left, reactance.S11Data, lo, hi));
    // X runs from 10 ohm at 1 MHz to 110 ohm at 11 MHz. Leaving out each total reflection here
    // would leave no points at all.
    QVERIFY(lo <= 0.0 && hi >= 110.0);
}

void TestDisplay::paneAxisRanges_data()
{
    QTest::addColumn<int>("quantity");
    QTest::addColumn<bool>("fitted");
    QTest::addColumn<double>("chosenMin");
    QTest::addColumn<double>("chosenMax");
    QTest::addColumn<std::vector<double>>("values");
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    const int db = int(PaneQuantity::Db), vswr = int(PaneQuantity::Vswr);
    const double inf = kInfinity;
    // A fixed axis ignores the data: -63.2 lies far below the chosen minimum and the range stays
    // as chosen.
    QTest::newRow("dB fixed") << db << false << -30.0 << 5.0 << std::vector<double>{-63.2, -3.1} << -30.0 << 5.0;
    QTest::newRow("dB fitted") << db << true << -30.0 << 5.0 << std::vector<double>{-63.2, -3.1, -0.4} << -70.0 << 0.0;
    // With nothing finite to fit, the chosen limits serve as the fallback.
    QTest::newRow("dB fitted, nothing finite")
        << db << true << -30.0 << 5.0 << std::vector<double>{-inf} << -30.0 << 5.0;
    // VSWR keeps its floor of 1, whatever min says; fitted, it stops at the chosen max
    QTest::newRow("VSWR fixed") << vswr << false << 3.0 << 10.0 << std::vector<double>{1.5, 2.0} << 1.0 << 10.0;
    QTest::newRow("VSWR fitted") << vswr << true << 1.0 << 10.0 << std::vector<double>{1.02, 1.5, 3.7} << 1.0 << 4.0;
    QTest::newRow("VSWR fitted beyond its max")
        << vswr << true << 1.0 << 10.0 << std::vector<double>{1.5, 30.0} << 1.0 << 10.0;
    // Both values sit on the floor of 1, so the range can only open upwards, to 2.
    QTest::newRow("VSWR fitted, a perfect match")
        << vswr << true << 1.0 << 10.0 << std::vector<double>{1.0, 1.0} << 1.0 << 2.0;
    QTest::newRow("VSWR fitted, an open")
        << vswr << true << 1.0 << 10.0 << std::vector<double>{inf, inf} << 1.0 << 10.0;
}

void TestDisplay::paneAxisRanges()
{
    QFETCH(int, quantity);
    QFETCH(bool, fitted);
    QFETCH(double, chosenMin);
    QFETCH(double, chosenMax);
    QFETCH(std::vector<double>, values);
    QFETCH(double, lo);
    QFETCH(double, hi);
    double a = 0.0, b = 0.0;
    // The quantity travels through the table as an int and is cast back here. The third argument
    // is left empty, which must do for the dB and VSWR rows.
    paneAxisRange(PaneQuantity(quantity), std::span(&values, 1), {}, {fitted, chosenMin, chosenMax}, a, b);
    QVERIFY2(same(a, lo, 1e-9) && same(b, hi, 1e-9), qPrintable(QStringLiteral("%1..%2").arg(a).arg(b)));
}

void TestDisplay::settingsWords()
{
    for (PaneQuantity q : {PaneQuantity::Db, PaneQuantity::Vswr, PaneQuantity::ReturnLoss, PaneQuantity::Impedance,
                           PaneQuantity::GroupDelay})
        QCOMPARE(quantityFromWord(quantityWord(q)), q);
    // An unknown word falls back to dB and is not reported as an error.
    QCOMPARE(quantityFromWord("smith"), PaneQuantity::Db);
}

// TestDisplay is a QObject defined in a .cpp file, so its meta-object code has to come in through
// the .moc include at the end; without it the program does not link.
int RunDisplayTests(int argc, char** argv)
{
    TestDisplay t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_display.moc"
