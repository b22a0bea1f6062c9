#pragma once
// What the analyser's firmware offers, read from its answers to `version`,
// `info` and `help`, and the pieces of the faster sweep commands: the segment
// plan, a `scan` line, a `scan_bin` block. Plain C++: tests feed it text.
#include "data/sweep.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct TFirmwareInfo {
    bool known = false;                   // answered at least one of version, info, help
    std::string model;                    // "NanoVNA-H 4"
    std::string version;                  // "1.2.43"
    int maxPoints = 101;                  // most points one sweep command returns
    bool variablePoints = false;          // `sweep a b n` and `scan` take a point count
    std::set<std::string> commands;       // from help
    std::vector<std::string> infoLines;   // info's answer as it came, for the families to read

    bool has(std::string_view command) const { return commands.count(std::string(command)) > 0; }
    bool hasScan() const { return has("scan"); }
    bool hasScanBin() const { return has("scan_bin"); }
    // One line for the status bar and the device window; empty when nothing is known.
    std::string summary() const;
};

// Without a point count of its own the firmware sweeps 101 points at a time,
// joined end to end: 0 when it can sweep this many, else the nearest count it
// can (100·k+1).
int NearestSweepablePoints(const TFirmwareInfo& firmware, int points);

// Reads the three answers (their lines without echo and prompt); any may be empty.
TFirmwareInfo ParseFirmware(const std::vector<std::string>& versionLines, const std::vector<std::string>& infoLines,
                            const std::vector<std::string>& helpLines);

// One sweep command's share of a sweep: its range and point count, and the
// index of its first point in the whole sweep.
struct TSegment {
    std::uint64_t startHz = 0;
    std::uint64_t stopHz = 0;
    int points = 0;
    int first = 0;
};

// The commands that make an n-point sweep of start..stop when one command
// returns at most maxPerCommand points: consecutive segments on the whole
// sweep's grid (FirmwareGridHz) whose ends meet, so each segment after the
// first repeats its predecessor's last point, which the join drops. With
// fixedPoints every segment has exactly maxPerCommand points (a firmware that
// ignores the count); empty when n cannot be made that way or the range has
// fewer hertz than the sweep has points.
std::vector<TSegment> PlanSegments(std::uint64_t startHz, std::uint64_t stopHz, int n, int maxPerCommand,
                                   bool fixedPoints);

// One line of `scan` with mask 7: "f re im re im" (a trailing blank allowed).
bool ParseScanLine(std::string_view line, double& hz, TVNASample& s11, TVNASample& s21);

// `scan_bin` mask 7: a header of u16 mask (with 0x80) and u16 points, then per
// point u32 hz and four little-endian floats. Bytes the block needs in all.
inline constexpr std::size_t kScanBinHeader = 4;
inline constexpr std::size_t kScanBinRecord = 20;
inline constexpr std::uint16_t kScanMask = 7;   // frequency, S11, S21
std::size_t ScanBinBytes(int points);
// Decodes a complete block into hz, s11, s21 (appended); false when the header
// does not announce the mask sent (bits beyond 7 change no byte of it) and this many points.
bool DecodeScanBin(std::string_view block, int points, std::vector<double>& hz, TVNADataFld& s11, TVNADataFld& s21,
                   std::uint16_t mask = kScanMask);
