#pragma once
// fetch's other ways to name its range: --center MHZ --span MHZ, and
// --band NAME [--region N] (a built-in band or one of the settings file's own).
#include "tools/cli_common.h"

#include <string>

namespace cli {

struct BandOptions {
    std::string center, span;   // as typed, MHz
    std::string band;
    int region = 0;   // 0: the settings file's region
    bool Any() const { return !center.empty() || !span.empty() || !band.empty(); }
    // How the user gave the range, for what the analyser says of it.
    std::string Named() const { return !band.empty() ? "--band " + band : Any() ? "--center/--span" : "--range"; }
};

extern const char* const kBandHelp;

// Takes argv[i] when it is one of these options (moving i past its value).
OptionTaken TakeBandOption(int argc, char** argv, int& i, BandOptions& o);
// The range they name as the two MHz fields --range would give, checked as
// --range is, and the band's own points (0: none); false after saying why.
// rangeGiven: --range was given as well.
bool ResolveBandRange(const BandOptions& o, bool rangeGiven, std::string& start, std::string& stop, int& points);

}   // namespace cli
