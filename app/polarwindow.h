#pragma once
// The polar chart window (view > polar chart): the shown sweep's S11 and S21 on
// rings of |S| and spokes of angle, with the markers on both curves. Its place
// and whether it is open stay in the settings file's [polar] section.
#include "app/chartwindow.h"
#include "plots/polarplot.h"

class TPolarWindow : public TChartWindow {
    Q_OBJECT
public:
    TPolarWindow(TSweepDocument& document, QWidget* parent);

    // The chart of the document as drawn now: the curves point into the shown sweep.
    TPolarPlot Plot() const;

protected:
    void Draw(QPainter& painter, QSize size) const override;
};
