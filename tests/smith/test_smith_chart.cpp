// The chart's picture, its sample positions and its cursor, probed on the
// rendered image at 300 by 500 (R = 110, centre (150, 250)).
#include <QRegularExpression>
#include <QTest>

#include "smith/smithchart.h"
#include "smithtestutil.h"

#include <algorithm>
#include <limits>

// Checks a TSmithChart, mostly drawn on bare surfaces of a set size with no widget, through its
// picture, its recorded positions and its cursor. Reflection samples go in by SetData and come out
// as whole pixels in Points() and as a curve in Image(). MouseMove then looks for the nearest
// sample, draws the marker and reports to a CursorSpy. The cursor tests set positive start and
// stop frequencies first, because the callback stays silent without them. Image() gives access to
// the live picture, so a baseline must be taken before the step that changes it. The class holds
// no data of its own, so no test relies on another having run.
class TestSmithChart : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so a single Qt warning, such
    // as one from a painter on an empty surface, fails the row that caused it.
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    void createdState();
    // A slot whose name ends in _data only fills the table; Qt Test then runs the slot of the same
    // name without the suffix once per row, so the two must be renamed together.
    void samplePositions_data();
    void samplePositions();
    void circleIntersection_data();
    void circleIntersection();
    void halvesRoundToEven();
    void reactanceArcOfRadiusR();
    void circlesSwitch();
    void labelPositions_data();
    void labelPositions();
    void labelsSitSymmetric();
    void labelsDrawnWhereRecorded();
    void labelsUseDecimalSeparator();
    void skippedSamplesDoNotBreakTheLine();
    void narrowSurfaces_data();
    void narrowSurfaces();
    void wildSamples();
    void textColourWaitsForRepaint();
    void coloursAtOnce();

    void nearestDistance_data();
    void nearestDistance();
    void laterIndexWins();
    void buttonsAndModifiers_data();
    void buttonsAndModifiers();
    void frequencyOfIndex_data();
    void frequencyOfIndex();
    void zeroCoordinateNeverFires();
    void markerLeavesNoTrace();
    void undrawnSampleIsSelectable();
    void repaintKeepsCursorButNotStalePixels();
    void forgetCursor();
    void impedance_data();
    void impedance();
};

void TestSmithChart::createdState()
{
    TSmithChart chart(QSize(300, 500), 101);
    QCOMPARE(chart.PointCount(), 101);
    QCOMPARE(chart.Data().size(), size_t(101));
    QCOMPARE(chart.Points().size(), size_t(101));
    QCOMPARE(chart.Radius(), 110.0f);
    // No marker has been stored yet and the remembered position is (0, 0).
    // undrawnSampleIsSelectable relies on this starting state.
    QVERIFY(!chart.CursorSaved());
    QCOMPARE(chart.CursorX(), 0);
    QCOMPARE(chart.CursorY(), 0);
    QCOMPARE(chart.CurveColor(), kBlack);
    QCOMPARE(chart.BackColor(), kWhite);
    QCOMPARE(chart.CursorColor(), kRed);
    QCOMPARE(chart.Image().format(), QImage::Format_RGB32);
    QCOMPARE(chart.Image().size(), QSize(300, 500));
    // The frame is black even on a black-free colour set.
    chart.SetBackColor(qRgb(0, 0, 255));
    QCOMPARE(PixelAt(chart.Image(), 0, 0), kBlack);
    QCOMPARE(PixelAt(chart.Image(), 299, 499), kBlack);
    // Column 5 lies inside the frame and just left of the caption, whose cell starts at x = 6, so
    // the pixel shows plain background. It also proves that SetBackColor redraws at once.
    QCOMPARE(PixelAt(chart.Image(), 5, 5), 0xFF0000FFu);
}

void TestSmithChart::samplePositions_data()
{
    QTest::addColumn<float>("re");
    QTest::addColumn<float>("im");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("0: centre") << 0.0f << 0.0f << 150 << 250 << true;
    QTest::newRow("1: right end") << 1.0f << 0.0f << 260 << 250 << true;
    QTest::newRow("j: straight above") << 0.0f << 1.0f << 150 << 140 << true;
    QTest::newRow("-j: straight below") << 0.0f << -1.0f << 150 << 360 << true;
    // The limit is 1.02 * 110 = 112.2 pixels from the centre. 112 pixels is inside it, while 1.025
    // * 110 = 112.75 rounds to 113 and is outside.
    QTest::newRow("112 px: inside 1.02 R") << 112.0f / 110.0f << 0.0f << 262 << 250 << true;
    QTest::newRow("113 px: beyond 1.02 R") << 1.025f << 0.0f << 263 << 250 << false;
    QTest::newRow("1.03: beyond") << 1.03f << 0.0f << 263 << 250 << false;
}

void TestSmithChart::samplePositions()
{
    QFETCH(float, re);
    QFETCH(float, im);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(bool, drawn);
    TSmithChart chart(QSize(300, 500), 101);
    PrepareChart(chart);
    // Points() takes its length from the data given here, not from the 101 passed to the
    // constructor.
    chart.SetData(TDataFld{{re, im}});
    QCOMPARE(chart.Points().size(), size_t(1));
    // The position is x = 150 + 110 * re and y = 250 - 110 * im, rounded, with y growing
    // downwards. It is recorded for samples beyond the limit too; only the drawing is left out.
    QCOMPARE(chart.Points()[0].re, float(x));
    QCOMPARE(chart.Points()[0].im, float(y));
    QCOMPARE(PixelAt(chart.Image(), x, y) == kGreen, drawn);
    // The wider reach shows that an undrawn sample leaves no green beside its position either, as
    // a thick or shifted dot would.
    QCOMPARE(ColourNear(chart.Image(), x, y, kGreen, 3), drawn);
}

void TestSmithChart::circleIntersection_data()
{
    QTest::addColumn<QList<double>>("circles");   // x1, y1, r1, x2, y2, r2
    QTest::addColumn<bool>("meet");
    QTest::addColumn<QPointF>("left");
    QTest::addColumn<QPointF>("right");
    // The second circle is the reactance circle for 1 on the 300 by 500 chart. It meets the outer
    // circle at the top (150, 140) and at the right end (260, 250), so "left" is the meeting point
    // with the smaller x.
    QTest::newRow("arc of radius R") << QList<double>{150, 250, 110, 260, 140, 110} << true << QPointF(150, 140)
                                     << QPointF(260, 250);
    QTest::newRow("lower arc") << QList<double>{150, 250, 110, 260, 360, 110} << true << QPointF(150, 360)
                               << QPointF(260, 250);
    // Circles that touch have one common point, and both the left and the right request must
    // return it.
    QTest::newRow("touching") << QList<double>{0, 0, 5, 0, 10, 5} << true << QPointF(0, 5) << QPointF(0, 5);
    QTest::newRow("apart") << QList<double>{0, 0, 1, 0, 10, 1} << false << QPointF() << QPointF();
    QTest::newRow("one inside the other") << QList<double>{0, 0, 50, 0, 1, 2} << false << QPointF() << QPointF();
    // Centres at equal height give false, whatever the radii would allow, so a caller cannot use
    // this function for such a pair.
    QTest::newRow("same height") << QList<double>{0, 0, 5, 6, 0, 5} << false << QPointF() << QPointF();
}

void TestSmithChart::circleIntersection()
{
    QFETCH(QList<double>, circles);
    QFETCH(bool, meet);
    QFETCH(QPointF, left);
    QFETCH(QPointF, right);
    const auto& c = circles;
    TCirclePoint l, r;
    // The seventh argument picks the point: true for the left one, false for the right one. Both
    // calls must agree on whether the circles meet; when they do not, the output points are not
    // looked at.
    QCOMPARE(CircleIntersection(c[0], c[1], c[2], c[3], c[4], c[5], true, l), meet);
    QCOMPARE(CircleIntersection(c[0], c[1], c[2], c[3], c[4], c[5], false, r), meet);
    if (!meet)
        return;
    QVERIFY(std::fabs(l.x - left.x()) < 1e-9 && std::fabs(l.y - left.y()) < 1e-9);
    QVERIFY(std::fabs(r.x - right.x()) < 1e-9 && std::fabs(r.y - right.y()) < 1e-9);
}

void TestSmithChart::halvesRoundToEven()
{
    // 336 wide: R = 128, so these samples land exactly on half pixels.
    TSmithChart chart(QSize(336, 336), 101);
    // R = 128 is a power of two, so the divisions and the scaling back are exact and no float
    // error tips a half either way. The first sample lies at x = 168 + 2.5 = 170.5 and goes to the
    // even 170, where rounding halves up would give 171; its y = 168 - 3.5 = 164.5 goes to 164,
    // not 165.
    chart.SetData(TDataFld{{2.5f / 128, 3.5f / 128}, {-2.5f / 128, -0.5f / 128}, {1.5f / 128, 0.0f}});
    QCOMPARE(chart.Radius(), 128.0f);
    QCOMPARE(chart.Points()[0].re, 168.0f + 2);
    QCOMPARE(chart.Points()[0].im, 168.0f - 4);
    QCOMPARE(chart.Points()[1].re, 168.0f - 2);
    // Half a pixel below the centre, at 168.5, goes back to the even 168.
    QCOMPARE(chart.Points()[1].im, 168.0f);
    QCOMPARE(chart.Points()[2].re, 168.0f + 2);
}

void TestSmithChart::reactanceArcOfRadiusR()
{
    TSmithChart chart(QSize(300, 500), 101);
    // Label ink near the probed points could be taken for an arc. The caption stays on, but it
    // sits in the top left corner, away from the probes.
    chart.SetShowText(false);
    const QImage& img = chart.Image();
    // Upper arc: centre (260, 140), radius 110, the quarter from (150, 140) to
    // (260, 250); the lower arc mirrors it about the axis.
    for (double deg : {195.0, 225.0, 255.0}) {
        const double a = deg * 3.14159265358979 / 180.0;
        // The angle runs counter-clockwise on screen because y is subtracted. At 225 degrees the
        // point is (182, 218), and its mirror below the axis is (182, 500 - 218 = 282).
        const int x = qRound(260 + 110 * std::cos(a));
        const int yUp = qRound(140 - 110 * std::sin(a));
        QVERIFY2(ColourNear(img, x, yUp, kBlack), qPrintable(QString("upper at %1").arg(deg)));
        QVERIFY2(ColourNear(img, x, 500 - yUp, kBlack), qPrintable(QString("lower at %1").arg(deg)));
    }
    // The rest of that circle lies outside the chart and is not drawn.
    for (double deg : {100.0, 135.0, 160.0}) {
        const double a = deg * 3.14159265358979 / 180.0;
        const int x = qRound(260 + 110 * std::cos(a));
        const int yUp = qRound(140 - 110 * std::sin(a));
        QVERIFY2(!ColourNear(img, x, yUp, kBlack, 2), qPrintable(QString("upper at %1").arg(deg)));
        QVERIFY2(!ColourNear(img, x, 500 - yUp, kBlack, 2), qPrintable(QString("lower at %1").arg(deg)));
    }
}

void TestSmithChart::circlesSwitch()
{
    TSmithChart chart(QSize(300, 500), 101);
    chart.SetShowCircles(false);
    // This has to stay a reference: the checks after the circles are switched back on read the
    // redrawn picture through it.
    const QImage& img = chart.Image();
    QVERIFY(!ColourNear(img, 182, 218, kBlack, 2));   // reactance arc
    QVERIFY(!ColourNear(img, 150, 360, kBlack, 2));   // outer circle, bottom
    // The circle for resistance 1 has the span from the centre (150, 250) to the right end (260,
    // 250) as its diameter, so its centre is (205, 250), its radius 55 and its top (205, 195).
    QVERIFY(!ColourNear(img, 205, 195, kBlack, 2));   // resistance circle 1, top
    QCOMPARE(PixelAt(img, 100, 250), kBlack);         // the axis stays
    // The 18 labels are the caption, six reactance values above the axis and six below, and five
    // resistance values.
    QCOMPARE(chart.Labels().size(), size_t(18));      // and so do the labels

    chart.SetShowCircles(true);
    QVERIFY(ColourNear(img, 150, 360, kBlack));
    QVERIFY(ColourNear(img, 205, 195, kBlack));

    chart.SetShowText(false);
    // SetShowText governs the 17 value labels only; the caption has its own switch,
    // SetShowCaption.
    QCOMPARE(chart.Labels().size(), size_t(1));
    QCOMPARE(chart.Labels()[0].text, QString("smith chart"));
    chart.SetShowCaption(false);
    QVERIFY(chart.Labels().empty());
}

void TestSmithChart::labelPositions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::newRow("caption") << "smith chart" << 6 << 5;
    // The text is anchored 20 pixels outside the circle and the cell starts 7 above that: 250 -
    // 110 - 20 - 7 = 113. Below the axis it is 250 + 110 + 20 - 7 = 373.
    QTest::newRow("upper 1.00") << "1.00" << 138 << 113;
    QTest::newRow("lower -1.00") << "-1.00" << 138 << 373;
    QTest::newRow("largest upper 0.20") << "0.20" << 16 << 193;
    // Resistance labels start where their circle crosses the axis, at x = 150 + 110 * (r - 1) / (r
    // + 1), and 2 pixels below it. For r = 0.5 that is 150 - 36.7, rounded to 113; for r = 5 it is
    // 150 + 73.3, rounded to 223.
    QTest::newRow("r 1") << "1.000" << 150 << 252;
    QTest::newRow("r 0.5") << "0.500" << 113 << 252;
    QTest::newRow("r 0.2") << "0.200" << 77 << 252;
    QTest::newRow("r 5") << "5.000" << 223 << 252;
    QTest::newRow("r 2") << "2.000" << 187 << 252;
}

void TestSmithChart::labelPositions()
{
    QFETCH(QString, text);
    QFETCH(int, x);
    QFETCH(int, y);
    TSmithChart chart(QSize(300, 500), 101);
    PrepareChart(chart);
    const auto& labels = chart.Labels();
    // Lookup by text alone is enough because reactance labels carry two decimals and resistance
    // labels three, so "1.00" and "1.000" stay distinct.
    auto it = std::find_if(labels.begin(), labels.end(), [&](const TChartLabel& l) { return l.text == text; });
    QVERIFY(it != labels.end());
    QCOMPARE(it->cell.topLeft(), QPoint(x, y));
}

void TestSmithChart::labelsSitSymmetric()
{
    TSmithChart chart(QSize(300, 500), 101);
    PrepareChart(chart);
    const auto& labels = chart.Labels();
    QCOMPARE(labels.size(), size_t(18));
    const QStringList values = {"0.20", "0.50", "1.00", "2.00", "3.00", "5.00"};
    for (int i = 0; i < values.size(); ++i) {
        // The order in Labels() is part of what is tested: the caption at 0, then each reactance
        // value as a pair, upper before lower, at 1 + 2i and 2 + 2i.
        const TChartLabel& up = labels[size_t(1 + 2 * i)];
        const TChartLabel& down = labels[size_t(2 + 2 * i)];
        QCOMPARE(up.text, values[i]);
        QCOMPARE(down.text, "-" + values[i]);
        // Mirror images about the axis at y = 250 (top-left is 7 above the point).
        QCOMPARE(up.cell.x(), down.cell.x());
        QCOMPARE(up.cell.y() + 7 + down.cell.y() + 7, 500);
        // The sum above would also hold with the pair swapped; this makes sure the positive value
        // is the one above the axis.
        QVERIFY(up.cell.y() < 250);
    }
}

void TestSmithChart::labelsDrawnWhereRecorded()
{
    TSmithChart chart(QSize(300, 500), 101);
    PrepareChart(chart);
    chart.SetTextColor(kBlue);
    // SetTextColor does not redraw by itself, so without this call the picture would still hold
    // the old text colour and no blue ink would be found.
    chart.Repaint();
    const QImage& img = chart.Image();
    auto isInk = [&](int x, int y) {
        const QRgb p = img.pixel(x, y);
        // White, grey and black have equal red and blue, so background and grid lines do not
        // count, while the paler edge pixels of smoothed blue text still do.
        return qBlue(p) > qRed(p) + 60;
    };
    // Labels whose cells no later label covers: their ink starts at the cell's
    // left edge and stays inside the cell. The resistance labels crowd each
    // other at this width; the last one drawn is whole, but its neighbour's ink
    // comes up to its left edge.
    struct Probe {
        QString text;
        int margin;
    };
    for (const Probe& probe :
         {Probe{"smith chart", 4}, Probe{"1.00", 4}, Probe{"-1.00", 4}, Probe{"0.20", 4}, Probe{"2.000", 0}}) {
        const auto& labels = chart.Labels();
        auto it = std::find_if(labels.begin(), labels.end(),
                               [&](const TChartLabel& l) { return l.text == probe.text; });
        QVERIFY(it != labels.end());
        const QRect cell = it->cell;
        // Joining a null rectangle with a pixel gives that pixel, so this grows into the bounding
        // box of the ink and stays empty when none is found. The scan reaches 4 rows above and
        // below the cell but stops at its right edge, so ink running out to the right is not
        // noticed here.
        QRect ink;
        for (int y = cell.top() - 4; y <= cell.bottom() + 4; ++y)
            for (int x = cell.left() - probe.margin; x <= cell.right(); ++x)
                if (img.valid(x, y) && isInk(x, y))
                    ink |= QRect(x, y, 1, 1);
        QVERIFY2(!ink.isEmpty(), qPrintable(probe.text));
        QVERIFY2(cell.contains(ink), qPrintable(probe.text));
        QVERIFY2(ink.left() - cell.left() <= 3, qPrintable(probe.text));
    }
}

void TestSmithChart::labelsUseDecimalSeparator()
{
    TSmithChart chart(QSize(300, 500), 101);
    chart.SetDecimalSeparator(',');
    QCOMPARE(chart.Labels()[1].text, QString("0,20"));
    // Index 13 is the first resistance label, after the caption and the twelve reactance labels.
    QCOMPARE(chart.Labels()[13].text, QString("1,000"));
}

void TestSmithChart::skippedSamplesDoNotBreakTheLine()
{
    TSmithChart chart(QSize(300, 500), 101);
    PrepareChart(chart);
    chart.SetShowText(false);
    // Outside first (263, 250), then (205, 250), out again above (150, 129),
    // then (95, 250): the line runs (205, 250) -> (95, 250) only.
    chart.SetData(TDataFld{{1.03f, 0.0f}, {0.5f, 0.0f}, {0.0f, 1.1f}, {-0.5f, 0.0f}});
    const QImage& img = chart.Image();
    QCOMPARE(PixelAt(img, 205, 250), kGreen);
    // This pixel also lies on the black axis, so green here shows that the curve is drawn over the
    // grid.
    QCOMPARE(PixelAt(img, 150, 250), kGreen);
    QCOMPARE(PixelAt(img, 95, 250), kGreen);
    QVERIFY(!ColourNear(img, 236, 250, kGreen, 2));   // no lead-in from the first sample
    QVERIFY(!ColourNear(img, 263, 250, kGreen, 2));
    // About halfway between (205, 250) and the skipped (150, 129), where a segment leading to the
    // skipped sample would pass.
    QVERIFY(!ColourNear(img, 178, 190, kGreen, 3));   // nor towards the skipped one
    QVERIFY(!ColourNear(img, 150, 160, kGreen, 3));
    // A skipped sample keeps its computed position, 250 - 1.1 * 110 = 129, which lets the cursor
    // search still find it.
    QCOMPARE(chart.Points()[2].re, 150.0f);
    QCOMPARE(chart.Points()[2].im, 129.0f);
}

void TestSmithChart::narrowSurfaces_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("arcLabels");   // -1: not counted
    QTest::newRow("0 wide") << QSize(0, 300) << 0;
    QTest::newRow("1 wide") << QSize(1, 300) << 0;
    QTest::newRow("40 wide") << QSize(40, 300) << 0;
    // The radius is half the width less 40, so it reaches zero at 80 pixels. The height takes no
    // part: a surface one pixel high still lists all twelve reactance labels.
    QTest::newRow("80 wide: radius 0") << QSize(80, 300) << 0;
    QTest::newRow("81 wide") << QSize(81, 300) << -1;
    QTest::newRow("150 wide") << QSize(150, 300) << -1;
    QTest::newRow("261 wide: no room for the R/5 labels") << QSize(261, 300) << 10;
    QTest::newRow("262 wide: all labels") << QSize(262, 300) << 12;
    QTest::newRow("1 high") << QSize(300, 1) << 12;
    QTest::newRow("2 high") << QSize(300, 2) << 12;
    QTest::newRow("0 high") << QSize(300, 0) << 0;
}

void TestSmithChart::narrowSurfaces()
{
    QFETCH(QSize, size);
    QFETCH(int, arcLabels);
    TSmithChart chart(size, 101);
    chart.SetDecimalSeparator('.');
    chart.SetData(Ring(101, 0.7f));
    chart.SetStartFreq(1e6f);
    chart.SetStopFreq(2e6f);
    for (int y = 0; y <= size.height(); y += 5)
        for (int x = 0; x <= size.width(); x += 7)
            chart.MouseMove(Qt::NoButton, Qt::NoModifier, x, y);
    if (arcLabels >= 0) {
        const auto& labels = chart.Labels();
        // Counts the reactance labels only: "0.20" has four characters and the lower ones begin
        // with a minus, while "1.000" has five and the caption more.
        const auto n = std::count_if(labels.begin(), labels.end(),
                                     [](const TChartLabel& l) { return l.text.size() == 4 || l.text.startsWith('-'); });
        QCOMPARE(int(n), arcLabels);
    }
}

void TestSmithChart::wildSamples()
{
    // Samples a damaged data file can carry: none is drawn, none crashes the search.
    TSmithChart chart(QSize(300, 500), 101);
    PrepareChart(chart);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 3e38 is a finite float, but scaled by R = 110 it leaves the range of both float and int, so
    // a test for NaN and infinity alone would not stop it. The last sample is an ordinary one at
    // the centre, which the search must still reach past the others.
    chart.SetData(TDataFld{{nan, 0.0f}, {inf, -inf}, {3e38f, 3e38f}, {0.0f, 0.0f}});
    chart.SetStartFreq(1e6f);
    chart.SetStopFreq(2e6f);
    CursorSpy spy;
    spy.Attach(chart);
    chart.MouseMove(Qt::NoButton, Qt::NoModifier, 150, 250);
    QCOMPARE(spy.calls, 1);
    QCOMPARE(spy.re, 0.0f);
    QCOMPARE(PixelAt(chart.Image(), 150, 250), kRed);   // the marker's centre
}

namespace {

// A chart of 101 samples on a ring of |G| = 0.5 with a 1 to 101 MHz range.
struct RingChart {
    TSmithChart chart{QSize(300, 500), 101};
    CursorSpy spy;
    explicit RingChart(float radius = 0.5f)
    {
        PrepareRing(chart, radius);
        // The chart keeps a pointer to spy, so a RingChart must stay where it was built; a copy
        // would go on reporting to the first one's spy.
        spy.Attach(chart);
    }
    QPoint At(int i) const
    {
        // Positions are whole pixels stored as floats, so the conversion to int loses nothing.
        // They change with SetData and SetSurfaceSize, so a point must be fetched again after
        // either call.
        const TVNASample p = chart.Points()[size_t(i)];
        return QPoint(int(p.re), int(p.im));
    }
    void MoveTo(QPoint p) { chart.MouseMove(Qt::NoButton, Qt::NoModifier, p.x(), p.y()); }
};

}   // namespace

void TestSmithChart::nearestDistance_data()
{
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("found");
    QTest::newRow("on the sample") << QPoint(0, 0) << true;
    QTest::newRow("10 right") << QPoint(10, 0) << true;
    QTest::newRow("10 up") << QPoint(0, -10) << true;
    // The limit is inclusive: 6 and 8 give exactly 10 and count, while 10 and 1 give the square
    // root of 101, about 10.05, and do not.
    QTest::newRow("6, 8: exactly 10") << QPoint(6, 8) << true;
    QTest::newRow("-8, -6: exactly 10") << QPoint(-8, -6) << true;
    QTest::newRow("10, 1: 10.05") << QPoint(10, 1) << false;
    QTest::newRow("7, 8: 10.6") << QPoint(7, 8) << false;
    QTest::newRow("11 left") << QPoint(-11, 0) << false;
}

void TestSmithChart::nearestDistance()
{
    QFETCH(QPoint, offset);
    QFETCH(bool, found);
    TSmithChart chart(QSize(300, 500), 101);
    PrepareChart(chart);
    chart.SetData(TDataFld{{0.5f, 0.0f}});   // at (205, 250)
    chart.SetStartFreq(1e6f);
    chart.SetStopFreq(2e6f);
    CursorSpy spy;
    spy.Attach(chart);
    const QImage before = chart.Image();
    const QPoint at = QPoint(205, 250) + offset;
    const TNearestPoint n = chart.FindNearestPoint(at.x(), at.y());
    QCOMPARE(n.index, found ? 0 : -1);
    // The search returns the sample's own position, not the mouse's, or index -1 with (-1, -1)
    // when nothing is in reach.
    QCOMPARE(QPoint(n.x, n.y), found ? QPoint(205, 250) : QPoint(-1, -1));
    chart.MouseMove(Qt::NoButton, Qt::NoModifier, at.x(), at.y());
    QCOMPARE(spy.calls, found ? 1 : 0);
    // A miss must leave the picture untouched, and a hit must change it by drawing the marker.
    QCOMPARE(chart.Image() == before, !found);
}

void TestSmithChart::laterIndexWins()
{
    TSmithChart chart(QSize(300, 500), 101);
    PrepareChart(chart);
    chart.SetData(TDataFld{{0.5f, 0.0f}, {0.501f, 0.0f}, {0.2f, 0.0f}});   // 0 and 1 share (205, 250)
    chart.SetStartFreq(1e6f);
    chart.SetStopFreq(2e6f);
    CursorSpy spy;
    spy.Attach(chart);
    // 0.501 * 110 = 55.11 rounds to the same 55 as the first sample, so both are equally near and
    // the higher index is taken.
    QCOMPARE(chart.FindNearestPoint(205, 250).index, 1);
    chart.MouseMove(Qt::NoButton, Qt::NoModifier, 206, 251);
    QCOMPARE(spy.re, 0.501f);
    // With no points there is nothing to search, and the result is the same -1 as for a miss.
    TSmithChart empty(QSize(300, 500), 0);
    QCOMPARE(empty.FindNearestPoint(150, 250).index, -1);
}

void TestSmithChart::buttonsAndModifiers_data()
{
    QTest::addColumn<Qt::MouseButtons>("buttons");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("fires");
    QTest::newRow("free") << Qt::MouseButtons() << Qt::KeyboardModifiers() << true;
    QTest::newRow("left button") << Qt::MouseButtons(Qt::LeftButton) << Qt::KeyboardModifiers() << false;
    QTest::newRow("right button") << Qt::MouseButtons(Qt::RightButton) << Qt::KeyboardModifiers() << false;
    QTest::newRow("middle button") << Qt::MouseButtons(Qt::MiddleButton) << Qt::KeyboardModifiers() << false;
    QTest::newRow("shift") << Qt::MouseButtons() << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
    QTest::newRow("ctrl") << Qt::MouseButtons() << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    QTest::newRow("alt") << Qt::MouseButtons() << Qt::KeyboardModifiers(Qt::AltModifier) << false;
    // The keypad flag tells where a key sits rather than that a modifier is held, so it must not
    // block the cursor as Shift, Ctrl and Alt do.
    QTest::newRow("keypad flag is no key held")
        << Qt::MouseButtons() << Qt::KeyboardModifiers(Qt::KeypadModifier) << true;
}

void TestSmithChart::buttonsAndModifiers()
{
    QFETCH(Qt::MouseButtons, buttons);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, fires);
    RingChart r;
    const QImage before = r.chart.Image();
    const QPoint p = r.At(20);
    r.chart.MouseMove(buttons, modifiers, p.x(), p.y());
    // Callback, picture and stored marker must agree: a move that is refused leaves all three as
    // they were.
    QCOMPARE(r.spy.calls, fires ? 1 : 0);
    QCOMPARE(r.chart.Image() == before, !fires);
    QCOMPARE(r.chart.CursorSaved(), fires);
}

void TestSmithChart::frequencyOfIndex_data()
{
    QTest::addColumn<float>("start");
    QTest::addColumn<float>("stop");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::addColumn<float>("freq");   // negative: the cursor does not fire
    QTest::newRow("index 50 of 1..101 MHz") << 1e6f << 101e6f << 101 << 50 << 51e6f;
    QTest::newRow("first") << 1e6f << 101e6f << 101 << 0 << 1e6f;
    QTest::newRow("last") << 1e6f << 101e6f << 101 << 100 << 101e6f;
    // The step is (stop - start) / (count - 1), here 149 MHz / 149 = 1 MHz, so index 100 reads 1 +
    // 100 = 101 MHz. The count comes from SetPointCount, even though the data set afterwards has
    // only 101 samples.
    QTest::newRow("count 150 from a file") << 1e6f << 150e6f << 150 << 100 << 101e6f;
    QTest::newRow("count 2") << 1e6f << 101e6f << 2 << 1 << 101e6f;
    // A count of 1 or less has no step to divide by, so every index reads the start frequency.
    QTest::newRow("count 1: no step") << 5e6f << 101e6f << 1 << 50 << 5e6f;
    QTest::newRow("count 0: no step") << 5e6f << 101e6f << 0 << 50 << 5e6f;
    QTest::newRow("count -3") << 5e6f << 101e6f << -3 << 50 << 5e6f;
    QTest::newRow("start zero") << 0.0f << 101e6f << 101 << 50 << -1.0f;
    QTest::newRow("stop zero") << 1e6f << 0.0f << 101 << 50 << -1.0f;
    QTest::newRow("start negative") << -1e6f << 101e6f << 101 << 50 << -1.0f;
}

void TestSmithChart::frequencyOfIndex()
{
    QFETCH(float, start);
    QFETCH(float, stop);
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(float, freq);
    RingChart r;
    r.chart.SetPointCount(count);
    QCOMPARE(r.chart.Data().size(), size_t(std::max(count, 0)));
    // This must follow SetPointCount, which resizes the data: with a count of 2, At(50) would
    // otherwise read past the end. SetData leaves the count used for the frequency step alone.
    r.chart.SetData(Ring(101, 0.5f));
    r.chart.SetStartFreq(start);
    r.chart.SetStopFreq(stop);
    r.MoveTo(r.At(index));
    QCOMPARE(r.spy.calls, freq < 0 ? 0 : 1);
    if (freq >= 0) {
        QCOMPARE(r.spy.freq, freq);
        QCOMPARE(r.spy.re, r.chart.Data()[size_t(index)].re);
        QCOMPARE(r.spy.im, r.chart.Data()[size_t(index)].im);
    }
}

void TestSmithChart::zeroCoordinateNeverFires()
{
    TSmithChart chart(QSize(300, 500), 101);
    PrepareChart(chart);
    // (0, 250) and (150, 0): found by the search, but never a cursor position.
    chart.SetData(TDataFld{{-150.0f / 110.0f, 0.0f}, {0.0f, 250.0f / 110.0f}});
    chart.SetStartFreq(1e6f);
    chart.SetStopFreq(2e6f);
    CursorSpy spy;
    spy.Attach(chart);
    QCOMPARE(chart.FindNearestPoint(0, 250).index, 0);
    QCOMPARE(chart.FindNearestPoint(150, 0).index, 1);
    chart.MouseMove(Qt::NoButton, Qt::NoModifier, 0, 250);
    chart.MouseMove(Qt::NoButton, Qt::NoModifier, 150, 0);
    // The mouse is off the border here, but the nearest sample is still (0, 250), about 3.6 pixels
    // away. What blocks the callback is the zero in the sample's coordinate, not in the mouse's.
    chart.MouseMove(Qt::NoButton, Qt::NoModifier, 3, 252);
    QCOMPARE(spy.calls, 0);
}

void TestSmithChart::markerLeavesNoTrace()
{
    RingChart r;
    const QImage before = r.chart.Image().copy();
    const QPoint a = r.At(10);
    r.MoveTo(a + QPoint(2, -1));
    QCOMPARE(r.spy.calls, 1);
    QCOMPARE(r.chart.CursorSaved(), true);
    // The mouse was 2 pixels right and 1 up, yet the marker sits on the sample itself.
    QCOMPARE(QPoint(r.chart.CursorX(), r.chart.CursorY()), a);
    const QImage& img = r.chart.Image();
    QCOMPARE(PixelAt(img, a.x(), a.y()), kRed);
    QCOMPARE(PixelAt(img, a.x() + 4, a.y()), kRed);
    QCOMPARE(PixelAt(img, a.x(), a.y() - 3), kRed);
    // The marker may only touch the 10 by 10 square that is saved, from 5 left of and above the
    // sample to 4 right of and below it; a pixel drawn outside would never be restored.
    QVERIFY(StoreBox(a).contains(DiffBox(before, img)));

    const QPoint b = r.At(60);
    r.MoveTo(b);
    QCOMPARE(r.spy.re, r.chart.Data()[60].re);
    // Samples 10 and 60 lie almost opposite each other on the ring, so their squares cannot
    // overlap. A difference confined to the new square means the old one was restored in full.
    QVERIFY(StoreBox(b).contains(DiffBox(before, img)));
    // Far from every sample: nothing happens, the marker stays.
    const QImage withMarker = img.copy();
    r.MoveTo(QPoint(20, 20));
    QCOMPARE(r.spy.calls, 2);
    QCOMPARE(img, withMarker);
}

void TestSmithChart::undrawnSampleIsSelectable()
{
    TSmithChart chart(QSize(300, 500), 101);
    PrepareChart(chart);
    chart.SetData(TDataFld{{1.03f, 0.0f}, {0.5f, 0.0f}});   // (263, 250) undrawn, (205, 250)
    chart.SetStartFreq(1e6f);
    chart.SetStopFreq(2e6f);
    CursorSpy spy;
    spy.Attach(chart);
    // Nothing remembered yet: the marker goes to (0, 0) and nothing is stored.
    chart.MouseMove(Qt::NoButton, Qt::NoModifier, 263, 250);
    QCOMPARE(spy.calls, 1);
    QCOMPARE(spy.re, 1.03f);
    QVERIFY(!chart.CursorSaved());
    QCOMPARE(PixelAt(chart.Image(), 0, 0), kRed);

    chart.MouseMove(Qt::NoButton, Qt::NoModifier, 205, 250);
    QVERIFY(chart.CursorSaved());
    const QImage onDrawn = chart.Image().copy();
    // Back to the undrawn sample: the readout follows, the marker stays put.
    chart.MouseMove(Qt::NoButton, Qt::NoModifier, 262, 251);
    QCOMPARE(spy.calls, 3);
    // The callback fires for an undrawn sample as well, so the reported values and the marker can
    // belong to different samples.
    QCOMPARE(spy.re, 1.03f);
    QCOMPARE(QPoint(chart.CursorX(), chart.CursorY()), QPoint(205, 250));
    QCOMPARE(chart.Image(), onDrawn);
}

void TestSmithChart::repaintKeepsCursorButNotStalePixels()
{
    RingChart r;
    const QPoint a = r.At(10);
    r.MoveTo(a);
    r.chart.SetData(Ring(101, 0.8f));
    RingChart fresh(0.8f);
    QCOMPARE(r.chart.Image(), fresh.chart.Image());   // the repaint wiped the marker
    QVERIFY(r.chart.CursorSaved());
    QCOMPARE(QPoint(r.chart.CursorX(), r.chart.CursorY()), a);
    // The next step pastes back what is under the old position now, not the
    // old curve.
    const QPoint b = r.At(30);
    r.MoveTo(b);
    QVERIFY(StoreBox(b).contains(DiffBox(fresh.chart.Image(), r.chart.Image())));
    // A new surface size too.
    r.chart.SetSurfaceSize(QSize(400, 400));
    RingChart other(0.8f);
    // The reference chart gets the same data and size but never a cursor, so the only allowed
    // difference is the marker at its new place.
    other.chart.SetSurfaceSize(QSize(400, 400));
    r.MoveTo(r.At(70));
    QVERIFY(StoreBox(r.At(70)).contains(DiffBox(other.chart.Image(), r.chart.Image())));
}

void TestSmithChart::forgetCursor()
{
    RingChart r;
    const QPoint a = r.At(10);
    r.MoveTo(a);
    r.chart.ForgetCursor();
    QVERIFY(!r.chart.CursorSaved());
    // Only the stored flag is cleared; the coordinates keep their last values, so they mean
    // nothing without a look at CursorSaved().
    QCOMPARE(QPoint(r.chart.CursorX(), r.chart.CursorY()), a);
    r.MoveTo(r.At(60));
    QCOMPARE(PixelAt(r.chart.Image(), a.x(), a.y()), kRed);   // nothing was pasted back
    QVERIFY(r.chart.CursorSaved());
}

void TestSmithChart::textColourWaitsForRepaint()
{
    TSmithChart chart(QSize(300, 500), 101);
    const QImage before = chart.Image().copy();
    chart.SetTextColor(kBlue);
    QCOMPARE(chart.Image(), before);
    // The labels are already on, so this changes no setting, yet it redraws the chart and so
    // brings in the waiting text colour.
    chart.SetShowText(true);
    QVERIFY(chart.Image() != before);
}

void TestSmithChart::coloursAtOnce()
{
    TSmithChart one(QSize(300, 500), 101), all(QSize(300, 500), 101);
    for (TSmithChart* c : {&one, &all})
        c->SetData(Ring(101, 0.5f));
    one.SetCurveColor(kGreen);
    one.SetBackColor(kBlack);
    one.SetTextColor(kWhite);
    // A setter that redraws has to come after SetTextColor; with SetTextColor last, the labels
    // would keep their old colour and the two pictures would differ.
    one.SetGridColor(kBlue);
    one.SetCursorColor(kRed);
    // Five different colours in the order curve, background, text, grid, cursor, so that two
    // swapped arguments would show.
    all.SetColors(kGreen, kBlack, kWhite, kBlue, kRed);
    QCOMPARE(all.Image(), one.Image());
    QCOMPARE(all.CurveColor(), kGreen);
    QCOMPARE(all.TextColor(), kWhite);
    QCOMPARE(all.CursorColor(), kRed);
}

void TestSmithChart::impedance_data()
{
    QTest::addColumn<double>("re");
    QTest::addColumn<double>("im");
    QTest::addColumn<double>("R");
    QTest::addColumn<double>("X");
    QTest::addColumn<double>("Rp");
    QTest::addColumn<double>("Xp");
    QTest::newRow("matched") << 0.0 << 0.0 << 50.0 << 0.0 << 50.0 << 0.0;
    QTest::newRow("0.2") << 0.2 << 0.0 << 75.0 << 0.0 << 75.0 << 0.0;
    // Z = 50 * (1 + G) / (1 - G) gives 30 + 40j for G = 0.5j. The parallel pair is (R * R + X * X)
    // divided by R and by X: 2500 / 30 = 83.3 and 2500 / 40 = 62.5.
    QTest::newRow("0.5j") << 0.0 << 0.5 << 30.0 << 40.0 << 250.0 / 3.0 << 62.5;
    QTest::newRow("-0.5j") << 0.0 << -0.5 << 30.0 << -40.0 << 250.0 / 3.0 << -62.5;
    QTest::newRow("short") << -1.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    // G = 1 would divide by zero, so a huge finite value stands for the open circuit: 50 * 1e99 =
    // 5e100 for R and X, and twice that for the parallel pair.
    QTest::newRow("open: 1e99 scaled") << 1.0 << 0.0 << 5e100 << 5e100 << 1e101 << 1e101;
}

void TestSmithChart::impedance()
{
    QFETCH(double, re);
    QFETCH(double, im);
    QFETCH(double, R);
    QFETCH(double, X);
    QFETCH(double, Rp);
    QFETCH(double, Xp);
    // No row expects -1, so an output the function fails to write shows up as a mismatch.
    double r = -1, x = -1, rp = -1, xp = -1;
    TSmithChart::ImpedanceFromReflection(re, im, r, x, rp, xp);
    // The tolerance is relative for large values, as 1e101 needs, and absolute below 1, so that an
    // expected zero accepts a tiny rounding error.
    auto near = [](double got, double want) { return std::fabs(got - want) <= 1e-9 * std::max(1.0, std::fabs(want)); };
    QVERIFY2(near(r, R), qPrintable(QString::number(r)));
    QVERIFY2(near(x, X), qPrintable(QString::number(x)));
    QVERIFY2(near(rp, Rp), qPrintable(QString::number(rp)));
    QVERIFY2(near(xp, Xp), qPrintable(QString::number(xp)));
}

#include "test_smith_chart.moc"

int RunSmithChartTests(int argc, char** argv)
{
    TestSmithChart t;
    // qExec returns the number of failed tests, so zero means that all passed.
    return QTest::qExec(&t, argc, argv);
}
