/*
 * Draws the shown sweep on a Smith chart with the admittance grid, and adds an impedance grid
 * switch and a wheel zoom to the base chart window. Zoom and grids live in m_chart; Draw() feeds
 * it size, markers and data, then copies its image to the painter. The handlers only change state
 * and call pbChart->update(), leaving the drawing to the next paint.
 */
#include "app/smithwindow.h"

#include "app/markertools.h"
#include "data/settings.h"
#include "session/colorsets.h"
#include "session/markers.h"
#include "session/sweepdocument.h"
#include "smith/smithview.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QPainter>
#include <QPushButton>
#include <QWheelEvent>

#include <cmath>

namespace {

const char* const kSection = "smith admittance";
constexpr double kWheelStep = 1.25;   // one notch of the wheel

}   // namespace

// The 1 by 1 size is a placeholder until Draw() sets the real one.
TSmithWindow::TSmithWindow(TSweepDocument& document, QWidget* parent)
    : TChartWindow(document, kSection, QStringLiteral("smith chart (admittance)"), parent), m_chart(QSize(1, 1), 0)
{
    setObjectName(QStringLiteral("frmSmithAdmittance"));
    m_chart.SetShowAdmittance(true);
    cbImpedance = new QCheckBox(QStringLiteral("impedance grid"), this);
    cbImpedance->setObjectName(QStringLiteral("cbImpedance"));
    // Restored before toggled is connected below, so reading the setting does not write it back.
    cbImpedance->setChecked(ReadIniBool(kSection, "impedance", true));
    btResetZoom = new QPushButton(QStringLiteral("reset zoom"), this);
    btResetZoom->setObjectName(QStringLiteral("btResetZoom"));
    btResetZoom->setToolTip(QStringLiteral("the mouse wheel zooms about the pointer"));
    if (auto* buttons = findChild<QHBoxLayout*>()) {
        buttons->insertWidget(0, cbImpedance);
        buttons->insertWidget(1, btResetZoom);
    }
    connect(cbImpedance, &QCheckBox::toggled, this, [this](bool on) {
        WriteIniBool(kSection, "impedance", on);
        pbChart->update();
    });
    connect(btResetZoom, &QPushButton::clicked, this, &TSmithWindow::ResetZoom);
    pbChart->installEventFilter(this);
}

void TSmithWindow::ResetZoom()
{
    m_chart.SetZoom(1.0, 0.0, 0.0);
    pbChart->update();
}

void TSmithWindow::Opened()
{
    // the main window's colour set as it stands when this one opens
    const TColorSet* set = ColorSetFor(ReadIniInt("view", "colors", 1));
    // A stored colour number that matches no set falls back to the first one.
    ApplySmithColors(m_chart, set ? *set : kColorSets[0]);
}

bool TSmithWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == pbChart && event->type() == QEvent::Wheel) {
        const auto* e = static_cast<QWheelEvent*>(event);
        // A wheel notch is 120 units: 240 gives 2 notches and a zoom of 1.25 squared, 1.5625,
        // while -120 gives 0.8, so a notch back undoes a notch forward.
        const int notches = e->angleDelta().y() / 120;
        if (notches != 0) {
            const QPoint at = e->position().toPoint();
            m_chart.ZoomAbout(at.x(), at.y(), std::pow(kWheelStep, notches));
            pbChart->update();
        }
        return true;
    }
    return TChartWindow::eventFilter(watched, event);
}

void TSmithWindow::Draw(QPainter& painter, QSize size) const
{
    TSweepDocument& d = Document();
    const bool impedance = cbImpedance->isChecked();
    // The chart's own flag shows whether the box has changed since the last paint; the circles and
    // their text switch together.
    if (m_chart.ShowCircles() != impedance) {
        m_chart.SetShowCircles(impedance);
        m_chart.SetShowText(impedance);
    }
    m_chart.SetSurfaceSize(size);
    std::vector<TChartMarker> markers;
    const TMarkers& marks = d.Markers();
    for (int m = 0; m < TMarkers::kCount; ++m)
        if (marks.Used(m))
            markers.push_back({marks.Index(m), QColor::fromRgb(TMarkerTools::kColors[m]), TMarkers::Label(m), false});
    // the markers first: the data's repaint draws the whole picture once
    m_chart.SetMarkers(std::move(markers));
    if (d.HasSweep())
        SetSmithData(m_chart, m_buffer, d.Shown());
    else
        m_chart.Repaint();
    painter.drawImage(QPoint(0, 0), m_chart.Image());
    // Comes after the image, which would otherwise cover what is drawn here.
    m_chart.DrawMarkersOver(painter);
}
