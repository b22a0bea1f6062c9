/*
 * Checks how a logarithmic sweep is cut into segments small enough for one command, and which
 * frequencies come out. PlanLogSegments turns a range and a point count into a list of segments,
 * and PlanFrequencies joins that list into one ascending series. Neighbouring segments share their
 * boundary frequency, which counts once in the result. A range that cannot be planned gives an
 * empty list, so callers have to test for that before they use the plan.
 */
#include "protocol/logplan.h"

#include <QtTest>

#include <cmath>

class TestLogPlan : public QObject {
    Q_OBJECT
private slots:
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }
    void joinsWithoutGaps_data();
    void joinsWithoutGaps();
    void decadesOfAHundredfold();
    void refused_data();
    void refused();
};

// A plan of n points has n - 1 steps, and a segment of p points covers p - 1 of them, because its
// first point repeats the end of the segment before.
void TestLogPlan::joinsWithoutGaps_data()
{
    QTest::addColumn<qulonglong>("start");
    QTest::addColumn<qulonglong>("stop");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("perCommand");
    QTest::addColumn<int>("least");   // points a command takes at least
    QTest::newRow("11, 1-100 MHz") << 1000000ull << 100000000ull << 11 << 101 << 2;
    QTest::newRow("201, 1-100 MHz") << 1000000ull << 100000000ull << 201 << 101 << 2;
    QTest::newRow("1001, 1-100 MHz") << 1000000ull << 100000000ull << 1001 << 101 << 2;
    QTest::newRow("10001, 1-100 MHz") << 1000000ull << 100000000ull << 10001 << 101 << 2;
    QTest::newRow("10001 of 401, 50 kHz-2.7 GHz") << 50000ull << 2700000000ull << 10001 << 401 << 2;
    QTest::newRow("1001 of 401, 10 kHz-1.5 GHz") << 10000ull << 1500000000ull << 1001 << 401 << 2;
    // Two points are one step, so 201 points need 200 segments here.
    QTest::newRow("201 of 2, 1-100 MHz") << 1000000ull << 100000000ull << 201 << 2 << 2;
    QTest::newRow("11, one octave") << 7000000ull << 14000000ull << 11 << 101 << 2;
    QTest::newRow("201 by sweep and data") << 1000000ull << 100000000ull << 201 << 401 << 21;
    // At least 21 points are at least 20 steps, so the 210 steps fit into ten segments at most,
    // and the ten steps left over have to be spread among them instead of forming a short last
    // segment.
    QTest::newRow("211 by sweep and data") << 1000000ull << 100000000ull << 211 << 401 << 21;
    QTest::newRow("10001 by sweep and data") << 1000000ull << 100000000ull << 10001 << 401 << 21;
}

void TestLogPlan::joinsWithoutGaps()
{
    QFETCH(qulonglong, start);
    QFETCH(qulonglong, stop);
    QFETCH(int, points);
    QFETCH(int, perCommand);
    QFETCH(int, least);
    const std::vector<TSegment> plan = PlanLogSegments(start, stop, points, perCommand, least);
    QVERIFY(!plan.empty());
    for (size_t k = 0; k < plan.size(); ++k) {
        QVERIFY(plan[k].points >= least && plan[k].points <= perCommand);
        if (k > 0) {
            // the join drops the repeated point where segments meet
            QCOMPARE(plan[k].startHz, plan[k - 1].stopHz);
            // A segment with first 0 and 11 points covers indices 0 to 10, so the next one starts
            // at 10, not 11.
            QCOMPARE(plan[k].first, plan[k - 1].first + plan[k - 1].points - 1);
        }
    }
    const std::vector<double> hz = PlanFrequencies(plan);
    QCOMPARE(int(hz.size()), points);
    QCOMPARE(hz.front(), double(start));
    QCOMPARE(hz.back(), double(stop));
    // every point within half a log step of where a log sweep puts it (longer
    // segments bend further from it), in order
    const double lnStep = std::log(double(stop) / double(start)) / (points - 1);
    for (int i = 0; i < points; ++i) {
        // The comparison is strict, so a boundary frequency left in twice fails here.
        if (i > 0)
            QVERIFY2(hz[size_t(i)] > hz[size_t(i) - 1], qPrintable(QString::number(i)));
        // A larger minimum makes segments too long for the half-step bound; the order above is
        // still checked for them.
        if (least > 2)
            continue;
        // For 201 points over 1-100 MHz, lnStep is ln(100) / 200 = 0.023, so a point may lie about
        // 1.15 % off this value.
        const double ideal = double(start) * std::exp(lnStep * i);
        QVERIFY2(std::fabs(std::log(hz[size_t(i)] / ideal)) <= 0.5 * lnStep, qPrintable(QString::number(i)));
    }
}

void TestLogPlan::decadesOfAHundredfold()
{
    const std::vector<double> hz = PlanFrequencies(PlanLogSegments(1000000, 100000000, 201, 101));
    QCOMPARE(int(hz.size()), 201);
    QCOMPARE(hz.front(), 1e6);
    QCOMPARE(hz.back(), 1e8);
    // Counts the points below f; the binary search relies on the ascending order.
    const auto below = [&](double f) { return int(std::lower_bound(hz.begin(), hz.end(), f) - hz.begin()); };
    const int first = below(1e7);
    const int second = int(hz.size()) - 1 - first;   // 10 MHz up to, not with, 100 MHz
    // The two counts add up to 200, so their difference is even and a limit of one admits just 100
    // and 100.
    QVERIFY2(std::abs(first - second) <= 1, qPrintable(QStringLiteral("%1 and %2").arg(first).arg(second)));
    const double ratio = std::pow(100.0, 1.0 / 200);
    for (size_t i = 1; i < hz.size(); ++i)
        QVERIFY2(std::fabs(hz[i] / hz[i - 1] / ratio - 1.0) < 0.01, qPrintable(QString::number(i)));
    // log, not linear, inside a decade: the steps grow with the frequency, tenfold over it
    const double low = hz[1] - hz[0];
    // The step that ends at or just above 10 MHz is about 228 kHz, against about 23 kHz at the
    // start, a ratio near 9.8. Linear spacing would give 495 kHz for both.
    const double high = hz[size_t(first)] - hz[size_t(first) - 1];
    QVERIFY2(high / low > 8.0 && high / low < 12.0, qPrintable(QString::number(high / low)));
}

void TestLogPlan::refused_data()
{
    QTest::addColumn<qulonglong>("start");
    QTest::addColumn<qulonglong>("stop");
    QTest::addColumn<int>("points");
    QTest::newRow("from 0 Hz") << 0ull << 100000000ull << 201;
    QTest::newRow("stop below start") << 100000000ull << 1000000ull << 201;
    QTest::newRow("empty range") << 1000000ull << 1000000ull << 201;
    QTest::newRow("one point") << 1000000ull << 100000000ull << 1;
    // the low end's steps would be under a hertz
    QTest::newRow("fewer hertz than steps") << 1000ull << 1100ull << 201;
    // The range has hertz enough for 10000 steps, but the first would be about 0.016 Hz wide.
    QTest::newRow("steps under a hertz at the low end") << 10ull << 100000000ull << 10001;
}

void TestLogPlan::refused()
{
    QFETCH(qulonglong, start);
    QFETCH(qulonglong, stop);
    QFETCH(int, points);
    QVERIFY(PlanLogSegments(start, stop, points, 101).empty());
}

QTEST_GUILESS_MAIN(TestLogPlan)
#include "test_logplan.moc"
