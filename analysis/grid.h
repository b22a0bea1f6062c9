#pragma once
// A sweep seen as spans (samples and their frequencies), the point nearest a
// frequency, and values between points. Frequencies rise from point to point.
#include <span>
#include <vector>

#include "analysis/sample.h"

struct SweepSpans {
    std::span<const TVNASample> s11;
    std::span<const TVNASample> s21;
    std::span<const double> hz;
    bool hasS21 = true;

    // The shortest of the spans in use, so a mismatch never reads past an end.
    int points() const;
};

// hz must outlive the spans: typically SweepFrequencies(sweep) kept beside it.
SweepSpans sweepSpans(const TSweepRecord& sweep, const std::vector<double>& hz);

// The point whose frequency is nearest f (the lower one on a tie); -1 for no points.
int nearestPoint(std::span<const double> hz, double f);

// Where f falls: between point index and index + 1 at fraction t (0..1).
// Outside the points it clamps to the first or last point (t = 0).
struct GridPosition {
    int index = -1;
    double t = 0.0;
};
GridPosition gridPosition(std::span<const double> hz, double f);

// Straight-line interpolation of real and imaginary part between the two points
// around f; the end values outside. Zero for no points.
Complex interpolateSample(std::span<const TVNASample> samples, std::span<const double> hz, double f);
Complex sampleAt(std::span<const TVNASample> samples, GridPosition p);
double valueAt(std::span<const double> values, GridPosition p);

// The samples interpolated onto other frequencies; NaN outside the samples' own
// range, which is never extrapolated.
std::vector<Complex> resampleOnto(std::span<const TVNASample> samples, std::span<const double> hz,
                                  std::span<const double> targetHz);

// Sweep against a reference, point by point on the sweep's frequencies:
// magnitude ratio in dB and phase difference in degrees (-180, 180]. NaN where
// the reference does not reach.
struct TraceDifference {
    double db = 0.0;
    double deg = 0.0;
};
std::vector<TraceDifference> differenceFromReference(std::span<const TVNASample> samples, std::span<const double> hz,
                                                     std::span<const TVNASample> reference,
                                                     std::span<const double> referenceHz);
