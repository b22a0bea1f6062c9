// Markers over the Smith chart: a ring around the sample with its label beside
// it, painted over the chart's picture so that moving one shows only the pixels
// around its old and new places again.
#include "smith/smithchart.h"

#include <QFont>
#include <QPainter>
#include <QRegion>

namespace {

// MarkerBounds, labelCell and DrawMarkers share this radius, so the ring, its label and the
// repainted area change together.
constexpr int kRing = 5;   // radius
constexpr int kLabelWidth = 22, kLabelHeight = 13;

// The cell lies up and to the right of the ring. For a sample at (100, 100) it covers x 106 to 127
// and y 82 to 94.
QRect labelCell(QPoint at)
{
    return QRect(at.x() + kRing + 1, at.y() - kRing - kLabelHeight, kLabelWidth, kLabelHeight);
}

}   // namespace

// SetMarkers, MarkerAt and DrawMarkers all ask here first, so a marker whose index is outside the
// points or the data is skipped alike. On false, out keeps its old value.
bool TSmithChart::MarkerBounds(const TChartMarker& m, QRect& out) const
{
    if (m.index < 0 || size_t(m.index) >= fPoints.size() || size_t(m.index) >= fData.size())
        return false;
    const TVNASample& p = fPoints[size_t(m.index)];
    const QPoint at(qRound(p.re), qRound(p.im));
    // The margin of 2 takes in the pen's width and the smoothed edge: a selected ring's 2.5 pen
    // reaches 1.25 beyond the radius. A wider pen needs a wider margin.
    out = QRect(at.x() - kRing, at.y() - kRing, 2 * kRing + 1, 2 * kRing + 1)
              .united(labelCell(at))
              .adjusted(-2, -2, 2, 2);
    return true;
}

void TSmithChart::SetMarkers(std::vector<TChartMarker> markers)
{
    QRegion changed;
    QRect r;
    // Old and new places are both gathered before the move below, which replaces the old list.
    for (const std::vector<TChartMarker>* list : {&fMarkers, &markers})
        for (const TChartMarker& m : *list)
            if (MarkerBounds(m, r))
                changed += r;
    fMarkers = std::move(markers);
    if (!changed.isEmpty())
        ShowArea(changed);
}

int TSmithChart::MarkerAt(int X, int Y) const
{
    QRect r;
    // Runs backwards because later markers are painted on top, so where two overlap the upper one
    // is found.
    for (int i = int(fMarkers.size()) - 1; i >= 0; --i)
        if (MarkerBounds(fMarkers[size_t(i)], r) && r.contains(X, Y))
            return i;
    return -1;
}

void TSmithChart::DrawMarkers(QPainter& p) const
{
    if (fMarkers.empty())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    p.setBrush(Qt::NoBrush);
    for (const TChartMarker& m : fMarkers) {
        QRect bounds;
        if (!MarkerBounds(m, bounds))
            continue;
        const TVNASample& s = fPoints[size_t(m.index)];
        const QPoint at(qRound(s.re), qRound(s.im));
        p.setPen(QPen(m.color, m.selected ? 2.5 : 1.5));
        p.drawEllipse(at, kRing, kRing);
        p.setPen(m.color);
        p.drawText(labelCell(at), Qt::AlignLeft | Qt::AlignVCenter, m.label);
    }
    p.restore();
}
