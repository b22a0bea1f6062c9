// Frequencies typed for markers, limit strings, and limits checked over sweeps.
#include <QRegularExpression>
#include <QTest>

#include "analysis/limit.h"
#include "networks.h"

using namespace networks;

// Registers the enum with Qt's metatype system, which addColumn and QFETCH rely on to carry a
// LimitQuantity through a data table. It has to stand outside any namespace and ahead of the first
// table that uses the type.
Q_DECLARE_METATYPE(LimitQuantity)

class TestLimits : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before each data row, and a failOnWarning pattern lasts only for the test
    // function that set it. Set once for the whole class, it would lapse after the first test. The
    // pattern matches any text, so a stray Qt warning fails the row.
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    // Qt Test pairs a slot with its table by the _data suffix and doesn't run the table as a test
    // of its own. Renaming one of a pair without the other leaves QFETCH with no columns to read.
    void frequency_data();
    void frequency();
    void limit_data();
    void limit();
    void check_data();
    void check();
    void limitItselfPasses();
    void onTheLimit_data();
    void onTheLimit();
    void report();
};

void TestLimits::frequency_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("hz");       // 0: refused
    QTest::addColumn<QString>("error");   // part of the message when refused
    QTest::newRow("bare is MHz") << "145" << 145e6 << "";
    // A comma is read as the decimal separator, so 145,5 means 145.5 MHz.
    QTest::newRow("bare with a comma") << "145,5" << 145.5e6 << "";
    QTest::newRow("M") << "433.92M" << 433.92e6 << "";
    QTest::newRow("M with a comma") << "433,92M" << 433.92e6 << "";
    QTest::newRow("k") << "7100k" << 7.1e6 << "";
    QTest::newRow("K") << "7100K" << 7.1e6 << "";
    QTest::newRow("G") << "1.2G" << 1.2e9 << "";
    QTest::newRow("g") << "2.4g" << 2.4e9 << "";
    QTest::newRow("MHz spelled out, blanks") << " 145 MHz " << 145e6 << "";
    QTest::newRow("kHz") << "50kHz" << 50e3 << "";
    // Plain hertz need their unit spelled out: without it the same digits would mean a million
    // MHz.
    QTest::newRow("Hz") << "1000000Hz" << 1e6 << "";
    // The exponent belongs to the number and the unit is applied afterwards: 1e3 times 1000 gives
    // 1 MHz.
    QTest::newRow("exponent") << "1e3k" << 1e6 << "";
    QTest::newRow("empty") << "" << 0.0 << "missing";
    QTest::newRow("blank") << "  " << 0.0 << "missing";
    QTest::newRow("unit alone") << "M" << 0.0 << "is not a frequency";
    QTest::newRow("words") << "abc" << 0.0 << "\"abc\" is not a frequency";
    QTest::newRow("unknown unit") << "12x" << 0.0 << "433.92M, 7100k, 1.2G";
    QTest::newRow("two separators") << "1.2.3M" << 0.0 << "is not a frequency";
    // Since a comma is a decimal separator, a second one makes the number malformed. Accepting it
    // as grouping would make 1,000 ambiguous.
    QTest::newRow("thousands commas") << "1,000,000" << 0.0 << "is not a frequency";
    QTest::newRow("two units") << "5kM" << 0.0 << "is not a frequency";
    // 1e400 is beyond the range of a double, about 1.8e308, so the number itself can't be read.
    QTest::newRow("too large to read") << "1e400" << 0.0 << "is not a frequency";
    // Here the number does fit a double, and only the unit takes it out of range: 1e305 times 1e9
    // is 1e314. The separate message shows that the product is checked too, not just the digits.
    QTest::newRow("too large with its unit") << "1e305G" << 0.0 << "too large for a frequency";
    // Negative numbers and zero are well formed, so they are refused for their value and not as
    // unreadable text.
    QTest::newRow("negative") << "-5" << 0.0 << "above zero";
    QTest::newRow("zero") << "0k" << 0.0 << "above zero";
}

void TestLimits::frequency()
{
    QFETCH(QString, text);
    QFETCH(double, hz);
    QFETCH(QString, error);
    // No accepted frequency is negative, so finding -1 afterwards proves that a refused text wrote
    // nothing to the output.
    double got = -1.0;
    std::string why;
    const bool ok = parseFrequency(text.toStdString(), got, &why);
    QCOMPARE(ok, hz > 0.0);
    if (ok) {
        // The tolerance grows with the frequency, 0.145 Hz at 145 MHz, to absorb rounding when a
        // decimal number is multiplied by its unit.
        QVERIFY2(same(got, hz, 1e-9 * hz), qPrintable(QString::number(got, 'g', 17)));
        QVERIFY(why.empty());
    } else {
        QCOMPARE(got, -1.0);   // untouched
        QVERIFY2(QString::fromStdString(why).contains(error), why.c_str());
    }
}

// Refused rows still have to fill each column. Their quantity, direction and zeros are
// placeholders that limit() never compares, because it returns after checking the error.
void TestLimits::limit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<LimitQuantity>("quantity");
    QTest::addColumn<bool>("below");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<QString>("error");
    const auto vswr = LimitQuantity::Vswr, rl = LimitQuantity::ReturnLoss, s21 = LimitQuantity::S21;
    QTest::newRow("vswr") << "vswr<2@144-146" << true << vswr << true << 2.0 << 144e6 << 146e6 << "";
    QTest::newRow("blanks, capitals, comma")
        << " VSWR < 1,5 @ 144 - 146 " << true << vswr << true << 1.5 << 144e6 << 146e6 << "";
    // Yields the same direction and value as a plain <. What the equals sign changes is tested in
    // onTheLimit, where the measured value sits exactly on the limit.
    QTest::newRow("or equal") << "vswr<=2@144-146" << true << vswr << true << 2.0 << 144e6 << 146e6 << "";
    // For return loss larger is better, so the rule sets a floor and below is false.
    QTest::newRow("return loss") << "rl>10@430-440" << true << rl << false << 10.0 << 430e6 << 440e6 << "";
    // The dash before the @ is a minus sign, while the one after it separates the ends of the
    // band.
    QTest::newRow("s21 above, negative") << "s21>-3@144-146" << true << s21 << false << -3.0 << 144e6 << 146e6 << "";
    QTest::newRow("s21 below") << "s21<-40@100-120" << true << s21 << true << -40.0 << 100e6 << 120e6 << "";
    // Each end of the band carries its own unit: 433.05M and 434790k give 433.05 to 434.79 MHz.
    QTest::newRow("band with units") << "rl>14@433.05M-434790k" << true << rl << false << 14.0 << 433.05e6 << 434.79e6
                                     << "";
    // A band of zero width is valid and asks for a single frequency; only a start above the end is
    // refused.
    QTest::newRow("one frequency") << "vswr<3@145-145" << true << vswr << true << 3.0 << 145e6 << 145e6 << "";
    const QString none;
    QTest::newRow("empty") << "" << false << vswr << true << 0.0 << 0.0 << 0.0 << "names no quantity";
    QTest::newRow("unknown quantity") << "swr<2@144-146" << false << vswr << true << 0.0 << 0.0 << 0.0
                                      << "names no quantity: write it as vswr<2@144-146";
    QTest::newRow("no comparison") << "vswr2@144-146" << false << vswr << true << 0.0 << 0.0 << 0.0
                                   << "needs <, <=, > or >= after VSWR";
    QTest::newRow("no band") << "vswr<2" << false << vswr << true << 0.0 << 0.0 << 0.0 << "has no band";
    QTest::newRow("no value") << "rl>@144-146" << false << vswr << true << 0.0 << 0.0 << 0.0 << "\"\" is not a number";
    QTest::newRow("bad value") << "vswr<two@144-146" << false << vswr << true << 0.0 << 0.0 << 0.0
                               << "\"two\" is not a number";
    // VSWR is (1+|S11|)/(1-|S11|), which is 1 at a perfect match and larger otherwise, so a limit
    // of 0.5 has no meaning.
    QTest::newRow("vswr below 1") << "vswr<0.5@144-146" << false << vswr << true << 0.0 << 0.0 << 0.0
                                  << "never below 1";
    QTest::newRow("one frequency only") << "vswr<2@144" << false << vswr << true << 0.0 << 0.0 << 0.0
                                        << "two frequencies LOW-HIGH";
    QTest::newRow("open end") << "vswr<2@144-" << false << vswr << true << 0.0 << 0.0 << 0.0 << "LOW-HIGH";
    // The band text starts with a dash, and it is refused for its form, not read as a negative
    // frequency.
    QTest::newRow("three dashes") << "vswr<2@-144-146" << false << vswr << true << 0.0 << 0.0 << 0.0 << "LOW-HIGH";
    QTest::newRow("backwards") << "vswr<2@146-144" << false << vswr << true << 0.0 << 0.0 << 0.0
                               << "starts above its end";
    // The message quotes only the faulty end of the band, in the wording parseFrequency uses.
    QTest::newRow("bad band frequency") << "vswr<2@144-14x6" << false << vswr << true << 0.0 << 0.0 << 0.0
                                        << "\"14x6\" is not a frequency";
}

void TestLimits::limit()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(LimitQuantity, quantity);
    QFETCH(bool, below);
    QFETCH(double, value);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(QString, error);
    Limit l;
    // A marker value that no row uses, so a refused rule that had overwritten part of the limit
    // would show.
    l.value = -99.0;
    std::string why;
    QCOMPARE(parseLimit(text.toStdString(), l, &why), ok);
    if (!ok) {
        QCOMPARE(l.value, -99.0);   // untouched
        QVERIFY2(QString::fromStdString(why).contains(error), why.c_str());
        // Each refusal begins by quoting the rule, so the message still makes sense when it is
        // shown away from the input.
        QVERIFY2(why.starts_with("limit \""), why.c_str());
        return;
    }
    QCOMPARE(l.quantity, quantity);
    QCOMPARE(l.below, below);
    QCOMPARE(l.value, value);
    QVERIFY(same(l.lowHz, low, 1e-9 * low));
    QVERIFY(same(l.highHz, high, 1e-9 * high));
}

void TestLimits::check_data()
{
    QTest::addColumn<QString>("limit");
    QTest::addColumn<bool>("hasS21");
    QTest::addColumn<bool>("evaluated");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<double>("worstHz");   // 0: anywhere
    QTest::addColumn<QString>("error");
    // The sweep (see sweepToCheck): VSWR 1 at 145.288 MHz, 2.81 at 141.05 MHz and 23.9 dB return loss
    // at 145.8 MHz; S21 peaks there at -0.42 dB, -7.9 dB at 143.5 MHz.
    QTest::newRow("narrow band passes") << "vswr<2@145-145.5" << true << true << true << 0.0 << "";
    // Points lie 0.1 MHz apart, so 141.05 falls midway between 141.0 and 141.1. The worst value is
    // found only if the band's edge is interpolated and checked as well.
    QTest::newRow("wide band fails at its far edge, between points")
        << "vswr<2@141.05-146" << true << true << false << 141.05e6 << "";
    // Return loss falls away from resonance at 145.288 MHz. The upper edge is 0.512 MHz off and
    // the lower only 0.088, so the upper one is worst, with 23.9 dB against the 25 wanted.
    QTest::newRow("return loss, upper edge worst") << "rl>25@145.2-145.8" << true << true << false << 145.8e6 << "";
    QTest::newRow("s21 passband") << "s21>-3@145-145.5" << true << true << true << 0.0 << "";
    // Under a ceiling the worst point is the one nearest resonance, where the most signal passes:
    // -7.9 dB at 143.5 MHz is above -10.
    QTest::newRow("s21 stopband fails") << "s21<-10@140-143.5" << true << true << false << 143.5e6 << "";
    QTest::newRow("no S21") << "s21>-3@144-146" << false << false << false << 0.0 << "no S21";
    QTest::newRow("band beyond the sweep")
        << "vswr<2@144-151" << true << false << false << 0.0 << "covers 140-150 MHz, not all of the band 144-151 MHz";
    QTest::newRow("band below the sweep") << "vswr<2@100-139" << true << false << false << 0.0 << "not all";
}

namespace {

// At port 1 a series RLC of 50 ohm, at port 2 through a series RLC of 5 ohm; both resonant at
// 145.288 MHz, swept from 140 to 150 MHz in 101 points.
const SeriesRlc kLoad{50.0, 1e-6, 1.2e-12};
// Ten times the inductance with a tenth of the capacitance keeps the product LC at 1.2e-18, and so
// the same resonance as kLoad, but with a much narrower passband.
const SeriesRlc kFilter{5.0, 10e-6, 0.12e-12};

TSweepRecord sweepToCheck()
{
    return sweepOf(
        101, 140e6, 150e6, [](double f) { return kLoad.s11(f); }, [](double f) { return kFilter.s21(f); });
}

}   // namespace

void TestLimits::check()
{
    QFETCH(QString, limit);
    QFETCH(bool, hasS21);
    QFETCH(bool, evaluated);
    QFETCH(bool, passed);
    QFETCH(double, worstHz);
    QFETCH(QString, error);
    TSweepRecord r = sweepToCheck();
    // Clears only the flag, so the check has to go by HasS21 and not by whether samples are there.
    r.HasS21 = hasS21;
    const std::vector<double> hz = SweepFrequencies(r);
    Limit l;
    QVERIFY(parseLimit(limit.toStdString(), l));
    const LimitResult result = checkLimit(l, sweepSpans(r, hz));
    QCOMPARE(result.evaluated, evaluated);
    QVERIFY2(QString::fromStdString(result.error).contains(error), result.error.c_str());
    if (!evaluated)
        return;
    QCOMPARE(result.passed, passed);
    // The verdict and the count of failed values must agree: passed means that none failed.
    QCOMPARE(result.failed == 0, passed);
    if (worstHz > 0.0)
        QCOMPARE(result.worstHz, worstHz);
    // The worst value is the network's own there, the edges interpolated between points.
    const Complex s11 = kLoad.s11(result.worstHz);
    // Computes the value afresh from the network model at the frequency the check reported, so a
    // worst value paired with the wrong frequency is caught.
    const double want = l.quantity == LimitQuantity::Vswr         ? vswr(s11)
                        : l.quantity == LimitQuantity::ReturnLoss ? returnLossDb(s11)
                                                                  : magnitudeDb(kFilter.s21(result.worstHz));
    // Allows 2 percent but at least 0.02, for the error of interpolating between points: 0.48 dB
    // at 23.9 dB, yet still 0.02 at -0.42 dB, where 2 percent would be too tight.
    QVERIFY2(same(result.worstValue, want, 0.02 * std::max(1.0, std::fabs(want))),
             qPrintable(QStringLiteral("%1, expected %2").arg(result.worstValue).arg(want)));
}

void TestLimits::limitItselfPasses()
{
    // A perfect match reads VSWR exactly 1; an unreadable sample never passes.
    TSweepRecord r = loadSweep(11, {50, 0});
    const std::vector<double> hz = SweepFrequencies(r);
    Limit l;
    // The 11 points lie 10 MHz apart from 1 MHz, so 11, 21, 31, 41 and 51 fall inside the band,
    // and its edges at 10 and 60 are interpolated.
    QVERIFY(parseLimit("vswr<=1@10-60", l));
    LimitResult result = checkLimit(l, sweepSpans(r, hz));
    QVERIFY(result.evaluated && result.passed);
    QCOMPARE(result.worstValue, 1.0);
    QCOMPARE(result.checked, 7);   // five points and both edges between points
    // Comparisons with NaN are false, so a check that only asked whether a value is beyond the
    // limit would let this sample through.
    r.S11Data[3] = {std::numeric_limits<float>::quiet_NaN(), 0.0f};
    result = checkLimit(l, sweepSpans(r, hz));
    QVERIFY(result.evaluated && !result.passed);
    // Only sample 3, at 31 MHz, is spoilt. The edges are interpolated from other samples, so the
    // count stays at one.
    QCOMPARE(result.failed, 1);
    QCOMPARE(result.worstHz, 31e6);
}

// Measured values equal the limit exactly, so the verdict rests on the comparison sign alone. The
// third column also checks that the sign survives into the displayed text.
void TestLimits::onTheLimit_data()
{
    QTest::addColumn<QString>("limit");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<QString>("written");
    // a perfect match (VSWR exactly 1) and a lossless through (S21 exactly 0 dB)
    QTest::newRow("<= passes") << "vswr<=1@10-60" << true << "VSWR <= 1 at 10-60 MHz";
    QTest::newRow("< fails") << "vswr<1@10-60" << false << "VSWR < 1 at 10-60 MHz";
    QTest::newRow("blank inside <=") << "vswr < = 1@10-60" << true << "VSWR <= 1 at 10-60 MHz";
    QTest::newRow(">= passes") << "s21>=0@10-60" << true << "S21 >= 0 dB at 10-60 MHz";
    QTest::newRow("> fails") << "s21>0@10-60" << false << "S21 > 0 dB at 10-60 MHz";
    QTest::newRow("s21 <= passes") << "s21<=0@10-60" << true << "S21 <= 0 dB at 10-60 MHz";
    QTest::newRow("s21 < fails") << "s21<0@10-60" << false << "S21 < 0 dB at 10-60 MHz";
}

void TestLimits::onTheLimit()
{
    QFETCH(QString, limit);
    QFETCH(bool, passed);
    QFETCH(QString, written);
    // S11 of 0 gives a VSWR of (1+0)/(1-0) = 1, and S21 of magnitude 1 gives 20 log10(1) = 0 dB.
    // Both are exact in floating point, so no rounding can tip a value over the limit.
    const TSweepRecord r = sweepOf(
        11, 1e6, 101e6, [](double) { return Complex(0.0, 0.0); }, [](double) { return Complex(1.0, 0.0); });
    const std::vector<double> hz = SweepFrequencies(r);
    Limit l;
    std::string why;
    QVERIFY2(parseLimit(limit.toStdString(), l, &why), why.c_str());
    QCOMPARE(QString::fromStdString(limitText(l)), written);
    const LimitResult result = checkLimit(l, sweepSpans(r, hz));
    QVERIFY(result.evaluated);
    QCOMPARE(result.passed, passed);
    // The response is the same at each frequency, so either none of the checked values fails or
    // all of them do, the interpolated edges included.
    QCOMPARE(result.failed, passed ? 0 : result.checked);
}

void TestLimits::report()
{
    const TSweepRecord r = sweepToCheck();
    const std::vector<double> hz = SweepFrequencies(r);
    Limit l;
    QVERIFY(parseLimit("vswr<1.2@144-146", l));
    const std::string fail = limitReport(l, checkLimit(l, sweepSpans(r, hz)));
    // From 144 to 146 MHz in steps of 0.1 there are 21 points. Both edges fall on points and
    // aren't counted twice. The worst is at 144 because that edge is further from resonance, 1.288
    // MHz against 0.712.
    QVERIFY2(QString::fromStdString(fail).contains(QRegularExpression(
                 QStringLiteral("^FAIL: VSWR < 1.2 at 144-146 MHz; worst VSWR 1\\.382 at 144\\.000000 MHz; "
                                "\\d+ of 21 values outside$"))),
             fail.c_str());
    // The limit is far above the real VSWR so that the pass is certain and only the wording is
    // tested.
    QVERIFY(parseLimit("vswr<100@145-145.5", l));
    const std::string pass = limitReport(l, checkLimit(l, sweepSpans(r, hz)));
    QVERIFY2(pass.starts_with("PASS: VSWR < 100 at 145-145.5 MHz; worst VSWR "), pass.c_str());
    // A band outside the sweep gives a third outcome, ERROR, so that a limit which couldn't be
    // checked reads neither as a pass nor as a measured failure.
    QVERIFY(parseLimit("rl>3@100-120", l));
    const std::string error = limitReport(l, checkLimit(l, sweepSpans(r, hz)));
    QVERIFY2(error.starts_with("ERROR: RL > 3 dB at 100-120 MHz: the sweep covers 140-150 MHz"), error.c_str());
}

// Returns qExec's result, which is 0 when all tests pass, so a caller can combine several suites.
// The .moc include below is needed because a Q_OBJECT class is defined in a .cpp file.
int RunLimitTests(int argc, char** argv)
{
    TestLimits t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_limits.moc"
