/*
 * Paints a time-domain plot on top of TXYGraph, which supplies the axes and the mapping from
 * values to pixels. The order is axes, gate band, curve, marker, so the curve stays visible over
 * the band. layOut serves both drawing and measuring, which keeps TdrPlotArea and TdrPlotXAt in
 * step with the picture for the same size and plot. TdrFitRange stands apart and gives whoever
 * fills the plot its vertical range.
 */
#include "plots/tdrplot.h"

#include "plots/svgdocument.h"
#include "plots/xygraph.h"

#include <QFont>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// as the frequency panes, without the right axis' room
constexpr double kRegionLeft = 0.04, kRegionTop = 0.08;
constexpr int kInsetLeft = 10, kInsetRight = 20, kInsetTop = 25, kInsetBottom = 50;
constexpr double kTextScale = 1.3;
constexpr double kTriangle = 6.0;

// The left labels depend on yMin and yMax, so measuring needs the same plot values as drawing.
// With draw false only the geometry is set up.
void layOut(TXYGraph& g, QPainter& painter, QSize size, const TTdrPlot& p, bool draw)
{
    g.BeginDraw(painter, size.width(), size.height(), p.back, p.axis, kTextScale, draw);
    g.GraphRegion(kRegionLeft, 1.0, kRegionTop, 1.0, kInsetLeft, kInsetRight, kInsetTop, kInsetBottom);
    g.KeepLabelsInside(TXYGraph::Side::Left, p.yMin, p.yMax);
}

// A plot without a range still gets an axis from 0 to 1.
double axisEnd(const TTdrPlot& p)
{
    return p.xMax > 0.0 ? p.xMax : 1.0;
}

void drawMarker(QPainter& painter, const TXYGraph& g, const TTdrPlot& p)
{
    const QRect area = g.PlotArea();
    const double x = g.MapX(p.markerX);
    // Half a pixel of tolerance keeps a marker at the very end of the axis from vanishing through
    // rounding.
    if (!std::isfinite(x) || x < area.left() - 0.5 || x > area.right() + 0.5)
        return;
    // A value off the scale puts the triangle on the nearest edge; one that is not finite puts it
    // at the bottom.
    const double y = std::isfinite(p.markerY) ? std::clamp(g.MapY(p.markerY), double(area.top()), double(area.bottom()))
                                              : double(area.bottom());
    painter.save();
    painter.setPen(QPen(p.markerColor, 1, Qt::DashLine));
    painter.drawLine(QPointF(x, area.top() + 1), QPointF(x, area.bottom() - 1));
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPointF at(x, y);
    painter.setPen(QPen(p.markerColor, 1));
    painter.setBrush(p.markerColor);
    // The tip touches the point and the body rises 6 pixels above it.
    painter.drawPolygon(QPolygonF{at, at + QPointF(-kTriangle, -kTriangle), at + QPointF(kTriangle, -kTriangle)});
    if (!p.markerLabel.isEmpty()) {
        QFont font = painter.font();
        font.setPixelSize(11);
        painter.setFont(font);
        // With the area ending at 800, a line at 790 and a width of 12, the right side would reach
        // 806, so the label starts at 774 instead.
        const int w = QFontMetrics(font).horizontalAdvance(p.markerLabel) + 4;
        // beside the line, on the side with room
        const double left = x + 4 + w <= area.right() ? x + 4 : x - 4 - w;
        painter.drawText(QRectF(left, area.top() + 2, w, 14), Qt::AlignCenter, p.markerLabel);
    }
    painter.restore();
}

// What the gate keeps: a pale band between two lines, clipped to the plot area.
void drawGate(QPainter& painter, const TXYGraph& g, const TTdrPlot& p)
{
    const QRect area = g.PlotArea();
    const double from = std::max(g.MapX(p.gateFrom), double(area.left())),
                 to = std::min(g.MapX(p.gateTo), double(area.right()));
    // Negated so that a NaN edge is refused along with a gate lying wholly outside the plot area.
    if (!(from <= to))
        return;
    painter.save();
    QColor fill = p.gateColor;
    fill.setAlpha(40);
    painter.fillRect(QRectF(QPointF(from, area.top() + 1), QPointF(to, area.bottom())), fill);
    painter.setPen(QPen(p.gateColor, 1));
    // Uses the unclipped positions: an edge beyond the area gets no line, so the border is not
    // mistaken for the gate's end.
    for (double x : {g.MapX(p.gateFrom), g.MapX(p.gateTo)})
        if (x >= area.left() && x <= area.right())
            painter.drawLine(QPointF(x, area.top() + 1), QPointF(x, area.bottom() - 1));
    painter.restore();
}

}   // namespace

void DrawTdrPlot(QPainter& painter, QSize size, const TTdrPlot& p)
{
    TXYGraph g;
    layOut(g, painter, size, p, true);
    g.FrequencyAxis(p.axis, p.xTitle, 0.0, axisEnd(p));
    g.VerticalAxis(p.curve, p.yTitle, TXYGraph::Side::Left, p.yMin, p.yMax, true);
    g.Caption(p.axis, p.caption);
    if (p.gate && g.HasPlotArea())
        drawGate(painter, g, p);
    // The step is tested before it divides. Points past the axis end are dropped, even if the span
    // holds more.
    const size_t count = p.xStep > 0.0 ? std::min(p.y.size(), size_t(std::floor(axisEnd(p) / p.xStep)) + 1) : 0;
    // With fewer than two points the axes, caption and gate remain, and neither curve nor marker
    // is drawn.
    if (count < 2) {
        if (!p.emptyText.isEmpty() && g.HasPlotArea()) {
            painter.setPen(p.axis);
            painter.drawText(g.PlotArea(), Qt::AlignCenter | Qt::TextWordWrap, p.emptyText);
        }
        return;
    }
    std::vector<double> x(count);
    for (size_t i = 0; i < count; ++i)
        x[i] = double(i) * p.xStep;
    g.SetPenWidth(2);
    g.SetPenColor(p.curve);
    g.Polyline(x, p.y.first(count));
    if (p.marker)
        drawMarker(painter, g, p);
}

QImage RenderTdrPlot(const TTdrPlot& p, QSize size, qreal devicePixelRatio)
{
    return RasterPicture(size, devicePixelRatio, [&](QPainter& painter) { DrawTdrPlot(painter, size, p); });
}

QRect TdrPlotArea(QSize size, const TTdrPlot& p)
{
    QPainter nothing;   // not drawing: only the layout
    TXYGraph g;
    layOut(g, nothing, size, p, false);
    return g.PlotArea();
}

double TdrPlotXAt(QSize size, const TTdrPlot& p, int x)
{
    const QRect area = TdrPlotArea(size, p);
    // QRect::right() is the last column inside the area, so this difference maps that column
    // exactly to the axis end. From 100 to 600 with an end of 10, column 350 gives 5. The minimum
    // of 1 prevents a division by zero.
    const int width = std::max(area.right() - area.left(), 1);
    return std::clamp((x - area.left()) / double(width), 0.0, 1.0) * axisEnd(p);
}

void TdrFitRange(double lo, double hi, double& min, double& max)
{
    if (!std::isfinite(lo) || !std::isfinite(hi) || lo > hi) {
        min = -1.0;
        max = 1.0;
        return;
    }
    // The room is 8 % of the spread or 2 % of the largest magnitude, whichever is more. 0 to 1
    // becomes -0.08 to 1.08, and a flat 50 becomes 49 to 51. A curve that is 0 throughout has
    // neither, so 0.5 is used to keep min below max.
    const double room = std::max((hi - lo) * 0.08, std::max(std::fabs(lo), std::fabs(hi)) * 0.02);
    min = lo - (room > 0.0 ? room : 0.5);
    max = hi + (room > 0.0 ? room : 0.5);
}
