// Marker readouts of loads and networks known by hand, their differences, and
// the marker table as text and CSV.
#include <QRegularExpression>
#include <QTest>

#include "analysis/marker.h"
#include "analysis/numtext.h"
#include "analysis/table.h"
#include "networks.h"

#include <algorithm>
#include <string>

using namespace networks;

// Lets loads_data() store an ElementKind in a table column and loads() fetch it back with its
// type. The macro specialises a Qt template, so it has to stay at global scope, ahead of the
// functions that use the type as a column.
Q_DECLARE_METATYPE(ElementKind)

namespace {

// As an expected value this means "undefined", such as the Q of a short. NaN is unequal even to
// itself, so a plain == could never confirm it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kHz = 10e6;   // where the element values below are worked out

// Wraps one reflection as a one-point sweep at hz and reads its point 0. S21 is always 0.5 + 0j,
// which is why deltaAgainstBase() can expect an S21 phase difference of exactly 0.
MarkerReadout readoutOf(TVNASample g, double hz = kHz)
{
    const std::vector<double> freq{hz};
    const TVNADataFld s11{g};
    const TVNADataFld s21{{0.5f, 0.0f}};
    return markerReadout({s11, s21, freq, true}, 0);
}

// Keeps empty pieces: n separators give n + 1 pieces, so "a,,b" gives three, and a text that ends
// in the separator gives a last empty one. The table tests rely on both, for empty CSV cells and
// for the final newline. Starting with one empty piece keeps out.back() valid from the first
// character on.
std::vector<std::string> split(const std::string& text, char sep)
{
    std::vector<std::string> out(1);
    for (char c : text) {
        if (c == sep)
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

// Counts the bytes that do not have the form 10xxxxxx, which in UTF-8 only continuation bytes
// have. "∞" is three bytes but counts as one, so lines with and without it can be compared for
// width.
size_t characters(const std::string& s)
{
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}   // namespace

// Qt Test pairs each slot with the _data() slot of the same name and runs it once per row; slots
// without one run once. The object has no data members, so each test builds its own sweeps and
// none depends on another having run.
class TestReadouts : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and every data row. Qt drops the pattern when a test
    // function ends, so setting it once for the whole class would not be enough.
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    void loads_data();
    void loads();
    void openAndSmithStandIn();
    void seriesRlcAtAnyPointCount_data();
    void seriesRlcAtAnyPointCount();
    void nearestPoint_data();
    void nearestPoint();
    void nearestOnLargeGrid();
    void deltaAgainstBase();
    void textTable();
    void csvTable();
    void searchTable();
    void engineeringNotation_data();
    void engineeringNotation();
};

// clang-format off
void TestReadouts::loads_data()
{
    // A row must stream its values in this column order and with exactly these types. The first
    // two are the reflection fed in, the others are what the readout should give.
    QTest::addColumn<double>("re");
    QTest::addColumn<double>("im");
    QTest::addColumn<double>("vswr");
    QTest::addColumn<double>("returnLoss");
    QTest::addColumn<double>("r");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("q");
    QTest::addColumn<double>("rp");
    QTest::addColumn<ElementKind>("seriesKind");
    QTest::addColumn<double>("seriesValue");
    QTest::addColumn<ElementKind>("parallelKind");
    QTest::addColumn<double>("parallelValue");
    QTest::addColumn<QString>("vswrText");
    QTest::addColumn<QString>("returnLossText");

    const double omega = kTwoPi * kHz;
    // 100 ohm reflects 50/150 = 1/3 and 25 ohm reflects -25/75 = -1/3, so both rows share this
    // return loss and a VSWR of (1 + 1/3)/(1 - 1/3) = 2.
    const double rl3 = 20.0 * std::log10(3.0);   // 9.5424 dB
    // 50 +- j50 ohm has |g| = 50/|100 + j50| = 1/sqrt(5), hence 6.99 dB and a VSWR of 3.236/1.236
    // = 2.618.
    const double rl5 = 20.0 * std::log10(std::sqrt(5.0));
    const double vswr5 = (std::sqrt(5.0) + 1.0) / (std::sqrt(5.0) - 1.0);
    // Streams the two reflection columns worked out from the load and returns the row, so the
    // caller goes on with the VSWR. Rows that start from a reflection call newRow() themselves and
    // must stream both columns first.
    auto row = [](const char* name, Complex z) -> QTestData& {
        const Complex g = reflection(z);
        return QTest::newRow(name) << g.real() << g.imag();
    };
    const ElementKind none = ElementKind::None, coil = ElementKind::Inductor, cap = ElementKind::Capacitor;
    // name, load: VSWR, RL, R, X, Q, Rp, series element, parallel element, VSWR and RL as shown
    row("50 ohm: matched", {50, 0}) << 1.0 << kInfinity << 50.0 << 0.0 << 0.0 << 50.0 << none << 0.0 << none
                                    << 0.0 << "1.000" << "∞";
    row("100 ohm", {100, 0}) << 2.0 << rl3 << 100.0 << 0.0 << 0.0 << 100.0 << none << 0.0 << none << 0.0
                             << "2.000" << "9.54";
    row("25 ohm", {25, 0}) << 2.0 << rl3 << 25.0 << 0.0 << 0.0 << 25.0 << none << 0.0 << none << 0.0 << "2.000"
                           << "9.54";
    // Series 50 + j50 is parallel 100 || j100.
    row("50+j50 ohm", {50, 50}) << vswr5 << rl5 << 50.0 << 50.0 << 1.0 << 100.0 << coil << 50.0 / omega << coil
                                << 100.0 / omega << "2.618" << "6.99";
    // |Z|^2 = 5000, so Rp = 5000/50 = 100 and the parallel reactance is -5000/50 = -100 ohm. At 10
    // MHz that is 318.3 pF in series or 159.2 pF in parallel.
    row("50-j50 ohm", {50, -50}) << vswr5 << rl5 << 50.0 << -50.0 << 1.0 << 100.0 << cap << 1.0 / (omega * 50.0)
                                 << cap << 1.0 / (omega * 100.0) << "2.618" << "6.99";
    // g = j gives Z = 50(1 + j)/(1 - j) = j50. With R = 0 both |X|/R and Rp are infinite, and the
    // series and the parallel element are the same coil.
    QTest::newRow("lossless j50 ohm: an open in parallel")
        << 0.0 << 1.0 << kInfinity << 0.0 << 0.0 << 50.0 << kInfinity << kInfinity << coil << 50.0 / omega << coil
        << 50.0 / omega << "∞" << "0.00";
    // R and X are both zero, so Q would be 0/0 and is expected undefined, not zero.
    QTest::newRow("short") << -1.0 << 0.0 << kInfinity << 0.0 << 0.0 << 0.0 << kNaN << 0.0 << none << 0.0 << none
                           << 0.0 << "∞" << "0.00";
    // An analyser that is not calibrated can read more than it sends.
    QTest::newRow("|g| = 1.2") << 1.2 << 0.0 << kInfinity << -20.0 * std::log10(1.2) << -550.0 << 0.0 << kNaN << -550.0
                               << none << 0.0 << none << 0.0 << "∞" << "-1.58";
}
// clang-format on

void TestReadouts::loads()
{
    QFETCH(double, re);
    QFETCH(double, im);
    QFETCH(double, vswr);
    QFETCH(double, returnLoss);
    QFETCH(double, r);
    QFETCH(double, x);
    QFETCH(double, q);
    QFETCH(double, rp);
    QFETCH(ElementKind, seriesKind);
    QFETCH(double, seriesValue);
    QFETCH(ElementKind, parallelKind);
    QFETCH(double, parallelValue);
    QFETCH(QString, vswrText);
    QFETCH(QString, returnLossText);
    const MarkerReadout m = readoutOf(sample({re, im}));
    // The samples are singles: hand values hold to a few parts in 1e7.
    auto check = [](const char* what, double got, double want) {
        QVERIFY2(same(got, want, 2e-6 * std::max(1.0, std::fabs(want))),
                 qPrintable(QStringLiteral("%1 is %2, expected %3").arg(what).arg(got, 0, 'g', 12).arg(want)));
    };
    check("VSWR", m.vswr, vswr);
    check("return loss", m.returnLossDb, returnLoss);
    // S11 in dB is the return loss with its sign turned, so the matched row expects minus infinity
    // here.
    check("S11 dB", m.s11Db, -returnLoss);
    check("R", m.z.r, r);
    check("X", m.z.x, x);
    check("|Z|", m.zMag, std::hypot(r, x));
    check("Q", m.q, q);
    check("Rp", m.z.rp, rp);
    QCOMPARE(m.series.kind, seriesKind);
    QCOMPARE(m.parallel.kind, parallelKind);
    // The 0.0 a row gives beside a kind of None only fills the column and is not compared.
    if (seriesKind != ElementKind::None)
        check("series element", m.series.value, seriesValue);
    if (parallelKind != ElementKind::None)
        check("parallel element", m.parallel.value, parallelValue);
    QCOMPARE(QString::fromStdString(fixedText(m.vswr, 3)), vswrText);
    QCOMPARE(QString::fromStdString(fixedText(m.returnLossDb, 2)), returnLossText);
}

void TestReadouts::openAndSmithStandIn()
{
    // Exactly 1 + 0j: the readouts say infinite; the chart's cursor keeps its stand-in.
    const MarkerReadout m = readoutOf({1.0f, 0.0f});
    QCOMPARE(m.z.r, kInfinity);
    QCOMPARE(m.zMag, kInfinity);
    QCOMPARE(m.vswr, kInfinity);
    QCOMPARE(m.series.kind, ElementKind::None);
    QVERIFY(std::isnan(m.q));
    // The third argument takes the place of the infinite quotient: 50 * 1e99 = 5e100, for X as
    // well as for R.
    const Impedance chart = impedanceFromReflection(1.0, 0.0, 1e99);
    QCOMPARE(chart.r, 5e100);
    QCOMPARE(chart.x, 5e100);
}

void TestReadouts::seriesRlcAtAnyPointCount_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("delayTolerance");   // relative, for the central difference over the steps
    // The sweep spans 0.2 f0 = 3.18 MHz, so the step is 318 kHz at 11 points, 31.8 kHz at 101 and
    // 318 Hz at 10001. The central difference comes closer to the true slope as the step shrinks,
    // so the tolerance tightens with it.
    QTest::newRow("11") << 11 << 0.05;
    QTest::newRow("101") << 101 << 1e-3;
    QTest::newRow("10001") << 10001 << 1e-5;
}

void TestReadouts::seriesRlcAtAnyPointCount()
{
    QFETCH(int, points);
    QFETCH(double, delayTolerance);
    // sqrt(L/C) is 1000 ohm, so X = 1000(f/f0 - f0/f): about -145 ohm at 0.93 f0, 0 at f0 and +135
    // ohm at 1.07 f0. The three markers thus see a capacitor, resonance and a coil.
    const SeriesRlc rlc{10.0, 10e-6, 10e-12};   // resonant at 15.915 MHz
    const double f0 = rlc.resonanceHz();
    const TSweepRecord sweep = sweepOf(
        points, 0.9 * f0, 1.1 * f0, [&](double f) { return rlc.s11(f); }, [&](double f) { return rlc.s21(f); });
    const std::vector<double> hz = SweepFrequencies(sweep);
    const SweepSpans spans = sweepSpans(sweep, hz);
    for (const double want : {0.93 * f0, f0, 1.07 * f0}) {
        const MarkerReadout m = markerReadoutNearest(spans, want);
        // Expected values are worked out at the grid point the marker took, not at the frequency
        // asked for. With 11 points the grid has 0.92 f0 and 0.94 f0 but not 0.93 f0.
        const double f = hz[static_cast<size_t>(m.index)];
        QCOMPARE(m.hz, f);
        QVERIFY(std::fabs(f - want) <= 0.5 * (hz[1] - hz[0]));
        const Complex z = rlc.z(f);
        const double w = kTwoPi * f;
        QVERIFY2(same(m.z.r, z.real(), 1e-4), qPrintable(QString::number(m.z.r)));
        QVERIFY2(same(m.z.x, z.imag(), 1e-4 * std::max(1.0, std::fabs(z.imag()))), qPrintable(QString::number(m.z.x)));
        QVERIFY(same(m.q, std::fabs(z.imag()) / z.real(), 1e-5 * std::max(1.0, m.q)));
        // Within 1 ohm of resonance rounding may decide the sign of X, so the kind is left
        // untested there. The element stands for the whole reactance, not for rlc.l: at 1.07 f0 it
        // is 135.4 ohm/w = 1.27 uH, not 10 uH.
        if (z.imag() > 1.0)
            QVERIFY(m.series.kind == ElementKind::Inductor
                    && same(m.series.value, z.imag() / w, 1e-5 * m.series.value));
        if (z.imag() < -1.0)
            QVERIFY(m.series.kind == ElementKind::Capacitor
                    && same(m.series.value, -1.0 / (w * z.imag()), 1e-5 * m.series.value));
        // S21 through the RLC: delay (L + 1/(w^2 C)) (R + 100) / ((R + 100)^2 + X^2).
        const double rt = rlc.r + 100.0;
        const double delay = (rlc.l + 1.0 / (w * w * rlc.c)) * rt / (rt * rt + z.imag() * z.imag());
        // Singles hold the phase to about 1e-7 rad, which dense grids turn into delay.
        const double noise = 2e-7 / (kTwoPi * 2.0 * (hz[1] - hz[0]));
        QVERIFY2(same(m.groupDelay, delay, delayTolerance * delay + noise),
                 qPrintable(QStringLiteral("%1 s, expected %2 s").arg(m.groupDelay).arg(delay)));
        QVERIFY(same(m.s21Db, magnitudeDb(rlc.s21(f)), 1e-5));
        QVERIFY(same(m.s21Deg, phaseDeg(rlc.s21(f)), 1e-4));
    }
}

void TestReadouts::nearestPoint_data()
{
    QTest::addColumn<double>("f");
    QTest::addColumn<int>("index");
    QTest::newRow("below all") << -5.0 << 0;
    QTest::newRow("on the first") << 1.0 << 0;
    QTest::newRow("nearer the first") << 1.4 << 0;
    // 3.0 lies 1 away from both 2 and 4 in the grid below, so the lower index wins; 3.1 in the
    // next row already goes to 4.
    QTest::newRow("tie takes the lower") << 3.0 << 1;
    QTest::newRow("nearer the third") << 3.1 << 2;
    QTest::newRow("on the last") << 8.0 << 3;
    QTest::newRow("above all") << 1e9 << 3;
}

void TestReadouts::nearestPoint()
{
    QFETCH(double, f);
    QFETCH(int, index);
    const std::vector<double> hz{1.0, 2.0, 4.0, 8.0};
    // The :: is needed because the test slot of the same name hides the free function inside this
    // class.
    QCOMPARE(::nearestPoint(hz, f), index);
    // An empty grid has no nearest point and gives -1, so a caller has to check before using the
    // result as an index.
    QCOMPARE(::nearestPoint(std::span<const double>(), f), -1);
}

void TestReadouts::nearestOnLargeGrid()
{
    // The classic grid in single precision, and an uneven one of 10001 points.
    TSweepRecord classic;
    const std::vector<double> hz = SweepFrequencies(classic);
    for (int i = 0; i < SweepPoints; ++i)
        QCOMPARE(::nearestPoint(hz, hz[static_cast<size_t>(i)] + 1.0), i);
    std::vector<double> uneven(10001);
    // The points run from 1 MHz to about 148 MHz while the step grows from 500 Hz to some 74 kHz,
    // so an index worked out from an even spacing would miss.
    for (size_t i = 0; i < uneven.size(); ++i)
        uneven[i] = 1e6 * std::pow(1.0005, static_cast<double>(i));
    // Both end points are left out because each point tested needs a neighbour on either side. The
    // offsets of 0.49 of a gap stop just short of the midpoint, where the answer changes.
    for (size_t i = 1; i + 1 < uneven.size(); i += 37) {
        QCOMPARE(::nearestPoint(uneven, uneven[i] - 0.49 * (uneven[i] - uneven[i - 1])), static_cast<int>(i));
        QCOMPARE(::nearestPoint(uneven, uneven[i] + 0.49 * (uneven[i + 1] - uneven[i])), static_cast<int>(i));
    }
}

void TestReadouts::deltaAgainstBase()
{
    // |g| = 1/3 is a VSWR of 2 and |g| = 0.2 is 1.2/0.8 = 1.5, which gives the 0.5 expected below.
    // The angles 170 and -170 degrees differ by 340, which has to wrap to -20.
    const MarkerReadout a = readoutOf(sample(std::polar(1.0 / 3.0, kTwoPi * 170.0 / 360.0)), 145e6);
    const MarkerReadout base = readoutOf(sample(std::polar(0.2, kTwoPi * -170.0 / 360.0)), 144e6);
    const MarkerReadout d = markerDelta(a, base);
    QCOMPARE(d.index, a.index);
    QCOMPARE(d.hz, 1e6);
    QVERIFY(same(d.vswr, 2.0 - 1.5, 1e-6));
    QVERIFY(same(d.returnLossDb, 20.0 * std::log10(3.0) - 20.0 * std::log10(5.0), 1e-6));
    QVERIFY2(same(d.s11Deg, -20.0, 1e-4), qPrintable(QString::number(d.s11Deg)));   // across +-180, the short way
    QCOMPARE(d.s21Deg, 0.0);
    // Two perfect matches: infinite return loss on both sides has no difference to show.
    const MarkerReadout matched = readoutOf({0.0f, 0.0f});
    // Infinity minus infinity is NaN, which fixedText() shows as a dash, while the two VSWRs of 1
    // still subtract to a plain 0.
    const MarkerReadout none = markerDelta(matched, matched);
    QVERIFY(std::isnan(none.returnLossDb));
    QCOMPARE(QString::fromStdString(fixedText(none.returnLossDb, 2)), QStringLiteral("—"));
    QCOMPARE(none.vswr, 0.0);
    // Elements of different kinds have no difference.
    const MarkerReadout coil = readoutOf(sample(reflection({50, 50})));
    const MarkerReadout cap = readoutOf(sample(reflection({50, -50})));
    // A difference of henries and farads means nothing, so the kind becomes None. Two coils keep
    // their kind even when the difference is zero, as the next line checks.
    QCOMPARE(markerDelta(coil, cap).series.kind, ElementKind::None);
    QCOMPARE(markerDelta(coil, coil).series.kind, ElementKind::Inductor);
}

namespace {

// A 50 ohm load below 145 MHz and a 100 ohm load from there on.
TSweepRecord twoLoads(bool withS21)
{
    // The three points are 144, 145 and 146 MHz. The comparison is strict, so the middle point
    // already sees 100 ohm and markers at 144 and 145 MHz read different loads.
    TSweepRecord r = sweepOf(
        3, 144e6, 146e6, [](double f) { return reflection(f < 145e6 ? Complex(50, 0) : Complex(100, 0)); },
        [](double) { return Complex(0.5, 0.0); });
    // Only the flag changes; the S21 samples stay in the record. Empty S21 cells in csvTable()
    // therefore come from the flag and not from absent data.
    r.HasS21 = withS21;
    return r;
}

}   // namespace

void TestReadouts::textTable()
{
    const TSweepRecord sweep = twoLoads(true);
    const std::vector<double> hz = SweepFrequencies(sweep);
    const std::vector<double> at{144e6, 145e6};
    // The last argument makes the first marker the base, which adds the M2-M1 row. csvTable()
    // leaves it out and gets the two marker rows alone.
    const std::vector<MarkerRow> rows = markerRows(sweepSpans(sweep, hz), at, 0);
    QCOMPARE(rows.size(), size_t(3));
    QCOMPARE(rows[2].label, std::string("M2-M1"));
    std::vector<std::string> lines = split(formatMarkerTable(rows, TableFormat::Text), '\n');
    QCOMPARE(lines.back(), std::string());   // every line ends in a newline
    lines.pop_back();
    QCOMPARE(lines.size(), size_t(4));
    // Right-aligned under their headers: every line as wide as the header, in characters.
    for (const std::string& l : lines)
        QCOMPARE(characters(l), characters(lines[0]));
    QVERIFY(lines[0].starts_with("marker"));
    const QString m1 = QString::fromStdString(lines[1]);
    const QString m2 = QString::fromStdString(lines[2]);
    // The two spaces on each side pin down a whole cell, so the text cannot match as part of a
    // longer number.
    QVERIFY2(m1.contains(QStringLiteral("  1.000  ")) && m1.contains(QStringLiteral("  ∞  ")), qPrintable(m1));
    QVERIFY2(m1.contains(QStringLiteral("144.000000")) && m1.contains(QStringLiteral("  -∞  ")), qPrintable(m1));
    QVERIFY2(m2.contains(QStringLiteral("  2.000  ")) && m2.contains(QStringLiteral("  9.54  ")), qPrintable(m2));
    QVERIFY2(m2.contains(QStringLiteral("  100.00  ")), qPrintable(m2));
    // The decimal separator is the caller's choice in text, whatever the process locale.
    const QString comma = QString::fromStdString(formatMarkerTable(rows, TableFormat::Text, ','));
    QVERIFY(comma.contains(QStringLiteral("  9,54  ")));
    QVERIFY(!comma.contains(QStringLiteral("9.54")));
}

void TestReadouts::csvTable()
{
    const TSweepRecord sweep = twoLoads(true);
    const std::vector<double> hz = SweepFrequencies(sweep);
    const std::vector<double> at{144e6, 145e6};
    // A comma asked for in CSV still gives decimal points.
    const std::vector<std::string> lines = split(
        formatMarkerTable(markerRows(sweepSpans(sweep, hz), at), TableFormat::Csv, ','), '\n');
    // The header, two markers and the empty piece after the final newline.
    QCOMPARE(lines.size(), size_t(4));
    const std::vector<std::string> header = split(lines[0], ',');
    QCOMPARE(header.size(), markerColumnTitles(TableFormat::Csv).size());
    const std::vector<std::string> m1 = split(lines[1], ',');
    const std::vector<std::string> m2 = split(lines[2], ',');
    QCOMPARE(m1.size(), header.size());
    // Finds a cell by its column title, so the test does not depend on column order. The name must
    // be one of the titles: for an unknown one the index would lie past the end of the row. The
    // inner at hides the marker frequencies of the same name.
    auto cell = [&](const std::vector<std::string>& row, const char* name) {
        const auto at = std::find(header.begin(), header.end(), name) - header.begin();
        return row[static_cast<size_t>(at)];
    };
    QCOMPARE(cell(m1, "freq_hz"), std::string("144000000"));
    QCOMPARE(cell(m1, "return_loss_db"), std::string("inf"));
    QCOMPARE(cell(m1, "s11_db"), std::string("-inf"));
    QCOMPARE(cell(m1, "vswr"), std::string("1"));
    QCOMPARE(cell(m1, "series_l_h"), std::string());
    // Only the first characters are compared, because the samples are singles and the later digits
    // carry their rounding.
    QCOMPARE(cell(m2, "return_loss_db").substr(0, 6), std::string("9.5424"));
    QCOMPARE(cell(m2, "s21_db").substr(0, 6), std::string("-6.020"));
    // Without S21 its cells stay empty, and the line keeps every column.
    const TSweepRecord oneport = twoLoads(false);
    // The frequencies of the first sweep serve here too, since both records come from the same
    // grid. Piece 1 is the first marker's line, after the header.
    const std::vector<std::string> plain = split(
        split(formatMarkerTable(markerRows(sweepSpans(oneport, hz), at), TableFormat::Csv), '\n')[1], ',');
    QCOMPARE(plain.size(), header.size());
    QCOMPARE(cell(plain, "s21_db"), std::string());
    QCOMPARE(cell(plain, "group_delay_s"), std::string());
}

void TestReadouts::searchTable()
{
    // Filled by hand, so only the formatting is tested and no search runs. The S21 minimum is left
    // as constructed and must show as not found.
    SearchMarkers s;
    s.minVswr = {true, 145.5e6, 1.25};
    s.maxS21 = {true, 145e6, -0.5};
    s.band.peakHz = 145e6;
    s.band.lowerFound = true;
    s.band.lowerHz = 144e6;   // the upper edge lies beyond the sweep
    const QString text = QString::fromStdString(formatSearchTable(s, TableFormat::Text));
    // The lines are regular expressions: " +" accepts any column padding, and the points are
    // escaped to match only themselves. With the upper edge not found, the loaded Q has to be a
    // dash too.
    for (const char* line : {"min VSWR +145\\.500000 +1\\.250\\n", "max S21 +145\\.000000 +-0\\.50 dB\\n",
                             "min S21 +— +—\\n", "-3 dB lower +144\\.000000\\n", "-3 dB upper +—\\n", "loaded Q +—\\n"})
        QVERIFY2(text.contains(QRegularExpression(QString::fromUtf8(line))), qPrintable(text + line));
    s.band.upperFound = true;
    s.band.upperHz = 146e6;
    s.band.bandwidthHz = 2e6;
    s.band.centreHz = 145e6;
    // 145 MHz / 2 MHz, in keeping with the centre and bandwidth above.
    s.band.loadedQ = 72.5;
    const std::string csv = formatSearchTable(s, TableFormat::Csv);
    // VSWR has no unit, so its line ends in a comma. A value not found, as in the min S21 line
    // below, leaves its cells empty but keeps the unit.
    QVERIFY2(csv.starts_with("search,freq_hz,value,unit\nmin VSWR,145500000,1.25,\n"), csv.c_str());
    QVERIFY2(csv.ends_with("-3 dB bandwidth,,2000000,Hz\nloaded Q,,72.5,\n"), csv.c_str());
    QVERIFY2(csv.find("min S21,,,dB\n") != std::string::npos, csv.c_str());
}

void TestReadouts::engineeringNotation_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("nano") << 795.7747e-9 << "795.775 nH";
    // 999.9999 pH rounds to 1000.000 at three decimals, so the prefix has to be chosen with the
    // rounding in mind.
    QTest::newRow("rounds up into the next prefix") << 999.9999e-12 << "1.000 nH";
    QTest::newRow("pico") << 318.30989e-12 << "318.310 pH";
    QTest::newRow("unity") << 2.5 << "2.500 H";
    QTest::newRow("negative micro") << -1.5e-6 << "-1.500 µH";
    QTest::newRow("zero") << 0.0 << "0.000 H";
    // No prefix smaller than femto is expected, so 2e-18 gives up digits instead: 0.002 fH.
    QTest::newRow("below femto stays femto") << 2e-18 << "0.002 fH";
    QTest::newRow("infinite") << kInfinity << "∞";
    QTest::newRow("undefined") << kNaN << "—";
}

void TestReadouts::engineeringNotation()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(engineeringText(value, "H", 3)), text);
}

// Returns the result of qExec(), which is 0 when no test failed, so a caller can combine it with
// other test classes.
int RunReadoutTests(int argc, char** argv)
{
    TestReadouts t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_readouts.moc"
