// NanoVNA-D and NanoVNA-H (DiSlord's code, hugen's limits and quirks), and the
// helpers every model shares.
#include "sim/simshell.h"

#include "data/textutil.h"

#include "data/numfmt.h"
#include "data/sweep.h"
#include "sim/simanalyser.h"

#include <algorithm>
#include <bit>
#include <charconv>

namespace {

// Floor for the edges set by `sweep` alone. A scan refuses only zero, so it can grid below this.
constexpr std::uint64_t kMinHz = 600;   // FREQUENCY_MIN
// `sweep` raises a smaller count to this, whereas a scan takes any count from 1 and leaves it in
// m_points.
constexpr int kMinPoints = 21;          // SWEEP_POINTS_MIN
// Serves as a bit mask as well as a maximum, so it has to stay a power of two less one.
constexpr int kMaxDivider = 511;        // set_bandwidth keeps 9 bits

// The command table's names in its order (main.c commands[]); the H4 board adds the SD card's.
constexpr std::string_view kHelp = "Commands: scan scan_bin data frequencies freq sweep power offset bandwidth time";
constexpr std::string_view kHelpSd = " sd_list sd_read sd_delete";
constexpr std::string_view kHelpRest =
    " dac saveconfig clearconfig port stat gain sample test touchcal touchtest pause "
    "resume cal save recall trace marker edelay s21offset capture vbat tcxo reset "
    "smooth config vbat_offset transform threshold help info version color";

// Copies the value's bytes as they lie in memory, which gives the wire order only on a
// little-endian host; the assertion stops the build anywhere else.
void putLe(std::string& out, const void* value, size_t size)
{
    // the analyser and every machine this runs on are little-endian; say so once here
    static_assert(std::endian::native == std::endian::little);
    out.append(static_cast<const char*>(value), size);
}

void putU16(std::string& out, std::uint16_t v)
{
    putLe(out, &v, sizeof v);
}
void putU32(std::string& out, std::uint32_t v)
{
    putLe(out, &v, sizeof v);
}
void putF32(std::string& out, float v)
{
    putLe(out, &v, sizeof v);
}

}   // namespace

// SplitWords returns views into the line; copying them lets the words outlive its buffer.
std::vector<std::string> SimWords(std::string_view line)
{
    const std::vector<std::string_view> w = SplitWords(line);
    return std::vector<std::string>(w.begin(), w.end());
}

// The error code catches an empty word, a sign and a value past 64 bits; the end pointer catches
// trailing text. For "100k" the result is false although out already holds 100, so callers must
// test the result before using out.
bool SimParseHz(std::string_view text, std::uint64_t& out)
{
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, out);
    return r.ec == std::errc() && r.ptr == end;
}

std::uint32_t SimFirmwareNumber(std::string_view text)
{
    std::uint32_t base = 10;
    // A prefix counts only when something follows it: "0x" alone is read as decimal and gives 0,
    // and "0123" is decimal 123.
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
        // A digit too large for the base ends the number just as a foreign character does: "12a"
        // gives 12, and "0b102" gives 2.
        if (d >= base)
            break;
        // For example, 5000000000 comes out as 705032704.
        v = v * base + d;   // wraps, as the firmware's does
    }
    return v;
}

// A single left-to-right pass in which every part is optional: "-1.5e2" builds 1.5, scales it
// twice to 150 and negates it last. Text without digits gives zero.
double SimAtof(std::string_view p)
{
    size_t at = 0;
    const bool neg = !p.empty() && p[0] == '-';
    if (!p.empty() && (p[0] == '-' || p[0] == '+'))
        ++at;
    const auto digit = [&] { return at < p.size() && p[at] >= '0' && p[at] <= '9'; };
    double x = 0.0;
    for (; digit(); ++at)
        x = x * 10 + (p[at] - '0');
    if (at < p.size() && p[at] == '.') {
        double d = 1.0;
        for (++at; digit(); ++at) {
            d /= 10;
            x += d * (p[at] - '0');
        }
    }
    if (at < p.size() && (p[at] == 'e' || p[at] == 'E')) {
        ++at;
        const bool down = at < p.size() && p[at] == '-';
        if (at < p.size() && (p[at] == '-' || p[at] == '+'))
            ++at;
        int e = 0;
        // No more digits are taken once e reaches 400, so it ends at 3999 at most. That keeps the
        // int from overflowing and the scaling loop short.
        for (; digit() && e < 400; ++at)
            e = e * 10 + (p[at] - '0');
        for (; e > 0; --e)
            x = down ? x / 10 : x * 10;
    }
    return neg ? -x : x;
}

std::string SimSampleText(SimComplex v, char sep)
{
    return FormatFixed(v.real(), 9, 0, sep) + ' ' + FormatFixed(v.imag(), 9, 0, sep);
}

// Bit i selects name i, so the order of the table is the meaning of the bits: 0x103 prints "load
// open cal'ed ". It differs from SimCalStandard, where open is bit 0 and load bit 2, so
// SimCalMeasurements::taken can't be passed in as it is.
std::string SimCalStatusLine(unsigned status)
{
    static constexpr std::string_view kBits[] = {"load", "open", "short", "thru", "isoln", "Es", "Er", "Et", "cal'ed"};
    std::string line;
    for (unsigned i = 0; i < std::size(kBits); ++i)
        if (status & (1u << i))
            line += std::string(kBits[i]) + ' ';
    return line;
}

// Dispatches on w[0], so w must hold at least one word. Commands this family answers in its own
// way come first, then runShared gets its turn, and a name that neither knows is echoed with a
// question mark.
SimAnalyser::Answer SimAnalyser::runH4(const std::vector<std::string>& w, char sep)
{
    const std::string& cmd = w[0];
    Answer a;
    std::vector<std::string>& out = a.lines;
    // The larger point limit is what tells an H4 board from an H here; it selects the SD commands
    // in the help and the board and display texts.
    const bool big = maxPoints() > kPoints;
    const bool hugen = m_model == SimModel::NanoVNAH || m_model == SimModel::NanoVNAH4;
    const std::string version = !m_oldBuild.empty() ? m_oldBuild : hugen ? "1.2.43" : "1.2.52";
    // Five words are the command and four arguments. This test comes before the dispatch, and scan
    // relies on it, having no upper limit on words of its own.
    if (w.size() > 5) {
        // main.c:3167-3169 and 3234-3235: said, and then not found either
        out.push_back("too many arguments, max 4");
        out.push_back(cmd + "?");
    } else if (cmd == "help") {
        out.push_back(std::string(kHelp) + (big ? std::string(kHelpSd) : "") + std::string(kHelpRest));
    } else if (cmd == "version") {
        out.push_back(version);
    } else if (cmd == "info") {
        const std::string board = big ? "Board: NanoVNA-H 4" : "Board: NanoVNA-H";
        const std::string ver = "Version: " + version
                                + (big ? " [p:401, IF:12k, ADC:384k, Lcd:480x320]"
                                       : " [p:101, IF:12k, ADC:192k, Lcd:320x240]");
        if (hugen)
            out = {board,
                   "2019-2025 Copyright NanoVNA.com",
                   "based on  @DiSlord @edy555 ... source",
                   "Licensed under GPL.",
                   ver,
                   "Build Time: simulated (Velquor)",
                   "Architecture: simulated",
                   "Platform: simulated"};
        else
            out = {board,
                   "2019-2024 Copyright @DiSlord (based on @edy555 source)",
                   "Licensed under GPL.",
                   "  https://github.com/DiSlord/NanoVNA-D",
                   ver,
                   "Build Time: simulated (Velquor)",
                   "Architecture: simulated",
                   "Platform: simulated"};
    } else if (cmd == "sweep") {
        sweepH4(w, a);
    } else if (cmd == "scan" || cmd == "scan_bin") {
        scan(w, cmd == "scan_bin", sep, a);
    } else if (cmd == "data") {
        dataH4(w, sep, a);
    } else if (cmd == "frequencies") {
        // After a scan the analyser is paused and m_last holds the scan's grid, so the frequencies
        // listed match the samples `data` prints.
        for (const std::uint64_t hz : m_paused && !m_last.hz.empty() ? m_last.hz : grid())
            out.push_back(IntText(hz));
    } else if (cmd == "pause" || cmd == "resume") {
        // the last sweep stays what `data` reads until the analyser sweeps again;
        // resume re-grids with the points a scan may have left (main.c:522-530)
        m_paused = cmd == "pause";
        m_last = {};
    } else if (cmd == "bandwidth") {
        bandwidth(w, a);
    } else if (cmd == "edelay") {
        // main.c cmd_edelay: picoseconds, printed with %f
        if (w.size() == 2)
            m_edelayPs = float(SimAtof(w[1]));
        else
            out.push_back(FormatFixed(double(m_edelayPs), 9, 0, sep));
    } else if (!runShared(w, a)) {
        out.push_back(cmd + "?");
    }
    return a;
}

// Changes the stored range and point count but measures nothing. The usage exits come before any
// change, so a refused command leaves the old sweep intact.
void SimAnalyser::sweepH4(const std::vector<std::string>& w, Answer& a)
{
    if (w.size() == 1) {
        a.lines.push_back(IntText(m_start) + ' ' + IntText(m_stop) + ' ' + IntText(m_points));
        return;
    }
    const std::uint64_t kMaxHz = maxHz();
    // Moving one edge past the other drags the other along, which keeps start at or below stop:
    // with a stop of 900 MHz, a start of 1 GHz sets both to 1 GHz if the model reaches that far.
    const auto setStart = [this, kMaxHz](std::uint64_t hz) {
        m_start = std::clamp(hz, kMinHz, kMaxHz);
        m_stop = std::max(m_stop, m_start);
    };
    const auto setStop = [this, kMaxHz](std::uint64_t hz) {
        m_stop = std::clamp(hz, kMinHz, kMaxHz);
        m_start = std::min(m_start, m_stop);
    };
    static constexpr std::string_view kWords[] = {"start", "stop", "center", "span", "cw"};
    auto word = std::find(std::begin(kWords), std::end(kWords), w[1]);
    // hugen 1.2.43: the words' enum and the parser's list disagree on span and cw
    const bool hugen = m_model == SimModel::NanoVNAH || m_model == SimModel::NanoVNAH4;
    // Swaps the two words after they are recognised, so on these models `sweep span 1000000` sets
    // both edges to 1 MHz and `sweep cw` sets a span.
    if (hugen && word != std::end(kWords) && (*word == "span" || *word == "cw"))
        word = std::find(std::begin(kWords), std::end(kWords), *word == "span" ? "cw" : "span");
    if (word != std::end(kWords)) {
        if (w.size() != 3) {
            a.lines.push_back("usage: sweep {start(Hz)} [stop(Hz)] [points]");
            a.lines.push_back("\tsweep {start|stop|center|span|cw} {freq(Hz)}");
            return;
        }
        const std::uint64_t v = SimFirmwareNumber(w[2]);
        // Unsigned subtraction, which relies on stop not lying below start; each branch below
        // keeps that true.
        const std::uint64_t half = (m_stop - m_start) / 2;
        const std::uint64_t center = m_start + half;
        if (*word == "start") {
            setStart(v);
        } else if (*word == "stop") {
            setStop(v);
        } else if (*word == "center") {
            // The inner min stops the unsigned difference from wrapping below zero. With v at 1
            // MHz and half at 5 MHz, start becomes 0 and is raised to 600 Hz while stop is 6 MHz,
            // so the range is no longer symmetrical.
            m_start = std::clamp(v - std::min(v, half), kMinHz, kMaxHz);
            m_stop = std::clamp(v + half, m_start, kMaxHz);
        } else if (*word == "span") {
            // Stop is counted from the start already clamped, so the full span survives at the low
            // end: a 10 MHz span around 1 MHz runs from 600 Hz to 10000600 Hz.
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
        // The stop is applied second and wins when the two are crossed: `sweep 5000000 1000000`
        // leaves both edges at 1 MHz.
        setStart(SimFirmwareNumber(w[1]));
        if (w.size() > 2)
            setStop(SimFirmwareNumber(w[2]));
        if (w.size() > 3)
            m_points = static_cast<int>(std::clamp<std::uint32_t>(SimFirmwareNumber(w[3]), kMinPoints, maxPoints()));
    }
    // Dropped even while paused, so the next `data` measures the new grid.
    m_last = {};
}

// Measures a grid of its own without touching m_start or m_stop, then leaves the analyser paused.
// Each refusal returns before the point count, the last sweep or the pause state changes. Equal
// start and stop are accepted.
void SimAnalyser::scan(const std::vector<std::string>& w, bool binary, char sep, Answer& a)
{
    if (w.size() < 3) {
        a.lines.push_back("usage: " + w[0] + " {start(Hz)} {stop(Hz)} [points] [outmask]");
        return;
    }
    const std::uint32_t start = SimFirmwareNumber(w[1]);
    const std::uint32_t stop = SimFirmwareNumber(w[2]);
    if (start == 0 || stop == 0 || start > stop) {
        a.lines.push_back("frequency range is invalid");
        return;
    }
    // Without a count the scan uses whatever the last `sweep` or scan left.
    std::uint32_t points = static_cast<std::uint32_t>(m_points);
    if (w.size() > 3) {
        points = SimFirmwareNumber(w[3]);
        if (points == 0 || points > std::uint32_t(maxPoints())) {
            a.lines.push_back("sweep points exceeds range " + IntText(maxPoints()));
            return;
        }
        // the analyser's own sweep keeps this count (main.c:1404-1405, 1432)
        m_points = static_cast<int>(points);
    }
    // Bits 1, 2 and 4 select frequency, s11 and s21 for each row, and 0x80 selects binary. A plain
    // `scan` given mask 135 (0x87) therefore answers in binary, as `scan_bin` does with 7.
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
        // main.c:1424-1426; builds before 2021-07-17 had no bit 16 and applied the delay always
        s = measure(hz, (mask & 8) == 0, (mask & 16) == 0 || !m_oldBuild.empty());
        // Kept so that a later `data` or `frequencies` reads this scan.
        m_last = s;
        a.busyMs = measuringMs(n);
    } else {
        // Only frequencies were asked for, so nothing is measured: m_last keeps the earlier sweep,
        // and the zeros merely give the arrays their length.
        s.hz = hz;
        s.s11.assign(points, {});
        s.s21.assign(points, {});
    }
    m_paused = true;
    if (mask == 0)
        return;
    if (mask & 0x80) {
        // The binary answer opens with the mask, 0x80 included, and the point count, two bytes
        // each. Rows follow with 4 bytes for the frequency and 8 per channel: mask 7 over 101
        // points makes 4 + 101 * 20 = 2024 bytes.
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
            // A null pointer stands for a channel not asked for; the list order puts s11 before
            // s21.
            for (const SimComplex* v : {(mask & 2) ? &s.s11[i] : nullptr, (mask & 4) ? &s.s21[i] : nullptr})
                if (v) {
                    putF32(l, static_cast<float>(v->real()));
                    putF32(l, static_cast<float>(v->imag()));
                }
        } else {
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

// An empty m_last is always measured first. While paused it is then reused, so both channels come
// from one sweep; while sweeping, `data 1` measures again only if the grid has changed since.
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
    // main.c:1299-1316: a divider, or hertz with a second word; always answered
    if (w.size() == 2) {
        // The mask wraps instead of limiting: 512 becomes 0 and 600 becomes 88.
        m_bandwidth = static_cast<int>(SimFirmwareNumber(w[1]) & kMaxDivider);
    } else if (w.size() == 3) {
        const std::uint32_t f = SimFirmwareNumber(w[1]) & 0xffff;
        const std::uint32_t most = std::uint32_t(m_bandwidthBase);
        // The lowest hertz value whose divider still fits 9 bits. It is at least 1, so f = 0 takes
        // the kMaxDivider branch and never reaches the division. With a base of 4000 it is 8: 1000
        // Hz gives divider 3, 8 Hz gives 499, and 7 Hz gives 511.
        const std::uint32_t least = most / 512 + 1;
        m_bandwidth = f > most ? 0 : f < least ? kMaxDivider : int(most / f - 1) & kMaxDivider;
    }
    // With no argument, or with more than two, the setting is only reported.
    a.lines.push_back("bandwidth " + IntText(m_bandwidth) + " (" + IntText(bandwidthHz()) + "Hz)");
}
