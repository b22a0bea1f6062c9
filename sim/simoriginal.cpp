// The original firmware (edy555, ttrftech/NanoVNA main.c): 101 points, numbers
// printed with %d, bandwidth by hertz text, and a correction rebuilt from the
// slot last saved or recalled at every scan, resume and range change.
#include "data/numfmt.h"
#include "data/sweep.h"
#include "sim/simanalyser.h"
#include "sim/simshell.h"

#include <algorithm>

namespace {

constexpr std::uint64_t kStartMin = 50000;        // START_MIN
constexpr std::uint64_t kStopMax = 2700000000u;   // STOP_MAX

// main.c commands[] in its order
constexpr std::string_view kHelp =
    "Commands: version reset freq offset time dac saveconfig clearconfig data dump "
    "frequencies bandwidth port stat gain power sample gamma scan sweep test touchcal "
    "touchtest pause resume cal save recall trace marker edelay capture vbat "
    "vbat_offset transform threshold help info color threads";

// "%d" of a uint32: stops above 2^31 - 1 print negative
std::string signedText(std::uint64_t v)
{
    return IntText(static_cast<std::int64_t>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v))));
}

}   // namespace

SimAnalyser::Answer SimAnalyser::runOriginal(const std::vector<std::string>& w, char sep)
{
    const std::string& cmd = w[0];
    Answer a;
    std::vector<std::string>& out = a.lines;
    if (cmd == "help") {
        out.emplace_back(kHelp);
    } else if (cmd == "version") {
        out.push_back("1.0.45");
    } else if (cmd == "info") {
        out = {"NanoVNA",
               "2016-2020 Copyright @edy555",
               "Licensed under GPL. See: https://github.com/ttrftech/NanoVNA",
               "Version: 1.0.45",
               "Build Time: simulated (Velquor)",
               "Kernel: 4.0.0",
               "Compiler: GCC 8.3.1",
               "Architecture: ARMv6-M Core Variant: Cortex-M0",
               "Port Info: Preemption through NMI",
               "Platform: STM32F072xB Entry Level Medium Density devices"};
    } else if (cmd == "sweep") {
        sweepOriginal(w, a);
    } else if (cmd == "scan") {
        scanOriginal(w, sep, a);
    } else if (cmd == "data") {
        const std::string which = w.size() > 1 ? w[1] : "0";
        if (w.size() > 2 || (which != "0" && which != "1")) {
            out.push_back("usage: data [array]");
        } else {
            // waits for the sweep under way to end (CMD_WAIT_MUTEX), then prints it
            if (m_last.hz.empty() || (!m_paused && which == "0"))
                m_last = measure(grid(), true);
            for (const SimComplex& v : which == "0" ? m_last.s11 : m_last.s21)
                out.push_back(SimSampleText(v, sep));
            a.busyMs = m_paused ? 0 : measuringMs(kPoints);
        }
    } else if (cmd == "frequencies") {
        for (const std::uint64_t hz : m_paused && !m_last.hz.empty() ? m_last.hz : grid())
            out.push_back(IntText(hz));
    } else if (cmd == "pause") {
        m_paused = true;
    } else if (cmd == "resume") {
        // main.c:296-306: the user's grid again, and the slot's correction with it
        reloadSlotCalibration();
        m_paused = false;
        m_last = {};
    } else if (cmd == "edelay") {
        // main.c:1724-1733: "%f" of the delay, or my_atof of the argument, silently
        if (w.size() == 1)
            out.push_back(FormatFixed(double(m_edelayPs), 9, 0, sep));
        else
            m_edelayPs = float(SimAtof(w[1]));
    } else if (cmd == "bandwidth") {
        bandwidthOriginal(w, a);
    } else if (!runShared(w, a)) {
        out.push_back(cmd + "?");
    }
    return a;
}

void SimAnalyser::sweepOriginal(const std::vector<std::string>& w, Answer& a)
{
    if (w.size() == 1) {
        a.lines.push_back(signedText(m_start) + ' ' + signedText(m_stop) + ' ' + IntText(kPoints));
        return;
    }
    static constexpr std::string_view kWords[] = {"start", "stop", "center", "span", "cw"};
    const auto word = std::find(std::begin(kWords), std::end(kWords), w[1]);
    if (word != std::end(kWords)) {
        if (w.size() != 3) {
            a.lines.push_back("usage: sweep {start(Hz)} [stop(Hz)] [points]");
            return;
        }
        const std::uint64_t v = SimFirmwareNumber(w[2]);
        const std::uint64_t half = (m_stop - m_start) / 2;
        if (*word == "start")
            m_start = v;
        else if (*word == "stop")
            m_stop = v;
        else if (*word == "center")
            m_start = v - std::min(v, half), m_stop = v + half;
        else if (*word == "span")
            m_start = m_start + half - std::min(m_start + half, v / 2), m_stop = m_start + v;
        else
            m_start = m_stop = v;
    } else {
        // the points are taken and ignored: this firmware always sweeps 101
        m_start = SimFirmwareNumber(w[1]);
        if (w.size() > 2)
            m_stop = SimFirmwareNumber(w[2]);
    }
    // set_sweep_frequency keeps START_MIN..STOP_MAX and start below stop
    m_start = std::clamp(m_start, kStartMin, kStopMax);
    m_stop = std::clamp(m_stop, kStartMin, kStopMax);
    if (m_start > m_stop)
        std::swap(m_start, m_stop);
    reloadSlotCalibration();
    // the new grid is measured by the next sweep (main.c:993-1006); paused, data is still the last one
    if (!m_paused)
        m_last = {};
}

void SimAnalyser::scanOriginal(const std::vector<std::string>& w, char sep, Answer& a)
{
    if (w.size() < 3 || w.size() > 5) {
        a.lines.push_back("usage: scan {start(Hz)} {stop(Hz)} [points] [outmask]");
        return;
    }
    const std::uint32_t start = SimFirmwareNumber(w[1]);
    const std::uint32_t stop = SimFirmwareNumber(w[2]);
    if (start == 0 || stop == 0 || start > stop) {
        a.lines.push_back("frequency range is invalid");
        return;
    }
    int n = kPoints;
    if (w.size() > 3) {
        n = static_cast<int>(static_cast<std::int16_t>(SimFirmwareNumber(w[3])));
        if (n <= 0 || n > kPoints) {
            a.lines.push_back("sweep points exceeds range " + IntText(kPoints));
            return;
        }
    }
    // main.c:921-926: the grid of the scan, the slot's correction over it, one sweep, paused
    std::vector<std::uint64_t> hz(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        hz[size_t(i)] = FirmwareGridHz(start, stop, n, i);
    reloadSlotCalibration();
    m_last = measure(hz, true);
    m_paused = true;
    a.busyMs = measuringMs(n);
    const unsigned mask = w.size() > 4 ? SimFirmwareNumber(w[4]) : 0;
    if (mask == 0)
        return;
    for (size_t i = 0; i < hz.size(); ++i) {
        std::string l;
        if (mask & 1)
            l += IntText(hz[i]) + ' ';
        if (mask & 2)
            l += SimSampleText(m_last.s11[i], sep) + ' ';
        if (mask & 4)
            l += SimSampleText(m_last.s21[i], sep) + ' ';
        a.lines.push_back(std::move(l));
    }
}

void SimAnalyser::bandwidthOriginal(const std::vector<std::string>& w, Answer& a)
{
    // main.c:1965-1980: one of the hertz texts, silently; anything else the usage
    if (w.size() == 2)
        for (int i = 0; i < 5; ++i)
            if (w[1] == IntText(SimOriginalBandwidthsHz[i])) {
                m_bandwidth = i;
                return;
            }
    a.lines.push_back("usage: bandwidth {1000|300|100|30|10}");
}
