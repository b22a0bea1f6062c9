// The plot panes, driven through their real operations and checked on the
// pixels they draw.
#include "data/sweep.h"
#include "plots/plotfeed.h"
#include "plots/xybase.h"
#include "plots/xygraph.h"
#include "tests/plots/pixels.h"

#include <QPainter>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// RowsWith and PixelsWith search for curves by colour, so a test that looks for one of these must
// draw with the same constant. RenderWithCurveColours passes both in place of the colours held in
// the state.
const QColor kCurveMag(200, 0, 200);   // colours no axis uses, so curves can be told apart
const QColor kCurvePhi(0, 160, 0);
// Expected rows and columns are worked out from PanePlotArea(kPaneSize), so a picture checked
// against them must have been drawn at this very size.
const QSize kPaneSize(1200, 400);

// Gives the rows of column x whose pixel is exactly c, from top to bottom. A pixel blended with
// its neighbour's colour does not count, so this suits solid strokes and not text. An empty result
// means the colour is absent from that column.
std::vector<int> RowsWith(const QImage& img, int x, const QColor& c)
{
    std::vector<int> rows;
    for (int y = 0; y < img.height(); ++y)
        if (img.pixelColor(x, y) == c)
            rows.push_back(y);
    return rows;
}

// Text is antialiased: its pixels lie between the background (white) and its colour.
std::vector<QPoint> TextPixelsOf(const QImage& img, const QColor& c, const QRect& area)
{
    // A text pixel is a mix of white and c, so each channel below 255 in c yields the share a =
    // (255 - got) / (255 - want), and all shares must agree. For blue text the pixel (64, 64, 255)
    // gives 0.75 in red and in green and fits; (64, 200, 255) gives 0.75 and 0.22 and does not. At
    // least one channel of c must be below 255, or any nearly white pixel would fit.
    std::vector<QPoint> pts;
    // Cutting the area down to the image keeps pixelColor within range when a caller passes a
    // rectangle that sticks out. If nothing is left, the loops do not run and the result is empty.
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor px = img.pixelColor(x, y);
            const int got[3] = {px.red(), px.green(), px.blue()}, want[3] = {c.red(), c.green(), c.blue()};
            // A negative share means that no channel has given one yet, so the first usable
            // channel is only held against the 0.5 limit.
            double share = -1.0;
            bool fits = true;
            for (int i = 0; i < 3 && fits; ++i) {
                // A channel that is 255 in both the text colour and the white background shows
                // nothing about the share, and the division below would be by zero. It only has to
                // stay close to 255.
                if (want[i] == 255) {
                    fits = got[i] >= 250;
                    continue;
                }
                const double a = (255.0 - got[i]) / (255.0 - want[i]);
                // Shares of a half or less are dropped, which leaves out the faint rims of
                // letters. The tolerance of 0.1 absorbs the rounding of the channels to whole
                // numbers.
                fits = a > 0.5 && (share < 0 || std::fabs(a - share) < 0.1);
                share = a;
            }
            if (fits)
                pts.emplace_back(x, y);
        }
    return pts;
}

// The row where a value must appear: min falls on plot.bottom() and max on plot.top(), both inside
// the plot, since a QRect's bottom() is its last row. With -80..0, the value -40 lands halfway. It
// relies on the plot rectangle alone and not on the graph's own mapping; max must differ from min.
int RowOf(double value, double min, double max, const QRect& plot)
{
    return static_cast<int>(std::lround(plot.bottom() - (value - min) / (max - min) * (plot.bottom() - plot.top())));
}

// The same linear mapping for columns, with min on plot.left() and max on plot.right(). For
// 10..200, the value 105 falls in the middle. max must differ from min.
int ColumnOf(double value, double min, double max, const QRect& plot)
{
    return static_cast<int>(std::lround(plot.left() + (value - min) / (max - min) * (plot.right() - plot.left())));
}

// The pane as the given state shows it, with curves in colours no axis uses.
QImage RenderWithCurveColours(const TPlotState& state, int pane, QSize size = kPaneSize)
{
    // A new QImage holds undefined pixels, so whatever a test later reads must have been painted
    // by DrawPlotPane, the background included.
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    DrawPlotPane(p, size, state, pane, kCurveMag, kCurvePhi, state.PointCount);
    return img;
}

// Each of the n points gets the same sample, so the curves drawn from it are level lines and a
// test may look at nearly any column. Passing n gives sweeps longer or shorter than SweepPoints.
TVNADataFld ConstantSweep(float re, float im, int n = SweepPoints)
{
    return TVNADataFld(static_cast<std::size_t>(n), TVNASample{re, im});
}

// S11 and S21 both get a vector of length 0.5, about -6.02 dB, turned by the given angle; 30
// degrees gives roughly 0.433 + 0.25i. The frequency range stays as TSweepRecord sets it.
TSweepRecord RecordWithPhase(double degrees)
{
    TSweepRecord r;
    const double a = degrees * 3.14159265358979323846 / 180.0;
    r.S11Data = ConstantSweep(static_cast<float>(0.5 * std::cos(a)), static_cast<float>(0.5 * std::sin(a)));
    r.S21Data = r.S11Data;
    return r;
}

}   // namespace

// Qt Test finds the tests through the private slots and runs each one once per row of the _data
// slot that shares its name. The class has no fields and each test builds its own form or graph,
// so no test depends on another having run first.
class TestPlots : public QObject {
    Q_OBJECT

private slots:
    void init();

    // chart layer
    void tickChoice_data();
    void tickChoice();
    void tickLabels_data();
    void tickLabels();
    void tickLabelsNeverOverlap_data();
    void tickLabelsNeverOverlap();
    void gridPatterns();
    void zeroLineOnlyWithoutGrid_data();
    void zeroLineOnlyWithoutGrid();
    void segmentsClippedToPlotArea();

    // panes
    void phaseOnMagnitudeScale_data();
    void phaseOnMagnitudeScale();
    void pointsSpanFrequencyRange();
    void tinyPanesDrawNothing_data();
    void tinyPanesDrawNothing();
    void emptyFrequencyRangeDrawsNoCurves();
    void refusedCounts_data();
    void refusedCounts();
    void zeroCountKeepsCurves();
    void phaseSwitchRedrawsBothPanes();
    void phaseSwitchShowsNewSweep();
    void setColorsWaitsForRepaint();
    void heldDrawingDrawsOnceAtRelease();
    void captionAndTitlesInPlace();
    void attachedPanePaintsItsState();
    void drawingInsideEventProcessingDoesNotNest();

    // feeding
    void magnitudesBelowFloorOnBottomEdge();
    void phaseAsMeasured_data();
    void phaseAsMeasured();
    void logClearedForPaneOneOnly();
    void sweepPanesUseRangeAndColours();

    // plot column
};

void TestPlots::init()
{
    // Qt drops these patterns when a test function or data row ends, so they have to be set again
    // in init, which runs before each of them. The pattern matches any text, so a single Qt
    // warning, such as one from a misused painter, fails the test.
    QTest::failOnWarning(QRegularExpression(".*"));
}

// ---- chart layer ----

void TestPlots::tickChoice_data()
{
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<double>("pixels");
    QTest::newRow("start-up range 0.1..900") << 0.1 << 900.0 << 1074.0;
    QTest::newRow("magnitude -80..0") << -80.0 << 0.0 << 284.0;
    QTest::newRow("magnitude -80..0, half column") << -80.0 << 0.0 << 152.0;
    QTest::newRow("magnitude -60..0") << -60.0 << 0.0 << 284.0;
    QTest::newRow("phase -270..270") << -270.0 << 270.0 << 284.0;
    QTest::newRow("phase -180..180") << -180.0 << 180.0 << 284.0;
    QTest::newRow("creation range 10..200") << 10.0 << 200.0 << 1074.0;
    QTest::newRow("ISM band 433.05..434.79") << 433.05 << 434.79 << 1074.0;
    // At step 1 only 434 lies in this range, so having two ticks takes a step of 0.5 or finer. At
    // 0.5 the ticks 433.5, 434 and 434.5 stand about 17 pixels apart, closer than the asked
    // spacing of 35.
    QTest::newRow("ISM band on a narrow pane") << 433.05 << 434.79 << 60.0;
    // The ends may come in either order; tickChoice sorts them before it checks the ticks against
    // the range.
    QTest::newRow("reversed range 900..0.1") << 900.0 << 0.1 << 1074.0;
    QTest::newRow("squeezed axis") << -80.0 << 0.0 << 3.0;
    // The span is a millionth, so the step must be no larger than that. The checks use tolerances
    // relative to the step, which lets the same code judge this row and the one with 1e30.
    QTest::newRow("tiny span") << 100.0 << 100.000001 << 500.0;
    QTest::newRow("huge span") << -1e30 << 1e30 << 500.0;
}

void TestPlots::tickChoice()
{
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(double, pixels);
    const double minSpacing = 35.0;
    const TTickSet t = ChooseTicks(lo, hi, pixels, minSpacing);
    const double a = std::min(lo, hi), b = std::max(lo, hi);

    QVERIFY2(t.majors.size() >= 2, qPrintable(QString::number(t.majors.size())));
    // The small addend keeps an exact power of ten in its own decade. If log10(0.001) came out a
    // hair below -3, floor would give -4 and the mantissa would read 10 instead of 1.
    const double e = std::floor(std::log10(t.step) + 1e-9);
    const double mantissa = t.step / std::pow(10.0, e);
    QVERIFY2(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 || std::fabs(mantissa - 5) < 1e-9,
             qPrintable(QString::number(t.step)));
    // Scaled to the step, so that rounding is forgiven equally at any size of range, while a tick
    // that is really misplaced still fails.
    const double eps = t.step * 1e-6;
    for (std::size_t i = 0; i < t.majors.size(); ++i) {
        QVERIFY(t.majors[i] >= a - eps && t.majors[i] <= b + eps);
        if (i > 0)
            QVERIFY(std::fabs(t.majors[i] - t.majors[i - 1] - t.step) <= eps);
    }
    // Minor divisions: 5 for 1 and 5 times a power of ten, 4 for 2 times.
    const double divisions = t.step / t.minorStep;
    // Rounding absorbs the inexact quotient. A step of 20 needs minor steps of 5, a step of 50
    // needs 10. The L suffixes matter because QCOMPARE wants both sides of one type and lround
    // returns long.
    QCOMPARE(std::lround(divisions), std::lround(mantissa) == 2 ? 4L : 5L);
    for (double m : t.minors) {
        QVERIFY(m >= a - eps && m <= b + eps);
        // Position in units of the major step: with a step of 100, a minor tick at 140 gives 1.4,
        // while one at 200 would give a whole number and so sit on a major tick.
        const double k = m / t.step;
        QVERIFY2(std::fabs(k - std::round(k)) > 1e-6, "a minor tick lies on a major tick");
    }
    // Ticks keep their distance unless only two would be left otherwise.
    const double px = t.step * pixels / (b - a);
    // Sets of two or three ticks are exempt, since a wider step could leave too few. Otherwise the
    // spacing counts: -80..0 on 284 pixels with a step of 10 gives 10 * 284 / 80 = 35.5 pixels,
    // just enough, while a step of 5 would give 17.75.
    if (t.majors.size() > 3)
        QVERIFY2(px >= minSpacing, qPrintable(QString::number(px)));
}

void TestPlots::tickLabels_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QChar>("point");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole") << 900.0 << 0 << QChar('.') << "900";
    QTest::newRow("negative") << -270.0 << 0 << QChar('.') << "-270";
    QTest::newRow("one decimal") << 433.5 << 1 << QChar('.') << "433.5";
    // 434.2 has no exact binary form, so the label has to be rounded to the asked decimals and not
    // cut off.
    QTest::newRow("binary fraction") << 434.2 << 1 << QChar('.') << "434.2";
    QTest::newRow("comma") << 0.25 << 2 << QChar(',') << "0,25";
    // Adding up steps can leave a tiny negative remainder where zero is meant. Plain formatting
    // with one decimal would print it as -0.0.
    QTest::newRow("zero from arithmetic has no sign") << -1e-17 << 1 << QChar('.') << "0.0";
}

void TestPlots::tickLabels()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QChar, point);
    QFETCH(QString, expected);
    QCOMPARE(TickLabel(value, decimals, point), expected);
}

void TestPlots::tickLabelsNeverOverlap_data()
{
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<QSize>("size");
    QTest::newRow("start-up range, full pane") << 0.1 << 900.0 << QSize(1200, 400);
    QTest::newRow("ISM band, full pane") << 433.05 << 434.79 << QSize(1200, 400);
    QTest::newRow("ISM band, narrow pane") << 433.05 << 434.79 << QSize(300, 150);
    QTest::newRow("creation range, cramped") << 10.0 << 200.0 << QSize(150, 120);
    QTest::newRow("long labels, cramped") << 1000000.0 << 1000050.0 << QSize(160, 110);
    QTest::newRow("long labels, two ticks too close") << 1000000.0 << 1000050.0 << QSize(120, 110);
    QTest::newRow("phase range, low pane") << -270.0 << 270.0 << QSize(400, 100);
}

// One graph gets a frequency axis and a vertical axis on either side, all over the same range, so
// that labels can collide within an axis as well as between axes at the corners. BeginDraw and
// GraphRegion come first, as the axes are laid out in the region they set up.
void TestPlots::tickLabelsNeverOverlap()
{
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(QSize, size);
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    TXYGraph g;
    g.BeginDraw(p, size.width(), size.height(), Qt::white, Qt::black, 1.3);
    g.GraphRegion(0.05, 1.0, 0.1, 1.0, 10, 55, 25, 50);
    g.FrequencyAxis(Qt::black, "f [MHz]", lo, hi);
    g.VerticalAxis(Qt::red, "phi", TXYGraph::Side::Right, lo, hi, false);
    g.VerticalAxis(Qt::blue, "mag", TXYGraph::Side::Left, lo, hi, true);
    const std::vector<QRect>& labels = g.TickLabelRects();
    QVERIFY(labels.size() >= 3);   // every axis keeps at least one label
    // Each pair is looked at once, whatever axis its labels belong to. QRect::intersects is true
    // from a single shared pixel, while rectangles that merely lie side by side pass.
    for (std::size_t i = 0; i < labels.size(); ++i)
        for (std::size_t j = i + 1; j < labels.size(); ++j)
            QVERIFY2(!labels[i].intersects(labels[j]),
                     qPrintable(QStringLiteral("labels %1 and %2 overlap").arg(i).arg(j)));
}

void TestPlots::gridPatterns()
{
    QImage img(800, 400, QImage::Format_RGB32);
    QPainter p(&img);
    TXYGraph g;
    g.BeginDraw(p, img.width(), img.height(), Qt::white, Qt::black, 1.3);
    g.GraphRegion(0.0, 1.0, 0.0, 1.0, 60, 60, 30, 50);
    // This is the only axis drawn, so any blue inside the plot comes from its grid lines. The
    // empty title keeps other blue ink out of the picture.
    g.VerticalAxis(Qt::blue, QString(), TXYGraph::Side::Left, -80, 0, true);
    p.end();
    const QRect plot = g.PlotArea();

    int dashed = 0, dotted = 0;
    for (int y = plot.top(); y <= plot.bottom(); ++y) {
        // One entry for each column between the plot's two edge columns. The edges are left out
        // because the blue axis line itself stands on the left one.
        std::vector<bool> on;
        for (int x = plot.left() + 1; x < plot.right(); ++x)
            on.push_back(img.pixelColor(x, y) == QColor(Qt::blue));
        if (std::find(on.begin(), on.end(), true) == on.end())
            continue;
        bool isDashed = true, isDotted = true;
        for (std::size_t i = 0; i < on.size(); ++i) {
            // Both patterns repeat every 8 pixels, counted from the first column inside the plot:
            // a dashed row has 4 pixels on and 4 off, a dotted row has 1 on and 7 off. The row
            // must hold its pattern over the full width. It cannot match both, as the second
            // column is on in one and off in the other.
            isDashed = isDashed && on[i] == (i % 8 < 4);
            isDotted = isDotted && on[i] == (i % 8 == 0);
        }
        QVERIFY2(isDashed || isDotted, qPrintable(QStringLiteral("row %1 is neither dashed nor dotted").arg(y)));
        // Each grid line has its tick mark on the axis side.
        QCOMPARE(img.pixelColor(plot.left() - 2, y), QColor(Qt::blue));
        (isDashed ? dashed : dotted)++;
    }
    // Only lower bounds, so the test does not tie the axis to one particular step.
    QVERIFY(dashed >= 2);
    QVERIFY(dotted >= dashed);
}

void TestPlots::zeroLineOnlyWithoutGrid_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<bool>("zeroLine");
    QTest::newRow("phase -270..270") << -270.0 << 270.0 << true;
    // Zero at the very end of the range still counts as inside it, so the line is expected on the
    // plot's edge row.
    QTest::newRow("zero at the top") << -80.0 << 0.0 << true;
    QTest::newRow("no zero in range") << 10.0 << 200.0 << false;
}

void TestPlots::zeroLineOnlyWithoutGrid()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(bool, zeroLine);
    QImage img(600, 300, QImage::Format_RGB32);
    QPainter p(&img);
    TXYGraph g;
    g.BeginDraw(p, img.width(), img.height(), Qt::white, Qt::black, 1.3);
    g.GraphRegion(0.0, 1.0, 0.0, 1.0, 60, 60, 30, 50);
    // The last argument switches the grid off, and that is when the zero line is expected.
    g.VerticalAxis(Qt::red, QString(), TXYGraph::Side::Right, min, max, false);
    const QRect plot = g.PlotArea();
    // The edge columns are left out because the red axis line stands on the right one and would
    // otherwise be taken for part of the zero line.
    const QRect inside(QPoint(plot.left() + 1, plot.top()), QPoint(plot.right() - 1, plot.bottom()));
    const std::vector<QPoint> red = PixelsWith(img, Qt::red, inside);
    if (!zeroLine) {
        QVERIFY(red.empty());
        return;
    }
    const int zeroRow = static_cast<int>(std::lround(g.MapY(0.0)));
    QVERIFY(!red.empty());
    for (const QPoint& pt : red) {
        // Any red pixel off the zero row would be a stray grid line. The line is dashed like the
        // grid, 4 on and 4 off from the first inner column, so red may appear only in the first
        // half of each group of 8.
        QCOMPARE(pt.y(), zeroRow);
        QVERIFY((pt.x() - inside.left()) % 8 < 4);
    }
}

void TestPlots::segmentsClippedToPlotArea()
{
    TfrmXYBase xy;
    xy.SetAxes(1, "S11", 10, 200, -80, 0, -270, 270);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> mag, phi;
    for (int i = 0; i < SweepPoints; ++i) {
        // Values this large would not fit an int once turned into pixels, so the segments have to
        // be cut to the plot before that conversion.
        mag.push_back(i % 2 ? 1e30f : -1e30f);   // every segment crosses the whole plot
        // Of every ten points, number 3 is NaN and number 7 infinite; the others swing between
        // -9000 and 4000 degrees, far outside the axis. The curve must survive the gaps and still
        // show its finite stretches inside the plot.
        phi.push_back(i % 10 == 3 ? nan : (i % 10 == 7 ? inf : (i % 2 ? 4000.0f : -9000.0f)));
    }
    QVERIFY(xy.DrawCurves(1, kCurveMag, kCurvePhi, SweepPoints, mag, phi));
    const QImage img = RenderWithCurveColours(xy.State(), 1);
    const QRect plot = PanePlotArea(kPaneSize);
    for (const QColor& c : {kCurveMag, kCurvePhi}) {
        // The search covers the whole picture and not just the plot, so that a line running over
        // the margins is found.
        const std::vector<QPoint> all = PixelsWith(img, c, img.rect());
        QVERIFY(!all.empty());
        for (const QPoint& pt : all)
            QVERIFY2(plot.contains(pt), qPrintable(QStringLiteral("%1,%2 outside").arg(pt.x()).arg(pt.y())));
    }
}

// ---- panes ----

void TestPlots::phaseOnMagnitudeScale_data()
{
    QTest::addColumn<float>("phase");
    QTest::addColumn<double>("expectedDb");
    QTest::newRow("-270 on the bottom edge") << -270.0f << -80.0;
    QTest::newRow("+270 on the top edge") << 270.0f << 0.0;
    QTest::newRow("0 at the height of -40 dB") << 0.0f << -40.0;
    // The phase is carried over in proportion, (phase + 270) * 80 / 540 - 80. For +90 that is 360
    // * 80 / 540 - 80, or about -26.7 dB.
    QTest::newRow("+90") << 90.0f << -80.0 + 360.0 * 80.0 / 540.0;
}

void TestPlots::phaseOnMagnitudeScale()
{
    QFETCH(float, phase);
    QFETCH(double, expectedDb);
    TfrmXYBase xy;
    // PaneImage has the size of the paint box, so the box is resized first to match the rectangle
    // that PanePlotArea computes below.
    xy.PaintBox(1)->resize(kPaneSize);
    xy.SetAxes(1, "S11", 0.1f, 900.0f, -80, 0, -270, 270);
    // The magnitude lies at -60 dB, a height that no phase in the table is mapped to, so it cannot
    // cover the curve under test.
    const std::vector<float> mag(SweepPoints, -60.0f), phi(SweepPoints, phase);
    QVERIFY(xy.DrawCurves(1, kCurveMag, kCurvePhi, SweepPoints, mag, phi));
    const QImage img = xy.PaneImage(1);
    QCOMPARE(img.size(), kPaneSize);

    const QRect plot = PanePlotArea(kPaneSize);
    const int expected = RowOf(expectedDb, -80, 0, plot);
    // The curve is level, so three columns are enough. They keep 40 pixels away from the plot's
    // edges, where the axes stand.
    for (int x : {plot.left() + 40, plot.center().x(), plot.right() - 40}) {
        const std::vector<int> rows = RowsWith(img, x, kCurvePhi);
        QVERIFY(!rows.empty());
        QVERIFY(std::find(rows.begin(), rows.end(), expected) != rows.end());
        for (int r : rows)
            QVERIFY2(std::abs(r - expected) <= 1,
                     qPrintable(QStringLiteral("row %1, expected %2").arg(r).arg(expected)));
    }
}

void TestPlots::pointsSpanFrequencyRange()
{
    // Spikes at points 0, 50 and 100 of 101 must stand at FreqMin, the middle and FreqMax.
    TfrmXYBase xy;
    xy.SetAxes(1, "S11", 10, 200, -80, 0, -270, 270);
    // Without this the phase curve would be drawn too, and where it crosses a spike it could hide
    // the pixels being looked for.
    xy.ShowPhase(1, false);
    std::vector<float> mag(SweepPoints, -70.0f), phi(SweepPoints, 0.0f);
    for (int i : {0, 50, 100})
        mag[i] = -10.0f;
    QVERIFY(xy.DrawCurves(1, kCurveMag, kCurvePhi, SweepPoints, mag, phi));
    const QImage img = RenderWithCurveColours(xy.State(), 1);
    const QRect plot = PanePlotArea(kPaneSize);
    const int peakRow = RowOf(-10, -80, 0, plot);
    for (int i : {0, 50, 100}) {
        // 101 points make 100 intervals, so neighbours are 190 / 100 = 1.9 apart and point 50
        // stands at 105. Dividing by 101 instead would leave the last spike about one percent of
        // the plot's width short of the right edge.
        const int x = ColumnOf(10 + i * 1.9, 10, 200, plot);
        const std::vector<QPoint> near = PixelsWith(img, kCurveMag, QRect(x - 4, peakRow - 3, 9, 7));
        QVERIFY2(!near.empty(), qPrintable(QStringLiteral("no peak near point %1").arg(i)));
        const int top = std::min_element(near.begin(), near.end(), [](QPoint a, QPoint b) {
                            return a.y() < b.y();
                        })->y();
        QVERIFY(std::abs(top - peakRow) <= 2);   // the pen's square cap may stand one pixel above the apex
        // The apex can be several pixels wide, so the mean column of its top row stands for the
        // position of the spike.
        double sum = 0;
        int n = 0;
        for (const QPoint& pt : near)
            if (pt.y() == top) {
                sum += pt.x();
                ++n;
            }
        QVERIFY2(std::fabs(sum / n - x) <= 1.5,
                 qPrintable(QStringLiteral("point %1 at %2, expected %3").arg(i).arg(sum / n).arg(x)));
    }
    // Neighbouring points are a hundredth of the span apart: point 1 is already down at -70.
    const int x1 = ColumnOf(10 + 1.9, 10, 200, plot);
    QVERIFY(!PixelsWith(img, kCurveMag, QRect(x1 - 1, RowOf(-70, -80, 0, plot) - 1, 3, 3)).empty());
}

void TestPlots::tinyPanesDrawNothing_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("nothing") << QSize(0, 0);
    QTest::newRow("one pixel") << QSize(1, 1);
    QTest::newRow("no width left for the plot") << QSize(66, 300);
    QTest::newRow("no height left for the plot") << QSize(400, 83);
    // With two rows, both belong to the outline, so the whole picture is expected to be black.
    QTest::newRow("a sliver") << QSize(2000, 2);
}

void TestPlots::tinyPanesDrawNothing()
{
    QFETCH(QSize, size);
    TfrmXYBase xy;
    xy.SetAxes(1, "S11", 0.1f, 900, -80, 0, -270, 270);
    const std::vector<float> mag(SweepPoints, -20.0f), phi(SweepPoints, 45.0f);
    xy.PaintBox(1)->resize(size);
    // A pane too small to show anything is no reason to refuse the curves: the call still returns
    // true.
    QVERIFY(xy.DrawCurves(1, kCurveMag, kCurvePhi, SweepPoints, mag, phi));
    const QImage img = xy.RenderPane(1, size);
    QCOMPARE(xy.PaneImage(1).size(), img.size());
    // QSize::isEmpty holds as soon as one side is zero or less. No picture can exist then, so a
    // null image is expected and there are no pixels to check.
    if (size.isEmpty()) {
        QVERIFY(img.isNull());
        return;
    }
    // Only the cleared background inside a 1-pixel outline.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const bool edge = x == 0 || y == 0 || x == img.width() - 1 || y == img.height() - 1;
            QCOMPARE(img.pixelColor(x, y), edge ? QColor(Qt::black) : QColor(Qt::white));
        }
}

void TestPlots::emptyFrequencyRangeDrawsNoCurves()
{
    TfrmXYBase xy;
    // Start and stop are equal, so the span that a point's column would be divided by is zero.
    xy.SetAxes(1, "S11", 433.92f, 433.92f, -80, 0, -270, 270);
    const std::vector<float> mag(SweepPoints, -20.0f), phi(SweepPoints, 45.0f);
    QVERIFY(xy.DrawCurves(1, kCurveMag, kCurvePhi, SweepPoints, mag, phi));
    const QImage img = RenderWithCurveColours(xy.State(), 1);
    QVERIFY(PixelsWith(img, kCurveMag, img.rect()).empty());
    QVERIFY(PixelsWith(img, kCurvePhi, img.rect()).empty());
    // The magnitude axis is still there.
    const QRect plot = PanePlotArea(kPaneSize);
    QCOMPARE(img.pixelColor(plot.left(), plot.center().y()), xy.State().MagColor);
}

void TestPlots::refusedCounts_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("length");
    QTest::newRow("above the room of 200") << 201 << 300;
    QTest::newRow("far above") << 100000 << 300;
    QTest::newRow("negative") << -1 << 300;
    // 101 alone would be accepted; it is refused here because the arrays hold only 50 values and
    // reading on would leave them.
    QTest::newRow("longer than the arrays") << 101 << 50;
}

void TestPlots::refusedCounts()
{
    QFETCH(int, count);
    QFETCH(int, length);
    TfrmXYBase xy;
    const std::vector<float> first(SweepPoints, -12.0f);
    QVERIFY(xy.DrawCurves(1, kCurveMag, kCurvePhi, SweepPoints, first, first));
    // Held by value, so it keeps the accepted curves for comparison whatever the refused calls do
    // to the form.
    const TPlotState before = xy.State();
    const int draws = xy.DrawCount(1);

    // Differs from the -12 stored before, so even a partly copied array would show up in the
    // comparisons.
    const std::vector<float> values(static_cast<std::size_t>(length), -33.0f);
    QVERIFY(!xy.DrawCurves(1, kCurveMag, kCurvePhi, count, values, values));
    QCOMPARE(xy.State().PointCount, before.PointCount);
    QVERIFY(xy.State().MagValues == before.MagValues);
    QVERIFY(xy.State().PhiValues == before.PhiValues);
    QCOMPARE(xy.DrawCount(1), draws);

    // Feeding refuses the same way and leaves the log alone.
    int cleared = 0;
    // The sweep has the same length as the arrays above, so the last row again asks for more
    // points than there are. Its level of -20 dB differs from the stored -12.
    const TVNADataFld sweep = ConstantSweep(0.1f, 0.0f, length);
    QVERIFY(!PlotPane(xy, 1, count, sweep, [&] { ++cleared; }));
    QCOMPARE(cleared, 0);
    QVERIFY(xy.State().MagValues == before.MagValues);
}

void TestPlots::zeroCountKeepsCurves()
{
    TfrmXYBase xy;
    const std::vector<float> mag(SweepPoints, -12.0f), phi(SweepPoints, 7.0f);
    QVERIFY(xy.DrawCurves(2, kCurveMag, kCurvePhi, SweepPoints, mag, phi));
    const int draws = xy.DrawCount(2);
    // A count of zero is valid, unlike a negative one: the pane is drawn once more with its axes
    // alone, and the curves stored earlier stay in the state.
    QVERIFY(xy.DrawCurves(2, kCurveMag, kCurvePhi, 0, {}, {}));
    QCOMPARE(xy.DrawCount(2), draws + 1);
    QCOMPARE(xy.State().PointCount, SweepPoints);
    // Panes are numbered from 1 but stored from 0, so pane 2 is index 1. Index 100 is the last
    // point of the sweep.
    QCOMPARE(xy.State().MagValues[1][100], -12.0f);
    // Only the axes were drawn this time.
    QVERIFY(PixelsWith(xy.PaneImage(2), kCurveMag, xy.PaneImage(2).rect()).empty());
}

void TestPlots::phaseSwitchRedrawsBothPanes()
{
    TfrmXYBase xy;
    xy.PaintBox(1)->resize(kPaneSize);
    xy.PaintBox(2)->resize(kPaneSize);
    PlotSweepPanes(xy, RecordWithPhase(30));
    const QImage pane2Before = xy.PaneImage(2);
    const int d1 = xy.DrawCount(1), d2 = xy.DrawCount(2);

    xy.ShowPhase(1, false);
    QCOMPARE(xy.DrawCount(1), d1 + 1);
    // Pane 2 is drawn again although only pane 1 was switched; its picture must still come out the
    // same, pixel for pixel.
    QCOMPARE(xy.DrawCount(2), d2 + 1);
    const QImage pane1 = xy.PaneImage(1);
    // No phase anywhere in pane 1; its right axis repeats the magnitude scale.
    QVERIFY(PixelsWith(pane1, xy.State().PhiColor, pane1.rect()).empty());
    const QRect plot = PanePlotArea(kPaneSize);
    QCOMPARE(pane1.pixelColor(plot.right(), plot.center().y()), xy.State().MagColor);
    QCOMPARE(xy.PaneImage(2), pane2Before);

    // The same value again draws nothing.
    xy.ShowPhase(1, false);
    // Phase is shown from the start, so asking for it in pane 2 changes nothing and must not cost
    // a drawing.
    xy.ShowPhase(2, true);
    QCOMPARE(xy.DrawCount(1), d1 + 1);
    QCOMPARE(xy.DrawCount(2), d2 + 1);
}

void TestPlots::phaseSwitchShowsNewSweep()
{
    TfrmXYBase xy;
    xy.PaintBox(1)->resize(kPaneSize);
    PlotSweepPanes(xy, RecordWithPhase(30));
    xy.ShowPhase(1, false);
    // The new sweep arrives while pane 1 hides its phase. The values must be stored all the same,
    // or switching the phase back on would bring up the old curve.
    PlotSweepPanes(xy, RecordWithPhase(-60));
    xy.ShowPhase(1, true);

    const QImage img = xy.PaneImage(1);
    const QRect plot = PanePlotArea(kPaneSize);
    // -60 degrees maps to 210 * 80 / 540 - 80, about -48.9 dB, while the earlier 30 degrees would
    // sit at about -35.6 dB. The rows are far enough apart for the tolerance of one pixel to tell
    // them apart.
    const int expected = RowOf(PhaseOnMagnitudeScale(-60, -80, 0, -270, 270), -80, 0, plot);
    const std::vector<int> rows = RowsWith(img, plot.center().x(), xy.State().PhiColor);
    QVERIFY(!rows.empty());
    for (int r : rows)
        QVERIFY2(std::abs(r - expected) <= 1,
                 qPrintable(QStringLiteral("phase at row %1, expected %2").arg(r).arg(expected)));
}

void TestPlots::setColorsWaitsForRepaint()
{
    TfrmXYBase xy;
    xy.PaintBox(1)->resize(600, 300);
    PlotSweepPanes(xy, RecordWithPhase(10));
    const QImage before = xy.PaneImage(1);
    const int draws = xy.DrawCount(1);
    // All four colours differ from one another, so each pixel checked below shows which of them
    // was used.
    const QColor back(0, 0, 0), mag(255, 255, 0), phi(0, 255, 255), axis(255, 255, 255);
    xy.SetColors(back, mag, phi, axis);
    QCOMPARE(xy.DrawCount(1), draws);
    QCOMPARE(xy.PaneImage(1), before);

    xy.RepaintPanes();
    const QImage after = xy.PaneImage(1);
    const QRect plot = PanePlotArea(QSize(600, 300));
    QCOMPARE(after.pixelColor(plot.left(), plot.center().y()), mag);          // magnitude axis
    QCOMPARE(after.pixelColor(plot.right(), plot.center().y()), phi);         // phase axis
    QCOMPARE(after.pixelColor(plot.center().x(), plot.bottom() + 1), back);   // background
    // RepaintPanes draws the stored curves again in the colours of the current set, so the phase
    // curve must now appear in the new one.
    QVERIFY(!RowsWith(after, plot.center().x(), phi).empty());                // phase curve
}

void TestPlots::heldDrawingDrawsOnceAtRelease()
{
    // The second form gets the same calls without being held, and its final picture is the
    // reference for the first.
    TfrmXYBase xy, unheld;
    for (TfrmXYBase* p : {&xy, &unheld})
        p->PaintBox(1)->resize(600, 300);
    const QImage before = xy.PaneImage(1);
    const int draws[2] = {xy.DrawCount(1), xy.DrawCount(2)};
    const std::vector<float> mag(SweepPoints, -20.0f), phi(SweepPoints, 30.0f);
    xy.HoldDrawing(true);
    for (TfrmXYBase* p : {&xy, &unheld}) {
        p->SetAxes(1, QStringLiteral("S11"), 1.0f, 900.0f, -60.0f, 0.0f, -180.0f, 180.0f);
        // RepaintPanes asks for both panes, which is why pane 2 also owes exactly one drawing at
        // the release, though nothing else touches it.
        p->RepaintPanes();
        p->DrawCurves(1, kCurveMag, kCurvePhi, SweepPoints, mag, phi);
    }
    QCOMPARE(xy.DrawCount(1), draws[0]);
    QCOMPARE(xy.PaneImage(1), before);
    // each pane noted is drawn once, as its last operation asked: in the curves' own colours
    xy.HoldDrawing(false);
    QCOMPARE(xy.DrawCount(1), draws[0] + 1);
    QCOMPARE(xy.DrawCount(2), draws[1] + 1);
    QCOMPARE(xy.PaneImage(1), unheld.PaneImage(1));
    QVERIFY(!PixelsWith(xy.PaneImage(1), kCurveMag, xy.PaneImage(1).rect()).empty());
    // The release has already drawn what was noted, so a second one finds nothing to do.
    xy.HoldDrawing(false);
    QCOMPARE(xy.DrawCount(1), draws[0] + 1);
}

void TestPlots::captionAndTitlesInPlace()
{
    TfrmXYBase xy;
    xy.SetAxes(1, "S11", 0.1f, 900, -80, 0, -270, 270);
    const QImage img = xy.RenderPane(1, kPaneSize);
    const QRect plot = PanePlotArea(kPaneSize);
    // The strip above the plot holds the caption as well as the axis titles. The pane's outline is
    // black like the caption, so the search below leaves out one pixel at the top, left and right.
    const QRect above(QPoint(0, 0), QPoint(kPaneSize.width() - 1, plot.top() - 1));

    // Caption in the axis colour, centred over the plot area.
    const std::vector<QPoint> caption = TextPixelsOf(img, Qt::black, above.adjusted(1, 1, -1, 0));
    QVERIFY(!caption.empty());
    // The limits start the wrong way round, lo at the far right and hi at 0, so that the first
    // pixel sets them both.
    int lo = kPaneSize.width(), hi = 0;
    for (const QPoint& pt : caption) {
        lo = std::min(lo, pt.x());
        hi = std::max(hi, pt.x());
    }
    // The middle of the inked columns is compared, and letters rarely fill their boxes evenly,
    // hence the leeway of 3 pixels.
    QVERIFY2(std::abs((lo + hi) / 2 - plot.center().x()) <= 3, qPrintable(QStringLiteral("%1..%2").arg(lo).arg(hi)));
    // Axis titles above the top ends of their axes, in the axes' colours.
    QVERIFY(!TextPixelsOf(img, xy.State().MagColor, QRect(plot.left() - 50, 0, 100, plot.top())).empty());
    QVERIFY(!TextPixelsOf(img, xy.State().PhiColor, QRect(plot.right() - 50, 0, 100, plot.top())).empty());
}

void TestPlots::attachedPanePaintsItsState()
{
    TfrmXYBase xy;
    QWidget window;
    auto* first = new QWidget(&window);
    auto* second = new QWidget(&window);
    first->setGeometry(0, 0, 640, 300);
    second->setGeometry(0, 300, 640, 300);
    window.resize(640, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    xy.AttachPane(1, first);
    xy.AttachPane(2, second);
    PlotSweepPanes(xy, RecordWithPhase(45));
    // A layout gives its widgets their geometry when events are processed, so the check is
    // repeated until it holds or times out. Once it does, the picture compared below has the
    // panel's size.
    QTRY_COMPARE(xy.PaintBox(1)->geometry(), first->rect());
    QCOMPARE(xy.PaintBox(1)->parentWidget(), first);
    QCOMPARE(xy.HostPanel(1), first);
    QCOMPARE(xy.PaintBox(2)->geometry(), second->rect());

    // A paint event redraws the pane from its stored state.
    QCOMPARE(xy.PaintBox(1)->grab().toImage().convertToFormat(QImage::Format_RGB32), xy.RenderPane(1, first->size()));

    // Moving a pane to another panel takes it out of the old one.
    xy.AttachPane(1, second);
    // The old panel keeps its layout; only the pane's entry in it has to go.
    QCOMPARE(first->layout()->count(), 0);
    QCOMPARE(xy.HostPanel(1), second);
}

void TestPlots::drawingInsideEventProcessingDoesNotNest()
{
    TfrmXYBase xy;
    // nestedPumped starts as true, the failing value, so the test can pass only if the inner
    // callback really ran and found no second round of event processing.
    bool outerRan = false, nestedPumped = true, nestedDone = false;
    // Drawing processes pending events once...
    QTimer::singleShot(0, [&] { outerRan = true; });
    xy.SetAxes(1, "S11", 1, 2, -80, 0, -270, 270);
    QVERIFY(outerRan);
    // ...but not again from inside that processing.
    QTimer::singleShot(0, [&] {
        bool later = false;
        QTimer::singleShot(0, [&later] { later = true; });
        xy.RepaintPanes();
        nestedPumped = later;
        nestedDone = true;
    });
    // This drawing processes events and so runs the callback above, whose own repaint then happens
    // while the outer processing is still under way.
    xy.SetAxes(2, "S21", 1, 2, -80, 0, -270, 270);
    QVERIFY(nestedDone);
    QVERIFY(!nestedPumped);
    QCoreApplication::processEvents();
}

// ---- feeding ----

void TestPlots::magnitudesBelowFloorOnBottomEdge()
{
    TfrmXYBase xy;
    TSweepRecord r;
    for (int i = 0; i < SweepPoints; ++i)
        r.S11Data[i] = TVNASample{i < 50 ? 0.0001f : 0.00001f, 0.0f};   // -80 dB, -100 dB
    PlotSweepPanes(xy, r);
    QCOMPARE(xy.MagnitudeFloor(), -80.0f);
    // Points 0 to 49 lie at -80 dB and the rest at -100, which must be raised to the floor. The
    // small margin above -80 is there because 0.0001 is not exact as a float, so its level may
    // come out slightly higher.
    for (int i = 0; i < SweepPoints; ++i)
        QVERIFY(xy.State().MagValues[0][i] >= -80.0f && xy.State().MagValues[0][i] < -79.999f);

    xy.ShowPhase(1, false);
    const QImage img = RenderWithCurveColours(xy.State(), 1);
    const QRect plot = PanePlotArea(kPaneSize);
    // One point from each half: 25 lies at the floor by itself, 75 was raised to it.
    for (int i : {25, 75}) {
        // The frequency of point i in MHz. The divisor 1e8 joins the 100 intervals of the sweep
        // with the 1e6 from Hz to MHz.
        const int x = ColumnOf(r.StartFreq / 1e6 + i * (r.StopFreq - r.StartFreq) / 1e8, r.StartFreq / 1e6,
                               r.StopFreq / 1e6, plot);
        const std::vector<int> rows = RowsWith(img, x, kCurveMag);
        QVERIFY(std::find(rows.begin(), rows.end(), plot.bottom()) != rows.end());
        // The pen may cover one row above the edge, but a curve lying on the floor must not spill
        // below the plot.
        for (int row : rows)
            QVERIFY(row >= plot.bottom() - 1 && row <= plot.bottom());
    }
}

void TestPlots::phaseAsMeasured_data()
{
    QTest::addColumn<float>("re");
    QTest::addColumn<float>("im");
    QTest::addColumn<float>("drawn");
    // the sign the markers, the Smith chart and the files give
    QTest::newRow("+90") << 0.0f << 1.0f << 90.0f;
    QTest::newRow("-90") << 0.0f << -1.0f << -90.0f;
    // The negative real axis is where the angle jumps between 180 and -180; with an imaginary part
    // of +0 it must come out as +180.
    QTest::newRow("180") << -1.0f << 0.0f << 180.0f;
    QTest::newRow("0") << 1.0f << 0.0f << 0.0f;
}

void TestPlots::phaseAsMeasured()
{
    QFETCH(float, re);
    QFETCH(float, im);
    QFETCH(float, drawn);
    TfrmXYBase xy;
    QVERIFY(PlotPane(xy, 2, SweepPoints, ConstantSweep(re, im)));
    // The state keeps the phase in plain degrees; the move to the magnitude scale happens only
    // when drawing. The first and last points are checked.
    QCOMPARE(xy.State().PhiValues[1][0], drawn);
    QCOMPARE(xy.State().PhiValues[1][100], drawn);
}

void TestPlots::logClearedForPaneOneOnly()
{
    TfrmXYBase xy;
    int cleared = 0;
    const auto clearLog = [&] { ++cleared; };
    QVERIFY(PlotPane(xy, 2, SweepPoints, ConstantSweep(0.5f, 0.0f), clearLog));
    QCOMPARE(cleared, 0);
    QVERIFY(PlotPane(xy, 1, SweepPoints, ConstantSweep(0.5f, 0.0f), clearLog));
    QCOMPARE(cleared, 1);
    // Both panes are fed by this call, yet the count rises by one only, since pane 2 leaves the
    // log alone.
    PlotSweepPanes(xy, TSweepRecord(), clearLog);
    QCOMPARE(cleared, 2);
}

void TestPlots::sweepPanesUseRangeAndColours()
{
    TfrmXYBase xy;
    xy.PaintBox(2)->resize(600, 300);
    const QColor mag(0, 128, 0), phi(128, 0, 128);
    xy.SetColors(Qt::white, mag, phi, Qt::black);
    TSweepRecord r = RecordWithPhase(0);
    r.StartFreq = 433050000.0f;
    r.StopFreq = 434790000.0f;
    PlotSweepPanes(xy, r);
    const TPlotState& s = xy.State();
    // Floats of this size are 32 apart, so 433050000 is already rounded when stored. The expected
    // value starts from the same float and is divided in double, which keeps that rounding out of
    // the comparison.
    QCOMPARE(s.FreqMin, static_cast<float>(433050000.0f / 1e6));
    QCOMPARE(s.FreqMax, static_cast<float>(434790000.0f / 1e6));
    QCOMPARE(s.MagMin, -80.0f);
    QCOMPARE(s.MagMax, 0.0f);
    QCOMPARE(s.PhiMin, -270.0f);
    QCOMPARE(s.PhiMax, 270.0f);
    QCOMPARE(s.PaneCaption[0], QStringLiteral("S11"));
    QCOMPARE(s.PaneCaption[1], QStringLiteral("S21"));
    // The curves come at once in the current set's colours: |S| = 0.5 is -6 dB.
    const QRect plot = PanePlotArea(QSize(600, 300));
    const std::vector<int> rows = RowsWith(xy.PaneImage(2), plot.center().x() + 3, mag);
    // 20 * log10(0.5) is -6.0206 dB. The record's phase of 0 degrees lies at the height of -40 dB,
    // well away from it.
    QVERIFY(std::find(rows.begin(), rows.end(), RowOf(-6.0206, -80, 0, plot)) != rows.end());
    QVERIFY(!RowsWith(xy.PaneImage(2), plot.center().x(), phi).empty());
}

// Supplies main() with an application object, which the widgets in these tests need. The moc file
// is included below because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(TestPlots)
#include "test_plots.moc"
