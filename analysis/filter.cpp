/*
 * Measures a filter from the S21 trace of a sweep: its kind, edges at several drops below the
 * peak, ripple, stopband, shape factors, centre and Q. analyseFilter() converts the samples to dB,
 * finds the highest point and hands over to analysePass(), which walks outwards from that peak, or
 * to analyseNotch(), which walks outwards from the lowest point. All levels are relative to the
 * peak, and an edge the sweep does not reach stays empty. filterFigures() turns the result into
 * named rows and formatFilterAnalysis() joins them into text or CSV.
 */
#include "analysis/filter.h"

#include "analysis/numtext.h"
#include "analysis/search.h"

#include <algorithm>
#include <cmath>

namespace {

// Far below any reading: a zero or unreadable sample still gives a line in dB.
constexpr double kFloorDb = -400.0;

std::vector<double> tracedB(const SweepSpans& sweep, int n)
{
    std::vector<double> db(static_cast<size_t>(n));
    for (size_t i = 0; i < db.size(); ++i) {
        const double v = magnitudeDb(toComplex(sweep.s21[i]));
        // NaN needs its own test, because std::max would pass it through and spoil every later
        // comparison.
        db[i] = std::isnan(v) ? kFloorDb : std::max(v, kFloorDb);
    }
    return db;
}

// The dB values are owned, but the frequencies are only a view of the caller's sweep, which must
// outlive the trace. n is the length of both.
struct Trace {
    std::span<const double> hz;
    std::vector<double> db;
    int n = 0;
    double at(int i) const { return db[static_cast<size_t>(i)]; }
    double hzAt(int i) const { return hz[static_cast<size_t>(i)]; }
    // Where the straight line in dB from point a to point b crosses level.
    double crossing(int a, int b, double level) const
    {
        const double ya = at(a), yb = at(b);
        // From -2 dB at 100 MHz to -4 dB at 101 MHz, the level -3 gives t = 0.5 and 100.5 MHz. Two
        // equal values would divide by zero, so the first point is taken instead.
        const double t = yb != ya ? std::clamp((level - ya) / (yb - ya), 0.0, 1.0) : 0.0;
        return hzAt(a) + t * (hzAt(b) - hzAt(a));
    }
    // Strictly lower than both neighbours: the ends of the sweep and a flat bottom of equal points
    // do not count.
    bool dip(int i) const { return i > 0 && i < n - 1 && at(i) < at(i - 1) && at(i) < at(i + 1); }
    // The bottom of the parabola in dB through a dip and its neighbours.
    double dipBottom(int i) const
    {
        // Measured from the dip itself, the parabola is a*x*x + b*x with no constant term, and the
        // points need not be evenly spaced. Neighbours 1 dB and 3 dB higher at -1 and +1 give a =
        // 2, b = 1 and x = -0.25, a bottom 0.125 dB below the sample.
        const double x0 = hzAt(i - 1) - hzAt(i), x2 = hzAt(i + 1) - hzAt(i);
        const double y0 = at(i - 1) - at(i), y2 = at(i + 1) - at(i);
        const double det = x0 * x2 * (x0 - x2);
        // Zero when two of the three frequencies coincide; no parabola is defined then and the
        // sample itself is used.
        if (!(det != 0.0))
            return at(i);
        const double a = (y0 * x2 - y2 * x0) / det;
        const double b = (y2 * x0 * x0 - y0 * x2 * x2) / det;
        if (!(a > 0.0))
            return at(i);
        const double x = std::clamp(-b / (2.0 * a), std::min(x0, x2), std::max(x0, x2));
        return std::min(at(i), at(i) + (a * x + b) * x);
    }
};

// Walking from point from by step while the trace stays on one side of level
// (above for a pass band, below for a notch): the crossing into the other, if
// the sweep reaches it, and the last point walked.
struct Walk {
    std::optional<double> hz;
    int last = 0;
};

// The starting point is not tested, so callers must start on the right side of level. A point
// exactly on the level belongs to the pass band, not to the notch.
Walk walk(const Trace& t, int from, int step, double level, bool above)
{
    int i = from;
    const auto inside = [&](int k) { return above ? t.at(k) >= level : t.at(k) < level; };
    while (i + step >= 0 && i + step < t.n && inside(i + step))
        i += step;
    // The sweep ended before the level was crossed, so there is no edge, but the last point still
    // marks how far the band goes.
    if (i + step < 0 || i + step >= t.n)
        return {std::nullopt, i};
    return {t.crossing(i, i + step, level), i};
}

// Empty if either figure is missing or the divisor is not above zero, so a missing edge carries
// through to the shape factor or Q.
std::optional<double> ratio(const std::optional<double>& a, const std::optional<double>& b)
{
    if (!a || !b || !(*b > 0.0))
        return std::nullopt;
    return *a / *b;
}

// The least attenuation below peakDb beyond a skirt that leaves the pass band at
// point from and runs on by step: from its first dip on, else at the sweep's end.
double skirtStopband(const Trace& t, int from, int step, double peakDb)
{
    int i = from + step;
    while (i >= 0 && i < t.n && !t.dip(i))
        i += step;
    if (i < 0 || i >= t.n)
        return peakDb - t.at(step > 0 ? t.n - 1 : 0);
    // Everything beyond the first dip counts, so a lobe that rises again limits the result: with a
    // peak of -1 dB, a dip at -70 and a later lobe at -55, the stopband is 54 dB.
    double highest = t.at(i);
    for (; i >= 0 && i < t.n; i += step)
        highest = std::max(highest, t.at(i));
    return peakDb - highest;
}

// Peak minus the lowest dip among the points a to b (inclusive).
double rippleOver(const Trace& t, int a, int b, double peakDb)
{
    double ripple = 0.0;
    for (int i = std::max(a, 1); i <= b; ++i)
        if (t.dip(i))
            ripple = std::max(ripple, peakDb - t.dipBottom(i));
    return ripple;
}

// Looks only at the two ends of the sweep. Both ends high means a notch between them, because
// analyseFilter() has already turned away a trace that never falls below level.
FilterKind recognise(const Trace& t, double level)
{
    const bool startIn = t.at(0) >= level;
    const bool endIn = t.at(t.n - 1) >= level;
    if (startIn && endIn)
        return FilterKind::BandStop;
    if (startIn)
        return FilterKind::LowPass;
    return endIn ? FilterKind::HighPass : FilterKind::BandPass;
}

void analysePass(const Trace& t, int top, double peakDb, FilterAnalysis& a)
{
    // A low pass has no lower edge and a high pass no upper one; those fields stay empty even if
    // the trace crosses the level on that side.
    const bool lower = a.kind != FilterKind::LowPass;
    const bool upper = a.kind != FilterKind::HighPass;
    for (size_t k = 0; k < kFilterDrops.size(); ++k) {
        FilterEdges& e = a.edges[k];
        const double level = peakDb - e.dropDb;
        if (lower)
            e.lowerHz = walk(t, top, -1, level, true).hz;
        if (upper)
            e.upperHz = walk(t, top, 1, level, true).hz;
        if (lower && upper && e.lowerHz && e.upperHz)
            e.bandwidthHz = *e.upperHz - *e.lowerHz;
    }
    // The 3 dB points bound the pass band for the ripple on both sides, whatever the kind; where
    // the sweep ends first, the band runs to its end.
    const Walk left = walk(t, top, -1, peakDb - 3.0, true);
    const Walk right = walk(t, top, 1, peakDb - 3.0, true);
    a.rippleDb = rippleOver(t, left.last, right.last, peakDb);
    std::optional<double> stop;
    // Keeps the smaller of the two skirts' attenuations, so the weaker side decides. A skirt
    // counts only if the sweep reaches its 3 dB crossing.
    const auto take = [&stop](double v) { stop = stop ? std::min(*stop, v) : v; };
    if (lower && left.hz)
        take(skirtStopband(t, left.last, -1, peakDb));
    if (upper && right.hz)
        take(skirtStopband(t, right.last, 1, peakDb));
    a.stopbandDb = stop;
}

void analyseNotch(const Trace& t, const SweepSpans& sweep, double peakDb, FilterAnalysis& a)
{
    const auto bottom = std::min_element(t.db.begin(), t.db.end());
    const int notch = static_cast<int>(bottom - t.db.begin());
    for (size_t k = 0; k < kFilterDrops.size(); ++k) {
        FilterEdges& e = a.edges[k];
        const double level = peakDb - e.dropDb;
        // The notch is not this deep, so walking from its bottom would start on the wrong side of
        // the level; the edges stay empty.
        if (!(t.at(notch) < level))
            continue;
        e.lowerHz = walk(t, notch, -1, level, false).hz;
        e.upperHz = walk(t, notch, 1, level, false).hz;
        if (e.lowerHz && e.upperHz)
            e.bandwidthHz = *e.upperHz - *e.lowerHz;
    }
    const double level3 = peakDb - 3.0;
    const Walk left = walk(t, notch, -1, level3, false);
    const Walk right = walk(t, notch, 1, level3, false);
    // The pass bands are what lies outside the 3 dB notch, from the sweep's start and to its end.
    // left.last and right.last are still inside the notch, hence the step of one. A side without a
    // crossing has no pass band and adds 0.
    a.rippleDb = std::max(left.hz ? rippleOver(t, 0, left.last - 1, peakDb) : 0.0,
                          right.hz ? rippleOver(t, right.last + 1, t.n - 1, peakDb) : 0.0);
    a.stopbandDb = peakDb - findMinS21(sweep).value;
}

}   // namespace

FilterAnalysis analyseFilter(const SweepSpans& sweep, std::optional<FilterKind> kind)
{
    FilterAnalysis a;
    for (size_t k = 0; k < kFilterDrops.size(); ++k)
        a.edges[k].dropDb = kFilterDrops[k];
    const int n = sweep.points();
    if (!sweep.hasS21 || n < 3) {
        a.problem = sweep.hasS21 ? "the sweep has fewer than 3 points" : "the sweep has no S21";
        return a;
    }
    Trace t{sweep.hz.first(static_cast<size_t>(n)), tracedB(sweep, n), n};
    const auto highest = std::max_element(t.db.begin(), t.db.end());
    const int top = static_cast<int>(highest - t.db.begin());
    // the highest point itself: a parabola through a flat top overshoots it
    const double peakDb = *highest;
    a.peakHz = t.hzAt(top);
    a.insertionLossDb = 0.0 - peakDb;   // no "-0" for a lossless top
    const double level = peakDb - 3.0;
    // The peak and insertion loss are already filled in here, but found stays false and problem
    // says why there are no edges.
    if (std::all_of(t.db.begin(), t.db.end(), [level](double v) { return v >= level; })) {
        a.problem = "S21 stays within 3 dB of its peak over the whole sweep: no filter edge to measure";
        return a;
    }
    a.found = true;
    // A kind given by the caller overrides the one read from the trace.
    a.kind = kind ? *kind : recognise(t, level);
    if (a.kind == FilterKind::BandStop)
        analyseNotch(t, sweep, peakDb, a);
    else
        analysePass(t, top, peakDb, a);
    // These positions depend on the order of kFilterDrops; adding or moving a drop there changes
    // which edges the shape factors compare.
    const FilterEdges& e3 = a.edges[0];
    const FilterEdges& e6 = a.edges[1];
    const FilterEdges& e40 = a.edges[3];
    const FilterEdges& e60 = a.edges[4];
    // Each ratio is turned so that a steeper skirt comes nearer to 1. A low pass with 6 dB at 10
    // MHz and 60 dB at 15 MHz gives 1.5; a high pass with 6 dB at 10 MHz and 60 dB at 5 MHz gives
    // 2. A notch is narrower at 60 dB than at 6 dB, so its bandwidths are swapped too.
    switch (a.kind) {
    case FilterKind::LowPass:
        a.shapeFactor60_6 = ratio(e60.upperHz, e6.upperHz);
        a.shapeFactor40_3 = ratio(e40.upperHz, e3.upperHz);
        break;
    case FilterKind::HighPass:
        a.shapeFactor60_6 = ratio(e6.lowerHz, e60.lowerHz);
        a.shapeFactor40_3 = ratio(e3.lowerHz, e40.lowerHz);
        break;
    case FilterKind::BandPass:
        a.shapeFactor60_6 = ratio(e60.bandwidthHz, e6.bandwidthHz);
        a.shapeFactor40_3 = ratio(e40.bandwidthHz, e3.bandwidthHz);
        break;
    case FilterKind::BandStop:
        a.shapeFactor60_6 = ratio(e6.bandwidthHz, e60.bandwidthHz);
        a.shapeFactor40_3 = ratio(e3.bandwidthHz, e40.bandwidthHz);
        break;
    }
    // The bandwidth is set only when both edges are, so reading them here is valid. Edges at 99
    // and 101 MHz give a centre of 100 MHz and a Q of 50.
    if ((a.kind == FilterKind::BandPass || a.kind == FilterKind::BandStop) && e3.bandwidthHz) {
        a.centreHz = 0.5 * (*e3.lowerHz + *e3.upperHz);
        a.q = ratio(a.centreHz, e3.bandwidthHz);
    }
    return a;
}

const char* filterKindWord(FilterKind kind)
{
    switch (kind) {
    case FilterKind::LowPass: return "lp";
    case FilterKind::HighPass: return "hp";
    case FilterKind::BandPass: return "bp";
    case FilterKind::BandStop: break;
    }
    return "bs";
}

// Compares with filterKindWord() so both directions share one set of words; anything else,
// including another case, gives an empty result.
std::optional<FilterKind> filterKindFromWord(const std::string& word)
{
    for (FilterKind k : {FilterKind::LowPass, FilterKind::HighPass, FilterKind::BandPass, FilterKind::BandStop})
        if (word == filterKindWord(k))
            return k;
    return std::nullopt;
}

// Does not look at a.found, so callers should check it before showing the rows. An empty value
// becomes the word "outside", and frequencies are in Hz for CSV but in MHz for text.
std::vector<FilterFigure> filterFigures(const FilterAnalysis& a, bool csv, char decimalSep)
{
    std::vector<FilterFigure> out;
    const auto line = [&](const std::string& name, const std::string& value, const std::string& unit) {
        out.push_back({name, value, unit});
    };
    const auto number = [&](const std::string& name, const std::optional<double>& v, int decimals,
                            const std::string& unit) {
        line(name, !v ? "outside" : csv ? csvNumber(*v) : fixedText(*v, decimals, decimalSep), unit);
    };
    const auto frequency = [&](const std::string& name, const std::optional<double>& hz) {
        line(name, !hz ? "outside" : csv ? csvNumber(*hz) : mhzText(*hz, decimalSep), csv ? "Hz" : "MHz");
    };
    line("type", filterKindWord(a.kind), "");
    number("insertion_loss", a.insertionLossDb, 3, "dB");
    frequency("peak", a.peakHz);
    // A low or high pass has one edge per drop and no centre or Q, so the number of rows depends
    // on the kind.
    const bool single = a.kind == FilterKind::LowPass || a.kind == FilterKind::HighPass;
    for (const FilterEdges& e : a.edges) {
        const std::string drop = shortestText(e.dropDb) + "db";
        if (single) {
            frequency("edge_" + drop, a.kind == FilterKind::LowPass ? e.upperHz : e.lowerHz);
            continue;
        }
        frequency("lower_" + drop, e.lowerHz);
        frequency("upper_" + drop, e.upperHz);
        frequency("bandwidth_" + drop, e.bandwidthHz);
    }
    number("shape_factor_60_6", a.shapeFactor60_6, 3, "");
    number("shape_factor_40_3", a.shapeFactor40_3, 3, "");
    number("ripple", a.rippleDb, 3, "dB");
    number("stopband", a.stopbandDb, 3, "dB");
    if (!single) {
        frequency("centre", a.centreHz);
        number("q", a.q, 3, "");
    }
    return out;
}

std::string formatFilterAnalysis(const FilterAnalysis& a, bool csv)
{
    std::string out = csv ? "name,value,unit\n" : "";
    for (const FilterFigure& f : filterFigures(a, csv)) {
        out += f.name + (csv ? "," : " ") + f.value;
        // CSV keeps the last comma even without a unit, so each row has three fields: "type,bp,"
        // against "type bp" in text.
        if (csv || !f.unit.empty())
            out += (csv ? "," : " ") + f.unit;
        out += '\n';
    }
    return out;
}
