#pragma once
// What S21 says of a filter: its kind, insertion loss, the edges where it falls
// 3, 6, 20, 40 and 60 dB below its pass band, bandwidths, shape factors,
// pass-band ripple and stop-band attenuation. Edges are interpolated in dB
// between points; one the sweep does not reach is not found, and neither is any
// figure made from it.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "analysis/grid.h"

enum class FilterKind { LowPass, HighPass, BandPass, BandStop };

inline constexpr std::array<double, 5> kFilterDrops{3.0, 6.0, 20.0, 40.0, 60.0};

// One drop below the pass band: a low- or high-pass filter has one edge, the
// others two (a band-stop filter's are the notch's, inside the stop band).
struct FilterEdges {
    double dropDb = 0.0;
    std::optional<double> lowerHz;
    std::optional<double> upperHz;
    std::optional<double> bandwidthHz;   // band-pass and band-stop
};

struct FilterAnalysis {
    bool found = false;    // false: no S21, too few points, or a flat trace
    std::string problem;   // why not, when not found
    FilterKind kind = FilterKind::BandPass;
    double peakHz = 0.0;            // the pass band's highest point
    double insertionLossDb = 0.0;   // minus S21 dB there, at the point (a flat top has no vertex)
    std::array<FilterEdges, kFilterDrops.size()> edges;
    std::optional<double> shapeFactor60_6;
    std::optional<double> shapeFactor40_3;
    // Highest minus lowest inner dip of the pass band (within 3 dB): 0 for a
    // response without dips there, such as a Butterworth one.
    double rippleDb = 0.0;
    // The least attenuation below the peak in the stop band: from the first dip
    // past the -3 dB skirt (a transmission zero) to the sweep's end; where the
    // skirt falls all the way, at the end. For a band stop, the notch's depth.
    std::optional<double> stopbandDb;
    std::optional<double> centreHz;   // band-pass and band-stop: between the -3 dB edges
    std::optional<double> q;          // centre over -3 dB bandwidth
};

// kind given: analysed as that kind; otherwise recognised from where the trace
// stays within 3 dB of its peak (the ends, one end or the middle).
FilterAnalysis analyseFilter(const SweepSpans& sweep, std::optional<FilterKind> kind = std::nullopt);

// "lp", "hp", "bp", "bs" and back.
const char* filterKindWord(FilterKind kind);
std::optional<FilterKind> filterKindFromWord(const std::string& word);

// Every figure as name, value and unit (frequencies in MHz; with csv plain
// numbers and Hz); one the sweep does not reach reads "outside". The
// separator applies to text only.
struct FilterFigure {
    std::string name;
    std::string value;
    std::string unit;
};
std::vector<FilterFigure> filterFigures(const FilterAnalysis& a, bool csv, char decimalSep = '.');

// One figure a line, "NAME VALUE UNIT", or with csv a "name,value,unit" header and rows.
std::string formatFilterAnalysis(const FilterAnalysis& a, bool csv);
