// TVNADevice's capture of the analyser's screen: plain `capture`, whose block
// has the length of the board's screen, read like scan_bin's, then the prompt.
#include "device/vnadevice.h"

#include "device/scopedsetting.h"

QString TVNADevice::CaptureRefusal() const
{
    if (!IsOpen())
        return QString::fromUtf8(kPortNotOpen);
    if (!OffersCapture(m_firmware))
        return QStringLiteral("this analyser's firmware lists no capture command: it cannot send its screen");
    return {};
}

bool TVNADevice::CaptureScreen(TScreenImage& out)
{
    if (m_waiting)
        return false;
    Scope scope(*this);
    m_cycleError.clear();
    m_cycleMessage = CaptureRefusal();
    if (!m_cycleMessage.isEmpty()) {
        m_cycleError = m_cycleMessage;
        emit progressChanged(m_cycleMessage);
        return false;
    }
    // plain capture on every build: `capture rle` answers with the plain block where a build lacks it
    // (DiSlord main.c:804-809 reads an argument only with __CAPTURE_RLE8__), so the length could not be known
    const TScreenSize size = ScreenSizeOf(m_firmware);
    emit getDataEnabledChanged(false);
    emit progressChanged(QStringLiteral("capturing the analyser's screen (%1x%2)").arg(size.width).arg(size.height));
    Setting<bool> cycle(m_inCycle, true);
    m_cancel = false;
    m_raw.clear();
    m_captureBytes = CaptureBytes(size);
    State.CmdKind = kCmdCapture;
    State.RxDone = false;
    bool ok = send("capture\r");
    if (ok) {
        // it waits for the sweep under way to end (CMD_WAIT_MUTEX, DiSlord main.c:2977, edy555 main.c:2190)
        const int ms = CaptureDeadlineMs(m_captureBytes) + ExpectedSweepMs(m_points);
        ok = waitCollect((ms + SliceMs - 1) / SliceMs) && DecodeCapture(m_raw, size, out);
        if (!ok && !m_failed)
            m_cycleMessage = m_cancel ? QStringLiteral("cancelled")
                                      : QStringLiteral("no whole screen from capture: %1 of %2 bytes came in time")
                                            .arg(m_raw.size())
                                            .arg(m_captureBytes);
    }
    m_cycleError = m_cycleMessage;
    m_captureBytes = 0;
    m_cancel = false;
    State.CmdKind = kCmdNone;
    emit progressChanged(m_cycleMessage);
    emit getDataEnabledChanged(true);
    return ok;
}
