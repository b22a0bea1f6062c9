#pragma once
// "calibrate…": takes the user through the analyser's own calibration at the
// current range, standard by standard, then offers to save it into a slot.
// Every command goes through the device's queue; the page says what to connect,
// what is being measured and what went wrong.
#include "device/calibration.h"
#include "device/userinterface.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class TVNADevice;

// The analyser's range as last read, into the frequency fields.
void ShowDeviceRange(TVNADevice& device);

class TCalWizard : public QDialog {
    Q_OBJECT
public:
    enum class Page { Intro, Step, Done, Cancelled, Failed };

    // bandwidthHz: the analyser's, for the measuring deadline (0 unknown).
    TCalWizard(TVNADevice& device, IVNAUserInterface& ui, int bandwidthHz, QWidget* parent = nullptr);

    Page CurrentPage() const { return m_page; }
    CalStep CurrentStep() const { return m_step; }
    int CalPoints() const { return m_points; }
    int SlotCount() const { return m_slots; }

    // The buttons, callable by tests as the user would press them.
    void Start();          // the warning accepted: range set, cal reset, the first standard
    void Measure();        // the standard asked for is connected
    void SkipStep();       // isolation and thru may be left out
    void CancelWizard();   // after the reset the analyser is left uncalibrated, and says so
    void SaveToSlot(int slot);
    void RecallSlotNow(int slot);
    // Closing the window is a cancel: after the reset it first says what that left.
    void reject() override;

    // Connects what a step asks for where the program can (the built-in
    // simulated analyser); true when it did.
    std::function<bool(CalStep)> ConnectStandard;

    QLabel* laText = nullptr;
    QLabel* laStatus = nullptr;
    QComboBox* cbSlot = nullptr;
    QPushButton* btNext = nullptr;
    QPushButton* btSkip = nullptr;
    QPushButton* btSlot = nullptr;
    QPushButton* btCancel = nullptr;

signals:
    // The analyser's calibration or range may have changed: read them again.
    void calibrationChanged();

private:
    void closeDone();
    void showPage();
    void showStep();
    void finishSteps();
    void fail(const QString& why);
    void setBusy(bool busy, const QString& status = {});
    QString rangeText() const;

    TVNADevice& m_device;
    IVNAUserInterface& m_ui;
    int m_bandwidthHz = 0;
    int m_points = 0;
    int m_slots = 5;
    double m_startHz = 0, m_stopHz = 0;
    Page m_page = Page::Intro;
    CalStep m_step = CalStep::Open;
    bool m_reset = false;   // cal reset went out: cancelling leaves the analyser uncalibrated
    bool m_busy = false;
};
