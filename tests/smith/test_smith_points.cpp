// The Smith chart with sweeps of any point count: the cursor's search against
// the plain rule it replaces, the frequency it reports, the curve of a long
// sweep, and the hand-over of a sweep record.
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <limits>

#include "smith/smithview.h"
#include "smithtestutil.h"

namespace {

// The rule itself: the nearest sample within 10 pixels, the later one of equals.
int NearestByRule(const TDataFld& points, int X, int Y)
{
    float best = 99999.0f;
    int index = -1;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float dx = static_cast<float>(X) - points[i].re, dy = static_cast<float>(Y) - points[i].im;
        const float d = std::sqrt(dx * dx + dy * dy);
        if (d <= best) {
            best = d;
            index = static_cast<int>(i);
        }
    }
    return best > 10.0f ? -1 : index;
}

// n samples of a series resonator swept over 1..201 MHz, with the analyser's grid.
TSweepRecord ResonatorRecord(int n)
{
    TSweepRecord r;
    r.StartFreq = 1e6f;
    r.StopFreq = 201e6f;
    r.S11Data.resize(static_cast<std::size_t>(n));
    r.S21Data.assign(static_cast<std::size_t>(n), TVNASample{});
    for (int i = 0; i < n; ++i) {
        r.FreqHz.push_back(static_cast<double>(FirmwareGridHz(1000000, 201000000, n, i)));
        const double w = 6.283185307179586 * r.FreqHz.back();
        const double x = w * 1e-6 - 1.0 / (w * 1e-10);
        const double den = (70.0 * 70.0 + x * x);   // (z - 50) / (z + 50) with z = 20 + jx
        r.S11Data[static_cast<std::size_t>(i)] = {static_cast<float>((-30.0 * 70.0 + x * x) / den),
                                                  static_cast<float>((x * 70.0 + 30.0 * x) / den)};
    }
    return r;
}

}   // namespace

class TestSmithPoints : public QObject {
    Q_OBJECT

private slots:
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    void searchFollowsTheRule_data();
    void searchFollowsTheRule();
    void cursorReportsTheSweepsFrequency();
    void longCurveKeepsEverySample();
    void recordHandOver();
};

void TestSmithPoints::searchFollowsTheRule_data()
{
    QTest::addColumn<QString>("cloud");
    QTest::newRow("4001 samples along a resonance") << "resonance";
    QTest::newRow("crowded: 3000 samples on a few pixels") << "crowded";
    QTest::newRow("scattered, wild and duplicate samples") << "wild";
}

void TestSmithPoints::searchFollowsTheRule()
{
    QFETCH(QString, cloud);
    TSmithChart chart(QSize(420, 380), 101);
    TDataFld data;
    QRandomGenerator rng(7);
    if (cloud == "resonance") {
        data = ResonatorRecord(4001).S11Data;
    } else if (cloud == "crowded") {
        for (int i = 0; i < 3000; ++i)
            data.push_back({0.3f + 0.002f * float(i % 7), -0.1f + 0.003f * float(i % 5)});
    } else {
        const float inf = std::numeric_limits<float>::infinity();
        for (int i = 0; i < 2000; ++i)
            data.push_back({float(rng.bounded(2.6) - 1.3), float(rng.bounded(2.6) - 1.3)});
        for (const TVNASample& s : {TVNASample{inf, 0}, TVNASample{std::nanf(""), 0.2f}, TVNASample{1e30f, -1e30f},
                                    TVNASample{-1.52f, 0.0f}, TVNASample{0.1f, 0.1f}, TVNASample{0.1f, 0.1f},
                                    TVNASample{-1.26f, 0.0f}, TVNASample{0.0f, 1.15f}})   // just outside the picture
            data.push_back(s);
    }
    chart.SetData(data);
    int found = 0;
    // Pointers over the whole picture, its edges and beyond.
    for (int y = -15; y < 395; y += 4)
        for (int x = -15; x < 435; x += 4) {
            const int expected = NearestByRule(chart.Points(), x, y);
            const TNearestPoint n = chart.FindNearestPoint(x, y);
            if (n.index != expected)
                QFAIL(qPrintable(QStringLiteral("at %1,%2: %3, expected %4").arg(x).arg(y).arg(n.index).arg(expected)));
            found += expected >= 0;
        }
    QVERIFY(found > 20);
}

void TestSmithPoints::cursorReportsTheSweepsFrequency()
{
    // The grid of 401 points is not the range divided evenly, and a sweep
    // joined from segments is not even that: every sample reports its own.
    TSmithChart chart(QSize(500, 500), 101);
    chart.SetCurveColor(kGreen);
    TSweepRecord r = ResonatorRecord(401);
    r.FreqHz[200] += 12345.0;
    TDataFld buffer(101);
    chart.SetStartFreq(r.StartFreq);
    chart.SetStopFreq(r.StopFreq);
    SetSmithData(chart, buffer, r);
    CursorSpy spy;
    spy.Attach(chart);
    for (int i : {0, 17, 200, 400}) {
        const QPoint at(int(chart.Points()[std::size_t(i)].re), int(chart.Points()[std::size_t(i)].im));
        const int index = chart.FindNearestPoint(at.x(), at.y()).index;
        chart.MouseMove(Qt::NoButton, Qt::NoModifier, at.x(), at.y());
        QCOMPARE(spy.freq, float(r.FreqHz[std::size_t(index)]));
        QCOMPARE(spy.re, r.S11Data[std::size_t(index)].re);
    }
    QCOMPARE(spy.calls, 4);
}

void TestSmithPoints::longCurveKeepsEverySample()
{
    TSmithChart chart(QSize(600, 600), 101);
    chart.SetCurveColor(kGreen);
    const TSweepRecord r = ResonatorRecord(10001);
    TDataFld buffer;
    SetSmithData(chart, buffer, r);
    const QImage& img = chart.Image();
    const double limit = 1.02 * chart.Radius();
    int drawn = 0;
    for (std::size_t i = 0; i < r.S11Data.size(); ++i) {
        const double dx = chart.Points()[i].re - 300, dy = chart.Points()[i].im - 300;
        if (std::sqrt(dx * dx + dy * dy) > limit)
            continue;
        ++drawn;
        QCOMPARE(PixelAt(img, int(chart.Points()[i].re), int(chart.Points()[i].im)), kGreen);
    }
    QVERIFY(drawn > 9000);
    // The curve is one line: between neighbouring drawn samples no gap wider than the pen.
    for (std::size_t i = 1; i < r.S11Data.size(); i += 97) {
        const QPointF a(chart.Points()[i - 1].re, chart.Points()[i - 1].im),
            b(chart.Points()[i].re, chart.Points()[i].im);
        const QPointF mid = (a + b) / 2;
        QVERIFY(ColourNear(img, int(mid.x()), int(mid.y()), kGreen));
    }
}

void TestSmithPoints::recordHandOver()
{
    TSmithChart chart(QSize(300, 500), 101);
    TDataFld buffer(101);
    SetSmithData(chart, buffer, ResonatorRecord(1001));
    QCOMPARE(buffer.size(), std::size_t(1001));
    QCOMPARE(chart.Data().size(), std::size_t(1001));
    QCOMPARE(chart.Frequencies().size(), std::size_t(1001));

    // The classic record goes the classic way, into a buffer of 101 again, and
    // the cursor computes the frequencies from the range and the point count.
    TSweepRecord classic;
    classic.S11Data = Ring(101, 0.4f);
    SetSmithData(chart, buffer, classic);
    QCOMPARE(buffer.size(), std::size_t(101));
    QCOMPARE(chart.Data().size(), std::size_t(101));
    QCOMPARE(chart.Data()[100].re, classic.S11Data[100].re);
    QVERIFY(chart.Frequencies().empty());
    TSmithChart direct(QSize(300, 500), 101);
    TDataFld fresh(101);
    SetSmithData(direct, fresh, classic.S11Data);
    QCOMPARE(chart.Image(), direct.Image());
    // A new point count forgets the frequencies of the old samples.
    SetSmithData(chart, buffer, ResonatorRecord(51));
    chart.SetPointCount(101);
    QVERIFY(chart.Frequencies().empty());
}

#include "test_smith_points.moc"

int RunSmithPointsTests(int argc, char** argv)
{
    TestSmithPoints t;
    return QTest::qExec(&t, argc, argv);
}
