/*
 * Turns the shown sweep and its markers into a TPolarPlot and paints it. Draw asks Plot for a new
 * one at each painting, so no copy of the data is held between paintings.
 */
#include "app/polarwindow.h"

#include "app/markertools.h"
#include "session/markers.h"
#include "session/sweepdocument.h"

#include <algorithm>
#include <cmath>

TPolarWindow::TPolarWindow(TSweepDocument& document, QWidget* parent)
    : TChartWindow(document, "polar", QStringLiteral("polar chart"), parent)
{
    setObjectName(QStringLiteral("frmPolar"));
}

TPolarPlot TPolarWindow::Plot() const
{
    TSweepDocument& d = Document();
    TPolarPlot p;
    p.caption = QStringLiteral("polar");
    // Must precede Shown(): without a sweep the plot carries only its caption and the text to show
    // instead.
    if (!d.HasSweep()) {
        p.emptyText = QStringLiteral("no sweep yet");
        return p;
    }
    const TSweepRecord& s = d.Shown();
    p.curves.push_back({s.S11Data, QColor(0, 0, 255), QStringLiteral("S11")});
    if (s.HasS21)
        p.curves.push_back({s.S21Data, QColor(200, 0, 0), QStringLiteral("S21")});
    double most = 0.0;
    for (const TPolarCurve& c : p.curves)
        for (const TVNASample& g : c.s) {
            // The largest |S| of all curves sizes the outer ring: 0.6 + 0.8i counts as 1.0.
            // Samples that are not finite are passed over, or one infinite value would set the
            // scale.
            const double m = std::hypot(double(g.re), double(g.im));
            if (std::isfinite(m))
                most = std::max(most, m);
        }
    p.outer = PolarOuterRing(most);
    const TMarkers& markers = d.Markers();
    // Colour and label go by the slot m, so a marker keeps both when others are switched off.
    for (int m = 0; m < TMarkers::kCount; ++m)
        if (markers.Used(m))
            p.markers.push_back({markers.Index(m), QColor::fromRgb(TMarkerTools::kColors[m]), TMarkers::Label(m)});
    return p;
}

void TPolarWindow::Draw(QPainter& painter, QSize size) const
{
    DrawPolarPlot(painter, size, Plot());
}
