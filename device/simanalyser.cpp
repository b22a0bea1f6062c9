/*
 * Answers the analyser's text commands in memory, turning received bytes into reply pieces that
 * carry their own send times. receive cuts the bytes into lines, decides whether the faults apply,
 * gets the body from runCommand, adds echo and prompt, and lets pace split and delay a faulty
 * reply. Nothing here waits: the delays are plain numbers for the caller to honour. An unfinished
 * line, the sweep range, the fault count and an owed stray line live on between calls, so bytes
 * must be fed in the order they were sent.
 */
#include "device/simanalyser.h"

#include "data/numfmt.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace {

// Accepts decimal digits and nothing else: an empty word, a sign or a tail such as the k in 100k
// fails. With such a tail, out has already been overwritten, so look at the result before using
// it.
bool parseHz(std::string_view text, std::uint64_t& out)
{
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, out);
    return r.ec == std::errc() && r.ptr == end;
}

std::vector<std::string> words(std::string_view line)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ')
            ++j;
        if (j > i)
            out.emplace_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

std::string sampleLine(std::complex<double> v, char sep)
{
    return FormatFixed(v.real(), 9, 0, sep) + ' ' + FormatFixed(v.imag(), 9, 0, sep);
}

// Damage the way a disturbed line does: a stray byte inside the first number.
std::string garble(const std::string& line)
{
    std::string out = line;
    // A 23-character line such as 0.000000000 0.000000000 gets the byte at index 7, among the
    // decimals of the first number.
    out.insert(out.size() / 3, 1, '\x7f');
    return out;
}

} // namespace

void SimAnalyser::Response(double hz, std::complex<double>& s11, std::complex<double>& s21)
{
    constexpr double z0 = 50.0;
    constexpr double r = 4.0;            // ohm
    constexpr double l = 470e-9;         // henry
    constexpr double c = 0.599e-12;      // farad: resonance near 300 MHz
    constexpr double line = 150e-12;     // seconds of line on each side
    // The floor of 1 Hz keeps the capacitor term 1 / (w * c) finite when a sweep starts at 0 Hz.
    const double w = 2.0 * std::numbers::pi * std::max(hz, 1.0);
    const std::complex<double> z(r, w * l - 1.0 / (w * c));
    const std::complex<double> den = z + 2.0 * z0;
    // a real test cable loses a little, more at higher frequencies: 0.6 dB
    // per pass at 1 GHz, so the reflection off resonance sits just below 0 dB
    const double pass = std::pow(10.0, -0.6 * std::sqrt(std::max(hz, 0.0) / 1e9) / 20.0);
    // At resonance the reactances cancel and z is 4 ohm, so before line loss S11 is 4/104, about
    // 0.04, and S21 is 100/104, about 0.96. The reflection is charged two passes of loss, the
    // transmission one.
    s11 = z / den * std::polar(pass * pass, -2.0 * w * line);
    s21 = 2.0 * z0 / den * std::polar(pass, -w * line);
}

std::uint64_t SimAnalyser::pointHz(int i) const
{
    if (m_stop <= m_start)
        return m_start;
    // Multiplying before dividing keeps the rounding error under 1 Hz and puts the last point
    // exactly on m_stop. With the default range, point 1 is 100000 + 899900000 / 100 = 9099000.
    return m_start + (m_stop - m_start) * static_cast<std::uint64_t>(i) / (kPoints - 1);
}

bool SimAnalyser::targets(const std::string& line) const
{
    const std::string& t = m_faults.target;
    if (t.empty())
        return true;
    // The target must end at a word boundary: data matches data and data 0, but not database.
    return line.size() >= t.size() && line.compare(0, t.size(), t) == 0
           && (line.size() == t.size() || line[t.size()] == ' ');
}

std::vector<std::string> SimAnalyser::runCommand(const std::string& line, bool faulty)
{
    const std::vector<std::string> w = words(line);
    if (w.empty())
        return {};
    const std::string& cmd = w[0];
    const char sep = faulty && m_faults.commaDecimal ? ',' : '.';
    std::vector<std::string> out;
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
            std::uint64_t start = 0, stop = m_stop, points = kPoints;
            // A missing stop keeps the current one, so a lone start above it is refused. The
            // values are parsed into locals, so a refused command leaves the old range alone.
            const bool ok = w.size() <= 4 && parseHz(w[1], start) && (w.size() < 3 || parseHz(w[2], stop))
                            && (w.size() < 4 || parseHz(w[3], points)) && start <= stop;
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
            for (int i = 0; i < kPoints; ++i) {
                std::complex<double> s11, s21;
                Response(static_cast<double>(pointHz(i)), s11, s21);
                out.push_back(sampleLine(which == "0" ? s11 : s21, sep));
            }
        }
    } else if (cmd == "frequencies") {
        for (int i = 0; i < kPoints; ++i)
            out.push_back(IntText(pointHz(i)));
    } else if (cmd == "save") {
        ++m_saves;
    } else {
        out.push_back(cmd + "?");
    }
    return out;
}

void SimAnalyser::pace(std::vector<SimReply>& out, std::string bytes, int delayMs) const
{
    const auto chunk = static_cast<size_t>(m_faults.chunkBytes);
    if (chunk > 0) {
        int at = delayMs;
        // With 8-byte chunks, a 5 ms gap and a 10 ms delay, a 20-byte reply leaves as 8, 8 and 4
        // bytes at 10, 15 and 20 ms.
        for (size_t i = 0; i < bytes.size(); i += chunk, at += m_faults.chunkGapMs)
            out.push_back({bytes.substr(i, chunk), at, m_faults.chunkGapMs});
        return;
    }
    const int split = m_faults.splitPromptMs;
    if (split > 0 && bytes.size() >= kPrompt.size() && bytes.ends_with(kPrompt)) {
        const size_t cut = bytes.size() - 2;   // "ch" | "> "
        out.push_back({bytes.substr(0, cut), delayMs, 0});
        out.push_back({bytes.substr(cut), delayMs + split, split});
        return;
    }
    out.push_back({std::move(bytes), delayMs, 0});
}

std::string SimAnalyser::noise(int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) {
        // The state carries over between calls, so later noise continues the sequence instead of
        // repeating it. The unsigned arithmetic wraps at 32 bits, and the top byte becomes the
        // output.
        m_noise = m_noise * 1664525u + 1013904223u;
        out.push_back(static_cast<char>(m_noise >> 24));
    }
    return out;
}

std::vector<SimReply> SimAnalyser::receive(std::string_view bytes)
{
    std::vector<SimReply> replies;
    if (m_vanished)
        return replies;
    m_received.append(bytes);
    for (const char c : bytes) {
        if (c != '\r' && c != '\n') {
            m_line.push_back(c);
            m_lastEnd = 0;
            continue;
        }
        // LF LF is two line ends because the characters are equal. CR LF CR LF is also two, since
        // swallowing the first LF resets m_lastEnd.
        if (m_lastEnd != 0 && m_lastEnd != c) {
            // second half of a CR LF or LF CR line end
            m_lastEnd = 0;
            continue;
        }
        m_lastEnd = c;
        const std::string line = std::move(m_line);
        m_line.clear();
        if (m_strayOwed) {
            // the stray line leaves once the next command is out, ahead of its echo
            m_strayOwed = false;
            replies.push_back({"0.000000000 0.000000000\r\n" + std::string(kPrompt), 0, 0});
        }

        bool faulty = targets(line);
        // Only targeted commands are counted, and only while a limit is set: with times at 2, the
        // first two show the faults and the third is answered normally.
        if (faulty && m_faults.times >= 0 && m_faulted++ >= m_faults.times)
            faulty = false;
        if (faulty && m_faults.noiseBytes > 0)
            replies.push_back({noise(m_faults.noiseBytes), m_faults.delayMs, 0});
        if (faulty && m_faults.noReply)
            continue;
        std::vector<std::string> lines = runCommand(line, faulty);
        // This and the garbling run before the echo is put in front, so the echo is neither
        // dropped nor damaged and garbleEvery counts from the first body line.
        if (faulty && m_faults.shortByOne && !lines.empty())
            lines.pop_back();

        if (faulty && m_faults.garbleEvery > 0)
            for (size_t i = 0; i < lines.size(); ++i)
                if ((i + 1) % static_cast<size_t>(m_faults.garbleEvery) == 0)
                    lines[i] = garble(lines[i]);
        lines.insert(lines.begin(), line);   // the echo

        std::string reply;
        const bool vanish = faulty && m_faults.vanishAfterLines >= 0;
        // The echo counts as a line here: 0 sends no line at all, 1 sends the echo alone.
        const size_t keep = vanish ? std::min(lines.size(), static_cast<size_t>(m_faults.vanishAfterLines))
                                   : lines.size();
        for (size_t i = 0; i < keep; ++i) {
            reply += lines[i];
            reply += "\r\n";
        }
        // a stray line comes a little after the reply, when the next command may be out
        const bool stray = faulty && m_faults.extraLine && !vanish;
        // With a stray line owed the prompt is held back too, and goes out behind that line when
        // the next command arrives.
        if (!vanish && !stray)
            reply += kPrompt;
        if (faulty && m_faults.bodyDelayMs > 0 && !vanish) {
            const size_t echoEnd = line.size() + 2;
            pace(replies, reply.substr(0, echoEnd), m_faults.delayMs);
            pace(replies, reply.substr(echoEnd), m_faults.delayMs + m_faults.bodyDelayMs);
        } else if (faulty)
            pace(replies, std::move(reply), m_faults.delayMs);
        else
            replies.push_back({std::move(reply), 0, 0});
        m_strayOwed = stray;
        if (vanish) {
            // Input behind this line in the same call goes unanswered, though m_received already
            // holds it.
            m_vanished = true;
            break;
        }
    }
    return replies;
}
