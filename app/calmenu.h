#pragma once
// The analyser's own controls in the "COM port" menu: "calibrate…", "recall
// calibration…" and its IF bandwidth; the calibration state in the status bar
// and the device window, and an "uncalibrated" mark on a sweep the correction
// does not cover. An analyser that does not list cal shows none of it.
#include "device/calibration.h"
#include "device/userinterface.h"

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QWidget;
class TMeasurementControl;
class TVNADevice;

class TCalibrationMenu : public QObject {
    Q_OBJECT
public:
    TCalibrationMenu(TVNADevice& device, TMeasurementControl& controls, IVNAUserInterface& ui, QWidget* dialogParent,
                     QObject* parent = nullptr);

    // Appends the entries to the COM port menu and the state label to the bar.
    void Install(QMenu* comPortMenu, QStatusBar* bar);
    // Writes the message panel; set by the window.
    std::function<void(const QString&)> SetMessage;
    // Where the program can connect the standards itself (the built-in simulated
    // analyser): each step's as the wizard asks for it, then what was there before.
    std::function<bool(CalStep)> ConnectStandard;
    std::function<void()> StandardsDone;

    const TCalState& State() const { return m_state; }
    const TBandwidthInfo& Bandwidth() const { return m_bandwidth; }
    // One line for the status bar and the device window; empty when unknown.
    QString StateText() const;

    void calibrate1Click();
    void recallCalibration1Click();
    void SetBandwidthChoice(const TBandwidthChoice& choice);
    // After each whole cycle: marks a sweep the correction does not cover.
    void CheckSweep();
    // Reads cal and bandwidth again (queued behind any operation under way).
    void Refresh();

    QAction* identifyAnalyser1 = nullptr;
    QAction* calibrate1 = nullptr;
    QAction* recallCalibration1 = nullptr;
    QMenu* bandwidthMenu = nullptr;
    QLabel* laCalibration = nullptr;

private:
    void readState();
    void showState();
    void fillBandwidthMenu();

    TVNADevice& m_device;
    TMeasurementControl& m_controls;
    IVNAUserInterface& m_ui;
    QWidget* m_dialogParent;
    TCalState m_state;
    TBandwidthInfo m_bandwidth;
};
