/*
 * Lays out and draws a graph on a QPainter: axes with round tick steps, grid lines, a caption, a
 * legend and curves cut to the plot area. A drawing starts with BeginDraw, which resets the
 * object, then GraphRegion sets the plot area and the axes store the ranges that map values to
 * pixels; curves come last and need both scales. Each new vertical axis replaces the vertical
 * scale, so curves follow the one drawn last. Short curves are drawn segment by segment, long ones
 * as filled spans per pixel column.
 */
#include "plots/xygraph.h"

#include "data/numfmt.h"
#include "plots/curvespans.h"
#include "plots/logaxis.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QLocale>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace xygraph_detail {

namespace {
// Step = mantissa (1, 2 or 5) x 10^exponent.
void SplitStep(double step, int& mantissa, int& exponent)
{
    // The small addition keeps a logarithm that comes out just under a whole number from dropping
    // a decade. For step 0.2 the exponent is -1 and the mantissa 0.2 / 0.1 = 2. The step has to be
    // above 0.
    exponent = static_cast<int>(std::floor(std::log10(step) + 1e-9));
    const double m = step / std::pow(10.0, exponent);
    // The limits lie well between 1, 2 and 5, so rounding in the division cannot pick the wrong
    // mantissa.
    mantissa = m > 3.5 ? 5 : (m > 1.5 ? 2 : 1);
}

double MakeStep(int mantissa, int exponent)
{
    // Negative powers divided rather than multiplied keep 0.1, 0.2, 0.5 exact to the last bit.
    return exponent >= 0 ? mantissa * std::pow(10.0, exponent) : mantissa / std::pow(10.0, -exponent);
}

// Index range of the multiples of step inside lo..hi, forgiving rounding at the ends.
bool MultipleRange(double lo, double hi, double step, double& first, double& last)
{
    // In floating point 0.3 / 0.1 comes out just below 3, and without the tolerance the tick at
    // 0.3 would be lost. The indices stay doubles so that a huge range cannot overflow an integer.
    first = std::ceil(lo / step - 1e-9);
    last = std::floor(hi / step + 1e-9);
    return std::isfinite(first) && std::isfinite(last) && last >= first;
}
}   // namespace

// Finds the largest step of the form 1, 2 or 5 times a power of ten that does not exceed limit,
// which must be positive: 30 gives 20, and 0.7 gives 0.5.
double StepAtOrBelow(double limit)
{
    const int e = static_cast<int>(std::floor(std::log10(limit)));
    for (int m : {5, 2, 1}) {
        const double s = MakeStep(m, e);
        if (s <= limit * (1.0 + 1e-12))
            return s;
    }
    // A fallback for an exponent rounded one too high, where even 1 x 10^e exceeds the limit.
    return MakeStep(5, e - 1);
}

// Walks down the sequence 10, 5, 2, 1, 0.5; from a mantissa of 1 it moves to 5 in the decade
// below.
double NextFinerStep(double step)
{
    int m = 1, e = 0;
    SplitStep(step, m, e);
    if (m == 5)
        return MakeStep(2, e);
    if (m == 2)
        return MakeStep(1, e);
    return MakeStep(5, e - 1);
}

int StepDecimals(double step)
{
    int m = 1, e = 0;
    SplitStep(step, m, e);
    // A step of 0.5 has exponent -1 and needs one decimal; 20 has exponent 1 and needs none.
    return std::clamp(-e, 0, 15);
}

// Divides a major step into round parts: 50 into five of 10, 20 into four of 5, and 10 into five
// of 2.
double MinorStep(double step)
{
    int m = 1, e = 0;
    SplitStep(step, m, e);
    if (m == 5)
        return MakeStep(1, e);
    if (m == 2)
        return MakeStep(5, e - 1);
    return MakeStep(2, e - 1);
}

int TicksInside(double lo, double hi, double step)
{
    double first = 0.0, last = 0.0;
    if (!MultipleRange(lo, hi, step, first, last))
        return 0;
    // Capped while still a double, because converting a larger value to int could overflow.
    return static_cast<int>(std::min(last - first + 1.0, 1e6));
}

// For -60..0 with step 20 the majors are -60, -40, -20 and 0. The minor step is 5, every fourth
// one falls on a major, and 9 minor ticks remain.
TTickSet MakeTicks(double lo, double hi, double step)
{
    TTickSet t;
    t.step = step;
    t.minorStep = MinorStep(step);
    t.decimals = StepDecimals(step);
    double first = 0.0, last = 0.0;
    // A range that would give too many ticks returns empty lists, with the step and decimals still
    // filled in.
    if (!MultipleRange(lo, hi, step, first, last) || last - first > 1e5)
        return t;
    // Each tick is computed from its index, so rounding errors do not add up along the axis.
    for (double k = first; k <= last; k += 1.0)
        t.majors.push_back(k * step);
    // Minor ticks counted in minor steps; every ratio-th one is a major tick.
    const long long ratio = std::llround(step / t.minorStep);
    double mFirst = 0.0, mLast = 0.0;
    if (ratio > 0 && MultipleRange(lo, hi, t.minorStep, mFirst, mLast) && mLast - mFirst <= 1e6) {
        for (double m = mFirst; m <= mLast; m += 1.0) {
            // For ticks below zero the remainder can be negative, but it is 0 exactly on the
            // multiples, so the test holds on both sides of zero.
            if (static_cast<long long>(m) % ratio != 0)
                t.minors.push_back(m * t.minorStep);
        }
    }
    return t;
}

}   // namespace xygraph_detail

TTickSet ChooseTicks(double lo, double hi, double pixelLength, double minSpacing)
{
    // Gives each label a size of 0, where the axes pass the measured width or height of the text.
    return ChooseTicks(lo, hi, pixelLength, minSpacing, [](double, int) { return 0.0; });
}

QString TickLabel(double value, int decimals, QChar decimalPoint)
{
    // A decimal sign outside Latin-1 converts to 0 and is replaced by a point, because the
    // formatter takes a single char.
    const char sep = decimalPoint.toLatin1() ? decimalPoint.toLatin1() : '.';
    return QString::fromStdString(FormatFixed(value, decimals, 0, sep));
}

namespace {

// Labels start kMajorTick + kLabelGap = 9 pixels from the axis. KeepLabelsInside reserves room
// with the same constants as the axis drawing, so they have to be changed together.
constexpr int kMajorTick = 6;
constexpr int kMinorTick = 3;
constexpr int kLabelGap = 3;        // between tick end and label
constexpr int kTitleGap = 5;        // between vertical axis top and its title
constexpr int kCaptionOffset = 4;   // caption top below the graph region's top

// One row of the pattern: 4 drawn, 4 left out, or 1 drawn in 8.
QBrush LinePattern(const QColor& color, bool dashed)
{
    // The row is tiled as a brush. DrawGridLine also reads it back to work out dash lengths, so
    // the drawn pixels have to stay together at its start.
    QImage row(8, 1, QImage::Format_ARGB32_Premultiplied);
    row.fill(Qt::transparent);
    const QRgb c = color.rgba();
    for (int i = 0; i < (dashed ? 4 : 1); ++i)
        row.setPixel(i, 0, c);
    return QBrush(row);
}

bool Finite(double v)
{
    return std::isfinite(v);
}

// An axis line or tick from one pixel to another, both included, filled like
// the grid lines: one pixel of the pane wide on any screen.
void Rule(QPainter& p, const QColor& color, int x0, int y0, int x1, int y1)
{
    // The ends may come in either order, as ticks on the left axis run leftwards: from column 30
    // to 24 fills the 7 columns 24..30.
    p.fillRect(QRect(QPoint(std::min(x0, x1), std::min(y0, y1)), QPoint(std::max(x0, x1), std::max(y0, y1))), color);
}

// Liang-Barsky: cuts the segment to the rectangle; false when nothing is left.
// An end cut at an edge is put on that edge exactly: with values far beyond the
// axes, x0 + t * dx would lose the few pixels that lie inside.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double left, double top, double right, double bottom)
{
    // The segment is start + t * (dx, dy), and each edge narrows the range t0..t1. For (0, 5) to
    // (20, 5) and columns 5..10, the left edge raises t0 to 0.25 and the right edge lowers t1 to
    // 0.5, which leaves (5, 5) to (10, 5).
    const double dx = x1 - x0, dy = y1 - y0;
    double t0 = 0.0, t1 = 1.0;
    int edge0 = -1, edge1 = -1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
    const double edgeValue[4] = {left, right, top, bottom};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge: it is either wholly outside or not limited by
        // it. A segment of no length takes this path for all four edges.
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double r = q[i] / p[i];
        // A negative p means the line enters through this edge, so the start can move later; a
        // positive one means it leaves, so the end can move earlier.
        if (p[i] < 0.0) {
            if (r > t1)
                return false;
            if (r > t0) {
                t0 = r;
                edge0 = i;
            }
        } else {
            if (r < t0)
                return false;
            if (r < t1) {
                t1 = r;
                edge1 = i;
            }
        }
    }
    auto place = [&](double t, int edge, double& x, double& y) {
        x = std::clamp(x0 + t * dx, left, right);
        y = std::clamp(y0 + t * dy, top, bottom);
        if (edge == 0 || edge == 1)
            x = edgeValue[edge];
        else if (edge == 2 || edge == 3)
            y = edgeValue[edge];
    };
    // Both ends are computed before either is written back, since place reads x0 and y0 through
    // references.
    double nx0 = x0, ny0 = y0, nx1 = x1, ny1 = y1;
    place(t0, edge0, nx0, ny0);
    place(t1, edge1, nx1, ny1);
    x0 = nx0;
    y0 = ny0;
    x1 = nx1;
    y1 = ny1;
    return true;
}

}   // namespace

// Starts a new drawing. An inactive painter is allowed: size, font and decimal sign are still set,
// so the layout can be measured while the drawing calls do nothing.
void TXYGraph::BeginDraw(QPainter& painter, int width, int height, const QColor& background, const QColor& penColor,
                         double textScale, bool clear)
{
    *this = TXYGraph();
    m_painter = painter.isActive() ? &painter : nullptr;
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // At least 1 point, because Qt refuses a point size of 0 or less.
    m_font.setPointSize(std::max(1, static_cast<int>(std::lround(8.0 * textScale))));
    const QString dp = QLocale().decimalPoint();
    m_decimalPoint = dp.isEmpty() ? QLatin1Char('.') : dp.front();
    if (!m_painter || m_width == 0 || m_height == 0)
        return;
    // Without antialiasing one-pixel lines stay sharp; clipping left over from earlier painting
    // would cut the background fill.
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    m_painter->setClipping(false);
    if (clear) {
        m_painter->fillRect(0, 0, m_width, m_height, background);
        // The outline as four strips, so that even a 1-pixel surface gets it.
        m_painter->fillRect(0, 0, m_width, 1, penColor);
        m_painter->fillRect(0, m_height - 1, m_width, 1, penColor);
        m_painter->fillRect(0, 0, 1, m_height, penColor);
        m_painter->fillRect(m_width - 1, 0, 1, m_height, penColor);
    }
    m_painter->setFont(m_font);
}

// Works out both rectangles from fractions of the surface without touching the object.
void TXYGraph::RegionFor(int width, int height, double xFrom, double xTo, double yFrom, double yTo, int insetLeft,
                         int insetRight, int insetTop, int insetBottom, QRect& region, QRect& plot)
{
    const int x0 = static_cast<int>(std::lround(xFrom * width));
    // The last column is inclusive, hence the minus 1: on 400 pixels a region ending at 0.5 stops
    // at column 199, and one starting at 0.5 begins at 200.
    const int x1 = static_cast<int>(std::lround(xTo * width)) - 1;
    const int y0 = static_cast<int>(std::lround(yFrom * height));
    const int y1 = static_cast<int>(std::lround(yTo * height)) - 1;
    region = QRect(QPoint(x0, y0), QPoint(x1, y1));
    // On a small surface the insets can push the edges past each other; HasPlotArea catches that
    // before drawing.
    plot = QRect(QPoint(x0 + insetLeft, y0 + insetTop), QPoint(x1 - insetRight, y1 - insetBottom));
}

void TXYGraph::GraphRegion(double xFrom, double xTo, double yFrom, double yTo, int insetLeft, int insetRight,
                           int insetTop, int insetBottom)
{
    RegionFor(m_width, m_height, xFrom, xTo, yFrom, yTo, insetLeft, insetRight, insetTop, insetBottom, m_region,
              m_plot);
}

void TXYGraph::EndLines()
{
    if (m_lineReady && m_painter)
        m_painter->setClipping(false);
    m_lineReady = false;
}

bool TXYGraph::HasPlotArea() const
{
    // Needs two columns and two rows, so that the edges differ and the range maps onto a real
    // length. A graph that is just measuring has no painter and fails here too.
    return m_painter && m_plot.right() - m_plot.left() >= 1 && m_plot.bottom() - m_plot.top() >= 1;
}

double TXYGraph::MapX(double x) const
{
    return m_plot.left() + AxisFraction(x, m_xMin, m_xMax, m_xLog) * (m_plot.right() - m_plot.left());
}

double TXYGraph::MapY(double y) const
{
    // Rows grow downwards, so the minimum maps to the bottom. With -60..0 over rows 55..249, -15
    // lies at 249 - 0.75 * 194 = 103.5. The two ends must differ, which StartAxis checks.
    return m_plot.bottom() - (y - m_yMin) / (m_yMax - m_yMin) * (m_plot.bottom() - m_plot.top());
}

double TXYGraph::MinTickSpacing() const
{
    // Follows the font: a text height of 16 pixels asks for at least 35.2 pixels between ticks.
    return 2.2 * QFontMetrics(m_font).height();
}

// Refuses ranges that cannot be mapped, including finite ends so far apart that their difference
// overflows. The caller then returns before storing anything, so an earlier scale stays in force.
bool TXYGraph::StartAxis(double min, double max)
{
    if (!HasPlotArea() || !Finite(min) || !Finite(max) || min == max || !Finite(max - min))
        return false;
    EndLines();
    return true;
}

// Moves one side of the plot area inwards if the widest tick label would not fit beside it. It
// needs font measurements but no painter, so it also works for a layout without drawing.
void TXYGraph::KeepLabelsInside(Side side, double min, double max)
{
    if (!Finite(min) || !Finite(max) || min == max || m_plot.bottom() - m_plot.top() < 1)
        return;
    const QFontMetrics fm(m_font);
    const int textHeight = fm.height();
    // The ticks VerticalAxis will choose: they depend on the height only.
    const TTickSet ticks = ChooseTicks(min, max, m_plot.bottom() - m_plot.top(), MinTickSpacing(),
                                       [textHeight](double, int) { return textHeight; });
    int widest = 0;
    for (double v : ticks.majors)
        widest = std::max(widest, fm.horizontalAdvance(TickLabel(v, ticks.decimals, m_decimalPoint)));
    if (widest == 0)
        return;
    const int room = kMajorTick + kLabelGap + widest;   // from the axis to the label's far end
    // One pixel stays free for the outline. With a widest label of 30 the room is 39, so the left
    // edge is at column 40 or beyond; a plot that already has the space is not moved.
    if (side == Side::Left)
        m_plot.setLeft(std::max(m_plot.left(), 1 + room));
    else
        m_plot.setRight(std::min(m_plot.right(), m_width - 2 - room));
}

namespace {
// Major ticks in the order they appear on screen (left to right, bottom to top).
std::vector<double> ScreenOrder(const TTickSet& ticks, bool reversed)
{
    // The overlap checks compare a label with the last one written, so ticks have to come in
    // screen order. On an axis whose min is above its max that is descending.
    std::vector<double> majors = ticks.majors;
    if (reversed)
        std::reverse(majors.begin(), majors.end());
    return majors;
}
}   // namespace

void TXYGraph::FrequencyAxis(const QColor& color, const QString& title, double min, double max)
{
    if (!StartAxis(min, max))
        return;
    // The range and the log choice below must be stored before the first MapX call, as the ticks
    // are placed through them.
    m_xMin = min;
    m_xMax = max;
    m_xScale = true;

    QPainter& p = *m_painter;
    const QFontMetrics fm(m_font);
    const int left = m_plot.left(), right = m_plot.right(), bottom = m_plot.bottom();
    const QChar dp = m_decimalPoint;
    // A range unsuited to a log scale turns the flag off, and the curves drawn later follow the
    // same linear scale through MapX.
    m_xLog = m_xLog && LogScaleFits(min, max);
    const TTickSet ticks = m_xLog ? LogTicks(std::min(min, max), std::max(min, max))
                                  : ChooseTicks(min, max, right - left, MinTickSpacing(),
                                                [&fm, dp](double v, int decimals) {
                                                    return fm.horizontalAdvance(TickLabel(v, decimals, dp));
                                                });
    if (m_xLog) {
        QPen grid(color, 0, Qt::DotLine);
        p.setPen(grid);
        for (double v : LogDecades(std::min(min, max), std::max(min, max))) {
            const int x = static_cast<int>(std::lround(MapX(v)));
            // A decade on an edge of the plot is left out, as the vertical axis lines stand there.
            if (x > left && x < right)
                p.drawLine(x, m_plot.top() + 1, x, bottom - 1);
        }
    }

    // The pen is for the label text; axis line and ticks are filled rectangles and take their
    // colour directly.
    p.setPen(QPen(color, 0));
    Rule(p, color, left, bottom, right, bottom);
    for (double v : ticks.minors) {
        const int x = static_cast<int>(std::lround(MapX(v)));
        Rule(p, color, x, bottom, x, bottom + kMinorTick);
    }
    const int labelTop = bottom + kMajorTick + kLabelGap;
    int lastLabelRight = std::numeric_limits<int>::min();
    for (double v : ScreenOrder(ticks, min > max)) {
        const int x = static_cast<int>(std::lround(MapX(v)));
        Rule(p, color, x, bottom, x, bottom + kMajorTick);
        const QString label = TickLabel(v, m_xLog ? LogTickDecimals(v) : ticks.decimals, dp);
        const int w = fm.horizontalAdvance(label);
        const int lx = x - w / 2;
        // If the previous label ends at 100, the next has to start at 103 or later. A label that
        // does not fit is dropped, but its tick is already drawn.
        if (lx <= lastLabelRight + 2)
            continue;   // never write over the previous label
        m_labels.emplace_back(lx, labelTop, w, fm.height());
        p.drawText(m_labels.back(), Qt::AlignCenter, label);
        lastLabelRight = lx + w;
    }
    if (!title.isEmpty()) {
        const int titleTop = labelTop + fm.height() + 2;
        p.drawText(QRect(left, titleTop, right - left + 1, fm.height()), Qt::AlignHCenter | Qt::AlignTop, title);
    }
}

void TXYGraph::DrawGridLine(int y, const QBrush& pattern)
{
    // Between the axis lines; the pattern starts at the left end of every line.
    const int x0 = m_plot.left() + 1;
    // Stops one column short of the right axis line, as the start lies one column after the left
    // one.
    const int w = m_plot.right() - x0;
    if (w <= 0)
        return;
    // The raster engine repeats the brush from its origin, so setting the origin to x0 gives all
    // rows the same phase.
    if (m_painter->paintEngine() && m_painter->paintEngine()->type() == QPaintEngine::Raster) {
        m_painter->setBrushOrigin(x0, 0);
        m_painter->fillRect(QRect(x0, y, w, 1), pattern);
        return;
    }
    // A vector picture (SVG) drops a texture brush: the same pattern as a dashed line.
    const QImage row = pattern.textureImage();
    // Counts the drawn pixels at the start of the row: the dashed pattern gives 4 on and 4 off,
    // the dotted one 1 on and 7 off. The pen is 1 wide, so dash units equal pixels.
    int on = 0;
    while (on < row.width() && qAlpha(row.pixel(on, 0)) != 0)
        ++on;
    if (on == 0)
        return;
    QPen pen(row.pixelColor(0, 0), 1.0, Qt::SolidLine, Qt::FlatCap);
    if (on < row.width())
        pen.setDashPattern({qreal(on), qreal(row.width() - on)});
    m_painter->save();
    m_painter->setPen(pen);
    // Half a pixel down centres the line on the row that the raster path would fill.
    m_painter->drawLine(QPointF(x0, y + 0.5), QPointF(x0 + w, y + 0.5));
    m_painter->restore();
}

void TXYGraph::VerticalAxis(const QColor& color, const QString& title, Side side, double min, double max, bool grid)
{
    if (!StartAxis(min, max))
        return;
    m_yMin = min;
    m_yMax = max;
    m_yScale = true;

    QPainter& p = *m_painter;
    const QFontMetrics fm(m_font);
    const int top = m_plot.top(), bottom = m_plot.bottom();
    const int x = side == Side::Left ? m_plot.left() : m_plot.right();
    // The sign turns the ticks outwards: left of the left axis, right of the right one.
    const int out = side == Side::Left ? -1 : 1;
    const int textHeight = fm.height();
    // Has to match the call in KeepLabelsInside, or the room reserved there would belong to other
    // labels.
    const TTickSet ticks = ChooseTicks(min, max, bottom - top, MinTickSpacing(),
                                       [textHeight](double, int) { return textHeight; });
    auto row = [this](double v) { return static_cast<int>(std::lround(MapY(v))); };

    const QBrush dashed = LinePattern(color, true);
    if (grid) {
        const QBrush dotted = LinePattern(color, false);
        for (double v : ticks.minors)
            DrawGridLine(row(v), dotted);
        for (double v : ticks.majors)
            DrawGridLine(row(v), dashed);
    } else if (std::min(min, max) <= 0.0 && 0.0 <= std::max(min, max)) {
        // Without a full grid just the zero line is marked, provided the range holds 0, as
        // -180..180 does.
        DrawGridLine(row(0.0), dashed);
    }

    p.setPen(QPen(color, 0));
    Rule(p, color, x, top, x, bottom);
    for (double v : ticks.minors)
        Rule(p, color, x, row(v), x + out * kMinorTick, row(v));
    // Starts at the largest int so that the first label passes; each later one has to end above
    // the top of the label below it.
    int lastTop = std::numeric_limits<int>::max();   // labels go bottom to top
    for (double v : ScreenOrder(ticks, min > max)) {
        const int y = row(v);
        Rule(p, color, x, y, x + out * kMajorTick, y);
        const QString label = TickLabel(v, ticks.decimals, m_decimalPoint);
        const int w = fm.horizontalAdvance(label);
        const int ly = y - textHeight / 2;
        if (ly + textHeight >= lastTop)
            continue;
        const int lx = side == Side::Left ? x - kMajorTick - kLabelGap - w : x + kMajorTick + kLabelGap;
        m_labels.emplace_back(lx, ly, w, textHeight);
        p.drawText(m_labels.back(), Qt::AlignCenter, label);
        lastTop = ly;
    }
    if (!title.isEmpty()) {
        const int w = fm.horizontalAdvance(title);
        // Centred on the axis but kept within the outline. The inner max keeps the clamp's bounds
        // in order when the title is wider than the surface.
        const int tx = std::clamp(x - w / 2, 1, std::max(1, m_width - 1 - w));
        p.drawText(QRect(tx, top - kTitleGap - textHeight, w, textHeight), Qt::AlignCenter, title);
    }
}

void TXYGraph::Caption(const QColor& color, const QString& text)
{
    if (!HasPlotArea() || text.isEmpty())
        return;
    EndLines();
    QFont bold = m_font;
    bold.setPointSizeF(m_font.pointSizeF() * 1.2);
    bold.setBold(true);
    const QFontMetrics fm(bold);
    m_painter->setFont(bold);
    m_painter->setPen(QPen(color, 0));
    m_painter->drawText(QRect(m_plot.left(), m_region.top() + kCaptionOffset, m_plot.width(), fm.height()),
                        Qt::AlignHCenter | Qt::AlignTop, text);
    // The larger bold font is for the caption alone; text drawn later expects the normal one.
    m_painter->setFont(m_font);
    // The right end of the centred text: with the plot at 30, 315 wide, and a text of 100 this is
    // 30 + 415 / 2 = 237. Legend starts from it.
    m_captionRight = m_plot.left() + (m_plot.width() + fm.horizontalAdvance(text)) / 2;
}

void TXYGraph::Legend(std::span<const std::pair<QColor, QString>> entries)
{
    if (!HasPlotArea() || entries.empty())
        return;
    EndLines();
    m_painter->setFont(m_font);
    const QFontMetrics fm(m_font);
    const int gap = fm.horizontalAdvance(QLatin1Char(' ')) * 2;
    // Starts after the caption or the plot's middle, whichever lies further right. In that
    // example, with a gap of 8, it is 237 + 16 = 253.
    int left = std::max(m_captionRight, m_plot.left() + m_plot.width() / 2) + gap * 2;
    for (const auto& [color, name] : entries) {
        const int width = fm.horizontalAdvance(name);
        m_painter->setPen(QPen(color, 0));
        m_painter->drawText(QRect(left, m_region.top() + kCaptionOffset, width, fm.height()),
                            Qt::AlignLeft | Qt::AlignTop, name);
        left += width + gap;
    }
}

void TXYGraph::SetPenWidth(int width)
{
    // Width 0 is allowed; Qt draws such a pen one pixel wide.
    m_penWidth = std::max(width, 0);
    // Makes the next segment install a pen with the new setting; the colour and style setters do
    // the same.
    m_lineReady = false;
}

void TXYGraph::SetPenColor(const QColor& color)
{
    m_penColor = color;
    m_lineReady = false;
}

void TXYGraph::SetPenStyle(Qt::PenStyle style)
{
    m_penStyle = style;
    m_lineReady = false;
}

void TXYGraph::MoveTo(double x, double y)
{
    // Without both scales, or with a non-finite value, there is no current point, so the next
    // LineTo starts afresh instead of bridging the gap.
    if (!m_xScale || !m_yScale || !Finite(x) || !Finite(y)) {
        m_havePoint = false;
        return;
    }
    m_lastX = MapX(x);
    m_lastY = MapY(y);
    // Checked again after mapping, because a finite value can still map to a non-finite pixel
    // position.
    m_havePoint = Finite(m_lastX) && Finite(m_lastY);
}

void TXYGraph::LineTo(double x, double y)
{
    // MoveTo overwrites the last point, so the old one is saved first. For values 1, NaN, 3, 4
    // just the segment from 3 to 4 is drawn.
    const bool had = m_havePoint;
    double x0 = m_lastX, y0 = m_lastY;
    MoveTo(x, y);
    if (!had || !m_havePoint || !HasPlotArea())
        return;
    drawClipped(x0, y0, m_lastX, m_lastY);
}

void TXYGraph::Stroke(double x, double y, int halfWidth)
{
    MoveTo(x, y);
    if (!m_havePoint || !HasPlotArea())
        return;
    drawClipped(m_lastX - halfWidth, m_lastY, m_lastX + halfWidth, m_lastY);
    // Forgets the point, so that a following LineTo does not connect to the stroke.
    m_havePoint = false;
}

void TXYGraph::drawClipped(double x0, double y0, double x1, double y1)
{
    // Cut by calculation before painting, so that coordinates far outside the plot do not reach
    // the painter.
    if (!ClipSegment(x0, y0, x1, y1, m_plot.left(), m_plot.top(), m_plot.right(), m_plot.bottom()))
        return;
    QPainter& p = *m_painter;
    // Pen and clip are set once and kept for the following segments until a pen setter or EndLines
    // clears the flag.
    if (!m_lineReady) {
        // The clip keeps the pen's width inside the plot area too.
        p.setClipRect(m_plot);
        p.setPen(QPen(m_penColor, m_penWidth, m_penStyle, Qt::SquareCap, Qt::MiterJoin));
        m_lineReady = true;
    }
    p.drawLine(QLineF(x0, y0, x1, y1));
}

void TXYGraph::Polyline(std::span<const double> x, std::span<const double> y)
{
    const std::size_t n = std::min(x.size(), y.size());
    if (n == 0)
        return;
    const qreal dpr = m_painter && m_painter->device() ? m_painter->device()->devicePixelRatio() : 1.0;
    // Counts device pixels: 315 columns at a ratio of 2 make 630. Up to that many points a curve
    // is drawn as plain segments.
    const double columns = (m_plot.right() - m_plot.left() + 1) * dpr;
    if (n <= static_cast<std::size_t>(kPlainCurvePoints) || static_cast<double>(n) <= columns || !HasPlotArea()
        || !m_xScale || !m_yScale) {
        MoveTo(x[0], y[0]);
        for (std::size_t i = 1; i < n; ++i)
            LineTo(x[i], y[i]);
        return;
    }
    EndLines();
    m_havePoint = false;
    // In device pixels, so that a high-density surface gets its own detail.
    std::vector<double> px(n), py(n);
    for (std::size_t i = 0; i < n; ++i) {
        px[i] = MapX(x[i]) * dpr;
        py[i] = MapY(y[i]) * dpr;
    }
    // The first and last device pixel that a widget pixel touches: at a ratio of 1.5, pixel 3
    // covers 4.5 to 6, so device pixels 4 and 5.
    auto first = [dpr](int v) { return static_cast<int>(std::floor(v * dpr)); };
    auto last = [dpr](int v) { return static_cast<int>(std::ceil((v + 1) * dpr)) - 1; };
    const std::vector<TColumnSpan> spans = CurveSpans(px, py, m_penWidth / 2.0 * dpr, first(m_plot.left()),
                                                      last(m_plot.right()), first(m_plot.top()), last(m_plot.bottom()));
    QPainter& p = *m_painter;
    p.save();
    // Cancels the surface's own ratio, so the spans can be filled in the device pixels they were
    // computed in. The restore below puts the usual units back.
    p.setWorldTransform(QTransform::fromScale(1.0 / dpr, 1.0 / dpr));
    for (const TColumnSpan& s : spans)
        p.fillRect(QRectF(s.first, s.top, s.last - s.first + 1, s.bottom - s.top + 1), m_penColor);
    p.restore();
}
