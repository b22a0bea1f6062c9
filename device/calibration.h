#pragma once
// The analyser's own calibration, its slots and its IF bandwidth: reading the
// firmware's replies (plain functions, fed text by the tests) and the commands
// themselves, each through TVNADevice::RunTextCommand with a deadline of its own.
#include "protocol/firmware.h"
#include "protocol/firmware/family.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TVNADevice;

// The state the analyser's `cal` prints, with the range the program knows the
// correction covers; false (state unknown) where the firmware has no cal.
TCalState ParseCalState(const TVNADevice& device, const std::vector<std::string>& lines);

// The standards the wizard sends, in its order.
enum class CalStep { Open, Short, Load, Isolation, Thru };
const char* CalStepCommand(CalStep step);   // "cal open", ... "cal isoln", "cal thru"

// How long one measuring step may take: several sweeps of the given points at
// the given bandwidth (0: unknown, taken as the slowest usual one), never under 10 s.
int CalStepTimeoutMs(int points, int bandwidthHz);
// The same for the connected family, whose standards may be taken at a
// narrower bandwidth than the one set.
int CalStepTimeoutMs(const TVNADevice& device, int points);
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
// A recall of an empty slot fails with what the family really did.
TCalResult SaveSlot(TVNADevice& device, int slot);
TCalResult RecallSlot(TVNADevice& device, int slot);
int SlotCount(const TVNADevice& device);
// The family's bandwidth choices and, where it can be asked, the one in force;
// where it cannot, the one last set here. False when it has no bandwidth.
bool ReadBandwidth(TVNADevice& device, TBandwidthInfo& info);
// Sets one of those choices in the family's syntax; where the firmware answers,
// its answer must name the hertz asked for.
TCalResult SetBandwidth(TVNADevice& device, const TBandwidthChoice& choice);
