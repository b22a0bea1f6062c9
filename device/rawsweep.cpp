// TVNADevice's sweep of uncorrected data: the same cycle, its deadlines and
// cancel, with the family's way around the analyser's own correction, which
// is left as it was found.
#include "device/vnadevice.h"

#include "data/numfmt.h"
#include "data/textutil.h"
#include "device/calibration.h"
#include "device/scopedsetting.h"

#include <algorithm>

namespace {

// cal and edelay wait for the sweep under way, which may be a slow one
int commandMs(TVNADevice& device)
{
    return device.MeasuringSlices(SweepPoints) * TVNADevice::SliceMs;
}

// The electrical delay set to 0 for a sweep where the firmware would turn the
// uncorrected data by it; what puts it back lands in restore. Empty, or why it failed.
std::string delayOff(TVNADevice& device, std::vector<std::string>& restore)
{
    if (!device.Firmware().has("edelay"))
        return {};
    const int ms = commandMs(device);
    const TCalResult delay = RunDeviceCommand(device, "edelay", ms);
    // NanoVNA-D prints it in the separator its menu sets; my_atof reads only "."
    std::string text = delay.lines.size() == 1 ? std::string(TrimControls(delay.lines[0])) : std::string();
    std::replace(text.begin(), text.end(), ',', '.');
    double ps = 0.0;
    if (!delay.ok || !ParseDecimal(text, '.', ps))
        return "the analyser did not say its electrical delay" + (delay.ok ? std::string() : ": " + delay.message);
    if (ps != 0.0) {
        restore.push_back("edelay " + text);
        if (const TCalResult zero = RunDeviceCommand(device, "edelay 0", ms); !zero.ok)
            return zero.message;
    }
    return {};
}

// The original firmware's correction and electrical delay switched off for a
// sweep; what puts them back lands in restore, also when it fails half-way.
// Empty, or why it failed.
std::string switchOff(TVNADevice& device, std::vector<std::string>& restore)
{
    const int ms = commandMs(device);
    // the delay applies whatever cal says (main.c:887-888) and changes at once (edelay runs in the shell
    // thread, main.c:2189), cal off at the end of the sweep under way (CMD_WAIT_MUTEX): the delay first,
    // so that the next whole sweep has neither
    if (std::string why = delayOff(device, restore); !why.empty())
        return why;
    const TCalResult state = RunDeviceCommand(device, "cal", ms);
    const TCalState cal = ParseCalState(device, state.lines);
    if (!state.ok || !cal.known)
        return "the analyser did not say whether its correction is on: "
               + (state.ok ? std::string("its cal line was not read") : state.message);
    if (cal.correctionOn) {
        // a refusal may still have switched it: put it back regardless
        restore.insert(restore.begin(), "cal on");
        if (const TCalResult off = RunDeviceCommand(device, "cal off", ms); !off.ok)
            return off.message;
    }
    // Paused (from its own menu), its data would be the last sweep, taken with the correction on and at
    // the old range. resume re-grids without reloading a slot while the correction is off (main.c:297-307);
    // the analyser's own sweeps resume after a scan anyway.
    const TCalResult resume = RunDeviceCommand(device, "resume", ms);
    return resume.ok ? std::string() : resume.message;
}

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
    std::vector<std::string> restore;
    const bool ok = runRawCycle(restore);
    // after a cancel too: the analyser's screen shows what it showed before
    for (const std::string& command : restore) {
        if (!IsOpen())
            break;
        const TCalResult back = RunDeviceCommand(*this, command, MeasuringSlices(SweepPoints) * SliceMs);
        if (!back.ok && m_cycleMessage.isEmpty())
            m_cycleMessage = QStringLiteral("the sweep came back, but the analyser's own correction was not put back: ")
                             + QString::fromStdString(back.message);
    }
    emit progressChanged(m_cycleMessage);
    emit getDataEnabledChanged(true);
    return ok && m_cycleMessage.isEmpty();
}

bool TVNADevice::runRawCycle(std::vector<std::string>& restore)
{
    m_cycleError.clear();
    m_cycleMessage.clear();
    const bool calOff = m_family->Raw() == RawAccess::CalOff;
    if (calOff || m_family->RawKeepsDelay(m_firmware)) {
        if (const std::string why = calOff ? switchOff(*this, restore) : delayOff(*this, restore); !why.empty()) {
            m_cycleError = m_cycleMessage = QString::fromStdString(why);
            return false;
        }
    }
    Setting<bool> cycle(m_inCycle, true);
    Setting<std::uint16_t> mask(m_scanMask, calOff ? kScanMask : std::uint16_t(kScanMask | kScanMaskUncorrected));
    Setting<bool> off(m_correctionOff, calOff);
    m_cancel = false;
    // the sweep/data cycle where the firmware's correction is switched off, as FetchSweep picks it otherwise
    const bool classic = !m_firmware.hasScan() || calOff;
    const bool ok = m_points == SweepPoints && classic && !m_logSweep ? runCycle() : runJoinedCycle();
    m_cancel = false;
    return ok;
}
