#pragma once
// Reading Touchstone files as other tools write them: version 1 of any port
// count (.sNp) and version 2.0 (.ts, or any name whose file starts with
// [Version] 2.0); any frequency unit, RI, MA or DB, any reference resistance,
// per port in version 2 (brought to 50 ohms), full, lower or upper matrices,
// comments anywhere, points continued over several lines, any letter case, any
// point count. The whole file is checked before anything is handed out, so a
// refused file changes nothing. HFSS's "Data is not renormalized" with a port
// impedance other than 50 ohms in its comments is refused.
#include "data/sweep.h"

#include <string>
#include <string_view>

struct TTouchstoneResult {
    bool ok = false;
    std::string errorText;   // names the file, the line and the fault
    int lineNumber = 0;      // line of the fault; 0 when the file itself could not be read
    int ports = 0;
    double referenceOhms = 50.0;   // port 1's, as the file states it; the samples are against 50 ohms
    bool reverseValues = false;    // the pair's Sij or Sjj is not 0 somewhere (the sweep drops them)
    int version = 1;
    TSweepRecord sweep;   // every point's frequency; a one-port file has no S21
};

// The two ports (from 1) whose Sii and Sji become S11 and S21. 0 for both:
// ports 1 and 2, or port 1 alone in a one-port file.
struct TPortPair {
    int i = 0;
    int j = 0;
    bool chosen() const { return i != 0 || j != 0; }
};

// Reads "I,J" (two different ports from 1) as --ports and the window take it.
bool ParsePortPair(std::string_view text, TPortPair& out);

// A name the reader takes: .sNp (N from 1) or .ts, in any letter case.
bool IsTouchstoneName(const std::string& fileName);

// N of a name ending in .sNp, in any letter case; 0 otherwise.
int TouchstoneNamePorts(const std::string& fileName);

// 1 for a name ending in .s1p, 2 for .s2p, in any letter case; 0 otherwise:
// the files this program writes.
int TouchstonePorts(const std::string& fileName);

// Checks a file's bytes as a file of the given port count (from the name's
// .sNp; 0 for a .ts file, which states its own). fileName only names the file
// in messages.
TTouchstoneResult ParseTouchstone(std::string_view bytes, int ports, const std::string& fileName, TPortPair pair = {});

// Reads a file from disk; its extension gives the port count.
TTouchstoneResult LoadTouchstone(const std::string& fileName, TPortPair pair = {});
