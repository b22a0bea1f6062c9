/*
 * Sends the analyser's text commands for sweep, calibration, slots and bandwidth, and judges the
 * replies. Commands that change something go through RunDeviceCommand, which turns a closed port,
 * a missed deadline or a refusing line into a message; the two queries, ReadCalState and
 * ReadBandwidth, talk to the device directly and return a bool. After a success the device object
 * is told what now holds: the range covered, whether the calibration is unsaved, the bandwidth.
 * RunCal notes the range in force when "done" is sent, so the sweep set by SetCalSweep must stay
 * unchanged through the RunCalStep calls until then.
 */
#include "device/calibration.h"

#include "data/numfmt.h"
#include "data/textutil.h"
#include "device/vnadevice.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

template <typename T>
bool wholeNumber(std::string_view text, T& out)
{
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// A reply line that refuses the command instead of carrying it out.
bool refusal(std::string_view line)
{
    // Trimmed first, so that a trailing control character can't hide the '?'. The prefixes are
    // case-sensitive, and an empty line is no refusal.
    line = TrimControls(line);
    return line.ends_with('?') || line.starts_with("usage") || line.starts_with("Err")
           || line.starts_with("too many arguments");
}

std::string seconds(int ms)
{
    // Rounds up, so a message never names less time than was allowed: 3000 gives "3 s", 3001 gives
    // "4 s".
    return IntText((ms + 999) / 1000) + " s";
}

}   // namespace

TCalResult RunDeviceCommand(TVNADevice& device, const std::string& command, int timeoutMs)
{
    TCalResult r;
    if (!device.IsOpen()) {
        r.message = kPortNotOpen;
        return r;
    }
    // The port is asked again after a failure because it may have closed during the wait, which
    // needs another message than a deadline that passed.
    if (!device.RunTextCommand(command, timeoutMs, r.lines)) {
        if (!device.IsOpen())
            r.message = "the port closed during " + command;
        else
            r.message = "the analyser did not finish " + command + " within " + seconds(timeoutMs);
        return r;
    }
    // The first refusing line ends the check and is quoted. The lines stay in the result even
    // then; RecallSlot searches them after a failure.
    for (const std::string& line : r.lines) {
        if (refusal(line)) {
            r.message = "the analyser refused " + command + ": " + std::string(TrimControls(line));
            return r;
        }
    }
    r.ok = true;
    return r;
}

TCalResult SetCalSweep(TVNADevice& device, double startHz, double stopHz, int points)
{
    std::string command = "sweep " + WholeHertz(startHz) + " " + WholeHertz(stopHz);
    if (device.Limits().pointsSettable)
        command += " " + IntText(points);
    TCalResult r = RunDeviceCommand(device, command);
    // Reading back gives the device object the range really kept. If that fails the result is a
    // failure, though the analyser has already accepted the sweep.
    if (r.ok && !device.ReadSweep()) {
        r.ok = false;
        r.message = "the analyser did not say its range";
    }
    return r;
}

TCalState ParseCalState(const TVNADevice& device, const std::vector<std::string>& lines)
{
    TCalState s = device.Family().ParseCal(lines);
    if (s.known)
        s.hasRange = device.CalibrationRange(s.startHz, s.stopHz, s.points);
    return s;
}

int SlotCount(const TVNADevice& device)
{
    return device.Family().SlotCount(device.Firmware());
}

const char* CalStepCommand(CalStep step)
{
    switch (step) {
    case CalStep::Open: return "cal open";
    case CalStep::Short: return "cal short";
    case CalStep::Load: return "cal load";
    case CalStep::Isolation: return "cal isoln";
    case CalStep::Thru: return "cal thru";
    }
    return "cal";
}

int CalStepTimeoutMs(int points, int bandwidthHz)
{
    // a point at bandwidth B takes about 1/B; the firmware sweeps a standard a
    // few times over, so four sweeps with half again of margin
    const double perPointMs = bandwidthHz > 0 ? std::max(2.0, 1500.0 / bandwidthHz) : 150.0;
    // Computed in double and capped at 30 minutes before the conversion, so a huge point count
    // can't overflow int. 100 points at 100 Hz take 15 ms each: 10000 + 4 * 100 * 15 = 16000 ms.
    // Above 750 Hz the 2 ms floor applies.
    const double ms = 10000.0 + 4.0 * std::max(points, 1) * perPointMs;
    return int(std::min(ms, 30.0 * 60 * 1000));
}

int CalStepTimeoutMs(const TVNADevice& device, int points)
{
    // NanoVNA-D takes its standards at 100 Hz or narrower (main.c:1890-1922), a few sweeps each
    const int set = device.BandwidthHz() > 0 ? device.BandwidthHz() : device.Family().AssumedBandwidthHz();
    // Zero stays zero, meaning unknown; it must not become 100.
    const int hz = set > 0 ? std::min(set, 100) : 0;
    if (device.Family().Id() == FamilyId::Classic)
        return CalStepTimeoutMs(points, set);
    return std::max(CalStepTimeoutMs(points, set), 2 * MeasuringTimeoutMs(device.Family(), points, hz));
}

bool ReadCalState(TVNADevice& device, TCalState& state)
{
    // Cleared before any check, so a failure leaves a default state and not the caller's old one.
    state = TCalState();
    if (!device.IsOpen() || !device.Firmware().has("cal"))
        return false;
    std::vector<std::string> lines;
    if (!device.RunTextCommand("cal", kCalCommandTimeoutMs, lines))
        return false;
    state = ParseCalState(device, lines);
    return state.known;
}

TCalResult RunCal(TVNADevice& device, std::string_view sub, int timeoutMs)
{
    TCalResult r = RunDeviceCommand(device, "cal " + std::string(sub), timeoutMs);
    if (!r.ok)
        return r;
    // Just "done" and "reset" change what the device object remembers; other words, such as "on"
    // and "off", leave it alone.
    if (sub == "done") {
        // made here over the analyser's sweep as it stands
        const int points = device.Limits().pointsSettable && device.State.RxPoints > 0 ? device.State.RxPoints
                                                                                       : SweepPoints;
        device.NoteCalibrationRange(true, std::uint64_t(std::llround(device.RangeStartHz())),
                                    std::uint64_t(std::llround(device.RangeStopHz())), points);
        // Unsaved matters just where a re-grid reloads the slot, since that would replace the
        // calibration made here.
        device.SetCalibrationUnsaved(device.Family().RegridReloadsSlot());
    } else if (sub == "reset") {
        device.NoteCalibrationRange(false);
        device.SetCalibrationUnsaved(false);
    }
    return r;
}

TCalResult RunCalStep(TVNADevice& device, CalStep step, int points, int bandwidthHz)
{
    // The caller's bandwidth and the device's own may differ; the longer deadline covers both.
    const int ms = std::max(CalStepTimeoutMs(points, bandwidthHz), CalStepTimeoutMs(device, points));
    return RunDeviceCommand(device, CalStepCommand(step), ms);
}

TCalResult SaveSlot(TVNADevice& device, int slot)
{
    TCalResult r = RunDeviceCommand(device, "save " + IntText(slot), kCalCommandTimeoutMs);
    if (r.ok)
        device.SetCalibrationUnsaved(false);   // the slot is now the one re-grids read
    return r;
}

TCalResult RecallSlot(TVNADevice& device, int slot)
{
    TCalResult r = RunDeviceCommand(device, "recall " + IntText(slot), kRecallTimeoutMs);
    bool empty = false;
    // RunDeviceCommand already fails on an "Err" line; this singles it out from other refusals, to
    // give the family's own message for an empty slot.
    for (const std::string& line : r.lines)
        empty = empty || TrimControls(line).starts_with("Err");
    if (empty) {
        r.ok = false;
        r.message = device.Family().EmptySlotMessage(slot);
    }
    // the slot brings its own range, and so do the defaults
    const bool ranged = device.IsOpen() && device.ReadSweep();
    // Tested with r.ok so that an earlier failure keeps its own message.
    if (!ranged && r.ok) {
        r.ok = false;
        r.message = "recalled slot " + IntText(slot) + ", but the analyser did not say its range";
    }
    if (r.ok || (empty && device.Family().EmptyRecallLoadsDefaults())) {
        // what is in force now came from the slot (or the defaults): nothing made here is left
        device.SetCalibrationUnsaved(false);
        const int points = device.State.RxPoints > 0 ? device.State.RxPoints : SweepPoints;
        // An empty slot that loaded defaults gets here with r.ok false, so no calibration range is
        // noted as held.
        device.NoteCalibrationRange(r.ok && ranged, std::uint64_t(std::llround(device.RangeStartHz())),
                                    std::uint64_t(std::llround(device.RangeStopHz())), points);
    }
    return r;
}

bool ReadBandwidth(TVNADevice& device, TBandwidthInfo& info)
{
    info = TBandwidthInfo();
    const TFirmwareFamily& family = device.Family();
    if (!device.IsOpen() || !device.Firmware().has("bandwidth"))
        return false;
    const std::string query = family.BandwidthQuery();
    if (query.empty()) {
        // it cannot be asked: what was set here, if anything
        info.choices = family.BandwidthChoices(info);
        info.currentHz = device.BandwidthHz();
        return !info.choices.empty();
    }
    std::vector<std::string> lines;
    if (!device.RunTextCommand(query, kCalCommandTimeoutMs, lines) || !family.ParseBandwidth(lines, info))
        return false;
    // CalStepTimeoutMs takes its bandwidth from the device object, so the answer is noted there.
    device.NoteBandwidth(info.currentHz);
    return true;
}

TCalResult SetBandwidth(TVNADevice& device, const TBandwidthChoice& choice)
{
    const TFirmwareFamily& family = device.Family();
    TCalResult r = RunDeviceCommand(device, family.BandwidthCommand(choice), kCalCommandTimeoutMs);
    if (!r.ok)
        return r;
    if (!family.BandwidthQuery().empty()) {
        TBandwidthInfo now;
        if (!family.ParseBandwidth(r.lines, now)) {
            r.ok = false;
            r.message = "the analyser did not say its bandwidth after " + family.BandwidthCommand(choice);
            return r;
        }
        // Noted before the comparison: even when the analyser chose another value and the call
        // fails, the device object holds the one in force.
        device.NoteBandwidth(now.currentHz);
        if (now.currentHz != choice.hz) {
            r.ok = false;
            r.message = "the analyser set " + IntText(now.currentHz) + " Hz, not " + IntText(choice.hz) + " Hz";
            return r;
        }
        return r;
    }
    // With no query to confirm it, an accepted command counts as set.
    device.NoteBandwidth(choice.hz);
    return r;
}
