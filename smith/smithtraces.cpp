/*
 * Turns reflection samples into whole-pixel polylines, at times several for one trace, and gives
 * the painter back in the state it came in.
 */
#include "smith/smithtraces.h"

#include <QPainter>
#include <QPen>
#include <QPolygon>

#include <cmath>

void DrawSmithTraces(QPainter& painter, QPoint centre, double radius, const std::vector<TSmithTrace>& traces)
{
    if (radius <= 0.0)
        return;
    const int cx = centre.x();
    const int cy = centre.y();
    const double limit = 1.02 * radius;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    for (const TSmithTrace& t : traces) {
        painter.setPen(QPen(QColor(t.color), 1, t.style, Qt::FlatCap, Qt::RoundJoin));
        QPolygon line;
        // A run of fewer than two points has no line to draw and is dropped.
        const auto flush = [&] {
            if (line.size() > 1)
                painter.drawPolyline(line);
            line.clear();
        };
        for (const TVNASample& s : t.samples) {
            const double dx = std::nearbyint(radius * s.re);
            const double dy = -std::nearbyint(radius * s.im);
            // Negated so that NaN fails it too and never reaches the int casts below.
            if (!(std::sqrt(dx * dx + dy * dy) <= limit)) {
                flush();
                continue;
            }
            const QPoint pt(cx + static_cast<int>(dx), cy + static_cast<int>(dy));
            // Neighbouring samples that round to one pixel are stored once.
            if (line.isEmpty() || line.constLast() != pt)
                line << pt;
        }
        flush();
    }
    painter.restore();
}
