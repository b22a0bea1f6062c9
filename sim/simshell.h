#pragma once
// Pieces the simulated analyser's command handlers share: how the shell cuts
// and reads its words, prints samples, and which bandwidths it offers.
#include "sim/simcalibration.h"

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
// As edy555's my_atof (main.c:417-451): sign, digits, a fraction, an exponent;
// what follows is ignored.
double SimAtof(std::string_view p);
// "re im" with nine decimals, as the shell prints a sample.
std::string SimSampleText(SimComplex v, char sep);

// The original firmware's bandwidths, as its command takes them (main.c:1970).
extern const int SimOriginalBandwidthsHz[5];
// The firmware's calibration state line: the names of the bits set, each
// followed by a blank (main.c:1460-1469, DiSlord main.c:2025-2034).
std::string SimCalStatusLine(unsigned status);
