#pragma once
// S11 and S21 on a polar chart drawn on a QPainter from plain samples: rings of
// equal |S|, spokes of equal angle, each curve and the markers on it. No window
// is needed: the polar window shows it and a picture renders the same into an image.
#include "data/sweep.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSize>
#include <QString>

#include <span>
#include <vector>

class QPainter;

struct TPolarCurve {
    std::span<const TVNASample> s;
    QColor color;
    QString name;   // in the legend
};

// A marker at a point of every curve that has it.
struct TPolarMarker {
    int index = -1;
    QColor color;
    QString label;
};

struct TPolarPlot {
    std::vector<TPolarCurve> curves;
    std::vector<TPolarMarker> markers;
    double outer = 1.0;   // |S| of the outer ring
    QString caption;
    QString emptyText;   // said in the middle when no curve has a point
    QColor back{255, 255, 255}, grid{170, 170, 170}, text{0, 0, 0};
};

void DrawPolarPlot(QPainter& painter, QSize size, const TPolarPlot& p);
QImage RenderPolarPlot(const TPolarPlot& p, QSize size, qreal devicePixelRatio = 1.0);
// Where the sample g lands on a surface of this size.
QPointF PolarPlotPoint(QSize size, const TPolarPlot& p, TVNASample g);
// The outer ring for curves reaching up to |S| = most: 1, or the next 1-2-5 step above.
double PolarOuterRing(double most);
