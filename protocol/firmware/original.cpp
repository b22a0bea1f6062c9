// The original firmware (edy555, ttrftech/NanoVNA): 101 points, bandwidth by
// hertz text and never said, and a correction rebuilt from the slot last saved
// or recalled at every scan, resume and range change (main.c:304, 924, 1076).
#include "data/numfmt.h"
#include "protocol/firmware/families.h"

namespace {

// edy555 main.c:604-610: a point accumulates this many blocks at each bandwidth
struct Pace {
    int hz;
    int blocks;
};
constexpr Pace kPace[] = {{1000, 1}, {300, 3}, {100, 10}, {30, 33}, {10, 100}};

class OriginalFamilyImpl final : public TFirmwareFamily {
public:
    FamilyId Id() const override { return FamilyId::Original; }
    std::string Name() const override { return "NanoVNA (original firmware)"; }
    bool Recognises(const TFirmwareInfo& info) const override
    {
        using namespace family_detail;
        // its info names edy555 as the copyright holder and has no "Board:" line
        return info.known && AnyInfoLine(info, "Copyright @edy555") && !AnyInfoLine(info, "DiSlord")
               && !AnyInfoLine(info, "Board:");
    }
    TSweepLimits Limits(const TFirmwareInfo&) const override
    {
        TSweepLimits l;
        l.minHz = 50000;         // START_MIN
        l.maxHz = 2700000000u;   // STOP_MAX
        l.minPoints = l.maxPoints = 101;
        l.perCommand = 101;
        l.pointsSettable = false;
        l.lineMax = 47;
        return l;
    }
    // main.c:1965-1980: the hertz as text; no reply, no query
    std::vector<TBandwidthChoice> BandwidthChoices(const TBandwidthInfo&) const override
    {
        std::vector<TBandwidthChoice> out;
        for (const Pace& p : kPace)
            out.push_back({p.hz, p.hz});
        return out;
    }
    std::string BandwidthCommand(const TBandwidthChoice& c) const override { return "bandwidth " + IntText(c.hz); }
    int AssumedBandwidthHz() const override { return 10; }
    bool EmptyRecallLoadsDefaults() const override { return true; }   // flash.c:194-196
    bool RegridReloadsSlot() const override { return true; }
    // Its scan has no mask bit for it; `cal off` clears CALSTAT_APPLY, which
    // sweep() tests at every point (main.c:884, 1496-1497) and which scan,
    // resume and a range change need before they reload the slot (304, 924, 1076).
    RawAccess Raw() const override { return RawAccess::CalOff; }
    double SweepMs(int points, int bandwidthHz) const override
    {
        int blocks = kPace[4].blocks;
        for (const Pace& p : kPace)
            if (bandwidthHz >= p.hz) {
                blocks = p.blocks;
                break;
            }
        return 2.0 * (1 + blocks) * points;
    }
};

}   // namespace

const TFirmwareFamily& OriginalFamily()
{
    static const OriginalFamilyImpl family;
    return family;
}
