#pragma once
// A long curve stroked straight into the chart's pixels. QPainter's round
// joins cost more than the whole chart once a sweep has thousands of points;
// here each pixel of the path gets a round stamp of the pen instead.
#include <QImage>
#include <QPolygon>
#include <QRgb>

// Every pixel within half of width (logical pixels) of the polyline through
// points (logical pixels) takes the colour. image is RGB32 or ARGB32 with the
// given device pixel ratio; pixels outside it are left alone.
void StrokeDensePolyline(QImage& image, const QPolygon& points, qreal devicePixelRatio, double width, QRgb colour);
