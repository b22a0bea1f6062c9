// NanoVNA-H (hugen79): NanoVNA-D's code with its own limits and quirks. Its
// 1.2.43 swaps `sweep span` and `sweep cw` (nanovna.h:333 against main.c:1625),
// which is why the device only ever sends `sweep a b [n]`; its 401-point H4
// powers up at 101 points (nanovna.h:278-290).
#include "protocol/firmware/families.h"
#include "protocol/firmware/nanovnad.h"

namespace {

class NanoVNAHFamilyImpl final : public NanoVNADFamilyImpl {
public:
    FamilyId Id() const override { return FamilyId::NanoVNAH; }
    std::string Name() const override { return "NanoVNA-H"; }
    bool Recognises(const TFirmwareInfo& info) const override
    {
        using namespace family_detail;
        // its info credits NanoVNA.com where NanoVNA-D's names DiSlord alone
        return NanoVNADFamilyImpl::Recognises(info)
               && (AnyInfoLine(info, "NanoVNA.com") || AnyInfoLine(info, "based on  @DiSlord"));
    }

protected:
    std::uint64_t MaxHz() const override { return 2000000000u; }   // FREQUENCY_MAX
};

}   // namespace

const TFirmwareFamily& NanoVNAHFamily()
{
    static const NanoVNAHFamilyImpl family;
    return family;
}
