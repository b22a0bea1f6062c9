// What the plot tests look for in a picture.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <vector>

// Every pixel of exactly this colour within the area.
inline std::vector<QPoint> PixelsWith(const QImage& img, const QColor& c, const QRect& area)
{
    std::vector<QPoint> pts;
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.pixelColor(x, y) == c)
                pts.emplace_back(x, y);
    return pts;
}
