/*
 * Complex samples are scaled about a centre point and painted as curves over a grid of rings and
 * spokes. DrawPolarPlot works out one Frame from the size and passes it to the grid, curve and
 * marker helpers, which share place() for the mapping, so they line up. PolarPlotPoint repeats the
 * same two steps without painting, so its answer matches the picture for the same size and outer
 * value. The order of painting is background, grid, caption and legend, curves, then markers on
 * top.
 */
#include "plots/polarplot.h"

#include "plots/svgdocument.h"
#include "plots/xygraph.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int kMargin = 34;   // room for the angle labels
constexpr int kRings = 5;
constexpr int kSpokeDegrees = 30;
constexpr double kLabelDegrees = 15.0;
constexpr double kMarkerRadius = 4.0;

struct Frame {
    QPointF centre;
    double radius = 0.0;   // pixels of the outer ring
};

// The centre lies 6 pixels below the middle. A 400 by 300 surface gives a radius of 300 / 2 - 34 =
// 116 around (200, 156). A shorter side of 68 pixels or less gives radius 0, at which
// DrawPolarPlot leaves out the grid and curves.
Frame frameOf(QSize size)
{
    const double radius = std::max(0.0, std::min(size.width(), size.height()) / 2.0 - kMargin);
    return {QPointF(size.width() / 2.0, size.height() / 2.0 + 6.0), radius};
}

// Maps |S| = outer to the outer ring; outer must not be 0. The imaginary part is subtracted
// because Qt's y axis points down. With radius 116 and outer 1, the sample 0.5 + 0.5i lands 58
// pixels right of the centre and 58 above it.
QPointF place(const Frame& f, double outer, double re, double im)
{
    const double k = f.radius / outer;
    return {f.centre.x() + re * k, f.centre.y() - im * k};
}

void drawGrid(QPainter& painter, const Frame& f, const TPolarPlot& p)
{
    painter.setPen(QPen(p.grid, 1));
    painter.setBrush(Qt::NoBrush);
    for (int i = 1; i <= kRings; ++i) {
        const double r = f.radius * i / kRings;
        painter.drawEllipse(f.centre, r, r);
    }
    const QFontMetrics fm(painter.font());
    for (int deg = 0; deg < 360; deg += kSpokeDegrees) {
        const double a = deg * std::numbers::pi / 180.0;
        const QPointF dir(std::cos(a), -std::sin(a));
        // Set again on every turn, because the label of the previous spoke left the text pen in
        // the painter.
        painter.setPen(QPen(p.grid, 1));
        painter.drawLine(f.centre, f.centre + dir * f.radius);
        // angles as the phase readouts give them, in (-180, 180]
        const QString label = QString::number(deg > 180 ? deg - 360 : deg) + QChar(0x00B0);
        // The label's middle is 16 pixels beyond the ring, within the 34 that kMargin keeps free.
        const QPointF at = f.centre + dir * (f.radius + 16.0);
        const int w = fm.horizontalAdvance(label);
        painter.setPen(p.text);
        painter.drawText(QRectF(at.x() - w / 2.0 - 2, at.y() - fm.height() / 2.0, w + 4, fm.height()), Qt::AlignCenter,
                         label);
    }
    // the rings' values between two spokes, clear of the angle labels
    painter.setPen(p.text);
    // 15 degrees is halfway between the spokes at 0 and 30.
    const QPointF between(std::cos(kLabelDegrees * std::numbers::pi / 180.0),
                          -std::sin(kLabelDegrees * std::numbers::pi / 180.0));
    for (int i = 1; i <= kRings; ++i) {
        // An outer ring of 1 gives 0.2, 0.4 and so on, which need a decimal; one of 5 gives whole
        // numbers, and fmod returns 0 for it.
        const double value = p.outer * i / kRings;
        painter.drawText(f.centre + between * (f.radius * i / kRings) + QPointF(2, -2),
                         TickLabel(value, std::fmod(p.outer, 5.0) != 0.0 ? 1 : 0, QLatin1Char('.')));
    }
}

// One pixel per run of samples on it: a long sweep puts many on each.
void drawCurve(QPainter& painter, const Frame& f, const TPolarPlot& p, const TPolarCurve& c)
{
    QPolygon line;
    line.reserve(int(c.s.size()));
    // About four times the outer value: with radius 116 the limit is 465 pixels. Samples between
    // the outer ring and this limit are still drawn, outside the ring.
    const double limit = 4.0 * f.radius + 1.0;
    // Draws the run collected so far and empties it, so the next sample starts a separate line.
    const auto flush = [&] {
        if (line.size() > 1)
            painter.drawPolyline(line);
        else if (line.size() == 1)   // a load that does not move with frequency is a dot
            painter.drawEllipse(line.constFirst(), 2, 2);
        line.clear();
    };
    painter.setPen(QPen(c.color, 2));
    for (const TVNASample& g : c.s) {
        const QPointF at = place(f, p.outer, g.re, g.im);
        const QPointF off = at - f.centre;
        // Tested before toPoint(), which cannot turn an infinite or NaN coordinate into a
        // meaningful integer.
        if (!std::isfinite(at.x()) || !std::isfinite(at.y()) || std::hypot(off.x(), off.y()) > limit) {
            flush();   // a wild sample breaks the curve
            continue;
        }
        const QPoint pt = at.toPoint();
        // Only the last point is compared, so a curve that comes back to an earlier pixel keeps
        // its shape. A curve that stays on one pixel shrinks to a single point and takes the dot
        // branch of flush.
        if (line.isEmpty() || line.constLast() != pt)
            line << pt;
    }
    // The run still open after the last sample has not been drawn yet.
    flush();
}

void drawMarkers(QPainter& painter, const Frame& f, const TPolarPlot& p)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const TPolarCurve& c : p.curves)
        for (const TPolarMarker& m : p.markers) {
            // Curves can differ in length; one without this point is skipped while the others
            // still get the marker. The negative test must precede the cast to an unsigned type.
            if (m.index < 0 || size_t(m.index) >= c.s.size())
                continue;
            const TVNASample g = c.s[size_t(m.index)];
            const QPointF at = place(f, p.outer, g.re, g.im);
            if (!std::isfinite(at.x()) || !std::isfinite(at.y()))
                continue;
            painter.setPen(QPen(m.color, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(at, kMarkerRadius, kMarkerRadius);
            painter.setPen(m.color);
            painter.drawText(at + QPointF(kMarkerRadius + 2, -kMarkerRadius - 2), m.label);
        }
    painter.restore();
}

}   // namespace

void DrawPolarPlot(QPainter& painter, QSize size, const TPolarPlot& p)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(QPoint(0, 0), size), p.back);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    const Frame f = frameOf(size);
    // Without a radius or a positive outer value the mapping has no scale, so the grid is skipped
    // here and the curves below, while caption and legend are still painted.
    if (f.radius > 0.0 && p.outer > 0.0)
        drawGrid(painter, f, p);
    // caption and legend along the top
    const QFontMetrics fm(font);
    int x = 6;
    painter.setPen(p.text);
    painter.drawText(QPointF(x, fm.ascent() + 4), p.caption);
    x += fm.horizontalAdvance(p.caption) + 16;
    bool any = false;
    // x moves along the legend: a 14 pixel colour bar, the name 18 pixels from the bar's start,
    // then a gap of 14.
    for (const TPolarCurve& c : p.curves) {
        any = any || !c.s.empty();
        painter.fillRect(QRect(x, 4 + fm.ascent() / 2, 14, 3), c.color);
        painter.drawText(QPointF(x + 18, fm.ascent() + 4), c.name);
        x += 18 + fm.horizontalAdvance(c.name) + 14;
    }
    if (!any && !p.emptyText.isEmpty())
        painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter | Qt::TextWordWrap, p.emptyText);
    if (f.radius > 0.0 && p.outer > 0.0) {
        for (const TPolarCurve& c : p.curves)
            drawCurve(painter, f, p, c);
        drawMarkers(painter, f, p);
    }
    painter.restore();
}

QImage RenderPolarPlot(const TPolarPlot& p, QSize size, qreal devicePixelRatio)
{
    return RasterPicture(size, devicePixelRatio, [&](QPainter& painter) { DrawPolarPlot(painter, size, p); });
}

QPointF PolarPlotPoint(QSize size, const TPolarPlot& p, TVNASample g)
{
    return place(frameOf(size), p.outer, g.re, g.im);
}

double PolarOuterRing(double most)
{
    // Written as a negation so that NaN, which fails every comparison, also ends up with the outer
    // ring at 1.
    if (!(most > 1.0) || !std::isfinite(most))
        return 1.0;
    // For 3.2 the decade is 1 and the first step that reaches it is 5; for 30 the decade is 10 and
    // the result is 50. An exact 2 stays 2.
    const double decade = std::pow(10.0, std::floor(std::log10(most)));
    for (double step : {1.0, 2.0, 5.0, 10.0})
        if (step * decade >= most)
            return step * decade;
    return 10.0 * decade;
}
