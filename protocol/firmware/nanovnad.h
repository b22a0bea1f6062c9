#pragma once
// NanoVNA-D (DiSlord): up to 401 points on the H4 board, scan_bin, an IF
// bandwidth set by divider. NanoVNA-H is built from the same code.
#include "protocol/firmware/family.h"

class NanoVNADFamilyImpl : public TFirmwareFamily {
public:
    FamilyId Id() const override { return FamilyId::NanoVNAD; }
    std::string Name() const override { return "NanoVNA-D"; }
    bool Recognises(const TFirmwareInfo& info) const override;
    TSweepLimits Limits(const TFirmwareInfo& info) const override;
    std::string BandwidthQuery() const override { return "bandwidth"; }
    bool ParseBandwidth(const std::vector<std::string>& lines, TBandwidthInfo& info) const override;
    std::vector<TBandwidthChoice> BandwidthChoices(const TBandwidthInfo& known) const override;
    int SlotCount(const TFirmwareInfo& info) const override;
    double SweepMs(int points, int bandwidthHz) const override;
    bool ScanSetsPoints() const override { return true; }
    // scan's mask skips the correction, the electrical delay and the S21
    // offset for that sweep alone (main.c:1424-1427), leaving the state alone
    RawAccess Raw() const override { return RawAccess::ScanMask; }
    // the no-delay bit came with 2021-07-17's build (1.0.67; hugen's 1.0.69 has it, 1.0.45 not)
    bool RawKeepsDelay(const TFirmwareInfo& info) const override;

protected:
    // The most points of the board: info's "p:", else 101.
    static int BoardPoints(const TFirmwareInfo& info);
    virtual std::uint64_t MaxHz() const { return 2700000000u; }
};
