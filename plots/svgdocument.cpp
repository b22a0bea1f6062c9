/*
 * Runs a caller's drawing function against an SVG generator writing to memory or against an RGB32
 * image.
 */
#include "plots/svgdocument.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

QByteArray SvgDocument(QSize size, const QString& title, const std::function<void(QPainter&)>& draw)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(title);
    svg.setDescription(QCoreApplication::applicationName());
    {
        // The inner block ends the painter before the buffer is read; the generator completes the
        // document only when painting ends.
        QPainter painter(&svg);
        draw(painter);
    }
    return buffer.data();
}

QImage RasterPicture(QSize size, qreal devicePixelRatio, const std::function<void(QPainter&)>& draw)
{
    const QSize pixels = (QSizeF(size) * devicePixelRatio).toSize();
    if (pixels.isEmpty())
        return {};
    // The pixels start uninitialised, so draw has to paint the whole background.
    QImage image(pixels, QImage::Format_RGB32);
    // Lets draw keep using coordinates of size: 900 by 460 at ratio 1.5 fills 1350 by 690 pixels.
    image.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&image);
    draw(painter);
    return image;
}
