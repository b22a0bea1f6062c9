#pragma once
// Markers that find their own place each sweep: the best match, the highest and
// lowest transmission and the band around the transmission peak. Each is placed
// between points where the curve through the points says it lies.
#include "analysis/grid.h"

struct SearchPoint {
    bool found = false;
    double hz = 0.0;
    double value = 0.0;   // VSWR, or S21 in dB
};

// Why a band is not given although the trace falls dropDb below its peak.
enum class BandDoubt {
    None,
    OnePoint,   // no point beside the peak's own lies within dropDb: a noise spike, or a band the sweep does not resolve
    TraceReturns,   // elsewhere the trace comes within dropDb of the peak again: the peak does not stand clear
};

// The band where S21 stays within dropDb of its peak, edges interpolated in dB.
// An edge the sweep does not reach is not found, and then neither are the
// bandwidth, centre and Q. A peak that does not stand clear of the trace (see
// BandDoubt) gives no edge at all.
struct PassBand {
    bool lowerFound = false;
    bool upperFound = false;
    BandDoubt doubt = BandDoubt::None;
    double peakHz = 0.0;
    double peakDb = 0.0;
    double lowerHz = 0.0;
    double upperHz = 0.0;
    double bandwidthHz = 0.0;   // upper - lower
    double centreHz = 0.0;      // (lower + upper) / 2
    double loadedQ = 0.0;       // centre / bandwidth

    bool found() const { return lowerFound && upperFound; }
};

struct SearchMarkers {
    SearchPoint minVswr;
    SearchPoint maxS21;
    SearchPoint minS21;
    PassBand band;
};

inline constexpr double kBandDropDb = 3.0;

// Lowest VSWR: the point of smallest |S11|, then the vertex of the parabola in
// |S11|^2 through it and its neighbours: exact where S11 runs straight through
// the complex plane, nearly so through a resonance. Where that parabola does not
// fit, the nearest approach of the straight lines to the neighbours.
SearchPoint findMinVswr(const SweepSpans& sweep);
// The same from a chosen point, a local minimum of |S11| (the resonances list).
SearchPoint vswrMinimumAt(const SweepSpans& sweep, int index);
// Highest S21: the largest point and the vertex of the parabola in dB through it
// and its neighbours.
SearchPoint findMaxS21(const SweepSpans& sweep);
// Lowest S21 the way the lowest VSWR is found, so a deep notch lands in its null.
SearchPoint findMinS21(const SweepSpans& sweep);
PassBand findPassBand(const SweepSpans& sweep, double dropDb = kBandDropDb);
// All four; the S21 ones stay not found without S21.
SearchMarkers findSearchMarkers(const SweepSpans& sweep);
