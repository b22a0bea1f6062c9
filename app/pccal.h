#pragma once
// The source of correction (none, analyser, PC) in the "COM port" menu and the
// calibration made or loaded on this computer. With PC every cycle is fetched
// raw and corrected here before the document sees it: the document's stages
// start from a measurement, whatever corrected it, and a refused correction is
// a failed cycle, not a display state.
#include "calibration/calfile.h"
#include "device/calibration.h"
#include "device/correctionsource.h"
#include "device/userinterface.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <string>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QWidget;
class TMeasurementControl;
class TVNADevice;

// The folder of calibration files: "calibrations" beside the settings file.
std::string CalibrationFolder();

class TPcCalibration : public QObject {
    Q_OBJECT
public:
    TPcCalibration(TVNADevice& device, TMeasurementControl& controls, IVNAUserInterface& ui, QWidget* dialogParent,
                   QObject* parent = nullptr);

    // The source entries, "PC calibration…" and "load PC calibration…" into the
    // COM port menu; the source label into the bar, hidden at the default.
    void Install(QMenu* comPortMenu, QStatusBar* bar);
    // The source and the calibration file of the settings file.
    void Restore();

    TCorrectionSource Source() const;
    // PC is refused (with a message, the choice as it was) without a calibration
    // or on an analyser that cannot give raw data. Kept in the settings file.
    bool Choose(TCorrectionSource source);
    // A calibration to correct with from now on, checked against the current
    // sweep: another grid inside its range is interpolated and said so, a sweep
    // reaching outside it is refused. fileName is where it is kept.
    bool Use(const TCalFile& cal, const std::string& fileName);
    bool Load(const std::string& fileName);
    bool HasCalibration() const { return m_cal.has_value(); }
    const TCalFile& Calibration() const { return *m_cal; }
    const std::string& FileName() const { return m_fileName; }
    // The device's whole raw cycle corrected in place; false (said why) when it cannot be.
    bool CorrectSweep();

    std::function<void(const QString&)> SetMessage;
    std::function<bool(CalStep)> ConnectStandard;
    std::function<void()> StandardsDone;

    void pcCalibration1Click();
    void loadPcCalibration1Click();

    std::array<QAction*, 3> source1{};   // none, analyser, PC
    QAction* pcCalibration1 = nullptr;
    QAction* loadPcCalibration1 = nullptr;
    QLabel* laCorrection = nullptr;

private:
    void say(const QString& text, DlgKind kind);
    void showSource();
    // Whether the current sweep lies inside the calibration's range; note says
    // how it differs from the calibration's grid, or why it is refused.
    bool checkCover(const TCalFile& cal, const std::string& fileName, std::string& note) const;

    TVNADevice& m_device;
    TMeasurementControl& m_controls;
    IVNAUserInterface& m_ui;
    QWidget* m_dialogParent;
    std::optional<TCalFile> m_cal;
    TErrorTerms m_terms;
    std::string m_fileName;
    std::string m_lastNote;
};
