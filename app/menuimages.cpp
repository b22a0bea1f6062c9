/*
 * Paints six small icons with QPainter and hands them out as one shared list. The draw functions
 * put shapes on whatever painter they are given, while drawn() owns the canvas and turns it into a
 * QIcon. MenuImageList() runs them on its first call and keeps the result.
 */
#include "app/menuimages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {

constexpr int kSize = 16;

QIcon drawn(const std::function<void(QPainter&)>& draw)
{
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    // Painting ends before the pixmap is copied into the icon, so no painter is still active on
    // it.
    p.end();
    return QIcon(pm);
}

void drawPage(QPainter& p)
{
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    // Half-pixel edges keep a 1-pixel line sharp: the left edge at 3.5 covers exactly column 3 to
    // 4.
    p.drawRect(QRectF(3.5, 1.5, 9, 13));
}

void drawFolder(QPainter& p)
{
    p.setPen(QPen(QColor(140, 100, 20), 1));
    p.setBrush(QColor(240, 200, 90));
    p.drawRect(QRectF(1.5, 4.5, 13, 9));
    p.drawRect(QRectF(1.5, 2.5, 5, 2));
    p.setBrush(QColor(250, 225, 130));
    QPainterPath lid;
    lid.moveTo(3.5, 7.5);
    lid.lineTo(15.5, 7.5);
    lid.lineTo(13.5, 13.5);
    lid.lineTo(1.5, 13.5);
    lid.closeSubpath();
    p.drawPath(lid);
}

void drawDisk(QPainter& p)
{
    p.setPen(QPen(QColor(20, 40, 110), 1));
    p.setBrush(QColor(60, 90, 190));
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(4.5, 9.5, 7, 5));
}

void drawSweep(QPainter& p)
{
    p.setPen(QPen(QColor(0, 128, 0), 1.5));
    QPainterPath curve;
    curve.moveTo(1, 8);
    // The control points lie off the canvas, but the curve itself stays between about y 5.1 and
    // 10.9.
    curve.cubicTo(5, -2, 11, 18, 15, 8);
    p.drawPath(curve);
}

void drawSmith(QPainter& p)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.drawEllipse(QRectF(8, 4.75, 6.5, 6.5));
    p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
}

// A serial plug: body with two rows of pins.
void drawPort(QPainter& p)
{
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(170, 180, 195));
    QPainterPath body;
    body.moveTo(1.5, 4.5);
    body.lineTo(14.5, 4.5);
    body.lineTo(12.5, 11.5);
    body.lineTo(3.5, 11.5);
    body.closeSubpath();
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 30, 30));
    for (int i = 0; i < 5; ++i)
        p.drawEllipse(QPointF(3.8 + i * 2.1, 6.8), 0.7, 0.7);
    for (int i = 0; i < 4; ++i)
        p.drawEllipse(QPointF(4.8 + i * 2.1, 9.2), 0.7, 0.7);
}

}   // namespace

const QList<QIcon>& MenuImageList()
{
    // The order here is the index callers use: 1 folder, 2 disk, 5 port. Append new images at the
    // end.
    static const QList<QIcon> images = {
        drawn(drawPage), drawn(drawFolder), drawn(drawDisk), drawn(drawSweep), drawn(drawSmith), drawn(drawPort),
    };
    return images;
}
