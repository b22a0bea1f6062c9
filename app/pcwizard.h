#pragma once
// "PC calibration…": short, open and load on port 1, optionally isolation and
// thru, each measured raw at every point of the current sweep with the
// deadlines and cancel of any sweep; the kit ideal, one of the settings file or
// a kit file. Finish solves, saves the calibration into the calibrations folder
// and hands it on.
#include "calibration/calfile.h"
#include "device/calibration.h"
#include "device/userinterface.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class TVNADevice;

// The names of the kits of the settings file: its [kit NAME] sections, in order.
QStringList SettingsKitNames(std::string_view iniText);

class TPcCalWizard : public QDialog {
    Q_OBJECT
public:
    enum Standard { Short, Open, Load, Isolation, Thru, StandardCount };

    TPcCalWizard(TVNADevice& device, IVNAUserInterface& ui, QWidget* parent = nullptr);

    // Connects what a standard needs where the program can (the built-in simulated analyser).
    std::function<bool(CalStep)> ConnectStandard;

    // The buttons, callable by tests as the user would press them.
    bool Measure(Standard standard);
    void CancelMeasuring();
    // Index 0 ideal, then the settings file's kits; false (kit as it was) for a bad one.
    bool ChooseKit(int index);
    bool UseKitFile(const std::string& fileName);
    // Solves, saves and hands on; false (said why) with short, open or load missing
    // or a file that cannot be written.
    bool Finish();

    bool Measured(Standard standard) const { return !m_raw11[size_t(standard)].empty(); }
    const TCalKit& Kit() const { return m_kit; }
    const QString& SavedFile() const { return m_saved; }

    QComboBox* cbKit = nullptr;
    std::array<QPushButton*, StandardCount> btMeasure{};
    QPushButton* btFinish = nullptr;
    QPushButton* btCancel = nullptr;
    QLabel* laStatus = nullptr;

signals:
    void calibrationMade(const TCalFile& cal, const QString& fileName);

private:
    void kitChosen(int index);
    void say(const QString& text);

    TVNADevice& m_device;
    IVNAUserInterface& m_ui;
    TCalKit m_kit;
    QStringList m_kitNames;
    int m_kitIndex = 0;
    std::vector<double> m_hz;   // the grid every standard was measured on
    std::array<std::vector<CalComplex>, StandardCount> m_raw11, m_raw21;
    bool m_measuring = false;
    QString m_saved;
};
