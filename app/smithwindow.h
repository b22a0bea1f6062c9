#pragma once
// The admittance Smith chart window (view > smith chart (admittance)): the
// shown sweep's S11 on the Smith chart with the admittance grid (equal G and B)
// over the impedance grid, or alone; the markers; a zoom by the mouse wheel
// about the pointer and "reset zoom". Its place, whether it is open and the
// impedance grid's choice stay in the settings file's [smith admittance] section.
#include "app/chartwindow.h"
#include "smith/smithchart.h"

class QCheckBox;

class TSmithWindow : public TChartWindow {
    Q_OBJECT
public:
    TSmithWindow(TSweepDocument& document, QWidget* parent);

    // The chart as last drawn (its data, zoom and markers).
    const TSmithChart& Chart() const { return m_chart; }
    void ResetZoom();

    QCheckBox* cbImpedance = nullptr;   // the impedance grid under the admittance grid
    QPushButton* btResetZoom = nullptr;

protected:
    void Draw(QPainter& painter, QSize size) const override;
    void Opened() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // the chart draws into its own image at each paint; the zoom and grids are kept in it
    mutable TSmithChart m_chart;
    mutable TDataFld m_buffer;
};
