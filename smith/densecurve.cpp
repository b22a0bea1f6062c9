/*
 * Walks the polyline in device pixels with integer Bresenham steps and writes a precomputed disc
 * of opaque pixels at each step, directly into the image's 32-bit rows.
 */
#include "smith/densecurve.h"

#include <cmath>
#include <cstdlib>
#include <vector>

void StrokeDensePolyline(QImage& image, const QPolygon& points, qreal devicePixelRatio, double width, QRgb colour)
{
    if (image.isNull() || points.isEmpty() || image.depth() != 32)
        return;
    const double radius = width * devicePixelRatio / 2.0;
    const int reach = static_cast<int>(std::floor(radius));
    // Offsets of the round pen around its centre, worked out once. Width 3 at ratio 1 gives radius
    // 1.5 and reach 1, so all nine offsets pass (2 <= 2.25); at ratio 2 the radius is 3 and 29
    // pass.
    std::vector<QPoint> stamp;
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (dx * dx + dy * dy <= radius * radius)
                stamp.emplace_back(dx, dy);
    const int w = image.width(), h = image.height();
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const QRgb value = colour | 0xFF000000u;
    auto put = [&](int x, int y) {
        // A centre more than reach outside the image cannot touch it, so the whole stamp is
        // skipped.
        if (x < -reach || y < -reach || x >= w + reach || y >= h + reach)
            return;
        for (const QPoint& d : stamp) {
            const int px = x + d.x(), py = y + d.y();
            if (px >= 0 && py >= 0 && px < w && py < h)
                reinterpret_cast<QRgb*>(bits + py * stride)[px] = value;
        }
    };
    auto device = [devicePixelRatio](QPoint p) {
        return QPoint(static_cast<int>(std::lround(p.x() * devicePixelRatio)),
                      static_cast<int>(std::lround(p.y() * devicePixelRatio)));
    };
    // Bresenham from each corner to the next; a lone point gets one stamp.
    QPoint a = device(points.constFirst());
    put(a.x(), a.y());
    for (qsizetype i = 1; i < points.size(); ++i) {
        const QPoint b = device(points.at(i));
        const int dx = std::abs(b.x() - a.x()), dy = -std::abs(b.y() - a.y());
        const int sx = a.x() < b.x() ? 1 : -1, sy = a.y() < b.y() ? 1 : -1;
        int err = dx + dy, x = a.x(), y = a.y();
        while (x != b.x() || y != b.y()) {
            // Both tests use the error from before the step, so one pass may move diagonally:
            // (0,0) to (3,1) visits (1,0), (2,1), (3,1).
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
            put(x, y);
        }
        a = b;
    }
}
