#pragma once
// Markers over a plot pane: a small triangle on the magnitude curve at a
// point, with its label, drawn over the pane's finished picture so that moving
// one repaints only the few pixels around it.
#include <QColor>
#include <QPointF>
#include <QRect>
#include <QString>

#include <span>

struct TPlotState;
class QPainter;

struct TPaneMarker {
    int index = -1;   // the point of the pane's curve it stands on
    QColor color;
    QString label;
    bool selected = false;
};

// Where point index of the pane's magnitude curve is drawn in the plot area
// (PanePlotArea; clamped into it); false when the pane has no such point.
bool PaneMarkerPoint(const TPlotState& state, int pane, const QRect& area, int index, QPointF& at);
// Every pixel a marker at this point may touch.
QRect PaneMarkerBounds(QPointF at);
void DrawPaneMarkers(QPainter& painter, const TPlotState& state, int pane, QSize size,
                     std::span<const TPaneMarker> markers);
// The frequency in MHz under pixel column x, clamped to the axis.
double PaneFrequencyAt(const TPlotState& state, int pane, QSize size, int x);
// The position in markers of the one whose triangle or label is under pos; -1 for none.
int PaneMarkerAt(const TPlotState& state, int pane, QSize size, std::span<const TPaneMarker> markers, QPoint pos);
