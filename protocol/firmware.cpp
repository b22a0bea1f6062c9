/*
 * Reads what the firmware says about itself and handles the data of its segmented sweeps.
 * ParseFirmware condenses the version, info and help replies into a TFirmwareInfo, whose point
 * limits say how a sweep may be divided. PlanSegments cuts a sweep into commands on one common
 * grid, and ParseScanLine or DecodeScanBin turns the replies into samples. Nothing is kept between
 * calls.
 */
#include "protocol/firmware.h"

#include "data/numfmt.h"
#include "data/textutil.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

bool startsWithWord(std::string_view line, std::string_view word)
{
    return line.size() >= word.size() && line.compare(0, word.size(), word) == 0;
}

// "1.2.43 [p:401, IF:12k, ...]": the version before the bracket, the points after "p:".
void readVersionLine(std::string_view text, TFirmwareInfo& info)
{
    const size_t bracket = text.find('[');
    // Without a bracket the position is npos and substr takes the whole text as the version.
    info.version = std::string(TrimControls(text.substr(0, bracket)));
    if (bracket == std::string_view::npos)
        return;
    const size_t p = text.find("p:", bracket);
    if (p == std::string_view::npos)
        return;
    int points = 0;
    const char* first = text.data() + p + 2;
    const auto r = std::from_chars(first, text.data() + text.size(), points);
    // Conversion stops at the first non-digit, so "p:401, IF:12k" gives 401. A count outside 11 to
    // 100000 is ignored and the defaults stay: 101 points, not variable.
    if (r.ec == std::errc() && points >= 11 && points <= 100000) {
        info.maxPoints = points;
        info.variablePoints = true;
    }
}

}   // namespace

std::string TFirmwareInfo::summary() const
{
    if (!known)
        return {};
    std::string s = model.empty() ? std::string("analyser") : model;
    if (!version.empty())
        s += " " + version;
    return s;
}

TFirmwareInfo ParseFirmware(const std::vector<std::string>& versionLines, const std::vector<std::string>& infoLines,
                            const std::vector<std::string>& helpLines)
{
    TFirmwareInfo info;
    for (const std::string& raw : versionLines) {
        const std::string_view line = TrimControls(raw);
        // A line ending in '?' is the shell rejecting the command, so it must not become the
        // version or set known.
        if (line.empty() || line.ends_with('?'))
            continue;
        info.version = std::string(line);
        info.known = true;
        break;
    }
    // a firmware without the command answers "info?" alone
    const bool infoAnswered = !(infoLines.size() == 1 && TrimControls(infoLines[0]).ends_with('?'));
    bool firstInfo = true;
    for (const std::string& raw : infoAnswered ? infoLines : std::vector<std::string>{}) {
        const std::string_view line = TrimControls(raw);
        if (line.empty())
            continue;
        info.known = true;
        info.infoLines.emplace_back(line);
        if (startsWithWord(line, "Board:")) {
            info.model = std::string(TrimControls(line.substr(6)));
        } else if (startsWithWord(line, "Version:")) {
            const std::string before = info.version;
            readVersionLine(line.substr(8), info);
            // A version found in info replaces the one from the version command, unless it is
            // blank.
            if (info.version.empty())
                info.version = before;
        } else if (firstInfo) {
            // An unlabelled line names the model only if it is the first non-blank one; a later
            // "Board:" line still overrides it.
            info.model = std::string(line);
        }
        firstInfo = false;
    }
    for (const std::string& raw : helpLines) {
        std::string_view line = TrimControls(raw);
        if (!startsWithWord(line, "Commands:"))
            continue;
        info.known = true;
        for (std::string_view w : SplitWords(line.substr(9)))
            info.commands.emplace(w);
    }
    // a firmware with scan takes a point count there at least
    if (info.hasScan())
        info.variablePoints = true;
    return info;
}

std::vector<TSegment> PlanSegments(std::uint64_t startHz, std::uint64_t stopHz, int n, int maxPerCommand,
                                   bool fixedPoints)
{
    std::vector<TSegment> out;
    // fewer hertz than points would repeat frequencies
    if (n < 2 || maxPerCommand < 2 || stopHz <= startHz || stopHz - startHz < std::uint64_t(n - 1))
        return out;
    const int intervals = n - 1;
    const int per = maxPerCommand - 1;
    // Fixed-size commands must fill the sweep exactly: at 101 points each, 201 points are 200
    // intervals and make two segments, while 150 points leave a remainder and give an empty plan.
    if (fixedPoints && intervals % per != 0)
        return out;
    // Rounds up. For 250 points at 101 a command, 249 intervals need 3 segments; the boundaries
    // fall at 83, 166 and 249, so each has 84 points.
    const int count = (intervals + per - 1) / per;
    out.reserve(static_cast<size_t>(count));
    int from = 0;
    for (int k = 1; k <= count; ++k) {
        // boundaries spread evenly, so no segment is much shorter than the rest
        const int to = static_cast<int>(static_cast<long long>(k) * intervals / count);
        TSegment s;
        s.first = from;
        s.points = to - from + 1;
        // Both ends come from indexes in the whole sweep, not from the segment's own range, so a
        // shared boundary has the same hertz in both neighbours.
        s.startHz = FirmwareGridHz(startHz, stopHz, n, from);
        s.stopHz = FirmwareGridHz(startHz, stopHz, n, to);
        out.push_back(s);
        from = to;
    }
    return out;
}

bool ParseScanLine(std::string_view line, double& hz, TVNASample& s11, TVNASample& s21)
{
    const std::vector<std::string_view> w = SplitWords(TrimControls(line));
    if (w.size() != 5)
        return false;
    float v[4] = {};
    for (int i = 0; i < 4; ++i)
        if (!ParseDecimal(w[size_t(i) + 1], '.', v[i]))
            return false;
    std::uint64_t f = 0;
    // The frequency is read as an integer, not through a float, which would round large hertz
    // values. The outputs are assigned after every field has converted, so a rejected line leaves
    // them untouched.
    const auto r = std::from_chars(w[0].data(), w[0].data() + w[0].size(), f);
    if (r.ec != std::errc() || r.ptr != w[0].data() + w[0].size())
        return false;
    hz = static_cast<double>(f);
    s11 = {v[0], v[1]};
    s21 = {v[2], v[3]};
    return true;
}

std::size_t ScanBinBytes(int points)
{
    // For 101 points this is 4 + 101 * 20 = 2024 bytes.
    return kScanBinHeader + static_cast<std::size_t>(points) * kScanBinRecord;
}

namespace {

std::uint32_t le32(const char* p)
{
    // Plain char may be signed, and a byte above 0x7f would then spread its sign bit over the
    // higher bytes.
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(u[0]) | std::uint32_t(u[1]) << 8 | std::uint32_t(u[2]) << 16 | std::uint32_t(u[3]) << 24;
}

float leFloat(const char* p)
{
    const std::uint32_t bits = le32(p);
    float f;
    // Copying the bits avoids the undefined behaviour of reading an integer through a float
    // pointer.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

}   // namespace

bool DecodeScanBin(std::string_view block, int points, std::vector<double>& hz, TVNADataFld& s11, TVNADataFld& s21,
                   std::uint16_t sent)
{
    if (points < 1 || block.size() != ScanBinBytes(points))
        return false;
    const auto* u = reinterpret_cast<const unsigned char*>(block.data());
    const unsigned mask = u[0] | unsigned(u[1]) << 8;
    const unsigned count = u[2] | unsigned(u[3]) << 8;
    // Bit 0x80 is left out of the comparison, so a reply of 0x87 matches a sent mask of 7. All
    // checks come before the first push_back, so a refused block appends nothing.
    if ((mask & 0x7f) != (sent & 0x7fu) || count != static_cast<unsigned>(points))
        return false;
    const char* p = block.data() + kScanBinHeader;
    for (int i = 0; i < points; ++i, p += kScanBinRecord) {
        hz.push_back(static_cast<double>(le32(p)));
        s11.push_back({leFloat(p + 4), leFloat(p + 8)});
        s21.push_back({leFloat(p + 12), leFloat(p + 16)});
    }
    return true;
}

int NearestSweepablePoints(const TFirmwareInfo& firmware, int points)
{
    const int step = SweepPoints - 1;
    if (firmware.variablePoints || (points - 1) % step == 0)
        return 0;
    // Rounds to the nearest whole number of 100-interval sweeps, with halves going up: 150 points
    // give 101, 151 give 201. The max keeps small requests at one full sweep, so 20 gives 101.
    return std::max(1, ((points - 1) + step / 2) / step) * step + 1;
}
