#pragma once
// The user's measurement controls and the automatic mode, without widgets: the
// window forwards its buttons, F2/F3/F4 and key presses here and shows what
// the signals say.
#include "device/correctionsource.h"
#include "device/userinterface.h"

#include <QChar>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class TVNADevice;

// The key filter of the frequency fields: a typed "." or "," becomes the separator.
QChar FilterDecimalKey(QChar typed, QChar decimalSep);

class TMeasurementControl : public QObject {
    Q_OBJECT
public:
    TMeasurementControl(TVNADevice& device, IVNAUserInterface& ui, QObject* parent = nullptr);

    // One second from the end of a cycle to the start of the next.
    static constexpr int kAutoIntervalMs = 1000;
    QTimer Timer1;

    bool AutoMode() const { return m_auto; }
    // The pause from the end of one automatic cycle to the next; 0 sweeps on at once.
    void SetPause(int ms)
    {
        m_pauseMs = ms < 0 ? kAutoIntervalMs : ms;
        Timer1.setInterval(m_pauseMs);
    }
    // After consecutive failed cycles the pause grows, up to this, so a failing
    // analyser is never asked in a tight loop.
    static constexpr int kMostBackoffMs = 1000;
    int FailedCycles() const { return m_failures; }
    int Pause() const { return m_pauseMs; }

    // Buttons and keys; each but stop auto runs after an operation under way.
    void btGetDataClick();   // also F2
    // edited: the user changed the field since the program last filled it.
    void btSetFrqClick(const QString& startField, const QString& stopField, bool startEdited = true,
                       bool stopEdited = true);
    void brReadFrqClick();
    void btSaveSettingsClick();
    void btStartAutoClick();   // also F3
    void btStopAutoClick();    // also F4
    void Timer1Timer();

    // Where each cycle's correction comes from; with PC the sweep is fetched
    // raw and CorrectCycle corrects it before anyone sees it (false: the cycle failed).
    void SetCorrectionSource(TCorrectionSource source) { m_source = source; }
    TCorrectionSource CorrectionSource() const { return m_source; }
    std::function<bool()> CorrectCycle;

signals:
    void getDataEnabledChanged(bool enabled);
    // btStartAuto is enabled exactly when this is false, btStopAuto when true.
    void autoModeChanged(bool on);
    // Texts for edStartF and edStopF.
    void frequencyFieldsChanged(const QString& start, const QString& stop);
    void progressChanged(const QString& text);
    // A cycle succeeded: PlotSweep and the Smith chart.
    void plotRequested();

private:
    bool portOpen();
    void runCycle();
    void setAuto(bool on);

    TVNADevice& m_device;
    IVNAUserInterface& m_ui;
    bool m_auto = false;
    bool m_cycleQueued = false;
    int m_pauseMs = kAutoIntervalMs;
    int m_failures = 0;   // consecutive failed cycles
    TCorrectionSource m_source;
};
