#pragma once
// A small procedural XY chart on a QPainter: linear axes with 1-2-5 ticks,
// grids, titles, a caption and polylines clipped to the plot area. It keeps
// only the state of the drawing in progress; every drawing starts afresh.
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <span>
#include <vector>
#include <utility>

class QPainter;

// Up to this many points a curve is always joined segment by segment.
inline constexpr int kPlainCurvePoints = 200;

// Major and minor ticks of one axis, values ascending.
struct TTickSet {
    double step = 0.0;   // major step, 1, 2 or 5 times a power of ten
    double minorStep = 0.0;
    int decimals = 0;   // label decimals the step needs
    std::vector<double> majors;
    std::vector<double> minors;   // minor ticks that are not also major
};

// Ticks for the range lo..hi (either order). The major step is the finest
// 1-2-5 step whose ticks are at least minSpacing pixels apart on an axis of
// pixelLength pixels, but never so coarse that fewer than two major ticks
// fall inside the range. labelExtent, when given, tells how many pixels a
// label takes along the axis, and those extents count towards the spacing.
// An empty or non-finite range gives no ticks.
template <typename LabelExtent>
TTickSet ChooseTicks(double lo, double hi, double pixelLength, double minSpacing, LabelExtent labelExtent);
TTickSet ChooseTicks(double lo, double hi, double pixelLength, double minSpacing);

// The label of a tick value: plain decimal, no minus sign on zero.
QString TickLabel(double value, int decimals, QChar decimalPoint);

class TXYGraph {
public:
    enum class Side { Left, Right };

    // Fills the surface with the background, outlines it with a 1-pixel line
    // in penColor and resets all graph and scale state. Text is set in the
    // platform's sans face at 8 x textScale points, rounded to whole points.
    void BeginDraw(QPainter& painter, int width, int height, const QColor& background, const QColor& penColor,
                   double textScale, bool clear = true);

    // The graph region as fractions of the surface (y measured from the top),
    // and the plot area inside it as insets in pixels.
    void GraphRegion(double xFrom, double xTo, double yFrom, double yTo, int insetLeft, int insetRight, int insetTop,
                     int insetBottom);

    // Moves the plot area's edge on that side inwards where the tick labels of
    // a vertical axis over min..max would not fit between it and the surface's
    // outline, so that a narrow pane never cuts a label off. Before any axis.
    void KeepLabelsInside(Side side, double min, double max);

    // Axis along the bottom of the plot area; sets the horizontal scale. Draws
    // nothing and sets no scale when min equals max. No grid.
    void FrequencyAxis(const QColor& color, const QString& title, double min, double max);
    // The next FrequencyAxis on a log scale, with 1-2-5 labels of each decade and
    // a dotted line at each decade (where both ends are above zero). BeginDraw clears it.
    void SetLogFrequency(bool on) { m_xLog = on; }

    // Axis on one edge of the plot area; the last one drawn sets the vertical
    // scale. grid on: dashed lines at major ticks and dotted at minor ticks;
    // off: a dashed line at 0 only. An empty title draws none.
    void VerticalAxis(const QColor& color, const QString& title, Side side, double min, double max, bool grid);

    // Bold, 1.2 times the text size, centred over the plot area, its top 4
    // pixels below the top of the graph region.
    void Caption(const QColor& color, const QString& text);
    // Names of curves in their colours, side by side after the caption, on its line.
    void Legend(std::span<const std::pair<QColor, QString>> entries);

    void SetPenWidth(int width);
    void SetPenColor(const QColor& color);
    void SetPenStyle(Qt::PenStyle style);
    // In axis units; each segment is clipped to the plot area. A point with a
    // non-finite coordinate breaks the line.
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    // A whole curve in axis units, as MoveTo and LineTo draw it. Where the
    // points outnumber both kPlainCurvePoints and the plot area's pixel
    // columns, each column is filled over the height the curve takes there
    // instead: a long sweep costs what the width costs and keeps every peak.
    void Polyline(std::span<const double> x, std::span<const double> y);
    // A level stroke halfWidth pixels either side of a point in axis units,
    // for what holds at one frequency only and would draw as a line of no length.
    void Stroke(double x, double y, int halfWidth);

    // Pixel geometry of the current drawing, for callers that probe it.
    QRect PlotArea() const { return m_plot; }
    bool HasPlotArea() const;
    // Pixel position of a value on the current scales (only valid while the
    // scale is set).
    double MapX(double x) const;
    double MapY(double y) const;

    // The region and plot area GraphRegion would set on a surface of this size.
    static void RegionFor(int width, int height, double xFrom, double xTo, double yFrom, double yTo, int insetLeft,
                          int insetRight, int insetTop, int insetBottom, QRect& region, QRect& plot);

    // Where the tick labels of this drawing went, for checking their spacing.
    const std::vector<QRect>& TickLabelRects() const { return m_labels; }

private:
    bool StartAxis(double min, double max);
    void DrawGridLine(int y, const QBrush& pattern);
    void EndLines();
    // A segment in pixels, clipped to the plot area with the current pen.
    void drawClipped(double x0, double y0, double x1, double y1);
    double MinTickSpacing() const;

    QPainter* m_painter = nullptr;
    int m_width = 0;
    int m_height = 0;
    QRect m_region;
    QRect m_plot;   // left/right/top/bottom are the pixel rows and columns of the axis lines
    QFont m_font;
    QChar m_decimalPoint = QLatin1Char('.');
    bool m_xScale = false;
    bool m_xLog = false;
    bool m_yScale = false;
    double m_xMin = 0.0, m_xMax = 1.0, m_yMin = 0.0, m_yMax = 1.0;
    int m_penWidth = 1;
    QColor m_penColor = Qt::black;
    Qt::PenStyle m_penStyle = Qt::SolidLine;
    std::vector<QRect> m_labels;
    int m_captionRight = 0;     // where the caption's text ends
    bool m_lineReady = false;   // clip and pen set up for curve segments
    bool m_havePoint = false;
    double m_lastX = 0.0, m_lastY = 0.0;   // pixels
};

// ---- template implementation ----
#include <algorithm>
#include <cmath>

namespace xygraph_detail {
// 1-2-5 steps in descending order, starting at the coarsest not above limit.
double StepAtOrBelow(double limit);
double NextFinerStep(double step);
int StepDecimals(double step);
double MinorStep(double step);
int TicksInside(double lo, double hi, double step);
TTickSet MakeTicks(double lo, double hi, double step);
}   // namespace xygraph_detail

template <typename LabelExtent>
TTickSet ChooseTicks(double lo, double hi, double pixelLength, double minSpacing, LabelExtent labelExtent)
{
    using namespace xygraph_detail;
    if (!std::isfinite(lo) || !std::isfinite(hi) || lo == hi || !(pixelLength > 0.0))
        return {};
    minSpacing = std::max(minSpacing, 1.0);
    if (lo > hi)
        std::swap(lo, hi);
    const double span = hi - lo;
    if (!std::isfinite(span) || span <= 0.0)
        return {};
    // Coarsest step that still leaves two ticks inside: any step up to span/2 does.
    double coarsest = StepAtOrBelow(span);
    for (int guard = 0; guard < 8 && TicksInside(lo, hi, coarsest) < 2; ++guard)
        coarsest = NextFinerStep(coarsest);
    TTickSet best = MakeTicks(lo, hi, coarsest);
    const double pxPerUnit = pixelLength / span;
    for (double step = NextFinerStep(coarsest);; step = NextFinerStep(step)) {
        const double px = step * pxPerUnit;
        if (px < minSpacing)
            break;
        TTickSet candidate = MakeTicks(lo, hi, step);
        double widest = 0.0;
        for (double v : candidate.majors)
            widest = std::max(widest, static_cast<double>(labelExtent(v, candidate.decimals)));
        if (px < widest + minSpacing / 2.0)
            break;
        best = std::move(candidate);
    }
    return best;
}
