#pragma once
// Pictures as SVG: the window's picture commands and velquor-cli render draw
// through one painter into one kind of document.
#include <QByteArray>
#include <QSize>
#include <QString>

#include <functional>

class QPainter;

// An SVG document of the given size: whatever draw paints.
QByteArray SvgDocument(QSize size, const QString& title, const std::function<void(QPainter&)>& draw);
// The same drawing as an RGB32 image of size, devicePixelRatio image pixels to one; null for an empty size.
class QImage;
QImage RasterPicture(QSize size, qreal devicePixelRatio, const std::function<void(QPainter&)>& draw);
