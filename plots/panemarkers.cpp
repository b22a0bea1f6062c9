/*
 * Places markers on a pane's curve, draws them and finds the one under a mouse position.
 * PaneMarkerPoint turns a sample index into a pixel position, and both drawing and hit testing go
 * through it with the same plot area, so a marker is hit where it is seen. PaneFrequencyAt goes
 * the other way, from a pixel column to a frequency. The plot state is only read.
 */
#include "plots/panemarkers.h"

#include "plots/logaxis.h"
#include "plots/xybase.h"

#include <QFont>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTriangle = 6.0;   // half its width, and its height
constexpr int kLabelWidth = 22, kLabelHeight = 13;

// The label sits above the triangle, centred.
QRectF labelRect(QPointF at)
{
    return QRectF(at.x() - kLabelWidth / 2.0, at.y() - kTriangle - 1 - kLabelHeight, kLabelWidth, kLabelHeight);
}

// Uses the stored frequency where there is one, else spaces the points evenly: from 1 to 101 MHz
// with 101 points, index 50 is at 51 MHz. A single point sits at FreqMin.
double pointMHz(const TPlotState& s, int index, int pane)
{
    const std::vector<double>& freqs = s.FreqValues[size_t(PaneIndex(pane))];
    if (size_t(index) < freqs.size())
        return freqs[size_t(index)];
    const int n = s.PointCount;
    return n > 1 ? s.FreqMin + index * double(s.FreqMax - s.FreqMin) / (n - 1) : s.FreqMin;
}

}   // namespace

// Leaves at untouched when it returns false. The checks on the scale come first because both spans
// are divided by below.
bool PaneMarkerPoint(const TPlotState& s, int pane, const QRect& area, int index, QPointF& at)
{
    const std::vector<float>& mag = s.MagValues[size_t(PaneIndex(pane))];
    const TPaneScale sc = PaneScale(s, pane);
    if (index < 0 || index >= s.PointCount || size_t(index) >= mag.size() || sc.freqMax <= sc.freqMin
        || sc.magMax <= sc.magMin || area.isEmpty())
        return false;
    const double x = area.left()
                     + AxisFraction(pointMHz(s, index, pane), sc.freqMin, sc.freqMax, s.LogFreq)
                           * (area.right() - area.left());
    // Pixel rows grow downwards, so the height is taken off the bottom: on -100..0 over rows
    // 0..200, a value of -25 lands at 200 - 0.75 * 200 = 50.
    const double y = area.bottom()
                     - (mag[size_t(index)] - sc.magMin) / (sc.magMax - sc.magMin) * (area.bottom() - area.top());
    // An infinite y is let through and clamped to the edge below, while NaN is a gap with nothing
    // to mark. An infinite x comes from a frequency at or below zero on a log axis.
    if (!std::isfinite(x) || std::isnan(y))
        return false;
    // outside a zoomed axis the marker is not shown
    if (s.Zoomed && (x < area.left() - 0.5 || x > area.right() + 0.5))
        return false;
    at = QPointF(std::clamp<double>(x, area.left(), area.right()), std::clamp<double>(y, area.top(), area.bottom()));
    return true;
}

QRect PaneMarkerBounds(QPointF at)
{
    // The extra 2 pixels leave room for the outline. A point at (100, 100) gives x from 87 to 113
    // and y from 78 to 102.
    const QRectF triangle(at.x() - kTriangle, at.y() - kTriangle, 2 * kTriangle, kTriangle);
    return triangle.united(labelRect(at)).toAlignedRect().adjusted(-2, -2, 2, 2);
}

void DrawPaneMarkers(QPainter& painter, const TPlotState& s, int pane, QSize size, std::span<const TPaneMarker> markers)
{
    if (markers.empty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    const QRect area = PanePlotArea(size, s, pane);
    for (const TPaneMarker& m : markers) {
        QPointF at;
        if (!PaneMarkerPoint(s, pane, area, m.index, at))
            continue;
        // the tip on the point, the label above it
        const QPolygonF triangle{at, QPointF(at.x() - kTriangle, at.y() - kTriangle),
                                 QPointF(at.x() + kTriangle, at.y() - kTriangle)};
        // Selection changes only the outline; fill and label keep the marker's colour.
        painter.setPen(QPen(m.selected ? s.AxisColor : m.color, m.selected ? 1.5 : 1.0));
        painter.setBrush(m.color);
        painter.drawPolygon(triangle);
        painter.setPen(m.color);
        painter.drawText(labelRect(at), Qt::AlignCenter, m.label);
    }
    painter.restore();
}

double PaneFrequencyAt(const TPlotState& s, int pane, QSize size, int x)
{
    const QRect area = PanePlotArea(size, s, pane);
    // At least 1, so that an area one pixel wide or empty does not divide by zero.
    const int width = std::max(area.right() - area.left(), 1);
    // Positions beside the area give the frequency at the nearer end.
    const double t = std::clamp((x - area.left()) / double(width), 0.0, 1.0);
    const TPaneScale sc = PaneScale(s, pane);
    return AxisValue(t, sc.freqMin, sc.freqMax, s.LogFreq);
}

int PaneMarkerAt(const TPlotState& s, int pane, QSize size, std::span<const TPaneMarker> markers, QPoint pos)
{
    // the last drawn is on top
    const QRect area = PanePlotArea(size, s, pane);
    for (int i = int(markers.size()) - 1; i >= 0; --i) {
        QPointF at;
        if (PaneMarkerPoint(s, pane, area, markers[size_t(i)].index, at) && PaneMarkerBounds(at).contains(pos))
            return i;
    }
    // No marker was hit; otherwise the result is an index into markers, not a sample index.
    return -1;
}
