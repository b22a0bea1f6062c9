/*
 * Plays a network analyser on a text line: receive collects the incoming bytes into command lines
 * and returns timed pieces of reply. Each line is matched against the fault settings, run by the
 * command set of the chosen model, and its answer framed by an echo and a prompt. Sweep values
 * come from measure, which takes the connected device's true response from actual and adds
 * hardware errors, noise, correction and delay as the state asks. The half-read line, the line-end
 * state and the fault count live on between calls, so a command may arrive in several parts.
 */
#include "sim/simanalyser.h"

#include "data/numfmt.h"
#include "data/sweep.h"
#include "sim/simshell.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Damage the way a disturbed line does: a stray byte inside the first number.
std::string garble(const std::string& line)
{
    std::string out = line;
    // The place is a third of the way in, rounded down: the 8 characters of "0.5 0.25" get the
    // byte after the second, inside 0.5.
    out.insert(out.size() / 3, 1, '\x7f');
    return out;
}

// The time per point each firmware's DSP takes (see the family drivers).
double originalPointMs(int hz)
{
    // edy555 main.c:604-610: 1, 3, 10, 33, 100 blocks at 1000 .. 10 Hz
    const int blocks = hz >= 1000 ? 1 : hz >= 300 ? 3 : hz >= 100 ? 10 : hz >= 30 ? 33 : 100;
    // At 1000 Hz this is 2 * (1 + 1) = 4 ms a point, at 10 Hz 2 * (1 + 100) = 202 ms.
    return 2.0 * (1 + blocks);
}

}   // namespace

// For the original model m_bandwidth is an index into this table, so the order is part of its
// meaning: 0 is 1000 Hz, 4 is 10 Hz.
const int SimOriginalBandwidthsHz[5] = {1000, 300, 100, 30, 10};

SimAnalyser::SimAnalyser()
{
    setModel(SimModel::Classic);
}

bool SimAnalyser::ParseModel(std::string_view name, SimModel& out)
{
    // The match is exact, including case, and out keeps its value when no name fits.
    static constexpr std::pair<std::string_view, SimModel> kNames[] = {
        {"classic", SimModel::Classic},      {"original", SimModel::Original},  {"nanovna-d", SimModel::NanoVNAD},
        {"nanovna-d4", SimModel::NanoVNAD4}, {"nanovna-h", SimModel::NanoVNAH}, {"nanovna-h4", SimModel::NanoVNAH4},
        {"h4", SimModel::NanoVNAH4}};
    for (const auto& [n, m] : kNames)
        if (n == name) {
            out = m;
            return true;
        }
    return false;
}

bool SimAnalyser::ParseStandard(std::string_view name, SimStandard& out)
{
    static constexpr std::pair<std::string_view, SimStandard> kNames[] = {{"dut", SimStandard::Dut},
                                                                          {"open", SimStandard::Open},
                                                                          {"short", SimStandard::Short},
                                                                          {"load", SimStandard::Load},
                                                                          {"thru", SimStandard::Thru}};
    for (const auto& [n, s] : kNames)
        if (n == name) {
            out = s;
            return true;
        }
    return false;
}

void SimAnalyser::setStandard(SimStandard standard)
{
    // actual dereferences m_cable for this standard, so the request is ignored until setCable has
    // supplied one.
    if (standard != SimStandard::Cable || m_cable)
        m_standard = standard;
}

void SimAnalyser::setCable(SimCable cable)
{
    m_cable = std::move(cable);
    m_standard = SimStandard::Cable;
}

void SimAnalyser::setModel(SimModel model)
{
    m_model = model;
    // Needs the new model in place, since it asks for that model's power-up points. It also wipes
    // the calibration, so it has to run before the factory one is filled in below.
    loadDefaults();
    // An index, not hertz: the DiSlord models divide m_bandwidthBase by index + 1, so 3 gives 4000
    // / 4 = 1000 Hz on a base of 4000, while the original model looks up entry 0.
    m_bandwidth = dislord() ? 3 : 0;   // 1000 Hz on both
    // the factory calibration over the default range, in slot 0 and applied
    m_measured.taken = (1u << kCalStandards) - 1;
    // ideal lets measure hand out the device's own values, so no error terms have to be worked out
    // here.
    m_correction.valid = m_correction.ideal = true;
    m_correction.reflection = m_correction.isolation = m_correction.transmission = true;
    m_correction.startHz = m_start;
    m_correction.stopHz = m_stop;
    m_correction.points = m_points;
    m_calStatus = kCalBitLoad | kCalBitIsoln | kCalBitEs | kCalBitEr | kCalBitEt | kCalBitApply;
    m_lastSaveId = 0;
    // The number of slots depends on the model, so the list is made anew and whatever was saved
    // under the former model is gone. Slot 0 then takes a copy of the live state, which must be
    // complete by now.
    m_slots.assign(static_cast<size_t>(slotCount()), Slot());
    m_slots[0] = {true, m_start, m_stop, m_points, m_bandwidth, m_measured, m_correction, m_calStatus, m_edelayPs};
}

void SimAnalyser::loadDefaults()
{
    m_start = kDefaultStartHz;
    m_stop = kDefaultStopHz;
    m_points = powerUpPoints();
    if (!dislord())
        m_bandwidth = 0;   // the original firmware keeps it with the slot; NanoVNA-D/H in the config
    m_paused = false;
    m_last = {};
    m_measured = {};
    m_correction = {};
    m_calStatus = 0;
    m_edelayPs = 0.0f;
}

bool SimAnalyser::dislord() const
{
    return m_model == SimModel::NanoVNAD || m_model == SimModel::NanoVNAD4 || m_model == SimModel::NanoVNAH
           || m_model == SimModel::NanoVNAH4;
}

int SimAnalyser::maxPoints() const
{
    return m_model == SimModel::NanoVNAD4 || m_model == SimModel::NanoVNAH4 ? 401 : kPoints;
}

int SimAnalyser::powerUpPoints() const
{
    // hugen's H4 starts at 101 (nanovna.h:278-290), DiSlord's at its most
    return m_model == SimModel::NanoVNAD4 ? 401 : kPoints;
}

int SimAnalyser::slotCount() const
{
    return maxPoints() > kPoints ? 7 : 5;
}

// receive drops the characters beyond this length, so an overlong command is cut and still run,
// not refused; npos sets no limit.
std::size_t SimAnalyser::lineMax() const
{
    // edy555 main.c:2257 keeps 47 characters, DiSlord main.c:3204 63; the classic model any
    return m_model == SimModel::Original ? 47 : dislord() ? 63 : std::string::npos;
}

std::uint64_t SimAnalyser::maxHz() const
{
    return m_model == SimModel::NanoVNAH || m_model == SimModel::NanoVNAH4 ? 2000000000u : 2700000000u;
}

int SimAnalyser::bandwidthHz() const
{
    if (dislord())
        return m_bandwidthBase / (m_bandwidth + 1);
    if (m_model == SimModel::Original)
        return SimOriginalBandwidthsHz[m_bandwidth];
    return 1000;
}

int SimAnalyser::measuringMs(int points) const
{
    // With a positive time scale the time follows the model's firmware and the number of points.
    // Otherwise m_sweepTimeMs is the time of a whole sweep at 1000 Hz, whatever its points, and
    // grows as the bandwidth narrows: tenfold at 100 Hz.
    if (m_timeScale > 0.0) {
        const int hz = bandwidthHz();
        double ms = 0.0;
        // Index 3 on a base of 4000 gives 2 * 5 * 0.25 * 1 = 2.5 ms a point; 101 points take 252.5
        // ms, returned as 253 at a time scale of 1.
        if (dislord())
            ms = 2.0 * (m_bandwidth + 2) * 0.25 * (4000.0 / m_bandwidthBase) * points;
        else if (m_model == SimModel::Original)
            ms = originalPointMs(hz) * points;
        else
            ms = 4.0 * 1000.0 / hz * points;
        return static_cast<int>(std::lround(ms * m_timeScale));
    }
    const double scale = 1000.0 / bandwidthHz();
    return static_cast<int>(std::lround(m_sweepTimeMs * scale));
}

void SimAnalyser::Response(double hz, std::complex<double>& s11, std::complex<double>& s21)
{
    constexpr double z0 = 50.0;
    constexpr double r = 4.0;          // ohm
    constexpr double l = 470e-9;       // henry
    constexpr double c = 0.599e-12;    // farad: resonance near 300 MHz
    constexpr double line = 150e-12;   // seconds of line on each side
    // The floor of 1 Hz keeps 1 / (w * c) finite when 0 Hz is asked for.
    const double w = 2.0 * std::numbers::pi * std::max(hz, 1.0);
    const std::complex<double> z(r, w * l - 1.0 / (w * c));
    // A series impedance between two 50 ohm ports reflects z / (z + 100) and passes 100 / (z +
    // 100). At resonance only the 4 ohm are left, so before the line's loss s11 is 4 / 104 = 0.04
    // and s21 is 100 / 104 = 0.96.
    const std::complex<double> den = z + 2.0 * z0;
    // a real test cable loses a little, more at higher frequencies: 0.6 dB
    // per pass at 1 GHz, so the reflection off resonance sits just below 0 dB
    const double pass = std::pow(10.0, -0.6 * std::sqrt(std::max(hz, 0.0) / 1e9) / 20.0);
    // The reflected wave runs out and back, so it takes the loss and the line's delay twice.
    s11 = z / den * std::polar(pass * pass, -2.0 * w * line);
    s21 = 2.0 * z0 / den * std::polar(pass, -w * line);
}

std::uint64_t SimAnalyser::pointHz(int i) const
{
    if (m_model != SimModel::Classic)
        return FirmwareGridHz(m_start, m_stop, m_points, i);
    // A stop at or below the start puts each point on the start, so the span used below is above
    // zero.
    if (m_stop <= m_start)
        return m_start;
    // Multiplying before dividing keeps the last point on the stop: with 101 points over 1050 Hz,
    // point 1 lies 10 Hz above the start and point 100 the full 1050, where a step rounded first
    // would end at 1000.
    return m_start + (m_stop - m_start) * static_cast<std::uint64_t>(i) / (kPoints - 1);
}

std::vector<std::uint64_t> SimAnalyser::grid() const
{
    std::vector<std::uint64_t> hz(static_cast<size_t>(m_points));
    for (int i = 0; i < m_points; ++i)
        hz[size_t(i)] = pointHz(i);
    return hz;
}

void SimAnalyser::actual(double hz, SimComplex& s11, SimComplex& s21) const
{
    // The one-port standards set s11 only, so s21 must be zero beforehand.
    s21 = 0.0;
    switch (m_standard) {
    case SimStandard::Dut: Response(hz, s11, s21); break;
    case SimStandard::Open: s11 = m_standardModel ? m_standardModel(m_standard, hz) : 1.0; break;
    case SimStandard::Short: s11 = m_standardModel ? m_standardModel(m_standard, hz) : -1.0; break;
    case SimStandard::Load: s11 = m_standardModel ? m_standardModel(m_standard, hz) : 0.0; break;
    case SimStandard::Thru:
        s11 = 0.0;
        s21 = 1.0;
        break;
    case SimStandard::Cable: m_cable->Response(hz, s11, s21); break;
    }
}

SimAnalyser::Sweep SimAnalyser::measure(const std::vector<std::uint64_t>& hz, bool corrected, bool delayed)
{
    Sweep s;
    s.hz = hz;
    s.s11.resize(hz.size());
    s.s21.resize(hz.size());
    // Counted before the points are measured, as the number goes into SimNoise along with the
    // point and the channel.
    ++m_sweeps;
    // Noise grows with the square root of the bandwidth, and m_noiseLevel is its size at 1000 Hz:
    // at 10 Hz a tenth of it is left.
    const double sigma = m_noiseLevel * std::sqrt(bandwidthHz() / 1000.0);
    const bool correct = corrected && correctionOn();
    for (size_t i = 0; i < hz.size(); ++i) {
        const double f = static_cast<double>(hz[i]);
        SimComplex a11, a21;
        actual(f, a11, a21);
        SimComplex& r11 = s.s11[i];
        SimComplex& r21 = s.s21[i];
        if (correct && m_correction.ideal) {
            // a perfect correction: what reaches the screen is the device itself
            r11 = a11;
            r21 = a21;
        } else {
            SimRawMeasure(SimHardwareErrors(f), a11, a21, r11, r21);
        }
        if (sigma > 0.0) {
            r11 += SimNoise(sigma, m_sweeps, int(i), 0);
            r21 += SimNoise(sigma, m_sweeps, int(i), 1);
        }
        // Comes after the noise because it works on the raw reading, noise included. An ideal
        // correction was dealt with above by leaving the hardware errors out.
        if (correct && !m_correction.ideal)
            m_correction.apply(hz[i], r11, r21, r11, r21);
        // The turn grows with frequency: 1000 ps at 250 MHz is a quarter of a full turn.
        if (m_edelayPs != 0.0f && delayed) {
            // edy555 apply_edelay_at (main.c:1323-1336), after the correction and whether or not it is on
            const SimComplex turn = std::polar(1.0, 2.0 * std::numbers::pi * double(m_edelayPs) * f * 1e-12);
            r11 *= turn;
            r21 *= turn;
        }
    }
    return s;
}

bool SimAnalyser::targets(const std::string& line) const
{
    const std::string& t = m_faults.target;
    // No target means that the faults apply to each line.
    if (t.empty())
        return true;
    // The name must end at a space or at the end of the line: "sweep" hits "sweep 1000 2000" but
    // not "sweeps". The raw text is compared, so a leading space makes it miss.
    return line.size() >= t.size() && line.compare(0, t.size(), t) == 0
           && (line.size() == t.size() || line[t.size()] == ' ');
}

SimAnalyser::Answer SimAnalyser::runCommand(const std::string& line, bool faulty)
{
    const std::vector<std::string> w = SimWords(line);
    // The empty answer still gets its echo and prompt in receive.
    if (w.empty())
        return {};
    const char sep = faulty && m_faults.commaDecimal ? ',' : '.';
    // an analyser that keeps its range whatever it is told (one the program does not know the limits of)
    if (faulty && m_faults.keepRange && w[0] == "sweep" && w.size() > 1)
        return {};
    if (dislord())
        return runH4(w, sep);
    return m_model == SimModel::Original ? runOriginal(w, sep) : runClassic(w, sep);
}

SimAnalyser::Answer SimAnalyser::runClassic(const std::vector<std::string>& w, char sep)
{
    const std::string& cmd = w[0];
    Answer a;
    std::vector<std::string>& out = a.lines;
    if (cmd == "help") {
        out.push_back("Commands: help info sweep data frequencies save");
    } else if (cmd == "info") {
        out.push_back("Velquor simulated analyser");
        out.push_back("Device under test: series RLC, 4 ohm, 470 nH, 0.599 pF");
        out.push_back("Points: 101");
    } else if (cmd == "sweep") {
        if (w.size() == 1) {
            out.push_back(IntText(m_start) + ' ' + IntText(m_stop) + ' ' + IntText(kPoints));
        } else {
            // Parsed into locals and taken over only when the whole line is good, so a bad word
            // leaves the range alone. A missing stop means the present one, and a start above it
            // is refused.
            std::uint64_t start = 0, stop = m_stop, points = kPoints;
            const bool ok = w.size() <= 4 && SimParseHz(w[1], start) && (w.size() < 3 || SimParseHz(w[2], stop))
                            && (w.size() < 4 || SimParseHz(w[3], points)) && start <= stop;
            if (ok) {
                m_start = start;
                m_stop = stop;
            } else {
                out.push_back("usage: sweep {start(Hz)} [stop(Hz)] [points]");
            }
        }
    } else if (cmd == "data") {
        const std::string which = w.size() > 1 ? w[1] : "0";
        if (w.size() > 2 || (which != "0" && which != "1")) {
            out.push_back("usage: data [0|1]");
        } else {
            // waits for the end of a sweep
            m_last = measure(grid(), true);
            // Each data command measures a sweep of its own, so S11 and S21 asked for one after
            // the other come from two sweeps.
            for (const SimComplex& v : which == "0" ? m_last.s11 : m_last.s21)
                out.push_back(SimSampleText(v, sep));
            // receive sends the echo at once and holds the values back for this long.
            a.busyMs = measuringMs(kPoints);
        }
    } else if (cmd == "frequencies") {
        for (int i = 0; i < kPoints; ++i)
            out.push_back(IntText(pointHz(i)));
    } else if (!runShared(w, a)) {
        // Reached when neither the commands above nor runShared know the word; the order lets the
        // classic commands go before shared ones of the same name.
        out.push_back(cmd + "?");
    }
    return a;
}

void SimAnalyser::pace(std::vector<SimReply>& out, std::string bytes, int delayMs, int firstGapMs) const
{
    // out may already hold pieces of earlier replies, so this marks where the present one begins.
    // Empty bytes add no piece when chunking, hence the size test at the end.
    const size_t first = out.size();
    const auto chunk = static_cast<size_t>(m_faults.chunkBytes);
    const int split = m_faults.splitPromptMs;
    if (chunk > 0) {
        // Ten bytes in chunks of 4 with a gap of 5 ms leave as 4, 4 and 2 bytes at 0, 5 and 10 ms
        // after delayMs.
        int at = delayMs;
        for (size_t i = 0; i < bytes.size(); i += chunk, at += m_faults.chunkGapMs)
            out.push_back({bytes.substr(i, chunk), at, m_faults.chunkGapMs});
    } else if (split > 0 && bytes.size() >= kPrompt.size() && bytes.ends_with(kPrompt)) {
        // Only bytes that end with the whole prompt get here, so the cut falls inside the prompt
        // and its tail follows split milliseconds later.
        const size_t cut = bytes.size() - 2;   // "ch" | "> "
        out.push_back({bytes.substr(0, cut), delayMs, 0});
        out.push_back({bytes.substr(cut), delayMs + split, split});
    } else {
        out.push_back({std::move(bytes), delayMs, 0});
    }
    // a measurement keeps later replies waiting behind it
    if (firstGapMs > 0 && out.size() > first)
        out[first].gapMs = std::max(out[first].gapMs, firstGapMs);
}

std::string SimAnalyser::noise(int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) {
        // The state carries over from call to call, so the same start and the same calls give the
        // same bytes again.
        m_noise = m_noise * 1664525u + 1013904223u;
        out.push_back(static_cast<char>(m_noise >> 24));
    }
    return out;
}

std::vector<SimReply> SimAnalyser::receive(std::string_view bytes)
{
    std::vector<SimReply> replies;
    // Once the analyser has vanished, input is neither stored nor answered.
    if (m_vanished)
        return replies;
    m_received.append(bytes);
    for (const char c : bytes) {
        if (c != '\r' && c != '\n') {
            if (m_line.size() < lineMax())
                m_line.push_back(c);
            m_lastEnd = 0;
            continue;
        }
        // After CR LF the CR has already run the line, and the differing LF is swallowed here. Two
        // equal characters are two line ends, so CR CR runs an empty line as well.
        if (m_lastEnd != 0 && m_lastEnd != c) {
            // second half of a CR LF or LF CR line end
            m_lastEnd = 0;
            continue;
        }
        m_lastEnd = c;
        const std::string line = std::move(m_line);
        // A moved-from string has no specified content, so it is emptied before the next line
        // collects in it.
        m_line.clear();
        // The reply before this one went out without its prompt; the stray line brings it along
        // now.
        if (m_strayOwed) {
            // the stray line leaves once the next command is out, ahead of its echo
            m_strayOwed = false;
            replies.push_back({"0.000000000 0.000000000\r\n" + std::string(kPrompt), 0, 0});
        }

        bool faulty = targets(line);
        // m_faulted goes up only for lines that match the target, and only under a limit: with
        // times at 2 the third matching line is answered properly. A negative times sets no limit.
        if (faulty && m_faults.times >= 0 && m_faulted++ >= m_faults.times)
            faulty = false;
        if (faulty && m_faults.noiseBytes > 0)
            replies.push_back({noise(m_faults.noiseBytes), m_faults.delayMs, 0});
        // Leaves before runCommand, so the command has no effect on the analyser's state either;
        // noise queued above still goes out.
        if (faulty && m_faults.noReply)
            continue;
        Answer answer = runCommand(line, faulty);
        std::vector<std::string>& lines = answer.lines;
        // This and the garbling act before the echo is inserted, so they touch only the answer's
        // own lines.
        if (faulty && m_faults.shortByOne && !lines.empty())
            lines.pop_back();

        // Counted from 1: a value of 3 spoils the third line, the sixth and so on.
        if (faulty && m_faults.garbleEvery > 0)
            for (size_t i = 0; i < lines.size(); ++i)
                if ((i + 1) % static_cast<size_t>(m_faults.garbleEvery) == 0)
                    lines[i] = garble(lines[i]);
        lines.insert(lines.begin(), line);   // the echo
        // Lines from rawFrom on get no line end. The echo now in front moves the index up by one,
        // and npos has to be tested first because npos + 1 wraps to 0 and would make the whole
        // reply raw.
        const size_t rawFrom = answer.rawFrom == std::string::npos ? lines.size() : answer.rawFrom + 1;

        std::string reply;
        const bool vanish = faulty && m_faults.vanishAfterLines >= 0;
        // The echo counts as a line here: 1 sends the echo alone, 0 nothing at all.
        const size_t keep = vanish ? std::min(lines.size(), static_cast<size_t>(m_faults.vanishAfterLines))
                                   : lines.size();
        for (size_t i = 0; i < keep; ++i) {
            reply += lines[i];
            if (i < rawFrom)
                reply += "\r\n";
        }
        // a stray line comes a little after the reply, when the next command may be out
        const bool stray = faulty && m_faults.extraLine && !vanish;
        if (!vanish && !stray)
            reply += kPrompt;
        const int lead = faulty ? m_faults.delayMs : 0;
        const bool bodyLate = faulty && m_faults.bodyDelayMs > 0 && !vanish;
        // The echo plus its CR LF. A reply cut down to that by vanishing has no body to hold back,
        // so the measuring time is left out for it.
        const size_t echoEnd = line.size() + 2;
        if (bodyLate || (answer.busyMs > 0 && reply.size() > echoEnd)) {
            // the echo leaves at once, the rest once measured
            const int wait = (bodyLate ? m_faults.bodyDelayMs : 0) + answer.busyMs;
            // With a delay of 20 ms and a measurement of 400 ms the echo leaves at 20 and the
            // values at 420, the 400 also being handed on as the gap before them.
            pace(replies, reply.substr(0, echoEnd), lead);
            pace(replies, reply.substr(std::min(echoEnd, reply.size())), lead + wait, answer.busyMs);
        } else if (faulty)
            pace(replies, std::move(reply), lead);
        else
            replies.push_back({std::move(reply), 0, 0});
        m_strayOwed = stray;
        if (vanish) {
            // Leaving the loop drops the bytes that follow in this call, and the flag silences the
            // later ones.
            m_vanished = true;
            break;
        }
    }
    return replies;
}
