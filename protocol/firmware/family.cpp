/*
 * Chooses the driver for an analyser and supplies the behaviour that the families share. FamilyFor
 * walks the ordered list and returns the first family that recognises the firmware info, so the
 * order decides between overlapping matches. The virtual methods defined here are defaults that a
 * family may override, while ParseCal, RawRefusal and EmptySlotMessage are common to all and adapt
 * through the virtual calls or the reply text. The family_detail helpers are stateless.
 */
#include "protocol/firmware/family.h"

#include "data/numfmt.h"
#include "data/textutil.h"
#include "protocol/firmware/families.h"

#include <algorithm>
#include <cmath>

const std::vector<const TFirmwareFamily*>& Families()
{
    // the most particular first: NanoVNA-H prints what NanoVNA-D does and more
    static const std::vector<const TFirmwareFamily*> kFamilies = {
        &NanoVNAHFamily(),
        &NanoVNADFamily(),
        &OriginalFamily(),
        &ClassicFamily(),
    };
    return kFamilies;
}

const TFirmwareFamily& FamilyFor(const TFirmwareInfo& info)
{
    for (const TFirmwareFamily* f : Families())
        if (f->Recognises(info))
            return *f;
    // The classic family accepts any info, so the loop normally returns first; this covers a list
    // without it.
    return ClassicFamily();
}

int MeasuringTimeoutMs(const TFirmwareFamily& family, int points, int bandwidthHz)
{
    const double sweep = family.SweepMs(std::max(points, 1), bandwidthHz);
    // With the classic family's 10 ms a point, 101 points give 1010 ms and a limit of 4030 ms. A
    // family that reports 0 for an unknown time leaves just the one second.
    const double ms = 2.0 * sweep * 1.5 + 1000.0;
    // Capped at an hour before the conversion, so a huge estimate cannot overflow the int.
    return int(std::min(ms, 60.0 * 60 * 1000));
}

const TBandwidthChoice* TBandwidthInfo::current() const
{
    // A known command value decides alone; hertz are compared only while currentValue is negative.
    // The returned pointer refers into choices and is invalid once that vector is changed or
    // destroyed.
    for (const TBandwidthChoice& c : choices)
        if ((currentValue >= 0 && c.value == currentValue) || (currentValue < 0 && currentHz > 0 && c.hz == currentHz))
            return &c;
    return nullptr;
}

bool TCalState::Covers(double start, double stop, int n) const
{
    if (!Calibrated())
        return false;
    if (!hasRange)
        return true;
    // half a hertz either way: the fields round, the analyser's grid does not
    return start >= double(startHz) - 0.5 && stop <= double(stopHz) + 0.5 && n <= points;
}

std::string TCalState::BitsText() const
{
    std::string s;
    for (const auto* list : {&standards, &terms})
        for (const std::string& w : *list)
            s += (s.empty() ? "" : " ") + w;
    if (correctionOn)
        s += s.empty() ? "cal'ed" : " cal'ed";
    return s.empty() ? "none" : s;
}

TCalState TFirmwareFamily::ParseCal(const std::vector<std::string>& lines) const
{
    static constexpr std::string_view kStandards[] = {"load", "open", "short", "thru", "isoln"};
    static constexpr std::string_view kTerms[] = {"Es", "Er", "Et"};
    TCalState s;
    // the state is one line, empty when no bit is set; anything else is not it
    if (lines.size() > 1)
        return s;
    // No line at all is a valid answer: it gives a known state with no bits set.
    const std::vector<std::string_view> words = lines.empty() ? std::vector<std::string_view>{}
                                                              : SplitWords(TrimControls(lines[0]));
    // One unfamiliar word discards everything gathered so far, and the returned state has known
    // false. An error message is thus not taken for a calibration state.
    for (const std::string_view w : words) {
        if (std::find(std::begin(kStandards), std::end(kStandards), w) != std::end(kStandards))
            s.standards.emplace_back(w);
        else if (std::find(std::begin(kTerms), std::end(kTerms), w) != std::end(kTerms))
            s.terms.emplace_back(w);
        else if (w == "cal'ed")
            s.correctionOn = true;
        else
            return TCalState();
    }
    s.known = true;
    return s;
}

int TFirmwareFamily::SlotCount(const TFirmwareInfo&) const
{
    return 5;
}

std::string TFirmwareFamily::RawRefusal() const
{
    // An empty text means uncorrected data is available.
    if (Raw() != RawAccess::None)
        return {};
    return "this analyser (" + Name()
           + ") cannot give uncorrected data: its firmware has no scan mask for it and no cal off; "
             "use the analyser's own correction";
}

std::string TFirmwareFamily::EmptySlotMessage(int slot) const
{
    return EmptyRecallLoadsDefaults() ? "slot " + IntText(slot) + " was empty; the analyser loaded its defaults"
                                      : "slot " + IntText(slot) + " holds no calibration; nothing was loaded";
}

bool TFirmwareFamily::ParseBandwidth(const std::vector<std::string>&, TBandwidthInfo&) const
{
    return false;
}

std::vector<TBandwidthChoice> TFirmwareFamily::BandwidthChoices(const TBandwidthInfo&) const
{
    return {};
}

std::string TFirmwareFamily::BandwidthCommand(const TBandwidthChoice& choice) const
{
    return "bandwidth " + IntText(choice.value);
}

std::vector<std::string> TFirmwareFamily::AfterScan(std::uint64_t startHz, std::uint64_t stopHz, int points) const
{
    std::string back = "sweep " + IntText(startHz) + " " + IntText(stopHz);
    // The count is restored only when it is known and a scan would have changed it. The range goes
    // out before "resume", so sweeping continues on the user's settings.
    if (points > 0 && ScanSetsPoints())
        back += " " + IntText(points);
    return {back, "resume"};
}

namespace family_detail {

bool AnyInfoLine(const TFirmwareInfo& info, std::string_view text)
{
    for (const std::string& line : info.infoLines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

bool SaidNothing(const std::vector<std::string>& lines)
{
    // An empty list counts as silence too, since all_of is true for no elements.
    return std::all_of(lines.begin(), lines.end(), [](const std::string& l) { return TrimControls(l).empty(); });
}

std::vector<TBandwidthChoice> DividerChoices(int baseHz, int maxDivider)
{
    static constexpr int kUsual[] = {8000, 4000, 2000, 1000, 333, 100, 30, 10};
    std::vector<TBandwidthChoice> out;
    if (baseHz <= 0)
        return out;
    for (const int want : kUsual) {
        if (want > baseHz)
            continue;
        // The command value is one less than the divisor: base 4000 and 1000 wanted give 4 - 1 =
        // 3, and 4000 / (3 + 1) is 1000 Hz.
        const int n = int(std::lround(double(baseHz) / want)) - 1;
        if (n < 0 || n > maxDivider)
            continue;
        // The rate really obtained may differ from the wanted one by at most 5 percent. Base 6000
        // for 4000 rounds to divisor 2 and gives 3000 Hz, so that choice is dropped.
        const int hz = baseHz / (n + 1);
        // 333 Hz is a third of 1000: near enough; a base that cannot come near is left out
        if (std::abs(hz - want) * 20 > want)
            continue;
        // The wanted rates fall, so the divider values never decrease and a repeat can only be
        // next to its twin; checking the last entry is enough.
        if (!out.empty() && out.back().value == n)
            continue;
        out.push_back({n, hz});
    }
    return out;
}

}   // namespace family_detail
