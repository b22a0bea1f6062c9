#pragma once
// Further curves in a plot pane (reference traces, differences): drawn under
// the pane's own curves, each in its colour and pen style.
#include <QColor>
#include <QString>

#include <vector>

struct TPlotTrace {
    std::vector<double> freqMHz;   // each point's frequency
    std::vector<float> mag;        // dB
    std::vector<float> phi;        // degrees, as the pane's own phase curve takes them; empty: none
    QColor color;
    Qt::PenStyle style = Qt::DashLine;
    QString name;   // in a pane's legend, where it has one
    bool operator==(const TPlotTrace&) const = default;
};
