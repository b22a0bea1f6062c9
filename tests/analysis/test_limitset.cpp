// Limit sets: sloped and further quantities in the grammar, the set's file, and
// sets checked against sweeps whose values are known at every frequency.
#include <QRegularExpression>
#include <QTest>

#include "analysis/limitset.h"
#include "networks.h"

using namespace networks;

// Covers limits from the text of one rule up to the verdict on a whole set. The sweeps follow
// simple formulas, so the expected worst points in the tables can be worked out by hand.
class TestLimitSets : public QObject {
    Q_OBJECT

private slots:
    // Set again before each row, since the pattern is dropped when a test function ends.
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    void rule_data();
    void rule();
    void lines_data();
    void lines();
    void roundTrip();
    void check_data();
    void check();
    void logSweepEdges_data();
    void logSweepEdges();
    void summary_data();
    void summary();
};

// The quantity is held as an int so that -1 can mark a refused rule, which the enum has no value
// for. The last column then holds part of the error instead of the displayed text.
void TestLimitSets::rule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("quantity");   // LimitQuantity; -1: refused
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");         // NaN: flat
    QTest::addColumn<QString>("written");   // limitText, or part of the error
    // NaN can't be a real limit value, so it can stand for a rule without a slope. It is unequal
    // even to itself, so rule() must test for it with isnan.
    const double flat = std::nan("");
    const int refused = -1;
    QTest::newRow("s11 dB") << "s11<-10@144-146" << int(LimitQuantity::S11) << -10.0 << flat
                            << "S11 < -10 dB at 144-146 MHz";
    // Group delay limits are in nanoseconds, and the quantity may be written in capitals.
    QTest::newRow("group delay") << "GD < 12.5 @ 100-200" << int(LimitQuantity::GroupDelay) << 12.5 << flat
                                 << "GD < 12.5 ns at 100-200 MHz";
    QTest::newRow("sloped s21") << "s21>-3..-10@100-200" << int(LimitQuantity::S21) << -3.0 << -10.0
                                << "S21 > -3..-10 dB at 100-200 MHz";
    QTest::newRow("sloped with blanks and commas") << " S21 >= -3,5 .. -10 @ 100 - 200 " << int(LimitQuantity::S21)
                                                   << -3.5 << -10.0 << "S21 >= -3.5..-10 dB at 100-200 MHz";
    // Band ends are displayed in MHz whatever unit was typed, so 1G-2G reads 1000-2000 MHz.
    QTest::newRow("sloped vswr rising") << "vswr<1.5..3@1G-2G" << int(LimitQuantity::Vswr) << 1.5 << 3.0
                                        << "VSWR < 1.5..3 at 1000-2000 MHz";
    QTest::newRow("slope without an end")
        << "s21>-3..@100-200" << refused << 0.0 << flat << "\"\" is not a number (a slope is FROM..TO)";
    QTest::newRow("slope without a start") << "s21>..-3@100-200" << refused << 0.0 << flat << "\"\" is not a number";
    // The text is split at the first pair of dots, so the third one stays with the end value and
    // makes it .-10.
    QTest::newRow("three dots") << "s21>-3...-10@100-200" << refused << 0.0 << flat << "\".-10\" is not a number";
    // Both ends of a VSWR slope must be 1 or more; here the start is valid and only the end is
    // refused.
    QTest::newRow("vswr slope ends below 1") << "vswr<2..0.5@1-2" << refused << 0.0 << flat << "never below 1";
    QTest::newRow("unknown word names the new ones")
        << "s12<3@1-2" << refused << 0.0 << flat << "rl, s11, s21, gd; a slope as s21>-3..-10@100-200";
}

void TestLimitSets::rule()
{
    QFETCH(QString, text);
    QFETCH(int, quantity);
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(QString, written);
    Limit l;
    std::string why;
    const bool ok = parseLimit(text.toStdString(), l, &why);
    QCOMPARE(ok, quantity >= 0);
    if (!ok) {
        QVERIFY2(QString::fromStdString(why).contains(written), why.c_str());
        return;
    }
    QCOMPARE(int(l.quantity), quantity);
    QCOMPARE(l.value, from);
    // A flat rule must leave endValue unset. An end equal to the start would describe the same
    // line but wouldn't count as flat here.
    QCOMPARE(l.endValue.has_value(), !std::isnan(to));
    if (l.endValue)
        QCOMPARE(*l.endValue, to);
    QCOMPARE(QString::fromStdString(limitText(l)), written);
    // the rule written for a file reads back as the same limit
    Limit back;
    // limitText is meant for display and adds units such as dB, while limitRule has to produce
    // text that parseLimit accepts again.
    QVERIFY2(parseLimit(limitRule(l), back, &why), why.c_str());
    QVERIFY(back == l);
}

void TestLimitSets::lines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");   // -1: refused
    QTest::addColumn<QString>("error");
    // A file without rules is valid and gives an empty set; check_data shows that such a set
    // doesn't pass.
    QTest::newRow("empty file") << "" << 0 << "";
    QTest::newRow("comments and blanks only") << "# nothing yet\n\n   \n\t# indented\n" << 0 << "";
    QTest::newRow("rules, trailing comments, no last newline")
        << "vswr<2@144-146   # the 2 m band\nrl>10@430-440\ns21>-3..-10@100-200" << 3 << "";
    // The carriage return must not cling to the end of a rule, where it would become part of the
    // band's upper frequency, nor make a blank line look like a rule.
    QTest::newRow("CRLF lines") << "# from a PC\r\nvswr<2@144-146\r\n\r\ngd<20@100-200 # flat\r\n" << 2 << "";
    QTest::newRow("bad line after comments says its number")
        << "# set\n\nvswr<2@144-146\nvsrw<2@144-146\n"
        << -1 << "line 4: limit \"vsrw<2@144-146\" names no quantity";
    QTest::newRow("bad band on the first line")
        << "rl>10@440-430\nvswr<2@144-146\n"
        << -1 << "line 1: limit \"rl>10@440-430\": the band starts above its end";
    // The text from # onwards is cut before the rule is parsed, which leaves vswr<2 without a
    // band.
    QTest::newRow("a comment cannot hide half a rule") << "vswr<2 # @144-146\n"
                                                       << -1 << "line 1: limit \"vswr<2\" has no band";
    QTest::newRow("bad last line without newline")
        << "vswr<2@144-146\ns21>-3..x@1-2" << -1 << "line 2: limit \"s21>-3..x@1-2\": \"x\" is not a number";
}

void TestLimitSets::lines()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QString, error);
    Limit kept;
    QVERIFY(parseLimit("vswr<9@1-2", kept));
    // Starts with one limit already in the vector to tell the outcomes apart: an accepted file
    // replaces it, a refused one must leave it alone.
    std::vector<Limit> limits{kept};
    std::string why;
    const bool ok = parseLimitLines(text.toStdString(), limits, &why);
    QCOMPARE(ok, count >= 0);
    if (ok) {
        // Equal to count and not one more, so the earlier limit is gone, even when the file holds
        // no rules.
        QCOMPARE(int(limits.size()), count);
        return;
    }
    // Compares from the start of the message, because the line number has to come first.
    QVERIFY2(QString::fromStdString(why).startsWith(error), why.c_str());
    // nothing of a refused file is taken
    QCOMPARE(limits.size(), size_t(1));
    QVERIFY(limits.front() == kept);
}

void TestLimitSets::roundTrip()
{
    LimitSet set;
    // Written out as it is, the line break would end the header comment and leave "line two" to be
    // read as a rule.
    set.name = "antenna\nline two";
    // Chosen to lose something if the text were rounded: many decimals, ends that are half a hertz
    // apart, slopes, mixed units and fractions such as 0.1 that binary can't hold exactly.
    for (const char* rule :
         {"vswr<2@144-146", "vswr<=1.23456789@433.92M-434790k", "rl>=14.1@7100k-7.2M", "s11<-10@1.2G-2.4G",
          "s21>-3..-10@100-200", "s21<-40..-60.5@2.6G-3G", "gd<12.5..8@145000000.5Hz-145000001Hz", "gd>0@0.1-0.3"}) {
        Limit l;
        std::string why;
        QVERIFY2(parseLimit(rule, l, &why), why.c_str());
        set.limits.push_back(l);
    }
    const std::string text = limitSetText(set);
    // The name goes into a comment line with its line break turned into a blank, and
    // parseLimitLines skips that line, so the name is not read back.
    QVERIFY2(text.starts_with("# Velquor limit set: antenna line two\nvswr<2@144-146\n"), text.c_str());
    std::vector<Limit> back;
    std::string why;
    QVERIFY2(parseLimitLines(text, back, &why), why.c_str());
    QCOMPARE(back.size(), set.limits.size());
    // Compares each limit with the one at the same position, so the order of the rules must
    // survive as well.
    for (size_t i = 0; i < back.size(); ++i)
        QVERIFY2(back[i] == set.limits[i], limitRule(set.limits[i]).c_str());
    // written again, the text is the same
    QCOMPARE(limitSetText({set.name, back}), text);
}

namespace {

// 100 to 200 MHz in 101 points. S11: VSWR rising straight from 1 to 3; S21: 0 dB falling
// straight to -10 dB, with the phase of a 5 ns delay (group delay 5 ns everywhere).
double vswrAt(double hz)
{
    // Gives 1 at 100 MHz, 2 at 150 and 3 at 200.
    return 1.0 + 0.02 * (hz / 1e6 - 100.0);
}

double s21DbAt(double hz)
{
    // Gives 0 dB at 100 MHz, -6 at 160 and -10 at 200.
    return -0.1 * (hz / 1e6 - 100.0);
}

TSweepRecord knownSweep()
{
    // Points are 1 MHz apart, and over one step a 5 ns delay turns the phase by 1.8 degrees. That
    // is far below half a turn, so the delay can be read from neighbouring samples without
    // ambiguity.
    return sweepOf(
        101, 100e6, 200e6,
        [](double f) {
            // Inverts the VSWR formula to get a real reflection: a VSWR of 3 gives (3-1)/(3+1) =
            // 0.5, which is 6.02 dB of return loss.
            const double s = vswrAt(f);
            return Complex((s - 1.0) / (s + 1.0), 0.0);
        },
        [](double f) { return std::polar(std::pow(10.0, s21DbAt(f) / 20.0), -kTwoPi * f * 5e-9); });
}

}   // namespace

void TestLimitSets::check_data()
{
    QTest::addColumn<QString>("set");   // one rule a line
    QTest::addColumn<bool>("hasS21");
    QTest::addColumn<QString>("verdicts");   // each limit: P passed, F failed, U not checked
    QTest::addColumn<int>("decisive");
    QTest::addColumn<double>("worstMHz");   // of the decisive limit; 0 when it is not checked
    QTest::addColumn<double>("worstValue");
    QTest::addColumn<double>("worstLimit");
    QTest::addColumn<QString>("error");   // of the decisive limit when not checked
    QTest::newRow("flat upper passes, worst at the top edge")
        << "vswr<2.1@100-150" << true << "P" << 0 << 150.0 << 2.0 << 2.1 << "";
    QTest::newRow("flat upper fails past 150 MHz") << "vswr<2@100-160" << true << "F" << 0 << 160.0 << 2.2 << 2.0 << "";
    // Return loss is lowest at the top edge, 6.0206 dB. At 100 MHz the reflection is zero and the
    // return loss has no bound, which must still satisfy a floor.
    QTest::newRow("flat lower, return loss") << "rl>6@100-200" << true << "P" << 0 << 200.0 << 6.0206 << 6.0 << "";
    // At 120 MHz the VSWR is 1.4, so S11 is 0.4/2.4 = 0.1667, or -15.563 dB.
    QTest::newRow("s11 dB upper") << "s11<-15@100-120" << true << "P" << 0 << 120.0 << -15.563 << -15.0 << "";
    QTest::newRow("flat lower s21 fails at the far edge")
        << "s21>-5@100-160" << true << "F" << 0 << 160.0 << -6.0 << -5.0 << "";
    // The floor drops 0.05 dB per MHz and S21 drops 0.1, so they cross where 0.05 times the
    // distance is 3, at 160 MHz. At 200 the value is 2 dB past the floor.
    QTest::newRow("sloped lower fails past 160 MHz, worst at 200")
        << "s21>-3..-8@100-200" << true << "F" << 0 << 200.0 << -10.0 << -8.0 << "";
    // The floor falls slightly faster than S21, so the margin grows from 0.5 dB at 100 MHz to 1 dB
    // at 200. For a passing limit the worst point is where the margin is smallest.
    QTest::newRow("sloped lower passes, nearest at its start")
        << "s21>-0.5..-11@100-200" << true << "P" << 0 << 100.0 << 0.0 << -0.5 << "";
    // The mirror case: the ceiling closes in on S21, with a margin of 1 dB at 100 MHz and 0.5 at
    // 200.
    QTest::newRow("sloped upper passes, nearest at its end")
        << "s21<1..-9.5@100-200" << true << "P" << 0 << 200.0 << -10.0 << -9.5 << "";
    // The margin of 0.5 dB shrinks by 0.025 per MHz, so the limit is crossed at 120 MHz and is 2
    // dB past at the end.
    QTest::newRow("sloped upper fails, worst at its end")
        << "s21<0.5..-12@100-200" << true << "F" << 0 << 200.0 << -10.0 << -12.0 << "";
    // The slope runs from edge to edge of the band, not of the sweep, so the limit at 199.5 MHz is
    // the full -8. The value there, -9.95, is interpolated between two points.
    QTest::newRow("sloped band between points")
        << "s21>-3..-8@100.5-199.5" << true << "F" << 0 << 199.5 << -9.95 << -8.0 << "";
    // Both limits pass, with margins of 0.5 and 0.8 ns. The tighter one is decisive, hence a worst
    // limit of 5.5.
    QTest::newRow("group delay within") << "gd<5.5@100-200\ngd>4.2@100-200" << true << "PP" << 0 << 0.0 << 5.0 << 5.5
                                        << "";
    // The floor rises through the constant 5 ns at 150 MHz and is 1 ns above it at the end.
    QTest::newRow("group delay under a sloped floor")
        << "gd>4..6@100-200" << true << "F" << 0 << 200.0 << 5.0 << 6.0 << "";
    // VSWR 3 is 0.5 past its limit, S21 is 5 dB past its own. Being first in the set doesn't make
    // a failed limit decisive.
    QTest::newRow("the failed limit furthest past names the set")
        << "vswr<2.5@100-200\ns21>-5@100-200\nrl>1@100-200" << true << "FFP" << 1 << 200.0 << -10.0 << -5.0 << "";
    // A limit that couldn't be checked takes precedence over one that passed, so the set isn't
    // presented as good.
    QTest::newRow("band partly above the sweep is not checked")
        << "vswr<10@100-200\ns21>-20@150-250" << true << "PU" << 1 << 0.0 << 0.0 << 0.0
        << "the sweep covers 100-200 MHz, not all of the band 150-250 MHz";
    QTest::newRow("band partly below the sweep is not checked")
        << "rl>0@50-120" << true << "U" << 0 << 0.0 << 0.0 << 0.0 << "not all of the band 50-120 MHz";
    QTest::newRow("band wholly outside") << "vswr<3@300-400" << true << "U" << 0 << 0.0 << 0.0 << 0.0 << "not all";
    // The band ends 0.4 MHz beyond the last point, within half of the 1 MHz step. The worst value
    // comes from the last point, since nothing was measured further out.
    QTest::newRow("within half a step of the end counts as covered")
        << "vswr<3.1@190-200.4" << true << "P" << 0 << 200.0 << 3.0 << 3.1 << "";
    // A measured failure is decisive over an unchecked limit, even when the unchecked one comes
    // first.
    QTest::newRow("a failure outweighs a band not covered")
        << "vswr<3@300-400\nvswr<1.5@100-200" << true << "UF" << 1 << 200.0 << 3.0 << 1.5 << "";
    QTest::newRow("no S21 for a group delay")
        << "vswr<10@100-200\ngd<10@100-200" << false << "PU" << 1 << 0.0 << 0.0 << 0.0 << "no S21";
    // With no limits there is none to be decisive, so the index is -1, and check() expects the set
    // not to pass.
    QTest::newRow("empty set passes nothing") << "# none yet" << true << "" << -1 << 0.0 << 0.0 << 0.0 << "";
}

void TestLimitSets::check()
{
    QFETCH(QString, set);
    QFETCH(bool, hasS21);
    QFETCH(QString, verdicts);
    QFETCH(int, decisive);
    QFETCH(double, worstMHz);
    QFETCH(double, worstValue);
    QFETCH(double, worstLimit);
    QFETCH(QString, error);
    std::vector<Limit> limits;
    std::string why;
    QVERIFY2(parseLimitLines(set.toStdString(), limits, &why), why.c_str());
    TSweepRecord r = knownSweep();
    r.HasS21 = hasS21;
    const std::vector<double> hz = SweepFrequencies(r);
    const LimitSetResult result = checkLimitSet(limits, sweepSpans(r, hz));
    QCOMPARE(int(result.results.size()), int(limits.size()));
    // One letter per limit, in the order of the set, so a mismatch shows at once which limit went
    // wrong. U is tested first, because passed says nothing about a limit that wasn't evaluated.
    QString got;
    for (const LimitResult& one : result.results)
        got += !one.evaluated ? 'U' : one.passed ? 'P' : 'F';
    QCOMPARE(got, verdicts);
    // A set passes only if it has limits and each of them was checked and held.
    QCOMPARE(result.passed, !verdicts.isEmpty() && !verdicts.contains('F') && !verdicts.contains('U'));
    QCOMPARE(result.failed, int(verdicts.count('F')));
    QCOMPARE(result.unchecked, int(verdicts.count('U')));
    QCOMPARE(result.decisive, decisive);
    // An index of -1 must not reach the lookup below.
    if (decisive < 0)
        return;
    const LimitResult& worst = result.results[size_t(decisive)];
    QVERIFY2(QString::fromStdString(worst.error).contains(error), worst.error.c_str());
    if (!worst.evaluated)
        return;
    // a flat group delay has no one worst point
    if (worstMHz > 0.0)
        QVERIFY2(same(worst.worstHz, worstMHz * 1e6, 1.0), qPrintable(QString::number(worst.worstHz / 1e6, 'f', 6)));
    // The margin is 0.2 percent but at least 0.002, which leaves room for rounding and
    // interpolation in the samples: 0.02 dB at -10 dB.
    QVERIFY2(same(worst.worstValue, worstValue, 0.002 * std::max(1.0, std::fabs(worstValue))),
             qPrintable(QString::number(worst.worstValue, 'g', 9)));
    // Much tighter than for the value, because the limit at a frequency comes from the rule's own
    // numbers and not from samples.
    QVERIFY2(same(worst.worstLimit, worstLimit, 1e-9), qPrintable(QString::number(worst.worstLimit, 'g', 17)));
}

// A log sweep's steps grow from end to end: 1 MHz to 1 GHz in 101 points steps 72 kHz at
// its start and 67 MHz at its end, its mean step 10 MHz. Half the step at each end counts
// as covered, never more.
void TestLimitSets::logSweepEdges_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<bool>("evaluated");
    // The start is 0.9 MHz below the first point. Half the mean step would be about 5 MHz and
    // would wrongly count this as covered, so the tolerance must come from the first step.
    QTest::newRow("band from a tenth of the first point") << "vswr<2@0.1-10" << false;
    QTest::newRow("band 50 kHz below the first point") << "vswr<2@0.95-10" << false;
    // Half the first step is about 36 kHz, so 30 kHz outside is covered where the 50 kHz above is
    // not.
    QTest::newRow("band 30 kHz below the first point") << "vswr<2@0.97-10" << true;
    QTest::newRow("band on the points") << "vswr<2@1-1000" << true;
    // Half the last step is about 33 MHz, so 20 MHz beyond the end is covered and 40 is not. Half
    // the mean step would refuse both.
    QTest::newRow("band 20 MHz past the last point") << "vswr<2@500-1020" << true;
    QTest::newRow("band 40 MHz past the last point") << "vswr<2@500-1040" << false;
}

void TestLimitSets::logSweepEdges()
{
    QFETCH(QString, rule);
    QFETCH(bool, evaluated);
    const int n = 101;
    // 75 ohm against 50 gives a VSWR of 1.5 at any frequency, so the limit of 2 holds and only
    // coverage decides the result.
    TSweepRecord r = loadSweep(n, {75.0, 0.0});
    // Replaces the frequencies that loadSweep filled in. Each step multiplies by the same factor:
    // point 0 is at 1 MHz, point 50 at 31.6 MHz and point 100 at 1 GHz.
    for (int i = 0; i < n; ++i)
        r.FreqHz[size_t(i)] = 1e6 * std::pow(1000.0, double(i) / (n - 1));
    // The start and stop fields have to follow the new frequencies, or the record would contradict
    // itself.
    r.StartFreq = 1e6f;
    r.StopFreq = 1e9f;
    const std::vector<double> hz = SweepFrequencies(r);
    std::vector<Limit> limits;
    std::string why;
    QVERIFY2(parseLimitLines(rule.toStdString(), limits, &why), why.c_str());
    const LimitSetResult result = checkLimitSet(limits, sweepSpans(r, hz));
    const LimitResult& one = result.results.front();
    QVERIFY2(one.evaluated == evaluated, one.error.c_str());
    // VSWR 1.5 everywhere: a band wholly measured passes, one that is not never does
    QCOMPARE(result.passed, evaluated);
    if (!evaluated)
        QVERIFY2(QString::fromStdString(one.error).contains("not all of the band"), one.error.c_str());
}

void TestLimitSets::summary_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("line");   // a regular expression
    // VSWR comes within 0.1 of its limit while return loss stays at least 5 dB clear, so VSWR is
    // the one named.
    QTest::newRow("pass names the nearest") << "vswr<2.1@100-150\nrl>1@100-200"
                                            << "^PASS: VSWR 2\\.000 at 150\\.000000 MHz \\(< 2\\.100\\)$";
    // The count of failed limits is left out when the set has just one.
    QTest::newRow("one failed") << "vswr<2@100-160"
                                << "^FAIL: VSWR 2\\.200 at 160\\.000000 MHz \\(< 2\\.000\\)$";
    QTest::newRow("sloped, the limit there") << "s21>=-3..-8@100-200\nvswr<5@100-200"
                                             << "^FAIL: S21 -10\\.00 dB at 200\\.000000 MHz \\(>= -8\\.00 dB\\); "
                                                "failed: 1 of 2 limits$";
    // Failed and unchecked limits are counted apart, both out of the same set of three. VSWR is
    // named because it is 1.5 past its limit, group delay only 1.
    QTest::newRow("failed and not checked")
        << "vswr<1.5@100-200\nrl>3@1-2\ngd<4@100-200"
        << "^FAIL: VSWR 3\\.000 at 200\\.000000 MHz \\(< 1\\.500\\); failed: 2 of 3 "
           "limits; 1 not checked$";
    // No measured value is outside a limit, yet the line begins with FAIL, because one band wasn't
    // covered. The reason takes the place of a worst value.
    QTest::newRow("not checked only") << "vswr<5@100-200\nrl>3@1-2"
                                      << "^FAIL: RL > 3 dB at 1-2 MHz not checked: the sweep covers 100-200 MHz";
    // The delay is constant, so rounding decides which point counts as worst; the pattern accepts
    // any whole MHz.
    QTest::newRow("group delay in ns") << "gd<6@100-200"
                                       << "^PASS: GD 5\\.000 ns at \\d+\\.000000 MHz \\(< 6\\.000 ns\\)$";
    QTest::newRow("empty set says nothing") << ""
                                            << "^$";
}

void TestLimitSets::summary()
{
    QFETCH(QString, set);
    QFETCH(QString, line);
    std::vector<Limit> limits;
    QVERIFY(parseLimitLines(set.toStdString(), limits));
    const TSweepRecord r = knownSweep();
    const std::vector<double> hz = SweepFrequencies(r);
    const std::string text = limitSetSummary(limits, checkLimitSet(limits, sweepSpans(r, hz)));
    // contains() is satisfied by a match anywhere, so the anchors in the patterns matter: the
    // empty set needs ^$, as a blank pattern would match any text.
    QVERIFY2(QString::fromStdString(text).contains(QRegularExpression(line)), text.c_str());
}

// Hands back qExec's result, 0 when all tests pass, as the exit value for this suite.
int RunLimitSetTests(int argc, char** argv)
{
    TestLimitSets t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_limitset.moc"
