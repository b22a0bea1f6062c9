// The 401-point firmware's commands, and the helpers both firmwares share.
#include "device/simshell.h"

#include "data/textutil.h"

#include "data/numfmt.h"
#include "data/sweep.h"
#include "device/simanalyser.h"

#include <algorithm>
#include <bit>
#include <charconv>

namespace {

// The sweep command clamps frequencies into these limits. The upper one is too big for a signed
// 32-bit integer but fits an unsigned one, the type SimFirmwareNumber returns and the binary scan
// rows store.
constexpr std::uint64_t kMinHz = 600;
constexpr std::uint64_t kMaxHz = 2700000000;
// This minimum applies to sweep; scan takes any count from 1 to 401.
constexpr int kMinPoints = 21;
constexpr int kH4Points = 401;

constexpr std::string_view kH4Help = "Commands: help info version sweep scan scan_bin data frequencies cal save "
                                     "recall bandwidth pause resume";

void putLe(std::string& out, const void* value, size_t size)
{
    // the analyser and every machine this runs on are little-endian; say so once here
    static_assert(std::endian::native == std::endian::little);
    out.append(static_cast<const char*>(value), size);
}

// Low byte first: 401 is 0x0191 and goes out as 91 01.
void putU16(std::string& out, std::uint16_t v) { putLe(out, &v, sizeof v); }
void putU32(std::string& out, std::uint32_t v) { putLe(out, &v, sizeof v); }
void putF32(std::string& out, float v) { putLe(out, &v, sizeof v); }

} // namespace

// Copies the views from SplitWords into strings of their own, so the words do not depend on the
// caller's buffer.
std::vector<std::string> SimWords(std::string_view line)
{
    const std::vector<std::string_view> w = SplitWords(line);
    return std::vector<std::string>(w.begin(), w.end());
}

// The whole text must be a decimal number that fits 64 bits. For 100k the result is false although
// out already holds 100, so out counts only after a true result.
bool SimParseHz(std::string_view text, std::uint64_t& out)
{
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, out);
    return r.ec == std::errc() && r.ptr == end;
}

// Reads as many leading digits as fit the base and ignores the rest, so it has no failure result:
// 100k gives 100, and text without a leading digit gives 0. The prefixes 0x, 0o and 0b choose the
// base, which makes 0x1F 31, while 010 stays decimal 10.
std::uint32_t SimFirmwareNumber(std::string_view text)
{
    std::uint32_t base = 10;
    if (text.size() > 2 && text[0] == '0') {
        const char p = text[1];
        base = p == 'x' ? 16 : p == 'o' ? 8 : p == 'b' ? 2 : 10;
        if (base != 10)
            text.remove_prefix(2);
    }
    std::uint32_t v = 0;
    for (const char c : text) {
        std::uint32_t d = 0;
        if (c >= '0' && c <= '9')
            d = std::uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            d = std::uint32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            d = std::uint32_t(c - 'A' + 10);
        else
            break;
        // Letters a to f pass the test above in every base, so this is what ends a decimal number
        // at them: 12e3 gives 12. Likewise 0b102 stops at the 2 and gives 2.
        if (d >= base)
            break;
        // For example, 5000000000 comes out as 705032704.
        v = v * base + d;   // wraps, as the firmware's does
    }
    return v;
}

std::string SimSampleText(SimComplex v, char sep)
{
    return FormatFixed(v.real(), 9, 0, sep) + ' ' + FormatFixed(v.imag(), 9, 0, sep);
}

// Needs at least one word, since w[0] is read at once. The argument limit comes before the command
// lookup, so an overlong line gets that message whatever its first word is. Names not handled here
// go to runShared, and what that refuses is echoed with a question mark.
SimAnalyser::Answer SimAnalyser::runH4(const std::vector<std::string>& w, char sep)
{
    const std::string& cmd = w[0];
    Answer a;
    std::vector<std::string>& out = a.lines;
    if (w.size() > 5) {
        out.push_back("too many arguments, max 4");
    } else if (cmd == "help") {
        out.emplace_back(kH4Help);
    } else if (cmd == "version") {
        out.push_back("1.2.43");
    } else if (cmd == "info") {
        out = {"Board: NanoVNA-H 4", "Velquor simulated analyser",
               "Device under test: series RLC, 4 ohm, 470 nH, 0.599 pF",
               "Version: 1.2.43 [p:401, IF:12k, ADC:384k, Lcd:480x320]", "Build Time: simulated",
               "Architecture: simulated", "Platform: simulated"};
    } else if (cmd == "sweep") {
        sweepH4(w, a);
    } else if (cmd == "scan" || cmd == "scan_bin") {
        scan(w, cmd == "scan_bin", sep, a);
    } else if (cmd == "data") {
        dataH4(w, sep, a);
    } else if (cmd == "frequencies") {
        // While paused with a sweep stored, the list comes from that sweep, so after a measuring
        // scan it matches the points data returns and not the range set by sweep.
        for (const std::uint64_t hz : m_paused && !m_last.hz.empty() ? m_last.hz : grid())
            out.push_back(IntText(hz));
    } else if (cmd == "pause" || cmd == "resume") {
        // the last sweep stays what `data` reads until the analyser sweeps again
        m_paused = cmd == "pause";
        m_last = {};
    } else if (cmd == "bandwidth") {
        bandwidth(w, a);
    } else if (!runShared(w, a)) {
        out.push_back(cmd + "?");
    }
    return a;
}

void SimAnalyser::sweepH4(const std::vector<std::string>& w, Answer& a)
{
    if (w.size() == 1) {
        a.lines.push_back(IntText(m_start) + ' ' + IntText(m_stop) + ' ' + IntText(m_points));
        return;
    }
    // Each setter pushes the other end along when the two would cross, so m_start <= m_stop holds
    // and the unsigned subtraction for half cannot wrap. With a stop of 900 MHz, setting the start
    // to 1 GHz moves both to 1 GHz.
    const auto setStart = [this](std::uint64_t hz) {
        m_start = std::clamp(hz, kMinHz, kMaxHz);
        m_stop = std::max(m_stop, m_start);
    };
    const auto setStop = [this](std::uint64_t hz) {
        m_stop = std::clamp(hz, kMinHz, kMaxHz);
        m_start = std::min(m_start, m_stop);
    };
    static constexpr std::string_view kWords[] = {"start", "stop", "center", "span", "cw"};
    const auto word = std::find(std::begin(kWords), std::end(kWords), w[1]);
    if (word != std::end(kWords)) {
        if (w.size() != 3) {
            a.lines.push_back("usage: sweep {start(Hz)} [stop(Hz)] [points]");
            a.lines.push_back("\tsweep {start|stop|center|span|cw} {freq(Hz)}");
            return;
        }
        const std::uint64_t v = SimFirmwareNumber(w[2]);
        const std::uint64_t half = (m_stop - m_start) / 2;
        const std::uint64_t center = m_start + half;
        if (*word == "start") {
            setStart(v);
        } else if (*word == "stop") {
            setStop(v);
        } else if (*word == "center") {
            // Subtracting at most v stops the unsigned value from wrapping below zero. With half
            // at 100 MHz, a center of 50 MHz gives 600 Hz to 150 MHz.
            m_start = std::clamp(v - std::min(v, half), kMinHz, kMaxHz);
            m_stop = std::clamp(v + half, m_start, kMaxHz);
        } else if (*word == "span") {
            // The stop is counted from the clamped start, so near the bottom the span is kept and
            // the center moves: a center of 50 MHz with a span of 200 MHz becomes 600 Hz to
            // 200000600 Hz. At the top the stop is clipped and the span shrinks.
            m_start = std::clamp(center - std::min(center, v / 2), kMinHz, kMaxHz);
            m_stop = std::clamp(m_start + v, m_start, kMaxHz);
        } else {
            m_start = m_stop = std::clamp(v, kMinHz, kMaxHz);
        }
    } else {
        if (w.size() > 4) {
            a.lines.push_back("usage: sweep {start(Hz)} [stop(Hz)] [points]");
            a.lines.push_back("\tsweep {start|stop|center|span|cw} {freq(Hz)}");
            return;
        }
        // The start is set first, so a lower stop pulls it down: sweep 500000000 400000000 leaves
        // both at 400 MHz.
        setStart(SimFirmwareNumber(w[1]));
        if (w.size() > 2)
            setStop(SimFirmwareNumber(w[2]));
        // Clamping while still unsigned keeps a huge count from turning negative in the cast; it
        // becomes 401, and 0 becomes 21.
        if (w.size() > 3)
            m_points = static_cast<int>(std::clamp<std::uint32_t>(SimFirmwareNumber(w[3]), kMinPoints, kH4Points));
    }
    m_last = {};
}

// Sweeps a range of its own without touching m_start, m_stop or m_points, and leaves the analyser
// paused so that data can read the result. The mask picks the columns: 1 for the frequency, 2 for
// S11, 4 for S21. Bit 8 goes to measure as a false second argument, and 0x80 selects binary rows.
void SimAnalyser::scan(const std::vector<std::string>& w, bool binary, char sep, Answer& a)
{
    if (w.size() < 3) {
        a.lines.push_back("usage: " + w[0] + " {start(Hz)} {stop(Hz)} [points] [outmask]");
        return;
    }
    const std::uint32_t start = SimFirmwareNumber(w[1]);
    const std::uint32_t stop = SimFirmwareNumber(w[2]);
    // Zero also covers words that are not numbers, since SimFirmwareNumber returns 0 for them.
    if (start == 0 || stop == 0 || start > stop) {
        a.lines.push_back("frequency range is invalid");
        return;
    }
    std::uint32_t points = static_cast<std::uint32_t>(m_points);
    if (w.size() > 3) {
        points = SimFirmwareNumber(w[3]);
        if (points == 0 || points > kH4Points) {
            a.lines.push_back("sweep points exceeds range " + IntText(kH4Points));
            return;
        }
    }
    std::uint32_t mask = w.size() > 4 ? SimFirmwareNumber(w[4]) : 0;
    // with no mask both channels are measured and nothing printed (`data` reads them)
    const bool measured = w.size() <= 4 || (mask & 6) != 0;
    if (binary)
        mask |= 0x80;
    const int n = static_cast<int>(points);
    std::vector<std::uint64_t> hz(points);
    for (int i = 0; i < n; ++i)
        hz[size_t(i)] = FirmwareGridHz(start, stop, n, i);
    Sweep s;
    if (measured) {
        s = measure(hz, (mask & 8) == 0);
        m_last = s;
        a.busyMs = measuringMs();
    } else {
        // A mask without S11 or S21, such as 1, needs only the grid. The arrays are still filled
        // to full length, and m_last keeps the earlier sweep.
        s.hz = hz;
        s.s11.assign(points, {});
        s.s21.assign(points, {});
    }
    m_paused = true;
    if (mask == 0)
        return;
    // The header is the mask and then the point count, two bytes each: mask 0x87 with 101 points
    // is 87 00 65 00. With that mask each row is 4 + 8 + 8 = 20 bytes.
    if (mask & 0x80) {
        std::string head;
        putU16(head, static_cast<std::uint16_t>(mask));
        putU16(head, static_cast<std::uint16_t>(points));
        a.lines.push_back(std::move(head));
        a.rawFrom = 0;
    }
    for (size_t i = 0; i < hz.size(); ++i) {
        std::string l;
        if (mask & 0x80) {
            if (mask & 1)
                putU32(l, static_cast<std::uint32_t>(hz[i]));
            for (const SimComplex* v : {(mask & 2) ? &s.s11[i] : nullptr, (mask & 4) ? &s.s21[i] : nullptr})
                if (v) {
                    putF32(l, static_cast<float>(v->real()));
                    putF32(l, static_cast<float>(v->imag()));
                }
        } else {
            // Each text column brings its own trailing space, so a row ends in one too.
            if (mask & 1)
                l += IntText(hz[i]) + ' ';
            if (mask & 2)
                l += SimSampleText(s.s11[i], sep) + ' ';
            if (mask & 4)
                l += SimSampleText(s.s21[i], sep) + ' ';
        }
        a.lines.push_back(std::move(l));
    }
}

// While paused, a stored sweep is returned unchanged, so data 0 and data 1 after a measuring scan
// describe the same points. An empty m_last forces a measurement even then.
void SimAnalyser::dataH4(const std::vector<std::string>& w, char sep, Answer& a)
{
    const std::string which = w.size() > 1 ? w[1] : "0";
    if (w.size() > 2 || (which != "0" && which != "1")) {
        a.lines.push_back("usage: data [0|1]");
        return;
    }
    // This firmware answers at once with the arrays as they stand: while it
    // sweeps, each `data 0` finds a newer sweep and `data 1` the same one.
    if (m_last.hz.empty() || (!m_paused && (which == "0" || m_last.hz != grid())))
        m_last = measure(grid(), true);
    for (const SimComplex& v : which == "0" ? m_last.s11 : m_last.s21)
        a.lines.push_back(SimSampleText(v, sep));
}

void SimAnalyser::bandwidth(const std::vector<std::string>& w, Answer& a)
{
    std::string usage = "usage: bandwidth {0.." + IntText(SimBandwidthCount - 1) + "}";
    for (int i = 0; i < SimBandwidthCount; ++i)
        usage += ' ' + IntText(i) + '=' + IntText(SimBandwidthsHz[i]) + "Hz";
    if (w.size() == 1) {
        a.lines.push_back(usage);
        a.lines.push_back("bandwidth " + IntText(m_bandwidth) + " (" + IntText(bandwidthHz()) + "Hz)");
        return;
    }
    // The parsed number is unsigned, so one upper check covers the whole range; a word that is no
    // number selects entry 0.
    const std::uint32_t n = SimFirmwareNumber(w[1]);
    if (w.size() > 2 || n >= std::uint32_t(SimBandwidthCount)) {
        a.lines.push_back(usage);
        return;
    }
    m_bandwidth = static_cast<int>(n);
}
