// Time gating on a cable known in closed form (a connector's mismatch, then an
// open), and the same gate as scikit-rf computes it.
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "analysis/phase.h"
#include "analysis/timegate.h"
#include "scikitrf.h"

#include <cmath>

namespace {

constexpr double kVf = 0.66;

struct Cable {
    std::vector<double> hz;
    std::vector<Complex> s;     // what the port sees
    std::vector<Complex> far;   // the open's own reflection, through the connector once
};

// A connector 0.2 m from the port reflecting rho 0.2, then a lossless line to
// an open at 10 m: the open's echo at 10 m and its multiples at 20 m, 30 m, ...
// Samples are rounded to float as a sweep stores them, so a Touchstone copy
// carries exactly the values the gate is given.
Cable cable(int points, double startHz, double stopHz)
{
    const double rho = 0.2;
    const double near = roundTripSeconds(0.2, kVf), open = roundTripSeconds(10.0, kVf);
    Cable c;
    for (int i = 0; i < points; ++i) {
        const double f = std::round(startHz + (stopHz - startHz) * i / (points - 1));
        const Complex line = std::polar(1.0, -kTwoPi * f * (open - near));
        const Complex s = std::polar(1.0, -kTwoPi * f * near) * (rho + (1.0 - rho * rho) * line / (1.0 + rho * line));
        c.hz.push_back(f);
        c.s.emplace_back(static_cast<float>(s.real()), static_cast<float>(s.imag()));
        c.far.push_back((1.0 - rho * rho) * std::polar(1.0, -kTwoPi * f * open));
    }
    return c;
}

bool writeTouchstone(const QString& path, const Cable& c)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = "# Hz S RI R 50\n";
    for (size_t i = 0; i < c.hz.size(); ++i)
        text += QByteArray::number(c.hz[i], 'f', 0) + ' ' + QByteArray::number(c.s[i].real(), 'g', 17) + ' '
                + QByteArray::number(c.s[i].imag(), 'g', 17) + '\n';
    return file.write(text) == text.size();
}

TimeGate gateMetres(double from, double to, const char* window = "kaiser", GateMode mode = GateMode::Pass)
{
    TdrWindow w;
    if (!parseWindow(window, w))
        qFatal("bad window %s", window);
    return gateBetween(roundTripSeconds(from, kVf), roundTripSeconds(to, kVf), w, mode);
}

double largest(const std::vector<Complex>& a, const std::vector<Complex>& b, size_t from, size_t to)
{
    double worst = 0.0;
    for (size_t i = from; i < to; ++i)
        worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

}   // namespace

class TestTimeGate : public QObject {
    Q_OBJECT

private slots:
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    void gateAroundTheOpenRemovesTheConnector_data();
    void gateAroundTheOpenRemovesTheConnector();
    void stopGateIsWhatThePassGateLeaves();
    void refusedGates_data();
    void refusedGates();
    void againstScikitRf_data();
    void againstScikitRf();
};

void TestTimeGate::gateAroundTheOpenRemovesTheConnector_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<QString>("window");
    QTest::addColumn<double>("middle");
    QTest::newRow("1001 points, 7-13 m, kaiser 6") << 1001 << 7.0 << 13.0 << "kaiser" << 2.5e-3;
    QTest::newRow("1000 points, 8-12 m, kaiser 6") << 1000 << 8.0 << 12.0 << "kaiser" << 2.5e-3;
    QTest::newRow("10001 points, 7-13 m, kaiser 13") << 10001 << 7.0 << 13.0 << "kaiser:13" << 1.2e-5;
    QTest::newRow("401 points, 7-13 m, hann") << 401 << 7.0 << 13.0 << "hann" << 1.2e-2;
}

// What the gate leaves out is the connector (rho 0.2, 9.8 m before the gate's
// centre) and the first multiple (0.19, 10 m after): 0.39 in all. In the band's
// middle each comes through at the gate's side-lobe level, -44 dB (0.0063) for
// Kaiser 6, -31 dB (0.028) for Hann, below -90 dB (3e-5) for Kaiser 13; at most
// 0.39 times that. Within a main lobe of the kernel of the band's edges, the
// reflection at the ends folds part of them back, up to half of it.
void TestTimeGate::gateAroundTheOpenRemovesTheConnector()
{
    QFETCH(int, points);
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(QString, window);
    QFETCH(double, middle);
    const Cable c = cable(points, 1e6, 1001e6);
    const GatedSweep g = timeGate(c.s, c.hz, gateMetres(from, to, window.toLatin1().constData()));
    QVERIFY2(g.error.empty(), g.error.c_str());
    QCOMPARE(g.s.size(), c.s.size());
    const size_t edge = c.s.size() / 10;   // 100 MHz: three main-lobe halves of a 6 m Kaiser gate
    const double inside = largest(g.s, c.far, edge, c.s.size() - edge);
    const double whole = largest(g.s, c.far, 0, c.s.size());
    qInfo("largest difference from the open's own S11: %.3g in the middle, %.3g at the edges", inside, whole);
    QVERIFY2(inside < middle, qPrintable(QString::number(inside)));
    QVERIFY2(whole < 0.39 / 2.0, qPrintable(QString::number(whole)));
    // ungated, the connector is there at full size
    QVERIFY(largest(c.s, c.far, edge, c.s.size() - edge) > 0.3);
}

void TestTimeGate::stopGateIsWhatThePassGateLeaves()
{
    const Cable c = cable(1001, 1e6, 1001e6);
    const GatedSweep pass = timeGate(c.s, c.hz, gateMetres(-1.0, 1.4, "hamming"));
    const GatedSweep stop = timeGate(c.s, c.hz, gateMetres(-1.0, 1.4, "hamming", GateMode::Stop));
    QVERIFY(pass.error.empty() && stop.error.empty());
    QCOMPARE(pass.samples, stop.samples);
    for (size_t i = 0; i < c.s.size(); ++i)
        QVERIFY(std::abs(pass.s[i] + stop.s[i] - c.s[i]) < 1e-12);
    // around the port, the pass gate keeps the connector: 0.2 in the band's middle
    QVERIFY(std::abs(std::abs(pass.s[500]) - 0.2) < 0.01);
}

void TestTimeGate::refusedGates_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("error");
    // 1001 points of 1 MHz: the response wraps at +-500 ns, 49.46 m of this line
    QTest::newRow("past the range") << 40.0 << 50.0 << 1001 << "reaches past +-500.000 ns";
    QTest::newRow("before the range") << -50.0 << 0.0 << 1001 << "reaches past";
    QTest::newRow("narrower than two steps") << 10.0 << 10.1 << 1001 << "narrower than two";
    QTest::newRow("one point") << 1.0 << 2.0 << 1 << "at least two points";
}

void TestTimeGate::refusedGates()
{
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(int, points);
    QFETCH(QString, error);
    Cable c = cable(std::max(points, 2), 1e6, 1001e6);
    c.s.resize(size_t(points));
    c.hz.resize(size_t(points));
    const GatedSweep g = timeGate(c.s, c.hz, gateMetres(from, to));
    QVERIFY2(QString::fromStdString(g.error).contains(error), g.error.c_str());
    QVERIFY(g.s.empty());
}

void TestTimeGate::againstScikitRf_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("startHz");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("mode");
    QTest::newRow("1001 points, open, kaiser 6") << 1001 << 1e6 << 7.0 << 13.0 << "kaiser:6" << int(GateMode::Pass);
    QTest::newRow("1000 points, open, rect") << 1000 << 1e6 << 8.3 << 11.9 << "rect" << int(GateMode::Pass);
    QTest::newRow("401 points, band 50 MHz up, hann") << 401 << 50e6 << 6.1 << 14.2 << "hann" << int(GateMode::Pass);
    QTest::newRow("connector stopped, hamming") << 1001 << 1e6 << -1.1 << 1.3 << "hamming" << int(GateMode::Stop);
    QTest::newRow("10001 points, kaiser 13") << 10001 << 1e6 << 7.05 << 12.95 << "kaiser:13" << int(GateMode::Pass);
    QTest::newRow("16 points, kaiser 2.5") << 16 << 1e6 << -0.5 << 0.6 << "kaiser:2.5" << int(GateMode::Pass);
}

// scikit-rf (Debian's python3-scikit-rf 0.15) on the same values, gate given as centre and span in ns.
void TestTimeGate::againstScikitRf()
{
    QFETCH(int, points);
    QFETCH(double, startHz);
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(QString, window);
    QFETCH(int, mode);
    const Cable c = cable(points, startHz, startHz + 1000e6);
    QTemporaryDir dir;
    const QString file = dir.filePath("cable.s1p");
    QVERIFY(writeTouchstone(file, c));
    const TimeGate gate = gateMetres(from, to, window.toLatin1().constData(), GateMode(mode));
    const QString skrfWindow = window == "rect" ? QStringLiteral("boxcar") : window;
    const ScikitRfRun run = runScikitRf(
        QStringLiteral("skrf_gate.py"),
        {file, QString::number(gate.centre * 1e9, 'g', 17), QString::number(gate.span * 1e9, 'g', 17), skrfWindow,
         GateMode(mode) == GateMode::Pass ? QStringLiteral("bandpass") : QStringLiteral("bandstop")});
    if (!run.skip.isEmpty())
        QSKIP(qPrintable(run.skip));
    QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
    const std::vector<Complex>& theirs = run.values;

    const GatedSweep ours = timeGate(c.s, c.hz, gate);
    QVERIFY2(ours.error.empty(), ours.error.c_str());
    QCOMPARE(ours.s.size(), theirs.size());
    double peak = 0.0;
    for (const Complex& v : c.s)
        peak = std::max(peak, std::abs(v));
    const double worst = largest(ours.s, theirs, 0, theirs.size());
    qInfo("%s: %d time samples gated, largest difference %.3g of the sweep's largest |S11| %.4g",
          QTest::currentDataTag(), ours.samples, worst / peak, peak);
    QVERIFY2(worst <= 1e-6 * peak, qPrintable(QString::number(worst / peak)));
}

int RunTimeGateTests(int argc, char** argv)
{
    TestTimeGate t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_timegate.moc"
