#pragma once
// One driver per firmware family. The analysers answer the same shell in ways
// that differ by firmware: how the IF bandwidth is set and read, what `cal`
// prints, how many slots there are and what recalling an empty one does, how
// long a sweep takes, what `scan` leaves behind, the limits. All of that lives
// in the family's own file behind this interface; the device, the windows and
// the command line ask it and never test a family themselves. Plain C++.
//
// Adding a family: one file with a class derived from TFirmwareFamily (copy the
// nearest one), one line in Families() (family.cpp), a model in the simulated
// analyser built from that firmware's source, and a row in the family tests.
#include "protocol/firmware.h"

#include <cstdint>
#include <string>
#include <vector>

enum class FamilyId { Classic, Original, NanoVNAD, NanoVNAH };

// How a family gives the receivers' data without its own correction.
enum class RawAccess {
    None,       // it cannot
    ScanMask,   // `scan`/`scan_bin` with kScanMaskUncorrected added to the mask
    CalOff,     // `cal off`, `sweep`/`data`, then the correction as it was
};
// SCAN_MASK_NO_CALIBRATION | SCAN_MASK_NO_EDELAY | SCAN_MASK_NO_S21OFFS
// (DiSlord main.c:1379-1381, hugen main.c:1374-1376)
inline constexpr std::uint16_t kScanMaskUncorrected = 8 | 16 | 32;

struct TSweepLimits {
    std::uint64_t minHz = 0;
    std::uint64_t maxHz = 0;   // 0: not known, nothing refused
    int minPoints = 101;       // the analyser's own sweep
    int maxPoints = 101;
    int perCommand = 101;          // most points one measuring command returns
    bool pointsSettable = false;   // `sweep a b n` sets the analyser's own points
    std::size_t lineMax = 0;       // characters of a line the shell keeps, 0 unknown
};

// One IF bandwidth the family offers: what its command takes, and the hertz.
struct TBandwidthChoice {
    int value = 0;
    int hz = 0;
};
struct TBandwidthInfo {
    std::vector<TBandwidthChoice> choices;
    int currentHz = 0;   // 0: not known
    int currentValue = -1;
    int baseHz = 0;          // the rate a divider divides, where the family has one
    bool readable = false;   // the firmware can be asked
    const TBandwidthChoice* current() const;
};

// What `cal` says: one line naming the state bits set (`load open short thru
// isoln Es Er Et cal'ed`). The range the correction covers is not printed: the
// program knows it only where it made or recalled the calibration itself.
struct TCalState {
    bool known = false;                   // the analyser answered with a state line
    std::vector<std::string> standards;   // load open short thru isoln, those set
    std::vector<std::string> terms;       // Es Er Et, those solved
    bool correctionOn = false;            // "cal'ed": the correction is applied
    bool hasRange = false;
    std::uint64_t startHz = 0;
    std::uint64_t stopHz = 0;
    int points = 0;

    bool Calibrated() const { return correctionOn; }
    // Whether a sweep of start..stop with this many points lies inside what the
    // correction covers; with the range unknown only whether it is on.
    bool Covers(double startHz, double stopHz, int points) const;
    // "load isoln Es Er Et cal'ed", as the analyser printed it; "none" when empty.
    std::string BitsText() const;
};

class TFirmwareFamily {
public:
    virtual ~TFirmwareFamily() = default;
    virtual FamilyId Id() const = 0;
    // "NanoVNA-D", "original NanoVNA firmware", ...
    virtual std::string Name() const = 0;
    // Whether version, info and help came from this family.
    virtual bool Recognises(const TFirmwareInfo& info) const = 0;
    virtual TSweepLimits Limits(const TFirmwareInfo& info) const = 0;

    // IF bandwidth. The query is empty where the firmware cannot be asked.
    virtual std::string BandwidthQuery() const { return {}; }
    // Reads a reply to the query or to a setting; false when it says nothing.
    virtual bool ParseBandwidth(const std::vector<std::string>& lines, TBandwidthInfo& info) const;
    // What the family offers, given what is known of the board (its base).
    virtual std::vector<TBandwidthChoice> BandwidthChoices(const TBandwidthInfo& known) const;
    virtual std::string BandwidthCommand(const TBandwidthChoice& choice) const;
    // Assumed where the firmware cannot say and nothing was set: the slowest
    // usual one, so no deadline is too short.
    virtual int AssumedBandwidthHz() const { return 0; }

    // Calibration.
    TCalState ParseCal(const std::vector<std::string>& lines) const;
    virtual int SlotCount(const TFirmwareInfo& info) const;
    // Whether a recall of an empty slot loads the firmware's defaults (else nothing).
    virtual bool EmptyRecallLoadsDefaults() const { return false; }
    std::string EmptySlotMessage(int slot) const;
    // Whether the firmware rebuilds its correction from the slot last saved or
    // recalled whenever it re-grids (a scan, a resume, a new range): a
    // calibration not saved in a slot is then lost.
    virtual bool RegridReloadsSlot() const { return false; }
    // Uncorrected data, and why not where the family cannot give it.
    virtual RawAccess Raw() const { return RawAccess::None; }
    // Whether this build's scan still turns the samples by the electrical delay
    // whatever the mask says: the delay is then set to 0 for the sweep.
    virtual bool RawKeepsDelay(const TFirmwareInfo&) const { return false; }
    std::string RawRefusal() const;

    // Time of one sweep of this many points at this bandwidth (0: not known).
    virtual double SweepMs(int points, int bandwidthHz) const = 0;
    // Whether `scan` with a count leaves the analyser's own sweep at that count.
    virtual bool ScanSetsPoints() const { return false; }
    // What puts the analyser back on the user's sweep after a scan.
    virtual std::vector<std::string> AfterScan(std::uint64_t startHz, std::uint64_t stopHz, int points) const;
};

// The families in the order they are tried; the classic one, which takes
// anything, comes last.
const std::vector<const TFirmwareFamily*>& Families();
const TFirmwareFamily& FamilyFor(const TFirmwareInfo& info);
const TFirmwareFamily& ClassicFamily();

// How long a measuring command of this many points may take: the sweep under
// way ends first, then its own runs; twice that with half again and a second.
int MeasuringTimeoutMs(const TFirmwareFamily& family, int points, int bandwidthHz);

// Shared by the families' files.
namespace family_detail {
bool AnyInfoLine(const TFirmwareInfo& info, std::string_view text);
bool SaidNothing(const std::vector<std::string>& lines);
// The choices a divider of base gives nearest to the usual bandwidths.
std::vector<TBandwidthChoice> DividerChoices(int baseHz, int maxDivider);
}   // namespace family_detail
