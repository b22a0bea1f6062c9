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

// "0..6" anywhere in the line: 6.
bool rangeTop(std::string_view line, int& top)
{
    const size_t dots = line.find("0..");
    if (dots == std::string_view::npos)
        return false;
    std::string_view rest = line.substr(dots + 3);
    size_t n = 0;
    while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9')
        ++n;
    return n > 0 && wholeNumber(rest.substr(0, n), top);
}

// The 401-point firmwares; the others are the 101-point family.
bool bigFamily(const TFirmwareInfo& f)
{
    return f.maxPoints >= 401 || f.model.find("H4") != std::string::npos || f.model.find("H 4") != std::string::npos;
}

// A reply line that refuses the command instead of carrying it out.
bool refusal(std::string_view line)
{
    line = TrimControls(line);
    return line.ends_with('?') || line.starts_with("usage") || line.starts_with("Err")
           || line.starts_with("too many arguments");
}

std::string seconds(int ms)
{
    return IntText((ms + 999) / 1000) + " s";
}

} // namespace

TCalResult RunDeviceCommand(TVNADevice& device, const std::string& command, int timeoutMs)
{
    TCalResult r;
    if (!device.IsOpen()) {
        r.message = kPortNotOpen;
        return r;
    }
    if (!device.RunTextCommand(command, timeoutMs, r.lines)) {
        if (!device.IsOpen())
            r.message = "the port closed during " + command;
        else
            r.message = "the analyser did not finish " + command + " within " + seconds(timeoutMs);
        return r;
    }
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
    if (device.Firmware().variablePoints)
        command += " " + IntText(points);
    TCalResult r = RunDeviceCommand(device, command);
    if (r.ok && !device.ReadSweep()) {
        r.ok = false;
        r.message = "the analyser did not say its range";
    }
    return r;
}

bool TCalState::Covers(double start, double stop, int n) const
{
    if (!Calibrated())
        return false;
    // half a hertz either way: the fields round, the analyser's grid does not
    return start >= double(startHz) - 0.5 && stop <= double(stopHz) + 0.5 && n <= points;
}

TCalState ParseCalState(const std::vector<std::string>& lines)
{
    TCalState s;
    bool sawStandards = false, sawCorrection = false;
    for (const std::string& raw : lines) {
        const std::vector<std::string_view> w = SplitWords(TrimControls(raw));
        if (w.empty())
            continue;
        if (w[0] == "standards:") {
            sawStandards = true;
            for (size_t i = 1; i < w.size(); ++i)
                if (w[i] != "none")
                    s.standards.emplace_back(w[i]);
        } else if (w[0] == "correction:" && w.size() == 2) {
            sawCorrection = true;
            s.correctionOn = w[1] == "on";
        } else if (w[0] == "range:" && w.size() == 4) {
            s.hasRange = wholeNumber(w[1], s.startHz) && wholeNumber(w[2], s.stopHz) && wholeNumber(w[3], s.points)
                         && s.points > 0 && s.startHz <= s.stopHz;
        }
    }
    s.known = sawStandards && sawCorrection;
    if (!s.known)
        return TCalState();
    return s;
}

int CalSlotCount(const TFirmwareInfo& firmware, const std::vector<std::string>& usageLines)
{
    for (const std::string& line : usageLines) {
        int top = 0;
        if (rangeTop(line, top) && top >= 0 && top < 100)
            return top + 1;
    }
    return bigFamily(firmware) ? 7 : 5;
}

std::vector<TBandwidthChoice> BandwidthTable(const TFirmwareInfo& firmware)
{
    // the 401-point firmwares reach 8 kHz; the 101-point ones stop at 4 kHz
    static const int kBig[] = {8000, 4000, 2000, 1000, 333, 100, 30, 10};
    static const int kSmall[] = {4000, 2000, 1000, 333, 100, 30, 10};
    std::vector<TBandwidthChoice> out;
    if (bigFamily(firmware)) {
        for (int i = 0; i < int(std::size(kBig)); ++i)
            out.push_back({i, kBig[i]});
    } else {
        for (int i = 0; i < int(std::size(kSmall)); ++i)
            out.push_back({i, kSmall[i]});
    }
    return out;
}

TBandwidthInfo ParseBandwidth(const TFirmwareInfo& firmware, const std::vector<std::string>& lines)
{
    TBandwidthInfo info;
    for (const std::string& raw : lines) {
        const std::vector<std::string_view> w = SplitWords(TrimControls(raw));
        if (w.size() >= 2 && w[0] == "usage:" && w[1] == "bandwidth") {
            for (size_t i = 2; i < w.size(); ++i) {
                // "3=1000Hz"
                const size_t eq = w[i].find('=');
                if (eq == std::string_view::npos || !w[i].ends_with("Hz"))
                    continue;
                TBandwidthChoice c;
                if (wholeNumber(w[i].substr(0, eq), c.index)
                    && wholeNumber(w[i].substr(eq + 1, w[i].size() - eq - 3), c.hz) && c.hz > 0)
                    info.choices.push_back(c);
            }
        } else if (w.size() >= 2 && w[0] == "bandwidth") {
            int n = -1;
            if (wholeNumber(w[1], n) && n >= 0)
                info.current = n;
        }
    }
    if (info.choices.empty()) {
        info.choices = BandwidthTable(firmware);
        info.fromTable = true;
    }
    return info;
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
    const double ms = 10000.0 + 4.0 * std::max(points, 1) * perPointMs;
    return int(std::min(ms, 30.0 * 60 * 1000));
}

bool ReadCalState(TVNADevice& device, TCalState& state)
{
    state = TCalState();
    if (!device.IsOpen() || !device.Firmware().has("cal"))
        return false;
    std::vector<std::string> lines;
    if (!device.RunTextCommand("cal", kCalCommandTimeoutMs, lines))
        return false;
    state = ParseCalState(lines);
    return state.known;
}

TCalResult RunCal(TVNADevice& device, std::string_view sub, int timeoutMs)
{
    return RunDeviceCommand(device, "cal " + std::string(sub), timeoutMs);
}

TCalResult RunCalStep(TVNADevice& device, CalStep step, int points, int bandwidthHz)
{
    return RunDeviceCommand(device, CalStepCommand(step), CalStepTimeoutMs(points, bandwidthHz));
}

TCalResult SaveSlot(TVNADevice& device, int slot)
{
    return RunDeviceCommand(device, "save " + IntText(slot), kCalCommandTimeoutMs);
}

TCalResult RecallSlot(TVNADevice& device, int slot)
{
    TCalResult r = RunDeviceCommand(device, "recall " + IntText(slot), kRecallTimeoutMs);
    for (const std::string& line : r.lines) {
        if (TrimControls(line).starts_with("Err")) {
            r.ok = false;
            r.message = "slot " + IntText(slot) + " holds nothing: the analyser loaded its defaults";
        }
    }
    // the slot brings its own range, and so do the defaults
    if (device.IsOpen() && !device.ReadSweep() && r.ok) {
        r.ok = false;
        r.message = "recalled slot " + IntText(slot) + ", but the analyser did not say its range";
    }
    return r;
}

bool ReadBandwidth(TVNADevice& device, TBandwidthInfo& info)
{
    info = TBandwidthInfo();
    if (!device.IsOpen() || !device.Firmware().has("bandwidth"))
        return false;
    std::vector<std::string> lines;
    if (!device.RunTextCommand("bandwidth", kCalCommandTimeoutMs, lines))
        return false;
    info = ParseBandwidth(device.Firmware(), lines);
    return true;
}

TCalResult SetBandwidth(TVNADevice& device, int index)
{
    return RunDeviceCommand(device, "bandwidth " + IntText(index), kCalCommandTimeoutMs);
}
