// Search markers on networks whose resonance, peak, notch and -3 dB edges are
// known in closed form, sampled at 11, 101 and 10001 points.
#include <QRegularExpression>
#include <QTest>

#include <cstdint>

#include "analysis/search.h"
#include "analysis/table.h"
#include "networks.h"

using namespace networks;

namespace {

QString mismatch(double got, double want)
{
    return QStringLiteral("%1, expected %2").arg(got, 0, 'g', 12).arg(want, 0, 'g', 12);
}

// Fails with both values when got lies further than tol from want.
#define VERIFY_NEAR(got, want, tol) QVERIFY2(std::fabs((got) - (want)) <= (tol), qPrintable(mismatch(got, want)))

// Every table here: the point count, how near the frequencies must come (as a
// fraction of the step) and the values, and the swept range. The tolerances
// shrink with the step: a search that stopped at the nearest point would miss
// by up to half a step, far outside each of them.
void gridColumns()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("hzTolerance");
    QTest::addColumn<double>("valueTolerance");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
}

// Complex Gaussian noise from a seed, the same on every platform (xorshift64, Box-Muller).
class Noise {
public:
    explicit Noise(std::uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    Complex next(double sigma)
    {
        const double r = std::sqrt(-2.0 * std::log(uniform())), a = kTwoPi * uniform();
        return std::polar(sigma * r, a);
    }

private:
    double uniform()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return (double(m_state >> 11) + 0.5) / 9007199254740992.0;
    }
    std::uint64_t m_state;
};

}   // namespace

class TestSearch : public QObject {
    Q_OBJECT

private slots:
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    void resonanceOfSeriesRlc_data();
    void resonanceOfSeriesRlc();
    void bandOfSeriesRlc_data();
    void bandOfSeriesRlc();
    void flatTopBandPass_data();
    void flatTopBandPass();
    void notch_data();
    void notch();
    void edgesBeyondTheSweep();
    void withoutS21();
    void tinySweeps();
    void noBandWithoutAClearPeak_data();
    void noBandWithoutAClearPeak();
};

void TestSearch::resonanceOfSeriesRlc_data()
{
    gridColumns();   // range in multiples of the resonance
    QTest::newRow("11") << 11 << 0.1 << 0.05 << 0.63 << 1.52;
    QTest::newRow("101") << 101 << 0.02 << 1e-3 << 0.63 << 1.52;
    QTest::newRow("10001") << 10001 << 0.02 << 1e-5 << 0.63 << 1.52;
}

void TestSearch::resonanceOfSeriesRlc()
{
    QFETCH(int, points);
    QFETCH(double, hzTolerance);
    QFETCH(double, valueTolerance);
    QFETCH(double, from);
    QFETCH(double, to);
    // R = 25 ohm: VSWR 2 at resonance, f0 = 1 / (2 pi sqrt(LC)), off the grid.
    const SeriesRlc rlc{25.0, 1e-6, 100e-12};
    const double f0 = rlc.resonanceHz();
    const Swept s = swept(sweepOf(
        points, from * f0, to * f0, [&](double f) { return rlc.s11(f); }, [&](double f) { return rlc.s21(f); }));
    const double tol = hzTolerance * (s.hz[1] - s.hz[0]);
    const SearchPoint m = findMinVswr(s.spans());
    QVERIFY(m.found);
    VERIFY_NEAR(m.hz, f0, tol);
    VERIFY_NEAR(m.value, 2.0, valueTolerance);
}

void TestSearch::bandOfSeriesRlc_data()
{
    gridColumns();   // range in multiples of the resonance
    // Eleven points sweep the band itself, as one would sweep a filter with so few.
    QTest::newRow("11") << 11 << 0.1 << 0.05 << 0.9 << 1.13;
    QTest::newRow("101") << 101 << 0.01 << 1e-3 << 0.55 << 1.61;
    QTest::newRow("10001") << 10001 << 0.01 << 1e-5 << 0.55 << 1.61;
}

void TestSearch::bandOfSeriesRlc()
{
    QFETCH(int, points);
    QFETCH(double, hzTolerance);
    QFETCH(double, valueTolerance);
    QFETCH(double, from);
    QFETCH(double, to);
    // In series between the ports: peak 100/110 at f0, loaded Q = w0 L / 110 = 9.09.
    const SeriesRlc rlc{10.0, 10e-6, 10e-12};
    const double f0 = rlc.resonanceHz();
    const double lower = rlc.edgeHz(kBandDropDb, false);
    const double upper = rlc.edgeHz(kBandDropDb, true);
    const Swept s = swept(sweepOf(
        points, from * f0, to * f0, [&](double f) { return rlc.s11(f); }, [&](double f) { return rlc.s21(f); }));
    const double tol = hzTolerance * (s.hz[1] - s.hz[0]);
    const SearchMarkers m = findSearchMarkers(s.spans());
    QVERIFY(m.maxS21.found);
    VERIFY_NEAR(m.maxS21.hz, f0, tol);
    VERIFY_NEAR(m.maxS21.value, 20.0 * std::log10(100.0 / 110.0), valueTolerance);
    const PassBand& b = m.band;
    QVERIFY(b.found());
    VERIFY_NEAR(b.lowerHz, lower, tol);
    VERIFY_NEAR(b.upperHz, upper, tol);
    QCOMPARE(b.bandwidthHz, b.upperHz - b.lowerHz);
    QCOMPARE(b.centreHz, 0.5 * (b.lowerHz + b.upperHz));
    const double q = 0.5 * (lower + upper) / (upper - lower);
    VERIFY_NEAR(b.loadedQ, q, 4.0 * tol / (upper - lower) * q);
    // The resonance of the same network seen at port 1.
    QVERIFY(m.minVswr.found);
    VERIFY_NEAR(m.minVswr.hz, f0, tol);
}

void TestSearch::flatTopBandPass_data()
{
    gridColumns();   // range in MHz
    QTest::newRow("11") << 11 << 0.15 << 1e-3 << 141.7 << 148.4;
    QTest::newRow("101") << 101 << 0.02 << 1e-6 << 139.3 << 151.1;
    QTest::newRow("10001") << 10001 << 0.01 << 1e-6 << 139.3 << 151.1;
}

void TestSearch::flatTopBandPass()
{
    QFETCH(int, points);
    QFETCH(double, hzTolerance);
    QFETCH(double, valueTolerance);
    QFETCH(double, from);
    QFETCH(double, to);
    // |S21|^2 = 1 / (1 + ((f - fc) / h)^6), no phase: -3 dB at fc +- h (10^0.3 - 1)^(1/6).
    const double fc = 145e6, h = 2e6;
    const double half = h * std::pow(std::pow(10.0, kBandDropDb / 10.0) - 1.0, 1.0 / 6.0);
    const Swept s = swept(sweepOf(
        points, from * 1e6, to * 1e6, [](double) { return Complex(0.1, 0.0); },
        [&](double f) { return Complex(1.0 / std::sqrt(1.0 + std::pow((f - fc) / h, 6.0)), 0.0); }));
    const double tol = hzTolerance * (s.hz[1] - s.hz[0]);
    const PassBand b = findPassBand(s.spans());
    QVERIFY(b.found());
    VERIFY_NEAR(b.lowerHz, fc - half, tol);
    VERIFY_NEAR(b.upperHz, fc + half, tol);
    VERIFY_NEAR(b.centreHz, fc, tol);
    VERIFY_NEAR(b.peakDb, 0.0, valueTolerance);
}

void TestSearch::notch_data()
{
    gridColumns();   // range in multiples of the resonance
    QTest::newRow("11") << 11 << 0.02 << 0.05 << 0.97 << 1.031;
    QTest::newRow("101") << 101 << 0.02 << 0.05 << 0.87 << 1.14;
    QTest::newRow("10001") << 10001 << 0.02 << 1e-3 << 0.87 << 1.14;
}

void TestSearch::notch()
{
    QFETCH(int, points);
    QFETCH(double, hzTolerance);
    QFETCH(double, valueTolerance);
    QFETCH(double, from);
    QFETCH(double, to);
    // A series RLC from the line to ground: S21 = 2Z / (2Z + 50), 2R / (2R + 50) = 1/51 at f0.
    const SeriesRlc rlc{0.5, 1e-6, 100e-12};
    const double f0 = rlc.resonanceHz();
    auto s21 = [&](double f) { return 2.0 * rlc.z(f) / (2.0 * rlc.z(f) + kReferenceOhms); };
    const Swept s = swept(sweepOf(
        points, from * f0, to * f0, [](double) { return Complex(); }, s21));
    const SearchPoint m = findMinS21(s.spans());
    QVERIFY(m.found);
    VERIFY_NEAR(m.hz, f0, hzTolerance * (s.hz[1] - s.hz[0]));
    VERIFY_NEAR(m.value, 20.0 * std::log10(1.0 / 51.0), valueTolerance);
}

void TestSearch::edgesBeyondTheSweep()
{
    // Only the top of the peak is swept: neither edge, no bandwidth, no Q.
    const SeriesRlc rlc{10.0, 10e-6, 10e-12};
    const double f0 = rlc.resonanceHz();
    const Swept s = swept(sweepOf(
        101, 0.99 * f0, 1.01 * f0, [&](double f) { return rlc.s11(f); }, [&](double f) { return rlc.s21(f); }));
    const PassBand b = findPassBand(s.spans());
    QVERIFY(!b.lowerFound && !b.upperFound && !b.found());
    QCOMPARE(b.bandwidthHz, 0.0);
    // Half of it: the lower edge alone.
    const Swept lowerHalf = swept(sweepOf(
        101, 0.7 * f0, 1.01 * f0, [&](double f) { return rlc.s11(f); }, [&](double f) { return rlc.s21(f); }));
    const PassBand h = findPassBand(lowerHalf.spans());
    QVERIFY(h.lowerFound && !h.upperFound && !h.found());
}

void TestSearch::withoutS21()
{
    const SeriesRlc rlc{50.0, 1e-6, 100e-12};
    TSweepRecord r = sweepOf(
        101, 10e6, 20e6, [&](double f) { return rlc.s11(f); }, [](double) { return Complex(); });
    r.HasS21 = false;
    const Swept s = swept(r);
    const SearchMarkers m = findSearchMarkers(s.spans());
    QVERIFY(m.minVswr.found);
    QVERIFY(same(m.minVswr.value, 1.0, 1e-3));
    QVERIFY(!m.maxS21.found && !m.minS21.found && !m.band.found());
}

void TestSearch::tinySweeps()
{
    // No point, one point, and the smallest point at an end: no neighbour to interpolate with.
    const SearchMarkers none = findSearchMarkers({});
    QVERIFY(!none.minVswr.found && !none.maxS21.found && !none.minS21.found && !none.band.found());
    const Swept one = swept(sweepOf(
        1, 7e6, 7e6,
        [](double) {
            return reflection({100, 0});
        },
        [](double) { return Complex(0.5, 0.0); }));
    const SearchMarkers m = findSearchMarkers(one.spans());
    QVERIFY(m.minVswr.found && m.maxS21.found);
    QCOMPARE(m.minVswr.hz, 7e6);
    QVERIFY(same(m.minVswr.value, 2.0, 1e-6));
    QVERIFY(!m.band.lowerFound && !m.band.upperFound);
    const Swept falling = swept(sweepOf(
        11, 1e6, 2e6, [](double f) { return Complex(f / 4e6, 0.0); }, [](double f) { return Complex(f / 4e6, 0.0); }));
    const SearchMarkers e = findSearchMarkers(falling.spans());
    QCOMPARE(e.minVswr.hz, 1e6);
    QCOMPARE(e.maxS21.hz, 2e6);
    QVERIFY(e.band.lowerFound && !e.band.upperFound);
}

void TestSearch::noBandWithoutAClearPeak_data()
{
    QTest::addColumn<QString>("trace");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("doubt");   // -1: either
    const int returns = int(BandDoubt::TraceReturns), one = int(BandDoubt::OnePoint);
    // nothing connected: the analyser's noise, some -80 dB
    for (int seed = 1; seed <= 12; ++seed)
        QTest::addRow("noise %d", seed) << "noise" << 101 << seed << -1;
    QTest::newRow("noise, 10001 points") << "noise" << 10001 << 1 << -1;
    QTest::newRow("one point above a flat floor") << "spike" << 101 << 0 << one;
    QTest::newRow("two resonances 1 dB apart") << "two peaks" << 101 << 0 << returns;
}

void TestSearch::noBandWithoutAClearPeak()
{
    QFETCH(QString, trace);
    QFETCH(int, points);
    QFETCH(int, seed);
    QFETCH(int, doubt);
    Noise noise{std::uint64_t(seed)};
    // in series between the ports: peaks of -0.83 and -1.94 dB, an octave apart
    const SeriesRlc a{10.0, 10e-6, 10e-12}, b{25.0, 10e-6, 2.5e-12};
    std::function<Complex(double)> s21 = [&](double) { return noise.next(1e-4); };
    const double from = 0.1e6, to = 900e6;
    if (trace == "spike")
        s21 = [&](double f) { return Complex(std::fabs(f - 450.049e6) < 1e6 ? 0.1 : 0.01, 0.0); };
    else if (trace == "two peaks")
        s21 = [&](double f) { return a.s21(f) + b.s21(f); };
    const Swept s = swept(sweepOf(
        points, trace == "two peaks" ? 0.2 * a.resonanceHz() : from, trace == "two peaks" ? 2.6 * a.resonanceHz() : to,
        [](double) { return Complex(); }, s21));
    const SearchMarkers m = findSearchMarkers(s.spans());
    // the highest point is still found; a band around it is not made up
    QVERIFY(m.maxS21.found);
    const PassBand& band = m.band;
    QVERIFY2(!band.lowerFound && !band.upperFound && !band.found(),
             qPrintable(QStringLiteral("Q %1 from %2 to %3").arg(band.loadedQ).arg(band.lowerHz).arg(band.upperHz)));
    QCOMPARE(band.loadedQ, 0.0);
    if (doubt >= 0)
        QCOMPARE(int(band.doubt), doubt);
    else
        QVERIFY(band.doubt != BandDoubt::None);
    // the readout says why
    const std::string text = formatSearchTable(m, TableFormat::Text);
    const size_t q = text.find("\nloaded Q ");
    QVERIFY2(q != std::string::npos && text.substr(q, text.find('\n', q + 1) - q).ends_with("—"), text.c_str());
    QVERIFY2(text.ends_with(bandNote(band) + "\n") && bandNote(band).starts_with("no -3 dB band: "), text.c_str());
}

int RunSearchTests(int argc, char** argv)
{
    TestSearch t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_search.moc"
