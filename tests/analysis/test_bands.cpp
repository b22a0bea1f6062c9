// Centre and span to start and stop and back, and the band table.
#include <QRegularExpression>
#include <QTest>

#include "analysis/bands.h"

#include <set>

// Checks the conversion between centre/span and start/stop in both directions, the lookup of
// amateur and ISM bands by IARU region, and the parsing of bands written as text. Qt Test runs a
// slot that has a partner ending in _data once per row of that table, and QFETCH reads the row's
// columns by name. Tables that mix good and bad input carry the expected error text beside the
// expected numbers, so one slot covers both outcomes. Accepted ranges and user bands are also sent
// back through the inverse function. The slots share no state, so their order does not matter.
class TestBands : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() before every test function and every data row. The pattern has to be
    // set here because Qt drops it when a test function ends; it turns any Qt warning into a
    // failure.
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    void centreSpan_data();
    void centreSpan();
    void rangeRoundTrip_data();
    void rangeRoundTrip();
    void bandEdges_data();
    void bandEdges();
    void regionsAllocateTheirOwn();
    void unknownBands_data();
    void unknownBands();
    void userBands_data();
    void userBands();
};

using Hz = quint64;

void TestBands::centreSpan_data()
{
    QTest::addColumn<Hz>("centre");
    QTest::addColumn<Hz>("span");
    QTest::addColumn<Hz>("start");   // 0 with stop 0: refused
    QTest::addColumn<Hz>("stop");
    QTest::addColumn<QString>("error");
    QTest::newRow("even span") << Hz(14175000) << Hz(350000) << Hz(14000000) << Hz(14350000) << "";
    // the odd hertz lies above the centre
    QTest::newRow("odd span") << Hz(100) << Hz(7) << Hz(97) << Hz(104) << "";
    // Half of the span is rounded down: 1 / 2 is 0, so the start is the centre itself and the
    // whole hertz goes to the stop.
    QTest::newRow("1 Hz span") << Hz(433920000) << Hz(1) << Hz(433920000) << Hz(433920001) << "";
    QTest::newRow("no span") << Hz(10000000) << Hz(0) << Hz(10000000) << Hz(10000000) << "";
    // The lowest start that is still allowed: 101 / 2 rounds down to 50, and 50 - 50 is 0. One
    // hertz more of span, as in the next row, needs 51 below a centre of 50, which an unsigned
    // subtraction would wrap to a huge number.
    QTest::newRow("down to 0 Hz") << Hz(50) << Hz(101) << Hz(0) << Hz(101) << "";
    QTest::newRow("below 0 Hz") << Hz(50) << Hz(102) << Hz(0) << Hz(0) << "would start below 0 Hz";
    // The stop lands exactly on the largest 32-bit value, so arithmetic narrowed to 32 bits
    // anywhere on the way would show up around here.
    QTest::newRow("32-bit edge") << Hz(4294967295ull - 500) << Hz(1000) << Hz(4294966295ull) << Hz(4294967295ull) << "";
    // The start would still fit, but the stop would be 2 above the largest 64-bit value, so the
    // sum must be refused and not wrapped.
    QTest::newRow("past 64 bits") << Hz(~0ull) << Hz(4) << Hz(0) << Hz(0) << "too large";
}

void TestBands::centreSpan()
{
    QFETCH(Hz, centre);
    QFETCH(Hz, span);
    QFETCH(Hz, start);
    QFETCH(Hz, stop);
    QFETCH(QString, error);
    std::string problem;
    const auto r = RangeOfCentreSpan({centre, span}, &problem);
    // A non-empty error text marks a row that must be refused; its start and stop columns are then
    // not looked at.
    if (!error.isEmpty()) {
        QVERIFY(!r);
        QVERIFY2(QString::fromStdString(problem).contains(error), problem.c_str());
        return;
    }
    QVERIFY2(r, problem.c_str());
    QCOMPARE(r->startHz, start);
    QCOMPARE(r->stopHz, stop);
    // The way back must restore the very numbers put in. For 97 to 104 the span is 7, and the
    // centre is 97 + 3 = 100.
    const auto back = CentreSpanOfRange(*r);
    QVERIFY(back);
    QCOMPARE(back->centreHz, centre);
    QCOMPARE(back->spanHz, span);
}

void TestBands::rangeRoundTrip_data()
{
    QTest::addColumn<Hz>("start");
    QTest::addColumn<Hz>("stop");
    // An odd span again: 999999 halves to 499999, which puts the centre at 1500000, and the way
    // back must subtract the same 499999.
    QTest::newRow("odd hertz") << Hz(1000001) << Hz(2000000);
    QTest::newRow("1 Hz") << Hz(7) << Hz(8);
    QTest::newRow("the original's range") << Hz(50000) << Hz(2700000000ull);
    QTest::newRow("NanoVNA-D's lowest") << Hz(600) << Hz(601);
    // A start equal to the stop is a valid range with a span of 0; only a stop below the start is
    // refused.
    QTest::newRow("one point") << Hz(145000000) << Hz(145000000);
}

void TestBands::rangeRoundTrip()
{
    QFETCH(Hz, start);
    QFETCH(Hz, stop);
    const auto cs = CentreSpanOfRange({start, stop});
    QVERIFY(cs);
    const auto r = RangeOfCentreSpan(*cs);
    QVERIFY(r);
    QCOMPARE(r->startHz, start);
    QCOMPARE(r->stopHz, stop);
    QVERIFY(!CentreSpanOfRange({stop + 1, stop}));
}

void TestBands::bandEdges_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("region");
    QTest::addColumn<Hz>("start");
    QTest::addColumn<Hz>("stop");
    QTest::newRow("160m r1") << "160m" << 1 << Hz(1810000) << Hz(2000000);
    QTest::newRow("160m r2") << "160m" << 2 << Hz(1800000) << Hz(2000000);
    QTest::newRow("80m r1") << "80m" << 1 << Hz(3500000) << Hz(3800000);
    QTest::newRow("80m r2") << "80m" << 2 << Hz(3500000) << Hz(4000000);
    QTest::newRow("80m r3") << "80m" << 3 << Hz(3500000) << Hz(3900000);
    QTest::newRow("60m r1") << "60m" << 1 << Hz(5351500) << Hz(5366500);
    QTest::newRow("40m r2") << "40m" << 2 << Hz(7000000) << Hz(7300000);
    QTest::newRow("40m r3") << "40m" << 3 << Hz(7000000) << Hz(7200000);
    QTest::newRow("20m r3") << "20m" << 3 << Hz(14000000) << Hz(14350000);
    QTest::newRow("6m r1") << "6m" << 1 << Hz(50000000) << Hz(52000000);
    QTest::newRow("6m r2") << "6m" << 2 << Hz(50000000) << Hz(54000000);
    QTest::newRow("4m r1") << "4m" << 1 << Hz(70000000) << Hz(70500000);
    QTest::newRow("2m r1") << "2m" << 1 << Hz(144000000) << Hz(146000000);
    QTest::newRow("2m r2") << "2m" << 2 << Hz(144000000) << Hz(148000000);
    QTest::newRow("70cm r3") << "70cm" << 3 << Hz(430000000) << Hz(440000000);
    QTest::newRow("23cm r1") << "23cm" << 1 << Hz(1240000000) << Hz(1300000000);
    // ISM bands are found under whatever region is asked for, so region 2 is as good as any here.
    QTest::newRow("ism433 any region") << "ism433" << 2 << Hz(433050000) << Hz(434790000);
    QTest::newRow("ism2400") << "ism2400" << 1 << Hz(2400000000ull) << Hz(2500000000ull);
}

void TestBands::bandEdges()
{
    QFETCH(QString, name);
    QFETCH(int, region);
    QFETCH(Hz, start);
    QFETCH(Hz, stop);
    const auto b = FindBand(name.toStdString(), region);
    QVERIFY(b);
    QCOMPARE(b->startHz, start);
    QCOMPARE(b->stopHz, stop);
    // Built-in bands prescribe no number of sweep points, which is stored as 0.
    QCOMPARE(b->points, 0);
}

void TestBands::regionsAllocateTheirOwn()
{
    // The bands that all three regions must have. 4m is left out because it is checked on its own
    // below.
    const char* all[] = {"160m", "80m", "60m", "40m", "30m", "20m",  "17m",
                         "15m",  "12m", "10m", "6m",  "2m",  "70cm", "23cm"};
    for (int region = 1; region <= 3; ++region) {
        const std::vector<TBand> bands = AmateurBands(region);
        std::set<std::string> names;
        for (std::size_t i = 0; i < bands.size(); ++i) {
            QVERIFY(bands[i].startHz < bands[i].stopHz);
            // Each band must start strictly above the end of the one before it, which demands
            // ascending order and rules out overlaps and shared edges at once.
            if (i > 0)
                QVERIFY2(bands[i - 1].stopHz < bands[i].startHz, bands[i].name.c_str());
            names.insert(bands[i].name);
        }
        for (const char* n : all)
            QVERIFY2(names.count(n) == 1, n);
        QCOMPARE(names.count("4m"), std::size_t(region == 1 ? 1 : 0));
    }
    // A region outside 1 to 3 gives an empty list and does not fall back to a neighbouring region.
    QVERIFY(AmateurBands(0).empty());
    QVERIFY(AmateurBands(4).empty());
    QCOMPARE(IsmBands().size(), std::size_t(4));
}

void TestBands::unknownBands_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("region");
    QTest::addColumn<QString>("error");
    QTest::newRow("4m in region 2") << "4m" << 2 << "IARU region 2 has no 4m band";
    QTest::newRow("unknown name") << "11m" << 1 << "no band is named 11m; region 1 has 160m 80m";
    // The list of choices in the message runs through the region's amateur bands first and the ISM
    // bands last.
    QTest::newRow("listed choices end with ISM") << "x" << 3 << "70cm 23cm ism433 ism868 ism915 ism2400";
    // 20m exists in every real region, so the message must blame the region and not the name.
    QTest::newRow("no region 4") << "20m" << 4 << "there is no IARU region 4";
    QTest::newRow("names as written") << "20M" << 1 << "no band is named 20M";
}

void TestBands::unknownBands()
{
    QFETCH(QString, name);
    QFETCH(int, region);
    QFETCH(QString, error);
    QVERIFY(!FindBand(name.toStdString(), region));
    // FindBand() reports only that nothing was found; the reason comes from a second call with the
    // same name and region.
    const QString why = QString::fromStdString(BandNotFound(name.toStdString(), region));
    QVERIFY2(why.contains(error), qPrintable(why));
}

// clang-format off
void TestBands::userBands_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Hz>("start");   // 0: refused
    QTest::addColumn<Hz>("stop");
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("error");
    QTest::newRow("range") << "antenna" << "144000000 146000000" << Hz(144000000) << Hz(146000000) << 0 << "";
    // Blanks around the text are tolerated, and a third number sets the points.
    QTest::newRow("with points") << "filter" << " 1000 2000 401 " << Hz(1000) << Hz(2000) << 401 << "";
    QTest::newRow("MHz is not hertz") << "a" << "144.5 146" << Hz(0) << Hz(0) << 0 << "whole hertz";
    QTest::newRow("reversed") << "a" << "2000 1000" << Hz(0) << Hz(0) << 0 << "a: its stop is not above its start";
    // One above the upper limit of 10001, so an off-by-one in the check would let it through.
    QTest::newRow("too many points") << "a" << "1000 2000 10002" << Hz(0) << Hz(0) << 0 << "from 11 to 10001";
    QTest::newRow("one word") << "a" << "1000" << Hz(0) << Hz(0) << 0 << "START_HZ STOP_HZ";
    QTest::newRow("negative") << "a" << "-1 1000" << Hz(0) << Hz(0) << 0 << "whole hertz";
}
// clang-format on

void TestBands::userBands()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(Hz, start);
    QFETCH(Hz, stop);
    QFETCH(int, points);
    QFETCH(QString, error);
    std::string problem;
    const auto b = ParseUserBand(name.toStdString(), text.toStdString(), &problem);
    // Start 0 doubles as the mark for a refused row, so this table cannot hold an accepted band
    // that starts at 0 Hz.
    if (start == 0) {
        QVERIFY(!b);
        QVERIFY2(QString::fromStdString(problem).contains(error), problem.c_str());
        return;
    }
    QVERIFY2(b, problem.c_str());
    QCOMPARE(b->startHz, start);
    QCOMPARE(b->stopHz, stop);
    QCOMPARE(b->points, points);
    // Writing the band out and parsing it again must keep the point count, also when it is 0
    // because the text gave none.
    const auto again = ParseUserBand(name.toStdString(), UserBandText(*b));
    QVERIFY(again);
    QCOMPARE(again->points, points);
    QVERIFY(UserBandNameProblem(name.toStdString()).empty());
    // Built-in names are reserved whatever the region: 4m is taken although only region 1 has it.
    for (const char* taken : {"20m", "4m", "ism868"})
        QVERIFY2(UserBandNameProblem(taken).find("built-in") != std::string::npos, taken);
    QVERIFY(!UserBandNameProblem("a b").empty());
    QVERIFY(!UserBandNameProblem("").empty());
}

// main() in test_analysis_main.cpp counts any nonzero result as one failed area, however many
// checks failed in it.
int RunBandTests(int argc, char** argv)
{
    TestBands t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_bands.moc"
