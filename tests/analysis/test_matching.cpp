// L-networks worked by hand, every solution checked by putting the load behind
// it, loads where one layout or neither can match, the component texts, and
// the matched trace of a whole sweep against the circuit's own closed form and
// against scikit-rf's media.
//
// By hand, for Z = R + jX against R0 (w = 2 pi f):
//  shunt at the load: Y = G + jBl = 1/Z. A shunt B makes G + jB' with
//    B'^2 = G/R0 - G^2 (needs G <= 1/R0, outside the 1+jb circle), so that
//    1/(G + jB') = R0 - jB'R0/G; the series element is Xs = B'R0/G, and
//    B = B' - Bl. With Rp = 1/G: Xs = +-R0 sqrt(Rp/R0 - 1), B' = Xs/(R0 Rp).
//  series at the load: Xs makes R + jX' with X'^2 = R(R0 - R) (needs R <= R0,
//    outside the 1+jx circle), so that 1/(R + jX') = 1/R0 - jX'/(R R0); the
//    shunt element is B = X'/(R R0), and Xs = X' - X.
//  Parts: series X > 0 is L = X/w, X < 0 is C = -1/(wX); shunt B > 0 is
//    C = B/w, B < 0 is L = -1/(wB).
//
// 25 - j30 at 14 MHz (outside both circles: four networks):
//  |Z|^2 = 1525, G = 25/1525 (Rp = 61), Bl = 30/1525.
//  shunt at the load: Xs = +-50 sqrt(61/50 - 1) = +-50 sqrt(0.22) = +-23.452,
//    B' = +-sqrt(0.22)/61 = +-0.0076892, B = B' - 30/1525 = -0.011983 or -0.027361:
//    (1) shunt L 1/(0.011983 w) = 948.7 nH, series L 23.452/w = 266.6 nH;
//    (2) shunt L 1/(0.027361 w) = 415.5 nH, series C 1/(23.452 w) = 484.7 pF.
//  series at the load: X' = +-sqrt(25 * 25) = +-25, Xs = X' + 30 = 55 or 5,
//    B = +-25/1250 = +-0.02:
//    (3) series L 55/w = 625.3 nH, shunt C 0.02/w = 227.4 pF;
//    (4) series L 5/w = 56.84 nH, shunt L 1/(0.02 w) = 568.4 nH.
// 150 + j75 at 14 MHz (R > R0, inside the 1+jx circle: shunt at the load only):
//  |Z|^2 = 28125, G = 150/28125 (Rp = 187.5), Bl = -75/28125.
//  Xs = +-50 sqrt(187.5/50 - 1) = +-50 sqrt(2.75) = +-82.916,
//  B' = +-sqrt(2.75)/187.5 = +-0.0088443, B = B' + 75/28125 = 0.011511 or -0.0061777:
//    (1) shunt C 0.011511/w = 130.9 pF, series L 82.916/w = 942.6 nH;
//    (2) shunt L 1/(0.0061777 w) = 1.840 uH, series C 1/(82.916 w) = 137.1 pF.
#include <QTest>

#include "analysis/matching.h"
#include "networks.h"
#include "scikitrf.h"

using namespace networks;

namespace {

constexpr double kHz = 14e6;
const double kOmega = kTwoPi * kHz;

using Kind = ElementKind;

struct Part {
    Kind kind;
    double value;
};

// Relative, as a part's value and an impedance are compared.
bool near(double got, double want, double rel)
{
    return std::fabs(got - want) <= rel * std::fabs(want);
}

QString partText(const MatchElement& e)
{
    return QString::fromStdString(e.needed() ? componentText(e.part) : std::string("none"));
}

// The counts of each layout in a list.
std::pair<int, int> layouts(const MatchSolutions& s)
{
    int shunt = 0, series = 0;
    for (const LNetwork& n : s.networks)
        ++(n.layout == MatchLayout::ShuntAtLoad ? shunt : series);
    return {shunt, series};
}

}   // namespace

Q_DECLARE_METATYPE(Part)

class TestMatching : public QObject {
    Q_OBJECT
private slots:
    void handWorked_data();
    void handWorked();
    void everySolutionMatches_data();
    void everySolutionMatches();
    void nothingToBuild_data();
    void nothingToBuild();
    void componentTexts_data();
    void componentTexts();
    void inWords();
    void matchedTrace_data();
    void matchedTrace();
    void againstScikitRf_data();
    void againstScikitRf();
};

void TestMatching::handWorked_data()
{
    QTest::addColumn<double>("r");
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("layout");
    QTest::addColumn<Part>("atLoad");
    QTest::addColumn<Part>("atSource");
    QTest::addColumn<int>("count");
    const double s22 = std::sqrt(0.22);
    const double s275 = std::sqrt(2.75);
    const int shunt = int(MatchLayout::ShuntAtLoad);
    const int series = int(MatchLayout::SeriesAtLoad);
    QTest::newRow("25-j30 (1)") << 25.0 << -30.0 << 0 << shunt
                                << Part{Kind::Inductor, 1.0 / (kOmega * (30.0 / 1525 - s22 / 61))}
                                << Part{Kind::Inductor, 50 * s22 / kOmega} << 4;
    QTest::newRow("25-j30 (2)") << 25.0 << -30.0 << 1 << shunt
                                << Part{Kind::Inductor, 1.0 / (kOmega * (30.0 / 1525 + s22 / 61))}
                                << Part{Kind::Capacitor, 1.0 / (kOmega * 50 * s22)} << 4;
    QTest::newRow("25-j30 (3)") << 25.0 << -30.0 << 2 << series << Part{Kind::Inductor, 55.0 / kOmega}
                                << Part{Kind::Capacitor, 0.02 / kOmega} << 4;
    QTest::newRow("25-j30 (4)") << 25.0 << -30.0 << 3 << series << Part{Kind::Inductor, 5.0 / kOmega}
                                << Part{Kind::Inductor, 1.0 / (kOmega * 0.02)} << 4;
    QTest::newRow("150+j75 (1)") << 150.0 << 75.0 << 0 << shunt
                                 << Part{Kind::Capacitor, (s275 / 187.5 + 75.0 / 28125) / kOmega}
                                 << Part{Kind::Inductor, 50 * s275 / kOmega} << 2;
    QTest::newRow("150+j75 (2)") << 150.0 << 75.0 << 1 << shunt
                                 << Part{Kind::Inductor, 1.0 / (kOmega * (s275 / 187.5 - 75.0 / 28125))}
                                 << Part{Kind::Capacitor, 1.0 / (kOmega * 50 * s275)} << 2;
}

void TestMatching::handWorked()
{
    QFETCH(double, r);
    QFETCH(double, x);
    QFETCH(int, row);
    QFETCH(int, layout);
    QFETCH(Part, atLoad);
    QFETCH(Part, atSource);
    QFETCH(int, count);
    const MatchSolutions s = lNetworks({r, x}, kHz);
    QCOMPARE(int(s.need), int(MatchNeed::Networks));
    QCOMPARE(int(s.networks.size()), count);
    const LNetwork& n = s.networks[size_t(row)];
    QCOMPARE(int(n.layout), layout);
    QCOMPARE(n.atLoad.shunt, n.layout == MatchLayout::ShuntAtLoad);
    QCOMPARE(n.atSource.shunt, !n.atLoad.shunt);
    QCOMPARE(n.atLoad.part.kind, atLoad.kind);
    QCOMPARE(n.atSource.part.kind, atSource.kind);
    QVERIFY2(near(n.atLoad.part.value, atLoad.value, 1e-12), qPrintable(partText(n.atLoad)));
    QVERIFY2(near(n.atSource.part.value, atSource.value, 1e-12), qPrintable(partText(n.atSource)));
}

void TestMatching::everySolutionMatches_data()
{
    QTest::addColumn<double>("r");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("hz");
    QTest::addColumn<double>("target");
    QTest::addColumn<int>("shuntFirst");
    QTest::addColumn<int>("seriesFirst");
    QTest::newRow("25-j30, outside both circles") << 25.0 << -30.0 << kHz << 50.0 << 2 << 2;
    QTest::newRow("150+j75, inside 1+jx") << 150.0 << 75.0 << kHz << 50.0 << 2 << 0;
    QTest::newRow("10+j10, inside 1+jb") << 10.0 << 10.0 << kHz << 50.0 << 0 << 2;
    QTest::newRow("2-j1, deep inside 1+jb, 2.4 GHz") << 2.0 << -1.0 << 2.4e9 << 50.0 << 0 << 2;
    QTest::newRow("1k-j800, 100 kHz") << 1000.0 << -800.0 << 1e5 << 50.0 << 2 << 0;
    // on the 1+jx circle one shunt-at-load solution needs no shunt part: the series part alone,
    // which is also the one series-at-load solution, listed once
    QTest::newRow("50+j40, on 1+jx") << 50.0 << 40.0 << kHz << 50.0 << 2 << 0;
    // on the 1+jb circle the shunt part alone serves both layouts and is listed once
    QTest::newRow("25+j25, on 1+jb") << 25.0 << 25.0 << kHz << 50.0 << 1 << 1;
    QTest::newRow("30 ohm, pure resistance") << 30.0 << 0.0 << kHz << 50.0 << 0 << 2;
    QTest::newRow("50-j60 against 75") << 50.0 << -60.0 << 7e6 << 75.0 << 2 << 2;
    QTest::newRow("6 milliohm, high Q") << 0.006 << 5.0 << kHz << 50.0 << 2 << 2;
    QTest::newRow("300+j0 against 12.5") << 300.0 << 0.0 << 430e6 << 12.5 << 2 << 0;
}

void TestMatching::everySolutionMatches()
{
    QFETCH(double, r);
    QFETCH(double, x);
    QFETCH(double, hz);
    QFETCH(double, target);
    QFETCH(int, shuntFirst);
    QFETCH(int, seriesFirst);
    const MatchSolutions s = lNetworks({r, x}, hz, target);
    QCOMPARE(int(s.need), int(MatchNeed::Networks));
    QCOMPARE(layouts(s), std::make_pair(shuntFirst, seriesFirst));
    for (const LNetwork& n : s.networks) {
        const Complex in = matchedImpedance(n, {r, x}, hz);
        QVERIFY2(std::abs(in - target) <= 1e-9 * target, qPrintable(QString::fromStdString(describeNetwork(n))
                                                                    + QStringLiteral(": %1%2j%3")
                                                                          .arg(in.real(), 0, 'g', 15)
                                                                          .arg(in.imag() < 0 ? "" : "+")
                                                                          .arg(in.imag(), 0, 'g', 15)));
        // a part the solution does not need is never listed as one of value zero
        for (const MatchElement* e : {&n.atLoad, &n.atSource})
            QVERIFY(!e->needed() || e->part.value > 0.0);
    }
    // no two networks alike
    for (size_t i = 0; i < s.networks.size(); ++i)
        for (size_t j = i + 1; j < s.networks.size(); ++j)
            QVERIFY(describeNetwork(s.networks[i]) != describeNetwork(s.networks[j]));
}

void TestMatching::nothingToBuild_data()
{
    QTest::addColumn<double>("r");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("hz");
    QTest::addColumn<double>("target");
    QTest::addColumn<int>("need");
    const double nan = std::nan("");
    QTest::newRow("pure inductance") << 0.0 << 30.0 << kHz << 50.0 << int(MatchNeed::NoResistance);
    QTest::newRow("pure capacitance") << 0.0 << -5.0 << kHz << 50.0 << int(MatchNeed::NoResistance);
    QTest::newRow("short") << 0.0 << 0.0 << kHz << 50.0 << int(MatchNeed::NoResistance);
    // what a single's rounding leaves of a pure reactance's reflection
    QTest::newRow("4 milliohm") << 0.004 << 30.0 << kHz << 50.0 << int(MatchNeed::NoResistance);
    QTest::newRow("negative resistance") << -20.0 << 10.0 << kHz << 50.0 << int(MatchNeed::NoResistance);
    QTest::newRow("50 ohm already") << 50.0 << 0.0 << kHz << 50.0 << int(MatchNeed::AlreadyMatched);
    QTest::newRow("75 ohm against 75") << 75.0 << 0.0 << kHz << 75.0 << int(MatchNeed::AlreadyMatched);
    QTest::newRow("open") << std::numeric_limits<double>::infinity() << 0.0 << kHz << 50.0 << int(MatchNeed::BadInput);
    QTest::newRow("undefined load") << nan << 0.0 << kHz << 50.0 << int(MatchNeed::BadInput);
    QTest::newRow("no frequency") << 25.0 << -30.0 << 0.0 << 50.0 << int(MatchNeed::BadInput);
    QTest::newRow("target zero") << 25.0 << -30.0 << kHz << 0.0 << int(MatchNeed::BadInput);
    QTest::newRow("target negative") << 25.0 << -30.0 << kHz << -50.0 << int(MatchNeed::BadInput);
}

void TestMatching::nothingToBuild()
{
    QFETCH(double, r);
    QFETCH(double, x);
    QFETCH(double, hz);
    QFETCH(double, target);
    QFETCH(int, need);
    const MatchSolutions s = lNetworks({r, x}, hz, target);
    QCOMPARE(int(s.need), need);
    QVERIFY(s.networks.empty());
    QVERIFY(!matchNeedText(s.need).empty());
}

void TestMatching::componentTexts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("sep");
    QTest::addColumn<QString>("text");
    // clang-format off
    QTest::newRow("nH") << int(Kind::Inductor) << 12.3456e-9 << "." << "12.3 nH";
    QTest::newRow("pF, trailing zero kept") << int(Kind::Capacitor) << 4.7e-12 << "." << "4.70 pF";
    QTest::newRow("µH") << int(Kind::Inductor) << 1.0234e-6 << "." << "1.02 µH";
    QTest::newRow("exact power of ten") << int(Kind::Inductor) << 1e-9 << "." << "1.00 nH";
    QTest::newRow("hundreds") << int(Kind::Capacitor) << 120.4e-12 << "." << "120 pF";
    QTest::newRow("rounds up to the next prefix") << int(Kind::Capacitor) << 999.6e-12 << "." << "1.00 nF";
    QTest::newRow("rounds up to two digits") << int(Kind::Inductor) << 9.996e-9 << "." << "10.0 nH";
    QTest::newRow("comma") << int(Kind::Capacitor) << 227.364e-12 << "," << "227 pF";
    QTest::newRow("comma, decimals") << int(Kind::Inductor) << 56.841e-9 << "," << "56,8 nH";
    QTest::newRow("not needed") << int(Kind::None) << 0.0 << "." << "none";
    // clang-format on
}

void TestMatching::componentTexts()
{
    QFETCH(int, kind);
    QFETCH(double, value);
    QFETCH(QString, sep);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(componentText({Kind(kind), value}, sep.at(0).toLatin1())), text);
}

void TestMatching::inWords()
{
    const MatchSolutions both = lNetworks({25.0, -30.0}, kHz);
    QCOMPARE(QString::fromStdString(describeNetwork(both.networks[2])),
             QStringLiteral("series L 625 nH at the load, then shunt C 227 pF"));
    QCOMPARE(QString::fromStdString(describeNetwork(both.networks[1])),
             QStringLiteral("shunt L 415 nH at the load, then series C 485 pF"));
    const MatchSolutions lone = lNetworks({25.0, 25.0}, kHz);
    QCOMPARE(QString::fromStdString(describeNetwork(lone.networks[0])),
             QStringLiteral("shunt C 227 pF alone, no series element needed"));
    const MatchSolutions series = lNetworks({50.0, 40.0}, kHz);
    QCOMPARE(QString::fromStdString(describeNetwork(series.networks[1])),
             QStringLiteral("series C 284 pF alone, no shunt element needed"));
}

namespace {

// A series R-L-C load that is 25 - j30 at 14 MHz: R 25, L 1 uH, C from wL + 30 = 1/(wC).
const SeriesRlc kLoad{25.0, 1e-6, 1.0 / (kOmega * (kOmega * 1e-6 + 30.0))};

// The network's input reflection by its ABCD matrix, source side first.
Complex abcdReflection(const LNetwork& n, Complex zLoad, double hz)
{
    using M = std::array<Complex, 4>;
    const auto matrix = [hz](const MatchElement& e) -> M {
        if (!e.needed())
            return {1.0, 0.0, 0.0, 1.0};
        const Complex z = e.impedanceAt(hz);
        return e.shunt ? M{1.0, 0.0, 1.0 / z, 1.0} : M{1.0, z, 0.0, 1.0};
    };
    const M a = matrix(n.atSource), b = matrix(n.atLoad);
    const M t{a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3], a[2] * b[0] + a[3] * b[2],
              a[2] * b[1] + a[3] * b[3]};
    const Complex zin = (t[0] * zLoad + t[1]) / (t[2] * zLoad + t[3]);
    return reflection(zin);
}

}   // namespace

void TestMatching::matchedTrace_data()
{
    QTest::addColumn<int>("row");
    for (int row = 0; row < 4; ++row)
        QTest::addRow("25-j30 network %d", row + 1) << row;
}

// Each network's fixed parts over 1 to 30 MHz: the trace meets the centre at
// 14 MHz only, and at every point it is the circuit's reflection in float.
void TestMatching::matchedTrace()
{
    QFETCH(int, row);
    const LNetwork n = lNetworks(kLoad.z(kHz), kHz).networks[size_t(row)];
    const Swept s = swept(sweepOf(
        2901, 1e6, 30e6, [](double f) { return kLoad.s11(f); }, [](double) { return Complex(); }));
    std::vector<TVNASample> out(s.hz.size());
    ::matchedTrace(n, s.record.S11Data, s.hz, out);
    const int centre = nearestPoint(s.hz, kHz);
    QCOMPARE(s.hz[size_t(centre)], kHz);
    QVERIFY2(std::abs(toComplex(out[size_t(centre)])) < 1e-6,
             qPrintable(QString::number(std::abs(toComplex(out[size_t(centre)])))));
    double worst = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        worst = std::max(worst, std::abs(toComplex(out[i]) - abcdReflection(n, kLoad.z(s.hz[i]), s.hz[i])));
        if (std::fabs(s.hz[i] - kHz) > 1e6)
            QVERIFY2(std::abs(toComplex(out[i])) > 0.01, qPrintable(QString::number(s.hz[i])));
    }
    // the load's samples are floats: their rounding, carried through the network
    QVERIFY2(worst < 1e-5, qPrintable(QString::number(worst)));
}

void TestMatching::againstScikitRf_data()
{
    matchedTrace_data();
}

// scikit-rf (Debian's python3-scikit-rf 0.15) builds the same load and
// network from its media's lumped elements over 1 to 30 MHz.
void TestMatching::againstScikitRf()
{
    QFETCH(int, row);
    const LNetwork n = lNetworks(kLoad.z(kHz), kHz).networks[size_t(row)];
    QStringList args{"1",
                     "30",
                     "2901",
                     QString::number(kLoad.r, 'g', 17),
                     QString::number(kLoad.l, 'g', 17),
                     QString::number(kLoad.c, 'g', 17)};
    for (const MatchElement* e : {&n.atSource, &n.atLoad})
        if (e->needed())
            args << QStringLiteral("%1:%2:%3")
                        .arg(e->shunt ? "shunt" : "series", e->part.kind == Kind::Inductor ? "L" : "C")
                        .arg(e->part.value, 0, 'g', 17);
    const ScikitRfRun run = runScikitRf(QStringLiteral("skrf_match.py"), args);
    if (!run.skip.isEmpty())
        QSKIP(qPrintable(run.skip));
    QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
    const std::vector<Complex>& theirs = run.values;

    const Swept s = swept(sweepOf(
        2901, 1e6, 30e6, [](double f) { return kLoad.s11(f); }, [](double) { return Complex(); }));
    QCOMPARE(theirs.size(), s.hz.size());
    std::vector<TVNASample> ours(s.hz.size());
    ::matchedTrace(n, s.record.S11Data, s.hz, ours);
    double worst = 0.0;
    for (size_t i = 0; i < ours.size(); ++i)
        worst = std::max(worst, std::abs(toComplex(ours[i]) - theirs[i]));
    QVERIFY2(worst < 1e-5, qPrintable(QString::number(worst)));
    QVERIFY2(std::abs(theirs[size_t(nearestPoint(s.hz, kHz))]) < 1e-9, "scikit-rf's match is not at the centre");
}

int RunMatchingTests(int argc, char** argv)
{
    TestMatching t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_matching.moc"
