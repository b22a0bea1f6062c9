/*
 * Ties the markers to the surfaces they are drawn on: it installs itself as event filter on the
 * two plot panes and the chart, turns clicks, drags and keys into calls on Markers, and redraws
 * when the markers announce a change. A sweep comes in through SetSweep(), which first hooks up
 * the surfaces and then hands the sweep to the markers. A mouse event goes from the filter to
 * mouse(), which asks markerAt() for a drawn marker and pointAt() for a sweep point. The press
 * that placed a marker is remembered, so that a double click can take it back.
 */
#include "app/markertools.h"

#include "session/markers.h"
#include "app/markertable.h"
#include "plots/xybase.h"
#include "session/sweepdocument.h"
#include "smith/smithchart.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleHints>

// Indexed by marker number in draw(), so the table needs at least TMarkers::kCount entries; with
// fewer, draw() would read past its end.
const QRgb TMarkerTools::kColors[kColorCount] = {qRgb(230, 120, 0), qRgb(0, 150, 60),   qRgb(160, 0, 200),
                                                 qRgb(0, 140, 170), qRgb(200, 0, 90),   qRgb(120, 90, 0),
                                                 qRgb(60, 60, 230), qRgb(110, 110, 110)};

TMarkerTools::TMarkerTools(QWidget* window, TMarkers* markers, TMarkerModel* model)
    : QObject(window), m_window(window), m_model(model)
{
    // Markers made here are a child of this object and go with it; those handed in stay with their
    // owner.
    Markers = markers ? markers : new TMarkers(this);
    connect(Markers, &TMarkers::changed, this, &TMarkerTools::draw);
    // The selection is part of what is drawn, so a change of it alone needs a redraw as well.
    connect(Markers, &TMarkers::selectionChanged, this, &TMarkerTools::draw);
}

void TMarkerTools::Install(QMenu* view1)
{
    view1->addSeparator();
    markers1 = view1->addAction(QStringLiteral("markers"));
    markers1->setObjectName("markers1");
    markers1->setCheckable(true);
    // triggered, not toggled: the table's visibilityChanged sets the check mark, and that must not
    // come back here as a request to show or hide.
    connect(markers1, &QAction::triggered, this, [this](bool on) {
        // Without a table there is nothing to hide, and asking Table() for it would make one.
        if (!on && !m_table)
            return;
        Table()->setVisible(on);
        if (on) {
            m_table->raise();
            m_table->activateWindow();
        }
    });
    // a window left closed is made when first opened: most starts never show it
    if (TMarkerTable::StoredOpen())
        Table();
}

// The signal is connected before Restore(), so a window restored as open also sets the check mark.
// markers1 exists only after Install(); a table made earlier would never be linked to the entry.
TMarkerTable* TMarkerTools::Table()
{
    if (!m_table) {
        m_table = new TMarkerTable(*Markers, m_window, m_model);
        if (markers1)
            connect(m_table, &TMarkerTable::visibilityChanged, markers1, &QAction::setChecked);
        m_table->Restore();
    }
    return m_table;
}

void TMarkerTools::SetSweep(const TSweepRecord& sweep)
{
    attach();
    Markers->SetSweep(sweep);
}

void TMarkerTools::Follow(TSweepDocument& document)
{
    // The document is captured by reference; the connection ends with it, because it is the
    // sender. what is a set of bits, so one signal may report several changes.
    connect(&document, &TSweepDocument::changed, this, [this, &document](unsigned what) {
        // before the first sweep the choices have nothing to redraw
        if ((what & TSweepDocument::SweepChanged) || ((what & TSweepDocument::DisplayChanged) && document.HasSweep()))
            SetSweep(document.Shown());
    });
}

// Runs at each sweep and compares pointers, so a surface is hooked up once and a replaced one is
// picked up at the next sweep. The panes are numbered 1 and 2 and stored at 0 and 1. The click
// focus is needed for key presses to reach the filter.
void TMarkerTools::attach()
{
    TfrmXYBase* panes = Panes ? Panes() : nullptr;
    for (int pane : {1, 2}) {
        QWidget* box = panes ? panes->PaintBox(pane) : nullptr;
        if (box && m_pane[pane - 1] != box) {
            m_pane[pane - 1] = box;
            box->installEventFilter(this);
            box->setFocusPolicy(Qt::ClickFocus);
        }
    }
    QWidget* chart = Chart && Chart() ? Chart()->PaintBox() : nullptr;
    if (chart && m_chart != chart) {
        m_chart = chart;
        chart->installEventFilter(this);
        chart->setFocusPolicy(Qt::ClickFocus);
    }
}

// Both lists take the used markers in rising number. markerAt() relies on this order to turn a
// list position back into a marker, so nothing may be sorted or left out here.
void TMarkerTools::draw()
{
    std::vector<TPaneMarker> onPanes;
    std::vector<TChartMarker> onChart;
    for (int m = 0; m < TMarkers::kCount; ++m) {
        if (!Markers->Used(m))
            continue;
        const QColor color = QColor::fromRgb(kColors[m]);
        const bool selected = Markers->Selected() == m;
        onPanes.push_back({Markers->Index(m), color, TMarkers::Label(m), selected});
        onChart.push_back({Markers->Index(m), color, TMarkers::Label(m), selected});
    }
    if (TfrmXYBase* panes = Panes ? Panes() : nullptr) {
        // unchanged lists paint nothing again
        for (int pane : {1, 2}) {
            const std::vector<TPaneMarker>& now = panes->Markers(pane);
            // The sizes are compared first, which keeps std::equal from reading past the end of
            // onPanes. The colour is not compared, since it comes from the same marker number as
            // the label.
            const bool same = now.size() == onPanes.size()
                              && std::equal(now.begin(), now.end(), onPanes.begin(),
                                            [](const TPaneMarker& a, const TPaneMarker& b) {
                                                return a.index == b.index && a.label == b.label
                                                       && a.selected == b.selected;
                                            });
            if (!same)
                panes->SetMarkers(pane, onPanes);
        }
    }
    if (TSmithChart* chart = Chart ? Chart() : nullptr)
        chart->SetMarkers(std::move(onChart));
}

int TMarkerTools::markerAt(QObject* surface, QPoint pos) const
{
    int at = -1;
    TfrmXYBase* panes = Panes ? Panes() : nullptr;
    for (int pane : {1, 2})
        if (panes && surface == m_pane[pane - 1])
            at = PaneMarkerAt(panes->State(), pane, m_pane[pane - 1]->size(), panes->Markers(pane), pos);
    if (surface == m_chart && Chart && Chart())
        at = Chart()->MarkerAt(pos.x(), pos.y());
    // With markers 0, 2 and 5 in use and list position 1 hit, the loop counts past marker 0 and
    // returns 2. Unused markers leave the count as it is.
    if (at < 0)
        return -1;
    // the drawn lists hold the used markers in order
    for (int m = 0; m < TMarkers::kCount; ++m)
        if (Markers->Used(m) && at-- == 0)
            return m;
    return -1;
}

int TMarkerTools::pointAt(QObject* surface, QPoint pos) const
{
    if (Markers->Points() == 0)
        return -1;
    TfrmXYBase* panes = Panes ? Panes() : nullptr;
    for (int pane : {1, 2}) {
        if (panes && surface == m_pane[pane - 1]) {
            // On a pane only the horizontal position counts. The axis is in MHz and the sweep in
            // Hz: 145.5 becomes 145500000 before the nearest point is sought.
            const double mhz = PaneFrequencyAt(panes->State(), pane, m_pane[pane - 1]->size(), pos.x());
            return nearestPoint(Markers->Frequencies(), mhz * 1e6);
        }
    }
    if (surface == m_chart && Chart && Chart())
        return Chart()->FindNearestPoint(pos.x(), pos.y()).index;
    return -1;
}

bool TMarkerTools::eventFilter(QObject* watched, QEvent* event)
{
    // A surface that attach() has since replaced may still send events here; they match nothing
    // and pass through.
    if (watched != m_pane[0] && watched != m_pane[1] && watched != m_chart)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: return mouse(watched, event);
    case QEvent::KeyPress: return key(event);
    default: return false;
    }
}

bool TMarkerTools::mouse(QObject* surface, QEvent* event)
{
    const auto* me = static_cast<QMouseEvent*>(event);
    const QPoint pos = me->position().toPoint();
    if (event->type() == QEvent::MouseButtonRelease) {
        // The release is kept from the surface only when it ends a drag.
        const bool was = m_dragging >= 0;
        m_dragging = -1;
        return was;
    }
    if (event->type() == QEvent::MouseMove) {
        // Without a drag, or with the left button no longer down, the movement is the surface's
        // own.
        if (m_dragging < 0 || !(me->buttons() & Qt::LeftButton))
            return false;
        const int index = pointAt(surface, pos);
        if (index >= 0)
            Markers->MoveToPoint(m_dragging, index);
        // the chart's own cursor follows as well
        return surface != m_chart;
    }
    // the second press of a double click places nothing more: it comes before the double click itself
    const QStyleHints* hints = QGuiApplication::styleHints();
    // All of it must match: surface, button, time and distance. With limits of 400 ms and 5
    // pixels, a press 300 ms later and 3 right and 1 down still counts. It takes hold of the
    // marker just placed, and m_placedByClick stays set for ForgetClickPlacement().
    if (m_placedByClick >= 0 && surface == m_placedOn && me->button() == Qt::LeftButton
        && me->timestamp() - m_placedAt <= quint64(hints->mouseDoubleClickInterval())
        && (pos - m_placedPos).manhattanLength() <= hints->mouseDoubleClickDistance()) {
        m_dragging = m_placedByClick;
        return false;
    }
    // Any other press ends the chance to take the placed marker back.
    m_placedByClick = -1;
    // a press: Shift is the zoom's
    if (me->button() != Qt::LeftButton || (me->modifiers() & Qt::ShiftModifier) || Markers->Points() == 0)
        return false;
    int m = markerAt(surface, pos);
    if (m < 0) {
        const int index = pointAt(surface, pos);
        if (index < 0)
            return false;
        // The marker gets the frequency of the sweep point, not that of the pointer, so it starts
        // exactly on a measured point.
        m = Markers->Place(Markers->Frequencies()[size_t(index)]);
        if (m < 0)
            return false;   // all in use: the click is the surface's as before
        m_placedByClick = m;
        m_placedAt = me->timestamp();
        m_placedPos = pos;
        m_placedOn = surface;
    }
    // Reached for a marker that was hit as well as for a new one. The press is passed on, so the
    // surface reacts to it too.
    Markers->Select(m);
    m_dragging = m;
    return false;
}

void TMarkerTools::ForgetClickPlacement()
{
    // the double click's presses are the last ones, the first of them placed it
    const int m = m_placedByClick;
    m_placedByClick = -1;
    // The marker may have been removed since it was placed. The drag ends before the removal, so
    // that later mouse moves do not act on a marker that is gone.
    if (m >= 0 && Markers->Used(m)) {
        m_dragging = -1;
        Markers->Remove(m);
    }
}

bool TMarkerTools::key(QEvent* event)
{
    const int m = Markers->Selected();
    // Without a selected marker the keys stay with the surface.
    if (m < 0)
        return false;
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Left: Markers->Step(m, -1); return true;
    case Qt::Key_Right: Markers->Step(m, 1); return true;
    case Qt::Key_Delete: Markers->Remove(m); return true;
    default: return false;
    }
}
