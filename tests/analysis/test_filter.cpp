// Filter analysis and resonances on responses known in closed form: Butterworth
// and Chebyshev low-pass, Butterworth high-pass, band-pass and band-stop, and an
// antenna of two resonances, each sampled at 101, 1001 and 10001 points.
//
// Edges are straight lines in dB between points, so they miss by about
// h^2/8 |y''| / |y'| (h the step, y the closed form's dB at the edge), and by
// the peak's own miss (the highest point lies below the true top) over the
// slope; each edge is allowed twice that. An edge taken at the nearest point
// would miss by up to half a step.
#include <QTest>

#include <functional>
#include <map>
#include <optional>

#include "analysis/filter.h"
#include "analysis/resonance.h"
#include "networks.h"

using namespace networks;

namespace {

// |H|^2 of a network, against frequency.
using PowerResponse = std::function<double(double)>;

struct FilterCase {
    FilterKind kind;
    PowerResponse power;
    double from, to;
    // The -drop dB edges (lower, upper), a kind with one edge NaN at the other.
    std::function<std::pair<double, double>(double)> edges;
    double rippleDb;
};

// Chebyshev 0.5 dB ripple, |H|^2 = 1 / (1 + e^2 T5(x)^2).
const double kChebyshevE2 = std::pow(10.0, 0.05) - 1.0;

double chebyshevT(double x)
{
    return std::fabs(x) <= 1.0 ? std::cos(kOrder * std::acos(x)) : std::cosh(kOrder * std::acosh(std::fabs(x)));
}

double chebyshevX(double drop)
{
    return std::cosh(std::acosh(std::sqrt((std::pow(10.0, drop / 10.0) - 1.0) / kChebyshevE2)) / kOrder);
}

const double kNoEdge = std::nan("");

FilterCase filterCase(const QString& name)
{
    if (name == "butterworth lp")
        return {FilterKind::LowPass,
                [](double f) { return 1.0 / (1.0 + std::pow(f / kCutHz, 2 * kOrder)); },
                1e6,
                500e6,
                [](double d) {
                    return std::pair{kNoEdge, kCutHz * butterworthX(d, kOrder)};
                },
                0.0};
    if (name == "chebyshev lp")
        return {FilterKind::LowPass,
                [](double f) {
                    const double t = chebyshevT(f / kCutHz);
                    return 1.0 / (1.0 + kChebyshevE2 * t * t);
                },
                0.0,
                400e6,
                [](double d) {
                    return std::pair{kNoEdge, kCutHz * chebyshevX(d)};
                },
                0.5};
    if (name == "butterworth hp")
        return {FilterKind::HighPass,
                [](double f) { return 1.0 / (1.0 + std::pow(kCutHz / f, 2 * kOrder)); },
                20e6,
                400e6,
                [](double d) {
                    return std::pair{kCutHz / butterworthX(d, kOrder), kNoEdge};
                },
                0.0};
    if (name == "butterworth bp")
        return {FilterKind::BandPass,
                [](double f) { return 1.0 / (1.0 + std::pow(bandX(f), 6)); },
                20e6,
                300e6,
                [](double d) { return bandEdges(kBandHz * butterworthX(d, 3)); },
                0.0};
    return {FilterKind::BandStop,
            [](double f) { return 1.0 / (1.0 + std::pow(bandX(f), -6)); },
            50e6,
            150e6,
            [](double d) { return bandEdges(kBandHz / butterworthX(d, 3)); },
            0.0};
}

QString mismatch(double got, double want)
{
    return QStringLiteral("%1, expected %2").arg(got, 0, 'g', 12).arg(want, 0, 'g', 12);
}

#define VERIFY_NEAR(got, want, tol) QVERIFY2(std::fabs((got) - (want)) <= (tol), qPrintable(mismatch(got, want)))

Swept filterSweep(const FilterCase& c, int points)
{
    return swept(sweepOf(
        points, c.from, c.to, [](double) { return Complex(); },
        [&c](double f) { return Complex(std::sqrt(c.power(f)), 0.0); }));
}

// Where the model's VSWR crosses level between a (below) and b (above), by bisection.
double vswrCrossing(double a, double b, double level)
{
    for (int i = 0; i < 200; ++i) {
        const double m = 0.5 * (a + b);
        (antennaVswr(m) < level ? a : b) = m;
    }
    return 0.5 * (a + b);
}

}   // namespace

class TestFilter : public QObject {
    Q_OBJECT
private slots:
    void knownFilters_data();
    void knownFilters();
    void recognisedOrChosen();
    void edgesOutsideTheSweep();
    void flatOrMissingTrace();
    void twoResonances_data();
    void twoResonances();
    void resonanceThreshold();
};

void TestFilter::knownFilters_data()
{
    QTest::addColumn<QString>("network");
    QTest::addColumn<int>("points");
    for (const char* name : {"butterworth lp", "chebyshev lp", "butterworth hp", "butterworth bp", "butterworth bs"})
        for (int points : {101, 1001, 10001})
            QTest::newRow((QByteArray(name) + ' ' + QByteArray::number(points)).constData())
                << QString::fromLatin1(name) << points;
}

void TestFilter::knownFilters()
{
    QFETCH(QString, network);
    QFETCH(int, points);
    const FilterCase c = filterCase(network);
    const Swept s = filterSweep(c, points);
    const FilterAnalysis a = analyseFilter(s.spans());
    QVERIFY2(a.found, a.problem.c_str());
    QCOMPARE(a.kind, c.kind);
    const double h = (c.to - c.from) / (points - 1);
    // every response here tops out at 0 dB: the loss is the highest sample's, to float precision
    double highest = 0.0;
    for (double f : s.hz)
        highest = std::max(highest, c.power(f));
    VERIFY_NEAR(a.insertionLossDb, -10.0 * std::log10(highest), 1e-5);
    const auto db = [&c](double f) { return 10.0 * std::log10(c.power(f)); };
    const auto edgeTol = [&](double f) {
        const double e = h / 2.0;
        const double slope = std::fabs(db(f + e) - db(f - e)) / (2.0 * e);
        double bend = 0.0;
        for (double x : {f - e, f, f + e})
            bend = std::max(bend, std::fabs(db(x + e) - 2.0 * db(x) + db(x - e)) / (e * e));
        return 2.0 * (h * h / 8.0 * bend + a.insertionLossDb + 1e-6) / slope + 1e-7 * f;
    };
    std::map<double, double> spanTol;   // per drop: what the figure shape factors divide may miss by
    for (const FilterEdges& e : a.edges) {
        const auto [lower, upper] = c.edges(e.dropDb);
        QCOMPARE(e.lowerHz.has_value(), !std::isnan(lower));
        QCOMPARE(e.upperHz.has_value(), !std::isnan(upper));
        double both = 0.0;
        if (e.lowerHz) {
            VERIFY_NEAR(*e.lowerHz, lower, edgeTol(lower));
            both += edgeTol(lower);
        }
        if (e.upperHz) {
            VERIFY_NEAR(*e.upperHz, upper, edgeTol(upper));
            both += edgeTol(upper);
        }
        if (e.bandwidthHz)
            VERIFY_NEAR(*e.bandwidthHz, upper - lower, both);
        spanTol[e.dropDb] = both;
    }
    // shape factors from the closed-form edges, to what the edges' tolerance allows
    const auto span = [&](double drop) {
        const auto [lower, upper] = c.edges(drop);
        switch (c.kind) {
        case FilterKind::LowPass: return upper;
        case FilterKind::HighPass: return 1.0 / lower;
        case FilterKind::BandPass: return upper - lower;
        case FilterKind::BandStop: break;
        }
        return 1.0 / (upper - lower);
    };
    // a span's relative miss: its edges' over its size (the reciprocal ones alike)
    const auto miss = [&](double drop) {
        const auto [lower, upper] = c.edges(drop);
        const double size = c.kind == FilterKind::LowPass    ? upper
                            : c.kind == FilterKind::HighPass ? lower
                                                             : upper - lower;
        return spanTol[drop] / size;
    };
    QVERIFY(a.shapeFactor60_6 && a.shapeFactor40_3);
    VERIFY_NEAR(*a.shapeFactor60_6, span(60) / span(6), 1.1 * (miss(60) + miss(6)) * *a.shapeFactor60_6);
    VERIFY_NEAR(*a.shapeFactor40_3, span(40) / span(3), 1.1 * (miss(40) + miss(3)) * *a.shapeFactor40_3);
    if (c.kind == FilterKind::BandPass) {
        // the -60/-6 shape factor of a third-order Butterworth band-pass: (999999 / 2.98)^(1/6)
        VERIFY_NEAR(*a.shapeFactor60_6, std::pow((1e6 - 1.0) / (std::pow(10.0, 0.6) - 1.0), 1.0 / 6.0),
                    1.1 * (miss(60) + miss(6)) * *a.shapeFactor60_6);
        QVERIFY(a.centreHz && a.q);
        const auto [lower, upper] = c.edges(3);
        VERIFY_NEAR(*a.centreHz, 0.5 * (lower + upper), spanTol[3]);
        VERIFY_NEAR(*a.q, 0.5 * (lower + upper) / (upper - lower), 1.1 * miss(3) * *a.q + 1e-6);
    }
    // ripple from the dips' parabolas: within 0.01 dB even at 101 points
    VERIFY_NEAR(a.rippleDb, c.rippleDb, 0.01);
    // the skirts fall all the way: the stop band keeps what the far end attenuates
    if (c.kind != FilterKind::BandStop) {
        QVERIFY(a.stopbandDb);
        const double ends = c.kind == FilterKind::LowPass    ? c.power(c.to)
                            : c.kind == FilterKind::HighPass ? c.power(c.from)
                                                             : std::max(c.power(c.from), c.power(c.to));
        VERIFY_NEAR(*a.stopbandDb, -10.0 * std::log10(ends), 0.01);
    }
}

// Told the kind, the analysis reads the trace as that; the words go both ways.
void TestFilter::recognisedOrChosen()
{
    const Swept s = filterSweep(filterCase("butterworth bp"), 1001);
    const FilterAnalysis low = analyseFilter(s.spans(), FilterKind::LowPass);
    QCOMPARE(low.kind, FilterKind::LowPass);
    QVERIFY(!low.edges[0].lowerHz && low.edges[0].upperHz);
    VERIFY_NEAR(*low.edges[0].upperHz, bandEdges(kBandHz * butterworthX(3, 3)).second, 0.01 * 280e6 / 1000);
    for (FilterKind k : {FilterKind::LowPass, FilterKind::HighPass, FilterKind::BandPass, FilterKind::BandStop})
        QCOMPARE(filterKindFromWord(filterKindWord(k)), std::optional<FilterKind>(k));
    QVERIFY(!filterKindFromWord("notch"));
    const std::string text = formatFilterAnalysis(analyseFilter(s.spans()), false);
    for (const char* line : {"type bp\n", "insertion_loss 0.000 dB\n", "\nbandwidth_3db ", "\nshape_factor_60_6 ",
                             "\nripple 0.000 dB\n", "\ncentre ", "\nq "})
        QVERIFY2(text.find(line) != std::string::npos, line);
    const std::string csv = formatFilterAnalysis(analyseFilter(s.spans()), true);
    QVERIFY2(csv.starts_with("name,value,unit\ntype,bp,\n"), csv.c_str());
    QVERIFY2(csv.find("\nlower_3db,95") != std::string::npos && csv.find(",Hz\n") != std::string::npos, csv.c_str());
}

// A sweep that ends before the skirt reaches -40 dB gives those edges and
// everything made of them as outside, not as the sweep's end.
void TestFilter::edgesOutsideTheSweep()
{
    FilterCase c = filterCase("butterworth lp");
    c.to = 250e6;   // -20 dB at 158 MHz, -40 dB at 251 MHz
    const FilterAnalysis a = analyseFilter(filterSweep(c, 1001).spans());
    QCOMPARE(a.kind, FilterKind::LowPass);
    QVERIFY(a.edges[2].upperHz);
    QVERIFY(!a.edges[3].upperHz && !a.edges[4].upperHz);
    QVERIFY(!a.shapeFactor60_6 && !a.shapeFactor40_3);
    const std::string text = formatFilterAnalysis(a, false);
    for (const char* line : {"\nedge_40db outside MHz\n", "\nedge_60db outside MHz\n", "\nshape_factor_60_6 outside\n"})
        QVERIFY2(text.find(line) != std::string::npos, text.c_str());
    // a band-pass seen from below its upper skirt: the upper edges are outside
    FilterCase b = filterCase("butterworth bp");
    b.to = 101e6;
    const FilterAnalysis half = analyseFilter(filterSweep(b, 1001).spans(), FilterKind::BandPass);
    QVERIFY(half.edges[0].lowerHz && !half.edges[0].upperHz && !half.edges[0].bandwidthHz && !half.centreHz && !half.q);
}

void TestFilter::flatOrMissingTrace()
{
    const Swept flat = swept(sweepOf(
        101, 1e6, 100e6, [](double) { return Complex(); }, [](double f) { return Complex(0.9 + 1e-10 * f, 0.0); }));
    const FilterAnalysis a = analyseFilter(flat.spans());
    QVERIFY(!a.found);
    QVERIFY2(a.problem.find("within 3 dB") != std::string::npos, a.problem.c_str());
    SweepSpans noS21 = flat.spans();
    noS21.hasS21 = false;
    QVERIFY(!analyseFilter(noS21).found);
    const Swept two = swept(sweepOf(
        2, 1e6, 100e6, [](double) { return Complex(); }, [](double f) { return Complex(1e6 / f, 0.0); }));
    QVERIFY(!analyseFilter(two.spans()).found);
}

void TestFilter::twoResonances_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("stepFraction");
    QTest::newRow("101") << 101 << 0.05;
    QTest::newRow("1001") << 1001 << 0.005;
    QTest::newRow("10001") << 10001 << 0.0005;
}

// Both dips are listed, each where the model's own minimum lies, with R+jX
// there and bandwidths between the model's crossings of VSWR 2 and 3.
void TestFilter::twoResonances()
{
    QFETCH(int, points);
    QFETCH(double, stepFraction);
    constexpr double from = 50e6, to = 300e6;
    const Swept s = swept(sweepOf(
        points, from, to, [](double f) { return reflection(antennaZ(f)); }, [](double) { return Complex(); }));
    const std::vector<Resonance> list = findResonances(s.spans());
    QCOMPARE(list.size(), size_t(2));
    const double step = (to - from) / (points - 1);
    const double tol = stepFraction * step;
    const std::pair<double, double> windows[] = {{70e6, 140e6}, {150e6, 280e6}};
    for (size_t k = 0; k < 2; ++k) {
        const double f = vswrMinimum(windows[k].first, windows[k].second);
        // the minimum is found to a small part of the step; S11 does not run quite straight
        // through it, so its VSWR misses quadratically in the step
        VERIFY_NEAR(list[k].hz, f, std::max(tol, 0.002 * step));
        VERIFY_NEAR(list[k].vswr, antennaVswr(f), 1e-4 + 5e-16 * step * step);
        const Complex z = antennaZ(f);
        // S11 between points is a straight line: R and X miss quadratically in the step
        VERIFY_NEAR(list[k].z.r, z.real(), 0.02 + 2e-13 * step * step);
        VERIFY_NEAR(list[k].z.x, z.imag(), 0.02 + 2e-13 * step * step);
        for (const auto& [level, bw] : {std::pair{2.0, list[k].bandwidth2Hz}, std::pair{3.0, list[k].bandwidth3Hz}}) {
            QVERIFY(bw.has_value());
            const double want = vswrCrossing(f, windows[k].second, level) - vswrCrossing(f, windows[k].first, level);
            VERIFY_NEAR(*bw, want, 4 * tol);
        }
    }
    const std::string text = formatResonances(list, false);
    QVERIFY2(text.starts_with("resonance") && text.find("\nR1 ") != std::string::npos
                 && text.find("\nR2 ") != std::string::npos,
             text.c_str());
    const std::string csv = formatResonances(list, true);
    QVERIFY2(csv.starts_with("resonance,freq_hz,vswr,r_ohm,x_ohm,bw_vswr2_hz,bw_vswr3_hz\nR1,"), csv.c_str());
}

// Below a stricter threshold only the deeper dip stays; a dip that does not
// reach VSWR 2 has no bandwidth there; a dip cut by the sweep's end has none either.
void TestFilter::resonanceThreshold()
{
    const Swept s = swept(sweepOf(
        1001, 50e6, 300e6, [](double f) { return reflection(antennaZ(f)); }, [](double) { return Complex(); }));
    const std::vector<Resonance> all = findResonances(s.spans(), 3.0);
    QCOMPARE(all.size(), size_t(2));
    const double deeper = std::min(all[0].vswr, all[1].vswr);
    const double shallower = std::max(all[0].vswr, all[1].vswr);
    const std::vector<Resonance> strict = findResonances(s.spans(), 0.5 * (deeper + shallower));
    QCOMPARE(strict.size(), size_t(1));
    QCOMPARE(strict[0].vswr, deeper);
    QVERIFY(findResonances(s.spans(), 0.99 * deeper).empty());
    const Swept cut = swept(sweepOf(
        1001, 100e6, 300e6, [](double f) { return reflection(antennaZ(f)); }, [](double) { return Complex(); }));
    const std::vector<Resonance> first = findResonances(cut.spans());
    QVERIFY(!first.empty() && !first[0].bandwidth3Hz);
    QVERIFY(formatResonances(first, false).find("outside") != std::string::npos);
}

int RunFilterTests(int argc, char** argv)
{
    TestFilter t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_filter.moc"
