// velquor-cli --marker, --search, --csv, --limit, --limits, --filter, --resonances and --match: what a script reads from a sweep.
#include "tools/cli_common.h"

#include "analysis/display.h"
#include "analysis/limitset.h"
#include "analysis/matching.h"
#include "analysis/numtext.h"
#include "analysis/table.h"
#include "data/fileio.h"
#include "data/numfmt.h"

#include <cmath>
#include <iostream>

namespace cli {

const char* const kMarkerHelp =
    "--marker F prints the readouts of the point nearest F: frequency, S11 dB, |G| and angle,\n"
    "return loss, VSWR, R and X, |Z|, series L or C, parallel R with L or C, Q, S21 dB and\n"
    "phase, group delay. F is in MHz (145) or has a unit letter (433.92M, 7100k, 1.2G); give\n"
    "it again for more markers, M1, M2, ... in the order given. --search prints the lowest VSWR,\n"
    "highest and lowest S21 and the -3 dB band around the S21 peak. Aligned text, or with --csv\n"
    "comma-separated values (frequencies in Hz, plain numbers); the tables are separated by an\n"
    "empty line. --limit \"vswr<2@144-146\" (also <=, >, >=; rl, s11, s21 in dB, gd: S21's group\n"
    "delay in ns; band in MHz or with units) checks every point of the band and prints PASS or\n"
    "FAIL with the worst point; repeatable. A sloped limit goes straight from one value to the\n"
    "other across its band: \"s21>-3..-10@100-200\". A value on the limit passes <= and >= and\n"
    "fails < and >. --limits FILE reads limits from a file, one --limit rule a line, # comments,\n"
    "blank lines (a bad line is refused with its number); repeatable, and with --limit.\n"
    "--delay PS takes a line of PS picoseconds (one way: S11 passes it twice) out of the sweep\n"
    "before these readouts, as the window's electrical delay does; written files keep the\n"
    "measurement.\n"
    "--filter [lp|hp|bp|bs] analyses S21 as a low-pass, high-pass, band-pass or band-stop\n"
    "filter (without a kind it is recognised): one figure a line, NAME VALUE UNIT: type,\n"
    "insertion loss, the peak, the -3, -6, -20, -40 and -60 dB edges (edge_3db for low- and\n"
    "high-pass, lower_3db, upper_3db and bandwidth_3db otherwise, a band stop's those of its\n"
    "notch), shape_factor_60_6 and _40_3, ripple, stopband (the least attenuation past the\n"
    "skirt), and for band-pass and band-stop centre and q. A figure the sweep does not reach\n"
    "reads \"outside\". With --csv: name,value,unit rows, frequencies in Hz.\n"
    "--resonances [VSWR] lists every dip of S11 below VSWR (default 3), one row each: its\n"
    "frequency, VSWR, R and X, and the bandwidths at VSWR 2 and 3.\n"
    "--match F lists every L-network that matches S11 at the point nearest F to 50 ohms: a\n"
    "line with the load, then one network a line, its parts in engineering notation (\"1. shunt\n"
    "L 949 nH at the load, then series L 267 nH\"), or why none is needed or can be; repeatable.\n";

// --csv and --delay do not count here, since they alter readouts without asking for one.
// CheckMarkerOptions relies on this to refuse a delay that nothing would use.
bool MarkerOptions::Any() const
{
    return !markerHz.empty() || search || !limits.empty() || filter || resonances || !matchHz.empty();
}

// On Yes, i stands on the last argument taken, so the caller's own step moves to the next option;
// on No it has not moved. After Bad, o may be partly changed and is not to be used.
OptionTaken TakeMarkerOption(int argc, char** argv, int& i, MarkerOptions& o)
{
    const std::string a = argv[i];
    if (a == "--search") {
        o.search = true;
        return OptionTaken::Yes;
    }
    if (a == "--filter") {
        // The kind is optional, so the next argument is looked at first and taken if it names a
        // kind. In "--filter sweep.s2p" the file name stays for the caller and filterKind is left
        // as it was.
        o.filter = true;
        if (i + 1 < argc)
            if (const std::optional<FilterKind> kind = filterKindFromWord(argv[i + 1])) {
                o.filterKind = kind;
                ++i;
            }
        return OptionTaken::Yes;
    }
    if (a == "--resonances") {
        // The threshold is optional too, but a number that follows is taken as meant for it:
        // "--resonances 0.5" is refused, not passed on as another argument. A VSWR cannot fall
        // below 1, so no dip could lie under a threshold of 1 or less. The negated test also
        // refuses NaN.
        o.resonances = true;
        double v = 0.0;
        if (i + 1 < argc && ParseNumberArg(argv[i + 1], v)) {
            if (!(v > 1.0 && v <= 1e6)) {
                Error(std::string("--resonances ") + argv[i + 1] + ": the VSWR threshold must be above 1 (default 3)");
                return OptionTaken::Bad;
            }
            o.resonanceVswr = v;
            ++i;
        }
        return OptionTaken::Yes;
    }
    if (a == "--csv") {
        o.csv = true;
        return OptionTaken::Yes;
    }
    // The options that stand alone or have an optional value are done by now. The five named here
    // share the check for a missing value below, and anything else goes back untouched.
    if (a != "--marker" && a != "--limit" && a != "--limits" && a != "--delay" && a != "--match")
        return OptionTaken::No;
    if (i + 1 >= argc) {
        Error(a + " needs a value");
        return OptionTaken::Bad;
    }
    const std::string value = argv[++i];
    std::string why;
    if (a == "--delay") {
        // The value may be negative, which adds line where a positive one takes it out. A second
        // --delay replaces the first, unlike the repeatable options below.
        if (!ParseNumberArg(value, o.delayPs) || !(std::fabs(o.delayPs) <= 1e9)) {
            Error("--delay " + value + ": not a number of picoseconds up to 1e9");
            return OptionTaken::Bad;
        }
        return OptionTaken::Yes;
    }
    if (a == "--marker" || a == "--match") {
        double hz = 0.0;
        if (!parseFrequency(value, hz, &why)) {
            Error(a + " " + value + ": " + why);
            return OptionTaken::Bad;
        }
        (a == "--marker" ? o.markerHz : o.matchHz).push_back(hz);
        return OptionTaken::Yes;
    }
    if (a == "--limits") {
        std::string text;
        // Read into a local list first, so a file with a bad line adds none of its limits to o.
        // The good ones are appended, which keeps the reports in the order of the command line
        // across --limit and --limits.
        std::vector<Limit> limits;
        if (!ReadTextFile(value, text, &why) || !parseLimitLines(text, limits, &why)) {
            Error("--limits " + value + ": " + why);
            return OptionTaken::Bad;
        }
        // a set of comments only would pass every sweep unchecked
        if (limits.empty()) {
            Error("--limits " + value + ": the file holds no limit");
            return OptionTaken::Bad;
        }
        o.limits.insert(o.limits.end(), limits.begin(), limits.end());
        return OptionTaken::Yes;
    }
    Limit limit;
    if (!parseLimit(value, limit, &why)) {
        Error("--limit " + value + ": " + why);
        return OptionTaken::Bad;
    }
    o.limits.push_back(limit);
    return OptionTaken::Yes;
}

bool CheckMarkerOptions(const MarkerOptions& o)
{
    // Any() would not do here: --limit, --limits and --match have text output alone, so --csv
    // beside nothing but them is refused.
    if (o.csv && o.markerHz.empty() && !o.search && !o.filter && !o.resonances) {
        Error("--csv formats the tables of --marker, --search, --filter and --resonances: give one of them");
        return false;
    }
    // A delay of 0 is the same as none, so "--delay 0" passes even without a readout.
    if (o.delayPs != 0.0 && !o.Any()) {
        Error("--delay acts on the readouts of --marker, --search, --limit, --limits and --match: give one of them");
        return false;
    }
    return true;
}

// All text is gathered in out and written at the end. A filter analysis that fails therefore
// returns with nothing on standard output, even when markers or search tables were already
// formatted. Warnings and errors go through Error instead and do not mix with the tables.
int PrintMarkers(const TSweepRecord& measured, const MarkerOptions& o)
{
    // Picoseconds to seconds. Every readout below works on this corrected copy, and measured stays
    // as it is.
    const TSweepRecord record = withoutLineDelay(measured, o.delayPs * 1e-12);
    const std::vector<double> hz = SweepFrequencies(record);
    const SweepSpans sweep = sweepSpans(record, hz);
    const TableFormat format = o.csv ? TableFormat::Csv : TableFormat::Text;
    std::string out;
    // Puts the empty line between two tables, and none before the first. It counts on each text
    // ending with its own newline, as the limit reports do.
    const auto block = [&out](const std::string& text) {
        if (!out.empty())
            out += '\n';
        out += text;
    };
    // The check for an empty sweep protects front() and back() below.
    if (!o.markerHz.empty() && !hz.empty()) {
        // a marker beyond the sweep stands on its end point, which its row shows; say so once
        for (size_t m = 0; m < o.markerHz.size(); ++m) {
            const double f = o.markerHz[m];
            if (f < hz.front() || f > hz.back())
                Error("marker M" + IntText(m + 1) + " at " + mhzText(f) + " MHz lies outside the sweep ("
                      + mhzText(hz.front()) + " to " + mhzText(hz.back()) + " MHz): it stands on the nearest end");
        }
    }
    if (!o.markerHz.empty())
        block(formatMarkerTable(markerRows(sweep, o.markerHz), format));
    if (o.search)
        block(formatSearchTable(findSearchMarkers(sweep), format));
    if (o.filter) {
        const FilterAnalysis f = analyseFilter(sweep, o.filterKind);
        if (!f.found) {
            Error("--filter: " + f.problem);
            return kFileFailure;
        }
        block(formatFilterAnalysis(f, o.csv));
    }
    if (o.resonances)
        block(formatResonances(findResonances(sweep, o.resonanceVswr), o.csv));
    // A negative index means that no point was found; that frequency then gets no block.
    for (double f : o.matchHz)
        if (const int i = nearestPoint(hz, f); i >= 0) {
            // The load is taken from S11 at the measured point, not interpolated at F, and the
            // block is given that point's own frequency to go with it.
            const Impedance z = impedanceFromReflection(sweep.s11[size_t(i)].re, sweep.s11[size_t(i)].im);
            block(formatMatching({z.r, z.x}, hz[size_t(i)]));
        }
    bool passed = true;
    std::string reports;
    for (const Limit& limit : o.limits) {
        const LimitResult r = checkLimit(limit, sweep);
        // A limit that could not be evaluated counts as failed, so a band the sweep does not cover
        // cannot pass unnoticed. The loop goes on after a failure, so every limit gets its report.
        // Without limits passed stays true and the result is kOk.
        passed = passed && r.evaluated && r.passed;
        reports += limitReport(limit, r) + "\n";
    }
    if (!reports.empty())
        block(reports);
    std::cout << out << std::flush;
    // The flush before this matters: a full disk or a closed pipe may show up only when the buffer
    // is written out, and a script must not see kOk for lost output.
    if (!std::cout) {
        Error("cannot write standard output");
        return kFileFailure;
    }
    return passed ? kOk : kLimitFailed;
}

}   // namespace cli
