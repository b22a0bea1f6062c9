#pragma once
// The "COM port" menu: discovery of the ports each time it opens, the choice
// of one, the device-manager window and the simulated analyser.
#include "device/ports.h"
#include "sim/simanalyser.h"
#include "device/userinterface.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

class QAction;
class QMenu;
class QWidget;
class TVNADevice;

// Rebuilds the entries of selectCOMport1: "COM n" for every n of portSet, in
// increasing order, with the image; choosing one calls onChoose(n).
void BuildPortMenu(QMenu& selectCOMport1, std::uint32_t portSet, const QIcon& image5,
                   const std::function<void(int)>& onChoose);

class TPortMenu : public QObject {
    Q_OBJECT
public:
    // dialogParent owns the device-manager window.
    TPortMenu(TVNADevice& device, IVNAUserInterface& ui, QWidget* dialogParent, QObject* parent = nullptr);

    // Fills the "COM port" menu: the sub-menu "select COM port", a separator,
    // "device manger", "simulated analyser" and "simulated NanoVNA-H 4". image5
    // goes on every port entry.
    void Install(QMenu* ComPortSelect, const QIcon& image5);

    TPortDiscovery Discovery;   // PortSet, PortCount; its device listing can be replaced
    QPointer<QMenu> selectCOMport1;
    QPointer<QAction> devicemanger1;
    QPointer<QAction> simulatedAnalyser1;
    // A built-in NanoVNA-H 4, whose own calibration the wizard can be tried on.
    QPointer<QAction> simulatedH4;

    void ComPortSelectClick();    // the "COM port" menu opens
    void selectCOMport1Click();   // its sub-menu opens
    void PortMenuClick(int n);
    void devicemanger1Click();
    void simulatedAnalyser1Click();
    void simulatedH4Click();
    // Start-up: reconnects to the port in "port"/"nr" (0 = none); with none
    // stored, FindAnalyser (when set) may find one by itself once the dialog
    // parent's window has been painted completely for the first time (without
    // one, once the events then pending are through).
    void ConnectStoredPort();
    std::function<bool()> FindAnalyser;
    // A connection made elsewhere (hot-plug): shown and remembered as a menu choice is.
    void PortConnected(int n);
    // The analyser's calibration in words for the device window; empty when unknown.
    std::function<QString()> CalibrationText;

signals:
    // Text for the first status panel: "COM n", "simulated analyser", "not connected".
    void statusChanged(const QString& text);

private:
    void connectSimulated(SimModel model, const QString& status);

    TVNADevice& m_device;
    IVNAUserInterface& m_ui;
    QPointer<QWidget> m_dialogParent;
    QIcon m_image5;
};
