#include "protocol/firmware/nanovnad.h"

#include "data/textutil.h"
#include "protocol/firmware/families.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace {

constexpr int kMaxDivider = 511;   // set_bandwidth keeps 9 bits (main.c:1287)

bool number(std::string_view text, int& out)
{
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// The rate the divider divides: the x of "(xHz)" is base/(n+1) rounded down,
// so of the bases builds use, the one that gives x back; else x·(n+1).
int baseOf(int n, int hz)
{
    for (const int base : {4000, 8000, 2000, 16000, 1000})
        if (base / (n + 1) == hz)
            return base;
    return hz * (n + 1);
}

}   // namespace

int NanoVNADFamilyImpl::BoardPoints(const TFirmwareInfo& info)
{
    return info.variablePoints && info.maxPoints > 101 ? info.maxPoints : 101;
}

bool NanoVNADFamilyImpl::Recognises(const TFirmwareInfo& info) const
{
    using namespace family_detail;
    // "Board:" and "Version: x [p:..." are DiSlord's; NanoVNA-H is tried first
    return info.known && (AnyInfoLine(info, "Board:") || AnyInfoLine(info, "[p:"));
}

TSweepLimits NanoVNADFamilyImpl::Limits(const TFirmwareInfo& info) const
{
    TSweepLimits l;
    l.minHz = 600;   // FREQUENCY_MIN
    l.maxHz = MaxHz();
    l.minPoints = 21;   // SWEEP_POINTS_MIN
    l.maxPoints = BoardPoints(info);
    l.perCommand = l.maxPoints;
    l.pointsSettable = true;
    l.lineMax = 63;   // VNA_SHELL_MAX_LENGTH 64 with its terminator
    return l;
}

bool NanoVNADFamilyImpl::RawKeepsDelay(const TFirmwareInfo& info) const
{
    // "1.0.45", "v1.2.00-12-g…"; some 1.0.67 builds predate the bit, so from 1.0.68 on,
    // and a version not read counts as an old one
    std::string_view v = info.version;
    if (v.starts_with('v'))
        v.remove_prefix(1);
    std::array<int, 3> part{};
    size_t read = 0;
    for (int& p : part) {
        const auto r = std::from_chars(v.data(), v.data() + v.size(), p);
        if (r.ec != std::errc())
            break;
        ++read;
        v.remove_prefix(size_t(r.ptr - v.data()));
        if (!v.starts_with('.'))
            break;
        v.remove_prefix(1);
    }
    return read < 2 || part < std::array<int, 3>{1, 0, 68};
}

bool NanoVNADFamilyImpl::ParseBandwidth(const std::vector<std::string>& lines, TBandwidthInfo& info) const
{
    // "bandwidth 3 (1000Hz)", the reply to the query and to every setting (main.c:1299-1316)
    for (const std::string& raw : lines) {
        const std::vector<std::string_view> w = SplitWords(TrimControls(raw));
        int n = -1, hz = 0;
        if (w.size() != 3 || w[0] != "bandwidth" || !number(w[1], n) || n < 0 || !w[2].starts_with('(')
            || !w[2].ends_with("Hz)") || !number(w[2].substr(1, w[2].size() - 4), hz) || hz <= 0)
            continue;
        info.readable = true;
        info.currentValue = n;
        info.currentHz = hz;
        info.baseHz = baseOf(n, hz);
        info.choices = BandwidthChoices(info);
        return true;
    }
    return false;
}

std::vector<TBandwidthChoice> NanoVNADFamilyImpl::BandwidthChoices(const TBandwidthInfo& known) const
{
    std::vector<TBandwidthChoice> out = family_detail::DividerChoices(known.baseHz, kMaxDivider);
    // a divider set elsewhere (the analyser's own menu) is shown as it is
    if (known.currentValue >= 0 && std::none_of(out.begin(), out.end(), [&](const TBandwidthChoice& c) {
            return c.value == known.currentValue;
        })) {
        out.push_back({known.currentValue, known.currentHz});
        std::sort(out.begin(), out.end(),
                  [](const auto& a, const auto& b) { return a.hz != b.hz ? a.hz > b.hz : a.value < b.value; });
    }
    return out;
}

int NanoVNADFamilyImpl::SlotCount(const TFirmwareInfo& info) const
{
    // hardware.h: 7 on the F303 (H4) board, 5 on the F072
    return BoardPoints(info) > 101 ? 7 : 5;
}

double NanoVNADFamilyImpl::SweepMs(int points, int bandwidthHz) const
{
    // 48-sample blocks at 192 kHz, (n+1) of them per channel and a settling one
    // (main.c:1083): about 2·(n+2)·0.25 ms a point. Unknown: the 10 Hz divider.
    const int n = bandwidthHz > 0 ? std::max(0, int(std::lround(4000.0 / bandwidthHz)) - 1) : 399;
    return 2.0 * (n + 2) * 0.25 * points;
}

const TFirmwareFamily& NanoVNADFamily()
{
    static const NanoVNADFamilyImpl family;
    return family;
}
