#pragma once
// --gate A:B[:WINDOW] of tdr and convert: a sweep's S11 with all but the
// reflections between A and B metres along the line taken out (analysis/timegate.h).
#include "analysis/sample.h"
#include "analysis/timedomain.h"
#include "tools/cli_common.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct GateOption {
    bool given = false;
    double from = 0.0;   // metres
    double to = 0.0;
    TdrWindow window;   // kaiser:6 unless named
};

// The option's lines for a command's --help.
extern const char* const kGateHelp;

// Takes --gate VALUE at argv[i]: Yes, Bad after saying what is wrong, No for another option.
OptionTaken TakeGateOption(int argc, char** argv, int& i, std::string_view command, GateOption& out);

// S11 gated in place for a line of velocity factor vf: kOk, else after saying
// why kUsage (the gate reaches past the range this sweep's step resolves, or
// is too narrow for it) or kFileFailure (the sweep cannot be taken to time).
int ApplyGate(const GateOption& g, double vf, std::string_view command, const std::string& file,
              std::span<const double> hz, std::vector<Complex>& s);

// The same on a sweep's S11 as it is kept, in single precision.
int ApplyGate(const GateOption& g, double vf, std::string_view command, const std::string& file, TSweepRecord& sweep);

// "gate 7 to 13 m, kaiser:6", as the # line names it.
std::string GateText(const GateOption& g);

}   // namespace cli
