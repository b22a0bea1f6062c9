#include "device/measurementcontrol.h"

#include "data/numfmt.h"
#include "device/vnadevice.h"

#include <algorithm>

QChar FilterDecimalKey(QChar typed, QChar decimalSep)
{
    return typed == u'.' || typed == u',' ? decimalSep : typed;
}

TMeasurementControl::TMeasurementControl(TVNADevice& device, IVNAUserInterface& ui, QObject* parent)
    : QObject(parent), m_device(device), m_ui(ui)
{
    Timer1.setSingleShot(true);
    // a coarse timer may fire up to 5 % early; the pause is a promise
    Timer1.setTimerType(Qt::PreciseTimer);
    Timer1.setInterval(kAutoIntervalMs);
    connect(&Timer1, &QTimer::timeout, this, &TMeasurementControl::Timer1Timer);
    connect(&device, &TVNADevice::getDataEnabledChanged, this, &TMeasurementControl::getDataEnabledChanged);
    connect(&device, &TVNADevice::frequencyFieldsChanged, this, &TMeasurementControl::frequencyFieldsChanged);
    connect(&device, &TVNADevice::progressChanged, this, &TMeasurementControl::progressChanged);
    // a port that failed ends the automatic mode, and the buttons show it
    connect(&device, &TVNADevice::linkLost, this, [this] { setAuto(false); });
}

bool TMeasurementControl::portOpen()
{
    if (m_device.IsOpen())
        return true;
    m_ui.MessageDlg(kPortNotOpen, DlgKind::Warning, DlgButton::Cancel);
    return false;
}

void TMeasurementControl::runCycle()
{
    const bool fetched = FetchSweepFor(m_device, m_source);
    if (fetched && (m_source.kind() != TCorrectionSource::PC || !CorrectCycle || CorrectCycle())) {
        m_failures = 0;
        emit plotRequested();
    } else {
        ++m_failures;
    }
}

void TMeasurementControl::btGetDataClick()
{
    // a second press while a cycle runs or waits to run is not queued: one
    // cycle answers it, and a silent analyser cannot pile up waits
    if (m_device.CycleRunning() || m_cycleQueued)
        return;
    m_cycleQueued = true;
    m_device.Request([this] {
        m_cycleQueued = false;
        if (portOpen())
            runCycle();
    });
}

void TMeasurementControl::btSetFrqClick(const QString& startField, const QString& stopField, bool startEdited,
                                        bool stopEdited)
{
    m_device.Request([=, this, start = startField.toStdString(), stop = stopField.toStdString()] {
        if (portOpen())
            m_device.SendSweep(start, stop, startEdited, stopEdited);
    });
}

void TMeasurementControl::brReadFrqClick()
{
    m_device.Request([this] {
        if (!portOpen())
            return;
        if (m_device.ReadSweep()) {
            const char sep = m_device.DecimalSeparator();
            m_device.NoteFieldRange(m_device.RangeStartHz(), m_device.RangeStopHz());
            emit frequencyFieldsChanged(FrequencyFieldText(float(m_device.RangeStartHz()), sep),
                                        FrequencyFieldText(float(m_device.RangeStopHz()), sep));
        } else if (m_device.IsOpen()) {
            emit frequencyFieldsChanged(QStringLiteral("error"), QStringLiteral("error"));
        }
    });
}

void TMeasurementControl::btSaveSettingsClick()
{
    m_device.Request([this] { m_device.SaveDeviceConfig(); });
}

void TMeasurementControl::btStartAutoClick()
{
    if (m_auto)
        return;   // already on: the running pause is not restarted
    m_device.Request([this] {
        if (portOpen())
            setAuto(true);
    });
}

void TMeasurementControl::btStopAutoClick()
{
    // touches no port, so it needs no turn: a cycle under way finishes, no other follows
    setAuto(false);
}

void TMeasurementControl::setAuto(bool on)
{
    m_failures = 0;
    Timer1.setInterval(m_pauseMs);
    if (on) {
        Timer1.start();
    } else {
        Timer1.stop();
    }
    if (on != m_auto) {
        m_auto = on;
        emit autoModeChanged(on);
    }
}

void TMeasurementControl::Timer1Timer()
{
    Timer1.stop();
    // A tick while another operation is under way is skipped; the next comes a second later.
    m_device.RunIfIdle([this] { runCycle(); });
    if (!m_auto)
        return;
    int next = m_pauseMs;
    if (m_failures > 0) {
        // 50, 100, 200 ... ms after each further failure, up to a second
        const int backoff = std::min(kMostBackoffMs, 50 << std::min(m_failures - 1, 5));
        if (backoff > next) {
            next = backoff;
            emit progressChanged(QStringLiteral("%1; %2 cycles failed in a row, the next in %3 ms")
                                     .arg(m_device.CycleMessage())
                                     .arg(m_failures)
                                     .arg(next));
        }
    }
    Timer1.setInterval(next);
    Timer1.start();
}
