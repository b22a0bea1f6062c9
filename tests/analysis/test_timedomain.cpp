// Time responses of lines known in closed form (tests/fixtures/tdr, written by
// make_lines.py there), and the same transforms as scikit-rf computes them.
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include "analysis/phase.h"
#include "analysis/timedomain.h"
#include "data/touchstoneread.h"

#include <cmath>

namespace {

// A reflection trace as two parallel lists: s[i] belongs to hz[i]. Both are empty when a file
// could not be read.
struct Trace {
    std::vector<double> hz;
    std::vector<Complex> s;
};

// VELQUOR_FIXTURES must expand to a string literal, since it is joined to "/tdr/" at compile time.
QString fixture(const char* name)
{
    return QStringLiteral(VELQUOR_FIXTURES "/tdr/") + QLatin1String(name);
}

// A file that cannot be read gives an empty trace and a warning carrying the reader's own text.
// init() turns that warning into a failure of the running test, so callers need no error path of
// their own.
Trace loadTrace(const QString& path)
{
    const TTouchstoneResult r = LoadTouchstone(path.toStdString());
    Trace t;
    if (!r.ok) {
        qWarning("%s", r.errorText.c_str());
        return t;
    }
    t.hz = r.sweep.FreqHz;
    for (const TVNASample& v : r.sweep.S11Data)
        t.s.push_back(toComplex(v));
    return t;
}

// 10.00 m of lossless line (vf 0.66) ending open, computed rather than read;
// wholeHertz puts the points on the analyser's grid, steps a hertz apart where
// the span does not divide by the steps
Trace openLine(int points, bool wholeHertz = false)
{
    Trace t;
    const double tau = 2.0 * 10.0 / (kSpeedOfLight * 0.66);
    for (int i = 0; i < points; ++i) {
        const double f = wholeHertz ? double(FirmwareGridHz(1000000, 1001000000, points, i))
                                    : 1e6 + 1000e6 * i / (points - 1);
        t.hz.push_back(f);
        t.s.push_back(std::polar(1.0, -kTwoPi * f * tau));
    }
    return t;
}

// Default window and automatic padding, so the closed-form tests see what a caller gets without
// choosing either.
TdrResult transform(const Trace& t, TdrMode mode)
{
    return timeResponse(t.s, t.hz, TdrOptions{mode, {}, kTdrAutoPad});
}

// The value at the sample nearest a distance along a vf 0.66 line.
double valueAt(const TdrResult& r, double metres)
{
    // Distance becomes round-trip time (5 m is 50.5 ns), and t0 comes off because the time axis
    // starts before zero. The index is not checked: r must hold values, and the distance must lie
    // within its time axis.
    const double seconds = metres * 2.0 / (kSpeedOfLight * 0.66);
    return r.value[static_cast<size_t>(std::lround((seconds - r.t0) / r.dt))];
}

}   // namespace

class TestTimeDomain : public QObject {
    Q_OBJECT

private slots:
    // Belongs in init() because Qt Test forgets the pattern after each test function. loadTrace
    // relies on it to report unreadable fixtures.
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    void openLineAtItsLength_data();
    void openLineAtItsLength();
    void openLineBeyondTheRangeWraps();
    void sectionOf75OhmInTheStep();
    void shortEndStepsToMinusOne();
    void dcAsScikitRf_data();
    void dcAsScikitRf();
    void stepImpedanceOfLevels_data();
    void stepImpedanceOfLevels();
    void openEndReadsNoNegativeOhms();
    void refusedSweeps_data();
    void refusedSweeps();
    void narrowBandFarAboveDc();
    void windowsAndNames();
    void againstScikitRf_data();
    void againstScikitRf();
};

void TestTimeDomain::openLineAtItsLength_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("fromFile");
    QTest::addColumn<bool>("wholeHertz");
    QTest::newRow("1001 points, low-pass, file") << 1001 << int(TdrMode::LowpassImpulse) << true << false;
    QTest::newRow("1001 points, band-pass, file") << 1001 << int(TdrMode::Bandpass) << true << false;
    // off the harmonic grid (start 1 MHz, step 2.5 or 0.1 MHz): resampled from DC
    QTest::newRow("401 points, low-pass") << 401 << int(TdrMode::LowpassImpulse) << false << false;
    QTest::newRow("401 points, band-pass") << 401 << int(TdrMode::Bandpass) << false << false;
    QTest::newRow("10001 points, low-pass") << 10001 << int(TdrMode::LowpassImpulse) << false << false;
    QTest::newRow("10001 points, band-pass") << 10001 << int(TdrMode::Bandpass) << false << false;
    // 333 333.3 Hz steps in whole hertz: 333 333 or 333 334 apart, as the analyser measures
    QTest::newRow("3001 points, whole hertz, low-pass") << 3001 << int(TdrMode::LowpassImpulse) << false << true;
    QTest::newRow("3001 points, whole hertz, band-pass") << 3001 << int(TdrMode::Bandpass) << false << true;
}

void TestTimeDomain::openLineAtItsLength()
{
    QFETCH(int, points);
    QFETCH(int, mode);
    QFETCH(bool, fromFile);
    QFETCH(bool, wholeHertz);
    const Trace t = fromFile ? loadTrace(fixture("open_10m.s1p")) : openLine(points, wholeHertz);
    QCOMPARE(t.s.size(), size_t(points));
    const TdrResult r = transform(t, TdrMode(mode));
    QVERIFY2(r.error.empty(), r.error.c_str());
    QCOMPARE(r.interpolated, TdrMode(mode) != TdrMode::Bandpass && points != 1001);
    const std::vector<TdrPeak> peaks = findPeaks(r, 0.05);
    QVERIFY(!peaks.empty());
    const double metres = distanceMetres(peaks[0].seconds, 0.66);
    const double tolerance = kSpeedOfLight * 0.66 / (2.0 * 1000e6);
    QVERIFY2(std::abs(metres - 10.0) < tolerance, qPrintable(QString::number(metres, 'f', 4)));
    QVERIFY2(std::abs(peaks[0].rho - 1.0) < 0.02, qPrintable(QString::number(peaks[0].rho)));
    QVERIFY(distanceMetres(r.aliasFree, 0.66) > 10.0);
    QVERIFY(r.resolution > 0.0 && r.resolution <= 1.0 / 1000e6);
}

// 101 points over 1-1001 MHz repeat every 99.9 ns, 9.88 m of this line:
// the open shows 0.12 m from the port, and the range says it is too short.
void TestTimeDomain::openLineBeyondTheRangeWraps()
{
    const TdrResult r = transform(openLine(101), TdrMode::LowpassImpulse);
    QVERIFY(r.error.empty());
    QVERIFY(distanceMetres(r.aliasFree, 0.66) < 10.0);
    // The axis runs as far before zero as after it, so a full period is twice aliasFree. An echo
    // at 101.1 ns passes the end near 50 ns and reappears 99.9 ns earlier, at 1.2 ns. Taking the
    // period from the result makes the reported range and the actual wrap agree.
    const double period = distanceMetres(2.0 * r.aliasFree, 0.66);
    const std::vector<TdrPeak> peaks = findPeaks(r, 0.05);
    QVERIFY(!peaks.empty());
    QVERIFY2(std::abs(distanceMetres(peaks[0].seconds, 0.66) - (10.0 - period)) < 0.1,
             qPrintable(QString::number(distanceMetres(peaks[0].seconds, 0.66))));
}

void TestTimeDomain::sectionOf75OhmInTheStep()
{
    for (const char* name : {"section_75ohm.s1p", "section_75ohm_offgrid.s1p"}) {
        const TdrResult r = transform(loadTrace(fixture(name)), TdrMode::LowpassStep);
        QVERIFY2(r.error.empty(), r.error.c_str());
        // 50 ohm to 2 m, 75 ohm to 5 m, then 50 ohm again into a matched load
        for (double m : {1.0, 6.0, 8.0})
            QVERIFY2(std::abs(stepImpedance(valueAt(r, m)) - 50.0) < 1.0,
                     qPrintable(QString("%1 at %2 m").arg(name).arg(m)));
        for (double m : {2.8, 3.5, 4.2})
            QVERIFY2(std::abs(stepImpedance(valueAt(r, m)) - 75.0) < 1.0,
                     qPrintable(QString("%1: %2 ohm at %3 m").arg(name).arg(stepImpedance(valueAt(r, m))).arg(m)));
    }
}

void TestTimeDomain::shortEndStepsToMinusOne()
{
    // One trace serves both modes: the step must settle at -1 and stay there out to 20 m, while
    // the impulse shows a single dip at 5 m.
    const Trace t = loadTrace(fixture("short_5m.s1p"));
    const TdrResult step = transform(t, TdrMode::LowpassStep);
    QVERIFY(step.error.empty());
    QVERIFY(std::abs(valueAt(step, 3.0)) < 0.01);
    for (double m : {6.0, 8.0, 20.0})
        QVERIFY2(std::abs(valueAt(step, m) + 1.0) < 0.01, qPrintable(QString::number(valueAt(step, m))));
    QCOMPARE(stepImpedance(-1.0), 0.0);
    const TdrResult impulse = transform(t, TdrMode::LowpassImpulse);
    // The echo of a short is negative, so findPeaks must go by magnitude to list it.
    const std::vector<TdrPeak> peaks = findPeaks(impulse, 0.05);
    QVERIFY(!peaks.empty());
    QVERIFY(std::abs(distanceMetres(peaks[0].seconds, 0.66) - 5.0) < 0.1);
    QVERIFY(valueAt(impulse, 5.0) < -0.95);   // a short reflects with the sign turned
}

// 11 points from 10 MHz in 1 MHz steps, |S11| 0.5 beyond the first two, the
// phase 0.2 rad rising 0.1 a step; DC as scikit-rf 0.15's extrapolate_to_dc gives it
void TestTimeDomain::dcAsScikitRf_data()
{
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("second");
    QTest::addColumn<double>("dc");
    QTest::newRow("magnitude falling") << 0.5 << 0.45 << 0.6967067093471646;
    // the line through the magnitudes reaches -1.9 at 0 Hz: numpy turns that round
    QTest::newRow("magnitude rising, the line below zero") << 0.1 << 0.3 << -1.323742747759614;
}

void TestTimeDomain::dcAsScikitRf()
{
    QFETCH(double, first);
    QFETCH(double, second);
    QFETCH(double, dc);
    std::vector<double> hz;
    std::vector<Complex> s;
    for (int i = 0; i < 11; ++i) {
        hz.push_back(10e6 + 1e6 * i);
        s.push_back(std::polar(i == 0 ? first : i == 1 ? second : 0.5, 0.2 + 0.1 * i));
    }
    const DcSweep d = extrapolateToDc(s, hz);
    QCOMPARE(d.s.size(), size_t(21));
    QCOMPARE(d.hz.front(), 0.0);
    QVERIFY2(std::abs(d.s[0] - Complex(dc, 0.0)) < 1e-12, qPrintable(QString::number(d.s[0].real(), 'g', 16)));
}

void TestTimeDomain::stepImpedanceOfLevels_data()
{
    QTest::addColumn<double>("rho");
    QTest::addColumn<double>("ohms");
    QTest::newRow("short") << -1.0 << 0.0;
    // the ripple of a window or the noise of a measurement takes a level past +-1
    QTest::newRow("beyond a short") << -1.0002 << 0.0;
    QTest::newRow("matched") << 0.0 << 50.0;
    QTest::newRow("75 ohm") << 0.2 << 75.0;
    QTest::newRow("open") << 1.0 << qInf();
    QTest::newRow("beyond an open") << 1.00003 << qInf();
}

void TestTimeDomain::stepImpedanceOfLevels()
{
    QFETCH(double, rho);
    QFETCH(double, ohms);
    QCOMPARE(stepImpedance(rho), ohms);
}

// Past the open the step stays at 1 give or take its ripple: no ohms below zero there.
void TestTimeDomain::openEndReadsNoNegativeOhms()
{
    const Trace t = loadTrace(fixture("open_10m.s1p"));
    for (const char* window : {"rect", "kaiser"}) {
        TdrOptions o{TdrMode::LowpassStep, {}, kTdrAutoPad};
        QVERIFY(parseWindow(window, o.window));
        const TdrResult r = timeResponse(t.s, t.hz, o);
        QVERIFY(r.error.empty());
        for (size_t i = r.value.size() / 2; i < r.value.size(); ++i)
            QVERIFY2(stepImpedance(r.value[i]) >= 0.0, qPrintable(QString("%1: %2 ohm at %3 m")
                                                                      .arg(window)
                                                                      .arg(stepImpedance(r.value[i]))
                                                                      .arg(distanceMetres(r.TimeAt(i), 0.66))));
    }
}

void TestTimeDomain::refusedSweeps_data()
{
    QTest::addColumn<QList<double>>("hz");
    QTest::addColumn<QString>("error");
    QTest::newRow("one point") << QList<double>{1e6} << "at least two points";
    QTest::newRow("uneven") << QList<double>{1e6, 2e6, 3e6, 5e6} << "equally spaced";
    QTest::newRow("a hertz off in 100 Hz steps")
        << QList<double>{1e6, 1e6 + 100, 1e6 + 201, 1e6 + 300} << "equally spaced";
    QTest::newRow("falling") << QList<double>{3e6, 2e6, 1e6} << "rising";
}

void TestTimeDomain::refusedSweeps()
{
    QFETCH(QList<double>, hz);
    QFETCH(QString, error);
    const std::vector<double> f(hz.begin(), hz.end());
    // As many values as frequencies, so nothing but the frequency list can cause the refusal.
    const std::vector<Complex> s(f.size(), Complex(0.5, 0.0));
    for (TdrMode m : {TdrMode::LowpassImpulse, TdrMode::LowpassStep, TdrMode::Bandpass}) {
        const TdrResult r = timeResponse(s, f, TdrOptions{m, {}, 10});
        QVERIFY2(QString::fromStdString(r.error).contains(error), r.error.c_str());
        // A refusal must leave no samples behind, whichever mode was asked for.
        QVERIFY(r.value.empty());
    }
}

// 101 points 10 Hz apart at 10 MHz: low-pass would resample them onto a million
// more from DC (at 1 Hz steps ten million, gigabytes of transform); band-pass shows them
void TestTimeDomain::narrowBandFarAboveDc()
{
    std::vector<double> hz;
    std::vector<Complex> s;
    for (int i = 0; i < 101; ++i) {
        hz.push_back(10e6 + 10.0 * i);
        s.push_back(std::polar(0.5, -0.01 * i));
    }
    for (TdrMode m : {TdrMode::LowpassImpulse, TdrMode::LowpassStep}) {
        const TdrResult r = timeResponse(s, hz, TdrOptions{m, {}, kTdrAutoPad});
        QVERIFY2(QString::fromStdString(r.error).contains("use band-pass"), r.error.c_str());
        QVERIFY(r.value.empty());
    }
    const TdrResult r = timeResponse(s, hz, TdrOptions{TdrMode::Bandpass, {}, kTdrAutoPad});
    QVERIFY2(r.error.empty(), r.error.c_str());
    // the sweep's own length in time is left to it: 100 ms
    QVERIFY(std::abs(2.0 * r.aliasFree - 1.0 / 10.0) < 1e-12);
}

void TestTimeDomain::windowsAndNames()
{
    // text is parsed and name is how the result is written back. They differ for a bare "kaiser",
    // which takes beta 6 and spells it out.
    const struct {
        const char* text;
        const char* name;
        TdrWindow::Kind kind;
        double beta;
    } good[] = {{"rect", "rect", TdrWindow::Kind::Rect, 0.0},
                {"hann", "hann", TdrWindow::Kind::Hann, 0.0},
                {"hamming", "hamming", TdrWindow::Kind::Hamming, 0.0},
                {"kaiser", "kaiser:6", TdrWindow::Kind::Kaiser, 6.0},
                {"kaiser:13", "kaiser:13", TdrWindow::Kind::Kaiser, 13.0},
                {"kaiser:2.5", "kaiser:2.5", TdrWindow::Kind::Kaiser, 2.5}};
    for (const auto& g : good) {
        TdrWindow w;
        QVERIFY2(parseWindow(g.text, w), g.text);
        QCOMPARE(w.kind, g.kind);
        QCOMPARE(w.beta, g.beta);
        QCOMPARE(windowName(w), std::string(g.name));
    }
    // Missing, negative, trailing and oversized parameters are refused, and so are unknown names
    // and capitals.
    for (const char* bad : {"", "kaiser:", "kaiser:-1", "kaiser:6x", "Hann", "blackman", "kaiser:1e9"}) {
        TdrWindow w;
        QVERIFY2(!parseWindow(bad, w), bad);
    }
    // Kaiser's "minimum" is no window at all; every window weighs its middle fully
    QCOMPARE(windowWeight({TdrWindow::Kind::Kaiser, 0.0}, 0.7), 1.0);
    for (TdrWindow w : {TdrWindow{TdrWindow::Kind::Hann, 0}, TdrWindow{TdrWindow::Kind::Hamming, 0},
                        TdrWindow{TdrWindow::Kind::Kaiser, 13}})
        QCOMPARE(windowWeight(w, 0.0), 1.0);
    // The position runs from -1 to 1 across the sweep with 0 in the middle, so 1.0 is the upper
    // edge, where Hann reaches zero.
    QCOMPARE(windowWeight({TdrWindow::Kind::Hann, 0}, 1.0), 0.0);
    // m has no value until a parse succeeds; the && keeps it from being read before that.
    TdrMode m;
    QVERIFY(parseTdrMode("lowpass-step", m) && m == TdrMode::LowpassStep);
    // Refused rather than guessed: it could mean the impulse or the step.
    QVERIFY(!parseTdrMode("lowpass", m));
}

// clang-format off
void TestTimeDomain::againstScikitRf_data()
{
    // Mode and window stay text because the same strings go to the Python script and to our own
    // parsers.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("pad");
    QTest::newRow("open, impulse, kaiser 6") << "open_10m.s1p" << "lowpass-impulse" << "kaiser:6" << 1000;
    QTest::newRow("75 ohm, step, hamming") << "section_75ohm.s1p" << "lowpass-step" << "hamming" << 1000;
    QTest::newRow("short, step, rect") << "short_5m.s1p" << "lowpass-step" << "rect" << 500;
    QTest::newRow("off grid, impulse, hann") << "section_75ohm_offgrid.s1p" << "lowpass-impulse" << "hann" << 200;
    QTest::newRow("off grid, step, kaiser 13") << "section_75ohm_offgrid.s1p" << "lowpass-step" << "kaiser:13" << 200;
    QTest::newRow("open, band-pass, hamming") << "open_10m.s1p" << "bandpass" << "hamming" << 1000;
    QTest::newRow("off grid, band-pass, kaiser 6") << "section_75ohm_offgrid.s1p" << "bandpass" << "kaiser:6" << 10;
    // no padding: the highest point is the transform's Nyquist bin, counted once
    QTest::newRow("off grid, impulse, kaiser 6, no padding") << "section_75ohm_offgrid.s1p" << "lowpass-impulse" << "kaiser:6" << 0;
}
// clang-format on

// scikit-rf (Debian's python3-scikit-rf 0.15) on the same file. Its time axis
// puts zero one sample late (t[k] = (k + 1 - n/2) dt), ours at k = n/2; its
// impulse is numpy's irfft (1/n) where ours is scaled so a lone reflection
// peaks at rho; its band-pass response is irfft of the band taken as if it
// began at DC, which is 2 Re(ours) - w0 s0, over n.
void TestTimeDomain::againstScikitRf()
{
    QFETCH(QString, file);
    QFETCH(QString, mode);
    QFETCH(QString, window);
    QFETCH(int, pad);
    QProcess python;
    const QString skrfWindow = window == "rect" ? QStringLiteral("boxcar") : window;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(VELQUOR_SOURCE_DIR "/tests/analysis/skrf_tdr.py"),
                  fixture(file.toLatin1().constData()), mode, skrfWindow, QString::number(pad)});
    QVERIFY2(python.waitForFinished(120000), "python3 did not finish");
    const QByteArray err = python.readAllStandardError();
    QVERIFY2(python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0,
             qPrintable("scikit-rf failed (python3-scikit-rf is installed by scripts/deps test): "
                        + QString::fromUtf8(err)));
    std::vector<double> t, y;
    bool data = false;
    for (const QByteArray& line : python.readAllStandardOutput().split('\n')) {
        if (line.startsWith("scikit-rf 0.15"))
            data = true;
        const QList<QByteArray> parts = line.split(' ');
        if (!data || parts.size() != 2 || line.startsWith("scikit-rf"))
            continue;
        t.push_back(parts[0].toDouble());
        y.push_back(parts[1].toDouble());
    }
    QVERIFY2(data, "no scikit-rf 0.15 answer");

    const Trace trace = loadTrace(fixture(file.toLatin1().constData()));
    TdrOptions o;
    QVERIFY(parseTdrMode(mode.toStdString(), o.mode));
    QVERIFY(parseWindow(window.toStdString(), o.window));
    o.pad = pad;
    const TdrResult r = timeResponse(trace.s, trace.hz, o);
    QVERIFY(r.error.empty());
    std::vector<double> ours = r.value;
    if (o.mode == TdrMode::LowpassImpulse)
        for (double& v : ours)
            v *= r.rawScale;
    if (o.mode == TdrMode::Bandpass) {
        const std::vector<Complex> z = bandpassAnalytic(trace.s, o.window, pad);
        const double dc = (trace.s[0] * windowWeight(o.window, -1.0)).real();
        for (size_t i = 0; i < z.size(); ++i)
            ours[i] = (2.0 * z[i].real() - dc) / static_cast<double>(z.size());
    }
    QCOMPARE(ours.size(), y.size());
    double peak = 0.0, worst = 0.0, worstTime = 0.0;
    for (size_t i = 0; i < y.size(); ++i) {
        peak = std::max(peak, std::abs(y[i]));
        worst = std::max(worst, std::abs(ours[i] - y[i]));
        worstTime = std::max(worstTime, std::abs(r.TimeAt(i) - (t[i] - r.dt)));
    }
    qInfo("%s: %zu samples, largest difference %.3g of the peak %.6g; times within %.3g s",
          qPrintable(QString::fromLatin1(QTest::currentDataTag())), y.size(), worst / peak, peak, worstTime);
    QVERIFY2(worst <= 1e-6 * peak, qPrintable(QString::number(worst / peak)));
    QVERIFY(worstTime <= 1e-6 * r.dt);
}

// Returns 0 when every test passed, so the result can serve as an exit code.
int RunTimeDomainTests(int argc, char** argv)
{
    TestTimeDomain t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_timedomain.moc"
