/*
 * Turns --center with --span, or --band with an optional --region, into the start and stop texts
 * of a sweep range. TakeBandOption stores the values as they come, with little checking.
 * ResolveBandRange is to be called after all arguments are read, since it judges which options
 * were given together; it then works in whole hertz and puts either kind of range through the same
 * limit check. An empty text or a region of 0 in BandOptions means that the option was not given.
 */
#include "tools/cli_range.h"

#include "analysis/bands.h"
#include "analysis/numtext.h"
#include "data/numfmt.h"
#include "device/vnadevice.h"

#include <algorithm>

namespace cli {

const char* const kBandHelp =
    "--center MHZ --span MHZ sends the range of that centre and span instead of --range,\n"
    "exact to the hertz: start = centre - floor(span/2), stop = start + span.\n"
    "--band NAME sends a band's range: 160m 80m 60m 40m 30m 20m 17m 15m 12m 10m 6m 4m 2m 70cm\n"
    "23cm with the edges of IARU region N (--region 1, 2 or 3; default the settings file's\n"
    "[bands] region, else 1; 4m only in region 1), ism433 ism868 ism915 ism2400, or a range\n"
    "of the settings file's own (as the window's band menu keeps them); one that carries its\n"
    "points sweeps them unless --points is given.\n";

OptionTaken TakeBandOption(int argc, char** argv, int& i, BandOptions& o)
{
    const std::string a = argv[i];
    if (a != "--center" && a != "--span" && a != "--band" && a != "--region")
        return OptionTaken::No;
    if (i + 1 >= argc) {
        Error(a + " needs a value");
        return OptionTaken::Bad;
    }
    std::string v = argv[++i];
    if (a == "--region") {
        std::int32_t n = 0;
        // Refusing 0 matters beyond the range itself, because a stored 0 would read as no --region
        // at all.
        if (!ParseInteger(v, n) || n < 1 || n > 3) {
            Error("--region takes the IARU region 1, 2 or 3, not " + v);
            return OptionTaken::Bad;
        }
        o.region = n;
        return OptionTaken::Yes;
    }
    // An empty value would later look like an option never given, so it is stopped here.
    if (v.empty()) {
        Error(a + " needs a value");
        return OptionTaken::Bad;
    }
    if (a == "--band") {
        // Stored before the comma is replaced below: a band's name must match as typed, while the
        // two frequencies are numbers.
        o.band = v;
        return OptionTaken::Yes;
    }
    // typed as in the window, where the key filter makes every comma the separator
    std::replace(v.begin(), v.end(), ',', '.');
    (a == "--center" ? o.center : o.span) = v;
    return OptionTaken::Yes;
}

bool ResolveBandRange(const BandOptions& o, bool rangeGiven, std::string& start, std::string& stop, int& points)
{
    // 0 tells the caller that the range brings no number of points; only a band can change it.
    // When no range option was given, start and stop are left alone and the result is still true.
    points = 0;
    if (!o.Any()) {
        if (o.region != 0) {
            Error("--region chooses the edges of a --band: give --band NAME with it");
            return false;
        }
        return true;
    }
    // One of the two is enough to take this path, so that a lone --center gets the message about
    // its missing partner and not one about bands.
    const bool centreSpan = !o.center.empty() || !o.span.empty();
    if (rangeGiven || (centreSpan && !o.band.empty())) {
        Error("--range, --center/--span and --band each give the whole range: give one of them");
        return false;
    }
    TStartStop range;
    if (centreSpan) {
        if (o.center.empty() || o.span.empty()) {
            Error("--center and --span go together");
            return false;
        }
        std::uint64_t centre = 0, span = 0;
        if (!FieldToHertz(o.center, '.', centre) || !FieldToHertz(o.span, '.', span)) {
            Error("--center and --span take frequencies in MHz, not " + o.center + " " + o.span);
            return false;
        }
        std::string problem;
        const auto r = RangeOfCentreSpan({centre, span}, &problem);
        if (!r) {
            Error("--center/--span: " + problem);
            return false;
        }
        range = *r;
    } else {
        // The region on the command line goes before the stored one, for this call only.
        const int region = o.region != 0 ? o.region : StoredRegion();
        const auto band = FindStoredBand(o.band, region);
        if (!band) {
            Error("--band " + o.band + ": " + BandNotFound(o.band, region));
            return false;
        }
        range = {band->startHz, band->stopHz};
        points = band->points;
    }
    // Bands from the settings file are checked here like typed ranges, as either may lie beyond
    // the limits. start and stop are not written until this has passed.
    if (const std::string problem = RangeProblem(range.startHz, range.stopHz, 0, TSweepLimits()); !problem.empty()) {
        Error((centreSpan ? "--center/--span: " : "--band " + o.band + ": ") + problem);
        return false;
    }
    start = mhzText(double(range.startHz));
    stop = mhzText(double(range.stopHz));
    return true;
}

}   // namespace cli
