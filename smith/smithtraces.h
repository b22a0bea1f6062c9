#pragma once
// Further curves on the Smith chart (reference traces): drawn under the
// sweep's own curve, each in its colour and pen style.
#include "data/sweep.h"

#include <QRgb>
#include <QPoint>
#include <QSize>

#include <vector>

class QPainter;

struct TSmithTrace {
    TVNADataFld samples;   // reflection, re and im
    QRgb color = 0;
    Qt::PenStyle style = Qt::DashLine;
};

// Each trace as a line through its samples, on a chart of this radius about
// this centre as the chart places its own curve. Samples off the
// chart (beyond 1.02 of the radius) break the line.
void DrawSmithTraces(QPainter& painter, QPoint centre, double radius, const std::vector<TSmithTrace>& traces);
