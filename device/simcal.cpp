// The simulated analyser's calibration, its slots, and the hidden command
// that says what is connected to the ports.
#include "data/numfmt.h"
#include "device/simanalyser.h"
#include "device/simshell.h"

#include <algorithm>

namespace {

// Indexed by SimCalStandard, so the order here must match the values of that enumeration.
constexpr std::string_view kStandardNames[kCalStandards] = {"open", "short", "load", "isoln", "thru"};

// The slot a save or recall names; -1 (and the usage said) when there is none such.
int slotArgument(const std::vector<std::string>& w, bool classic, int slots, bool bareIsZero,
                 std::vector<std::string>& out)
{
    std::int64_t n = -1;
    if (w.size() == 1 && bareIsZero) {
        n = 0;
    } else if (w.size() == 2) {
        std::uint64_t v = 0;
        // The cap of 1048576 keeps a huge number from turning negative in the signed cast. This
        // branch refuses a word such as 3x, while SimFirmwareNumber below stops at the x and reads
        // it as 3.
        if (classic)
            n = SimParseHz(w[1], v) ? std::int64_t(std::min<std::uint64_t>(v, 1u << 20)) : -1;
        else
            n = SimFirmwareNumber(w[1]);
    }
    if (n >= 0 && n < slots)
        return int(n);
    out.push_back("usage: " + w[0] + (classic ? std::string(" {id}") : " 0.." + IntText(slots - 1)));
    return -1;
}

} // namespace

// A false result means the word is no shared command and the answer is untouched, so the caller
// can give its own reply for an unknown command.
bool SimAnalyser::runShared(const std::vector<std::string>& w, Answer& a)
{
    const std::string& cmd = w[0];
    if (cmd == "cal")
        cal(w, a);
    else if (cmd == "save")
        saveSlot(w, a);
    else if (cmd == "recall")
        recallSlot(w, a);
    else if (cmd == "simdut")
        simdut(w, a);
    else
        return false;
    return true;
}

void SimAnalyser::cal(const std::vector<std::string>& w, Answer& a)
{
    if (w.size() == 1) {
        std::string taken = "standards:";
        for (int s = 0; s < kCalStandards; ++s)
            if (m_measured.has(SimCalStandard(s)))
                taken += ' ' + std::string(kStandardNames[s]);
        a.lines.push_back(m_measured.taken ? taken : "standards: none");
        a.lines.push_back(correctionOn() ? "correction: on" : "correction: off");
        if (m_correction.valid)
            a.lines.push_back("range: " + IntText(m_correction.startHz) + ' ' + IntText(m_correction.stopHz) + ' '
                              + IntText(m_correction.points));
        return;
    }
    const std::string& sub = w[1];
    for (int s = 0; s < kCalStandards; ++s) {
        if (sub != kStandardNames[s])
            continue;
        // standards taken over another range or point count start a new set
        const std::vector<std::uint64_t> hz = grid();
        if (m_measured.hz != hz) {
            m_measured = {};
            m_measured.hz = hz;
        }
        Sweep raw = measure(hz, false);
        const bool reflection = s == kCalOpen || s == kCalShort || s == kCalLoad;
        // The reflection standards keep S11; isoln and thru keep S21. Taking a standard again on
        // the same grid replaces its data and leaves the others as they are.
        m_measured.raw[size_t(s)] = std::move(reflection ? raw.s11 : raw.s21);
        m_measured.taken |= 1u << s;
        // An empty m_last makes the next data command measure again instead of returning a sweep
        // from before this step.
        m_last = {};
        a.busyMs = measuringMs();
        return;
    }
    if (sub == "done") {
        // When the standards taken give no valid correction, the earlier one and its on or off
        // state stay, and nothing is printed.
        SimCorrection c = SimCorrection::Solve(m_measured);
        if (c.valid) {
            m_correction = std::move(c);
            m_correctionOn = true;
        }
    } else if (sub == "reset") {
        m_measured = {};
        m_correction = {};
        m_correctionOn = false;
    } else if (sub == "on" || sub == "off") {
        m_correctionOn = sub == "on";
    } else {
        a.lines.push_back("usage: cal [load|open|short|thru|isoln|done|reset|on|off]");
        return;
    }
    // Reached after done, reset, on and off: the stored sweep may not match the correction state
    // now in force, so it is dropped.
    m_last = {};
}

void SimAnalyser::saveSlot(const std::vector<std::string>& w, Answer& a)
{
    // the classic analyser takes a bare `save` for slot 0
    const bool classic = m_model == SimModel::Classic;
    const int n = slotArgument(w, classic, slotCount(), classic, a.lines);
    if (n < 0)
        return;
    // The slot holds its own copy of the setup, standards and correction included, so later cal
    // commands do not change it. Saving to the same slot again overwrites it.
    m_slots[size_t(n)] = {true, m_start, m_stop, m_points, m_bandwidth, m_measured, m_correction, m_correctionOn};
    ++m_saves;
}

void SimAnalyser::recallSlot(const std::vector<std::string>& w, Answer& a)
{
    // Unlike save, a bare recall gets the usage on the classic model too.
    const int n = slotArgument(w, m_model == SimModel::Classic, slotCount(), false, a.lines);
    if (n < 0)
        return;
    const Slot& slot = m_slots[size_t(n)];
    if (!slot.used) {
        a.lines.push_back("Err, default load");
        loadDefaults();
        return;
    }
    m_start = slot.start;
    m_stop = slot.stop;
    m_points = slot.points;
    m_bandwidth = slot.bandwidth;
    m_measured = slot.measured;
    m_correction = slot.correction;
    m_correctionOn = slot.correctionOn;
    // A held sweep would belong to the range from before the recall, so the pause ends and the
    // stored data goes.
    m_paused = false;
    m_last = {};
}

void SimAnalyser::simdut(const std::vector<std::string>& w, Answer& a)
{
    // Indexed by the SimStandard value, so the order must follow that enumeration.
    static constexpr std::string_view kNames[] = {"dut", "open", "short", "load", "thru"};
    if (w.size() == 1) {
        a.lines.emplace_back(kNames[static_cast<int>(m_standard)]);
        return;
    }
    SimStandard s;
    // s starts uninitialised and is read only once ParseStandard has accepted the word.
    if (w.size() != 2 || !ParseStandard(w[1], s)) {
        a.lines.push_back("usage: simdut open|short|load|thru|dut");
        return;
    }
    m_standard = s;
    m_last = {};
}
