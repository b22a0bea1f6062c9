#pragma once
// Reading Touchstone version 1 files of one or two ports as other tools write
// them: any frequency unit, RI, MA or DB, any reference resistance (brought to
// 50 ohms), comments anywhere, points continued over several lines, any letter
// case, any point count. The whole file is checked before anything is handed
// out, so a refused file changes nothing.
#include "data/sweep.h"

#include <string>
#include <string_view>

struct TTouchstoneResult {
    bool ok = false;
    std::string errorText;   // names the file, the line and the fault
    int lineNumber = 0;      // line of the fault; 0 when the file itself could not be read
    int ports = 0;
    double referenceOhms = 50.0;   // as the file states it; the samples are against 50 ohms
    bool reverseValues = false;    // a two-port file's S12 or S22 is not 0 somewhere (the sweep drops them)
    TSweepRecord sweep;      // every point's frequency; a one-port file has no S21
};

// 1 for a name ending in .s1p, 2 for .s2p, in any letter case; 0 otherwise.
int TouchstonePorts(const std::string& fileName);

// Why a Touchstone file this reader does not take is refused, by its name:
// one of three or more ports (.s3p, .s4p, ...) or of Touchstone 2.0 (.ts).
// Empty for every other name.
std::string UnreadTouchstoneText(const std::string& fileName);

// Checks a file's bytes as a file of the given port count (1 or 2). fileName
// only names the file in messages.
TTouchstoneResult ParseTouchstone(std::string_view bytes, int ports, const std::string& fileName);

// Reads a file from disk; its extension gives the port count.
TTouchstoneResult LoadTouchstone(const std::string& fileName);
