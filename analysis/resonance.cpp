/*
 * Splits an S11 sweep into runs of points whose VSWR lies under a threshold and reports one
 * resonance for each run. The lowest sample of a run is the seed: the search refines its
 * frequency, the reflection interpolated there gives the impedance, and walks outward from the
 * seed give the bandwidths. The resulting list is then laid out as cells, which are joined as
 * aligned text or as comma-separated lines.
 */
#include "analysis/resonance.h"

#include "analysis/numtext.h"
#include "analysis/search.h"
#include "analysis/table.h"

#include <cmath>

namespace {

// NaN becomes infinity, so an unreadable sample fails each "below level" test: it ends a run and
// stops a walk just as a total mismatch does.
double pointVswr(const SweepSpans& sweep, int i)
{
    const double v = vswr(toComplex(sweep.s11[static_cast<size_t>(i)]));
    return std::isnan(v) ? kInfinity : v;
}

// Where VSWR crosses level walking from the point at by step, linear in VSWR
// between the two points around it; none where the sweep ends first.
std::optional<double> crossing(const SweepSpans& sweep, int n, int at, int step, double level)
{
    int i = at;
    while (i + step >= 0 && i + step < n && pointVswr(sweep, i + step) < level)
        i += step;
    const int j = i + step;
    if (j < 0 || j >= n)
        return std::nullopt;
    // Point i is the last one below level and j the first at or above it. With 1.8 at 100 MHz, 2.3
    // at 101 MHz and level 2, t is 0.2 / 0.5 = 0.4 and the crossing is 100.4 MHz. An infinite b
    // puts it on point i.
    const double a = pointVswr(sweep, i), b = pointVswr(sweep, j);
    const double t = std::isfinite(b) && b != a ? (level - a) / (b - a) : 0.0;
    const double hi = sweep.hz[static_cast<size_t>(i)], hj = sweep.hz[static_cast<size_t>(j)];
    return hi + t * (hj - hi);
}

std::optional<double> bandwidth(const SweepSpans& sweep, int n, int at, double level)
{
    // The walks in crossing rely on a start below level.
    if (!(pointVswr(sweep, at) < level))
        return std::nullopt;
    const std::optional<double> low = crossing(sweep, n, at, -1, level);
    const std::optional<double> high = crossing(sweep, n, at, 1, level);
    if (!low || !high)
        return std::nullopt;
    return *high - *low;
}

}   // namespace

std::vector<Resonance> findResonances(const SweepSpans& sweep, double threshold)
{
    std::vector<Resonance> out;
    const int n = sweep.points();
    int i = 0;
    while (i < n) {
        if (!(pointVswr(sweep, i) < threshold)) {
            ++i;
            continue;
        }
        int lowest = i;
        // Moves the outer index past the run, so no run is reported twice; the strict comparison
        // keeps the first of equal lows.
        for (; i < n && pointVswr(sweep, i) < threshold; ++i)
            if (pointVswr(sweep, i) < pointVswr(sweep, lowest))
                lowest = i;
        const SearchPoint p = vswrMinimumAt(sweep, lowest);
        Resonance r;
        r.hz = p.hz;
        r.vswr = p.value;
        const Complex g = interpolateSample(sweep.s11.first(static_cast<size_t>(n)),
                                            sweep.hz.first(static_cast<size_t>(n)), p.hz);
        r.z = impedanceFromReflection(g.real(), g.imag());
        // These levels do not follow threshold. With a threshold of 2, two dips with 2.5 between
        // them are separate resonances that share one VSWR 3 bandwidth.
        r.bandwidth2Hz = bandwidth(sweep, n, lowest, 2.0);
        r.bandwidth3Hz = bandwidth(sweep, n, lowest, 3.0);
        out.push_back(r);
    }
    return out;
}

std::vector<std::vector<std::string>> resonanceRows(const std::vector<Resonance>& list, bool csv, char decimalSep)
{
    std::vector<std::vector<std::string>> lines;
    lines.push_back(
        csv ? std::vector<std::string>{"resonance", "freq_hz", "vswr", "r_ohm", "x_ohm", "bw_vswr2_hz", "bw_vswr3_hz"}
            : std::vector<std::string>{"resonance", "MHz", "VSWR", "R ohm", "X ohm", "BW VSWR 2 MHz", "BW VSWR 3 MHz"});
    const auto hzCell = [csv, decimalSep](const std::optional<double>& hz) {
        return !hz ? std::string("outside") : csv ? csvNumber(*hz) : mhzText(*hz, decimalSep);
    };
    const auto num = [csv, decimalSep](double v, int decimals) {
        return csv ? csvNumber(v) : fixedText(v, decimals, decimalSep);
    };
    for (size_t k = 0; k < list.size(); ++k) {
        const Resonance& r = list[k];
        lines.push_back({"R" + shortestText(static_cast<double>(k + 1)), hzCell(r.hz), num(r.vswr, 3), num(r.z.r, 2),
                         num(r.z.x, 2), hzCell(r.bandwidth2Hz), hzCell(r.bandwidth3Hz)});
    }
    return lines;
}

std::string formatResonances(const std::vector<Resonance>& list, bool csv)
{
    const std::vector<std::vector<std::string>> lines = resonanceRows(list, csv);
    if (!csv)
        return alignedText(lines);
    std::string out;
    for (const auto& line : lines) {
        // Cells are joined unquoted, so cell text must hold no comma, quote or line break.
        for (size_t c = 0; c < line.size(); ++c)
            out += (c ? "," : "") + line[c];
        out += '\n';
    }
    return out;
}
