// An analyser that answers none of version, info and help, or answers them in a
// way no family here recognises: it gets the classic cycle and nothing more.
#include "protocol/firmware/family.h"

namespace {

class ClassicFamilyImpl final : public TFirmwareFamily {
public:
    FamilyId Id() const override { return FamilyId::Classic; }
    std::string Name() const override { return "NanoVNA"; }
    bool Recognises(const TFirmwareInfo&) const override { return true; }
    TSweepLimits Limits(const TFirmwareInfo& info) const override
    {
        TSweepLimits l;
        // what help lists is all that is known: a scan takes a count up to 101
        l.perCommand = 101;
        l.pointsSettable = false;
        l.minPoints = l.maxPoints = 101;
        (void)info;
        return l;
    }
    // Nothing is known of its pace: the classic cycle keeps its own deadlines.
    double SweepMs(int points, int) const override { return 10.0 * points; }
};

}   // namespace

const TFirmwareFamily& ClassicFamily()
{
    static const ClassicFamilyImpl family;
    return family;
}
