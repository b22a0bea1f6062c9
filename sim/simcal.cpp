// The simulated analyser's calibration, its slots, and the hidden command
// that says what is connected to the ports.
#include "data/numfmt.h"
#include "sim/simanalyser.h"
#include "sim/simscreen.h"
#include "sim/simshell.h"

#include <algorithm>

namespace {

constexpr std::string_view kStandardNames[kCalStandards] = {"open", "short", "load", "isoln", "thru"};

// The slot a save or recall names; -1 (and the usage said) when there is none such.
// The classic model reads plain digits and takes a bare `save` for slot 0.
int slotArgument(const std::vector<std::string>& w, SimModel model, int slots, std::vector<std::string>& out)
{
    const bool classic = model == SimModel::Classic;
    std::int64_t n = -1;
    if (w.size() == 1 && classic && w[0] == "save") {
        n = 0;
    } else if (w.size() == 2) {
        std::uint64_t v = 0;
        if (classic)
            n = SimParseHz(w[1], v) ? std::int64_t(std::min<std::uint64_t>(v, 1u << 20)) : -1;
        else
            n = SimFirmwareNumber(w[1]);
    }
    if (n >= 0 && n < slots)
        return int(n);
    if (model == SimModel::Original)
        out.push_back(w[0] + " {id}");   // main.c:1531, 1549
    else
        out.push_back("usage: " + w[0] + (classic ? std::string(" {id}") : " 0.." + IntText(slots - 1)));
    return -1;
}

}   // namespace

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
    else if (cmd == "capture" && m_model != SimModel::Classic)
        capture(w, a);
    else
        return false;
    return true;
}

void SimAnalyser::cal(const std::vector<std::string>& w, Answer& a)
{
    static constexpr unsigned kStandardBits[kCalStandards] = {kCalBitOpen, kCalBitShort, kCalBitLoad, kCalBitIsoln,
                                                              kCalBitThru};
    if (w.size() == 1) {
        a.lines.push_back(SimCalStatusLine(m_calStatus));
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
            m_calStatus = 0;
        }
        Sweep raw = measure(hz, false);
        const bool reflection = s == kCalOpen || s == kCalShort || s == kCalLoad;
        m_measured.raw[size_t(s)] = std::move(reflection ? raw.s11 : raw.s21);
        m_measured.taken |= 1u << s;
        // taking a standard drops the correction and the terms it feeds (DiSlord main.c:1866-1871)
        m_calStatus |= kStandardBits[s];
        m_calStatus &= ~(kCalBitApply | (reflection ? kCalBitEs | kCalBitEr : s == kCalThru ? kCalBitEt : 0u));
        m_last = {};
        a.busyMs = measuringMs(int(hz.size()));
        return;
    }
    if (sub == "done") {
        SimCorrection c = SimCorrection::Solve(m_measured);
        if (c.valid) {
            m_correction = std::move(c);
            // open and short become Es and Er, thru becomes Et (main.c:1928-1962)
            if (m_calStatus & (kCalBitOpen | kCalBitShort))
                m_calStatus = (m_calStatus & ~(kCalBitOpen | kCalBitShort)) | kCalBitEr
                              | ((m_measured.has(kCalOpen) && m_measured.has(kCalShort)) ? kCalBitEs : 0u);
            if (m_calStatus & kCalBitThru)
                m_calStatus = (m_calStatus & ~kCalBitThru) | kCalBitEt;
            m_calStatus |= kCalBitApply;
        }
    } else if (sub == "reset") {
        m_measured = {};
        m_correction = {};
        m_calStatus = 0;
    } else if (sub == "on" || sub == "off") {
        m_calStatus = sub == "on" ? m_calStatus | kCalBitApply : m_calStatus & ~kCalBitApply;
        // only the next sweep takes it: a paused analyser's data stays its last sweep's
        if (m_paused)
            return;
    } else {
        a.lines.push_back("usage: cal [load|open|short|thru|isoln|done|on|off|reset]");
        return;
    }
    m_last = {};
}

void SimAnalyser::reloadSlotCalibration()
{
    // cal_interpolate(lastsaveid): the slot's terms over the new grid, nothing when it is empty
    if (!(m_calStatus & kCalBitApply) || m_lastSaveId < 0 || m_lastSaveId >= int(m_slots.size()))
        return;
    const Slot& slot = m_slots[size_t(m_lastSaveId)];
    if (!slot.used)
        return;
    m_measured = slot.measured;
    m_correction = slot.correction;
    m_calStatus |= slot.calStatus | kCalBitApply;
}

void SimAnalyser::saveSlot(const std::vector<std::string>& w, Answer& a)
{
    const int n = slotArgument(w, m_model, slotCount(), a.lines);
    if (n < 0)
        return;
    m_slots[size_t(n)] = {true,       m_start,      m_stop,      m_points,  m_bandwidth,
                          m_measured, m_correction, m_calStatus, m_edelayPs};
    m_lastSaveId = n;
    ++m_saves;
}

void SimAnalyser::recallSlot(const std::vector<std::string>& w, Answer& a)
{
    const int n = slotArgument(w, m_model, slotCount(), a.lines);
    if (n < 0)
        return;
    const Slot& slot = m_slots[size_t(n)];
    if (!slot.used) {
        a.lines.push_back("Err, default load");
        // the original firmware loads its defaults (flash.c:194-196), the newer ones nothing
        // (data_storage.c:103-107); the classic model answers as the original
        if (!dislord())
            loadDefaults();
        return;
    }
    m_start = slot.start;
    m_stop = slot.stop;
    m_points = slot.points;
    if (!dislord())
        m_bandwidth = slot.bandwidth;   // NanoVNA-D/H keep it in the config, not the slot
    m_measured = slot.measured;
    m_correction = slot.correction;
    m_calStatus = slot.calStatus;
    m_edelayPs = slot.edelayPs;
    m_lastSaveId = n;
    m_paused = false;
    m_last = {};
}

void SimAnalyser::simdut(const std::vector<std::string>& w, Answer& a)
{
    // what was typed to connect it, so the reply can be sent back as it is
    static constexpr std::string_view kNames[] = {"dut", "open", "short", "load", "thru"};
    if (w.size() == 1) {
        a.lines.emplace_back(m_standard == SimStandard::Cable ? std::string_view(m_cable->spec)
                                                              : kNames[static_cast<int>(m_standard)]);
        return;
    }
    SimStandard s;
    if (w.size() == 2 && ParseStandard(w[1], s)) {
        m_standard = s;
    } else {
        SimCable cable;
        const std::string why = w.size() == 2 ? ParseSimCable(w[1], cable) : "simdut takes one word: a name or a cable";
        if (!why.empty()) {
            a.lines.push_back(why);
            a.lines.push_back("usage: simdut open|short|load|thru|dut|CABLE, CABLE " + std::string(kSimCableGrammar));
            return;
        }
        setCable(std::move(cable));
    }
    m_last = {};
}
