#pragma once
// What the built-in simulated analyser has connected to its ports, chosen in
// the "COM port" menu while it is the connected analyser: the device under
// test, one of the calibration standards, or a cable typed as velquor-sim
// --dut takes it. The calibration wizard has it
// connect each standard as a step asks for it, so the wizard can be tried
// without hardware.
#include "device/calibration.h"
#include "sim/simanalyser.h"

#include <QObject>

#include <array>
#include <optional>

class QAction;
class QMenu;
class TVNADevice;

class TSimulatorMenu : public QObject {
    Q_OBJECT
public:
    TSimulatorMenu(TVNADevice& device, QObject* parent = nullptr);

    // Appends the sub-menu to the COM port menu; it shows only while the
    // built-in simulated analyser is connected.
    void Install(QMenu* comPortMenu);
    // The sub-menu's entry shown or hidden, the connected standard checked.
    void Refresh();
    // The built-in simulated analyser when it is the connected analyser; null otherwise.
    SimAnalyser* Simulator() const;
    void Choose(SimStandard standard);
    // Asks for a cable, the one connected last offered, until it reads or the
    // question is cancelled; a reading one is connected. The question says
    // why a refused one was refused.
    void AskCable();

    // A calibration step's standard connected; false when no simulated analyser can.
    bool ConnectFor(CalStep step);
    // After the calibration: what was connected before it.
    void StepsOver();

    QMenu* standardsMenu = nullptr;
    std::array<QAction*, 6> entries{};   // in the order of SimStandard

private:
    TVNADevice& m_device;
    std::optional<SimStandard> m_beforeSteps;
};
