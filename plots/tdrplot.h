#pragma once
// A response in time drawn on a QPainter from plain numbers: the curve from
// time zero on against distance or time, its axes and grid, a caption, a
// marker with its label, and a time gate's band. No window is needed: the time-domain window shows it,
// and a tool can render the same picture into an image.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <span>

class QPainter;

struct TTdrPlot {
    std::span<const double> y;   // equally spaced, the first at x = 0; a non-finite value breaks the curve
    double xStep = 0.0;          // axis units between values
    double xMax = 0.0;           // the axis' end; the curve stops there
    double yMin = -1.0, yMax = 1.0;
    QString xTitle, yTitle, caption;
    // said in the plot area when there is no curve
    QString emptyText;
    bool marker = false;
    double markerX = 0.0, markerY = 0.0;
    QString markerLabel;
    // the time gate: a band over gateFrom..gateTo (axis units), under the curve
    bool gate = false;
    double gateFrom = 0.0, gateTo = 0.0;
    QColor gateColor{0, 150, 0};
    QColor back{255, 255, 255}, axis{0, 0, 0}, curve{0, 0, 255}, markerColor{230, 120, 0};
};

void DrawTdrPlot(QPainter& painter, QSize size, const TTdrPlot& p);
QImage RenderTdrPlot(const TTdrPlot& p, QSize size, qreal devicePixelRatio = 1.0);
// Where the curve is drawn on a surface of this size.
QRect TdrPlotArea(QSize size, const TTdrPlot& p);
// The axis value under pixel column x, clamped to the axis.
double TdrPlotXAt(QSize size, const TTdrPlot& p, int x);
// A range for values lo..hi with a little room above and below, never empty.
void TdrFitRange(double lo, double hi, double& min, double& max);
