#pragma once
// Pieces the simulated analyser's command handlers share: how the shell cuts
// and reads its words, prints samples, and which bandwidths it offers.
#include "device/simcalibration.h"

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

std::vector<std::string> SimWords(std::string_view line);
// Plain decimal digits only, the whole word.
bool SimParseHz(std::string_view text, std::uint64_t& out);
// As the newer firmware reads a number: decimal, or 0x/0o/0b digits, up to the
// first other character, wrapping at 32 bits. Nothing readable gives 0.
std::uint32_t SimFirmwareNumber(std::string_view text);
// "re im" with nine decimals, as the shell prints a sample.
std::string SimSampleText(SimComplex v, char sep);

inline constexpr int SimBandwidthsHz[] = {8000, 4000, 2000, 1000, 333, 100, 30, 10};
inline constexpr int SimBandwidthCount = int(std::size(SimBandwidthsHz));
inline constexpr int SimDefaultBandwidth = 3;   // 1000 Hz
