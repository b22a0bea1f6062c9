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
