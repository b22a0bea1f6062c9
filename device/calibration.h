#pragma once
// The analyser's own calibration, its slots and its IF bandwidth: reading the
// firmware's replies (plain functions, fed text by the tests) and the commands
// themselves, each through TVNADevice::RunTextCommand with a deadline of its own.
#include "device/firmware.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TVNADevice;

// What `cal` says: the standards taken, whether the correction is applied, and
// the range and points the correction covers.
struct TCalState {
    bool known = false;              // the reply had the lines this program reads
    std::vector<std::string> standards;
    bool correctionOn = false;
    bool hasRange = false;
    std::uint64_t startHz = 0;
    std::uint64_t stopHz = 0;
    int points = 0;

    bool Calibrated() const { return correctionOn && hasRange; }
    // Whether a sweep of start..stop with this many points lies inside what the correction covers.
    bool Covers(double startHz, double stopHz, int points) const;
};
TCalState ParseCalState(const std::vector<std::string>& lines);

// The slots save and recall take: "0..N" in a usage line gives N+1, else the
// family's count (5 on the 101-point analysers, 7 on the 401-point ones).
int CalSlotCount(const TFirmwareInfo& firmware, const std::vector<std::string>& usageLines = {});

struct TBandwidthChoice {
    int index = 0;
    int hz = 0;
};
struct TBandwidthInfo {
    std::vector<TBandwidthChoice> choices;
    int current = -1;   // the index in force, -1 when not said
    bool fromTable = false;   // the usage listed no hertz: the family's table stands in
};
// The reply of a bare `bandwidth`: "usage: bandwidth {0..7} 0=8000Hz 1=4000Hz ..."
// and "bandwidth 3 (1000Hz)"; without hertz in the usage the family's table.
TBandwidthInfo ParseBandwidth(const TFirmwareInfo& firmware, const std::vector<std::string>& lines);
std::vector<TBandwidthChoice> BandwidthTable(const TFirmwareInfo& firmware);

// The standards the wizard sends, in its order.
enum class CalStep { Open, Short, Load, Isolation, Thru };
const char* CalStepCommand(CalStep step);   // "cal open", ... "cal isoln", "cal thru"

// How long one measuring step may take: several sweeps of the given points at
// the given bandwidth (0: unknown, taken as the slowest usual one), never under 10 s.
int CalStepTimeoutMs(int points, int bandwidthHz);
inline constexpr int kCalCommandTimeoutMs = 3000;   // cal, cal reset, cal done, save, bandwidth
inline constexpr int kRecallTimeoutMs = 5000;

// The outcome of one command: ok, or what went wrong in words for the user.
struct TCalResult {
    bool ok = false;
    std::string message;
    std::vector<std::string> lines;   // the reply between echo and prompt
};

// One command whose reply ends at the prompt; a reply line such as "usage: ..."
// or "name?" counts as a refusal.
TCalResult RunDeviceCommand(TVNADevice& device, const std::string& command, int timeoutMs = kCalCommandTimeoutMs);
// Sets the sweep the calibration is taken over (points where the firmware
// takes a count) and reads back what the analyser kept.
TCalResult SetCalSweep(TVNADevice& device, double startHz, double stopHz, int points);

// `cal`: only where the firmware lists it; false (state unknown) otherwise.
bool ReadCalState(TVNADevice& device, TCalState& state);
// `cal reset`, `cal done`, `cal on|off`: what the command word follows "cal ".
TCalResult RunCal(TVNADevice& device, std::string_view sub, int timeoutMs = kCalCommandTimeoutMs);
// One standard measured; the deadline grows with the points and narrow bandwidths.
TCalResult RunCalStep(TVNADevice& device, CalStep step, int points, int bandwidthHz);
// `save N` and `recall N`; after a recall the range is read back (ReadSweep).
TCalResult SaveSlot(TVNADevice& device, int slot);
TCalResult RecallSlot(TVNADevice& device, int slot);
// `bandwidth` read and `bandwidth n` set.
bool ReadBandwidth(TVNADevice& device, TBandwidthInfo& info);
TCalResult SetBandwidth(TVNADevice& device, int index);
