// TVNADevice's sweep of uncorrected data: the same cycle, its deadlines and
// cancel, with the family's way around the analyser's own correction, which
// is left as it was found.
#include "device/vnadevice.h"

#include "device/calibration.h"

namespace {

// Sets a member for one cycle and puts the old value back, however it ends.
template <typename T>
class Setting {
public:
    Setting(T& at, T value) : m_at(at), m_old(at) { m_at = value; }
    ~Setting() { m_at = m_old; }
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;

private:
    T& m_at;
    T m_old;
};

}   // namespace

QString TVNADevice::RawRefusal() const
{
    if (!IsOpen())
        return QString::fromUtf8(kPortNotOpen);
    std::string why = m_family->RawRefusal();
    if (why.empty() && m_family->Raw() == RawAccess::ScanMask && !m_firmware.hasScan())
        why = "this analyser's firmware lists no scan command, which its uncorrected data needs";
    if (why.empty() && m_family->Raw() == RawAccess::CalOff && !m_firmware.has("cal"))
        why = "this analyser's firmware lists no cal command, which its uncorrected data needs";
    return QString::fromStdString(why);
}

bool TVNADevice::FetchRawSweep()
{
    if (m_waiting)
        return false;
    Scope scope(*this);
    if (const QString refused = RawRefusal(); !refused.isEmpty()) {
        m_cycleError = m_cycleMessage = refused;
        emit progressChanged(m_cycleMessage);
        return false;
    }
    emit getDataEnabledChanged(false);
    bool correctionWasOn = false;
    const bool ok = runRawCycle(correctionWasOn);
    // after a cancel too: the analyser's screen shows what it showed before
    if (correctionWasOn && IsOpen()) {
        const TCalResult on = RunCal(*this, "on", MeasuringSlices(SweepPoints) * SliceMs);
        if (!on.ok && m_cycleMessage.isEmpty())
            m_cycleMessage = QStringLiteral("the sweep came back, but its correction is off on the analyser: ")
                             + QString::fromStdString(on.message);
    }
    emit progressChanged(m_cycleMessage);
    emit getDataEnabledChanged(true);
    return ok && m_cycleMessage.isEmpty();
}

bool TVNADevice::runRawCycle(bool& correctionWasOn)
{
    m_cycleError.clear();
    m_cycleMessage.clear();
    const bool calOff = m_family->Raw() == RawAccess::CalOff;
    if (calOff) {
        // cal waits for the sweep under way, which may be a slow one
        const int ms = MeasuringSlices(SweepPoints) * SliceMs;
        const TCalResult state = RunDeviceCommand(*this, "cal", ms);
        const TCalState cal = ParseCalState(*this, state.lines);
        if (!state.ok || !cal.known) {
            m_cycleError = m_cycleMessage = QStringLiteral("the analyser did not say whether its correction is on: ")
                                            + QString::fromStdString(state.ok ? "its cal line was not read"
                                                                              : state.message);
            return false;
        }
        if (cal.correctionOn) {
            const TCalResult off = RunCal(*this, "off", ms);
            // a refusal may still have switched it: put it back regardless
            correctionWasOn = true;
            if (!off.ok) {
                m_cycleError = m_cycleMessage = QString::fromStdString(off.message);
                return false;
            }
        }
    }
    Setting<bool> cycle(m_inCycle, true);
    Setting<std::uint16_t> mask(m_scanMask, calOff ? kScanMask : std::uint16_t(kScanMask | kScanMaskUncorrected));
    Setting<bool> off(m_correctionOff, calOff);
    m_cancel = false;
    // the sweep/data cycle where the firmware's correction is switched off, as FetchSweep picks it otherwise
    const bool classic = !m_firmware.hasScan() || calOff;
    const bool ok = m_points == SweepPoints && classic ? runCycle() : runJoinedCycle();
    m_cancel = false;
    return ok;
}
