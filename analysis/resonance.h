#pragma once
// Every resonance of a one-port: each stretch where the VSWR stays below a
// threshold gives its lowest point, found between points as the lowest-VSWR
// search finds it, with R+jX there and the bandwidths at VSWR 2 and 3.
#include <optional>
#include <string>
#include <vector>

#include "analysis/grid.h"

inline constexpr double kResonanceVswr = 3.0;

struct Resonance {
    double hz = 0.0;
    double vswr = 0.0;
    Impedance z;
    // Between the crossings of VSWR 2 (3) on either side; not found where the
    // minimum does not go below it or the sweep ends first.
    std::optional<double> bandwidth2Hz;
    std::optional<double> bandwidth3Hz;
};

// In rising frequency. A minimum that touches the threshold does not count.
std::vector<Resonance> findResonances(const SweepSpans& sweep, double threshold = kResonanceVswr);

// A header and one row a resonance (MHz, ohms; with csv Hz, ohms and plain
// numbers), a bandwidth not found "outside". The separator applies to text only.
std::vector<std::vector<std::string>> resonanceRows(const std::vector<Resonance>& list, bool csv,
                                                    char decimalSep = '.');
// Those rows aligned, or with csv comma-separated.
std::string formatResonances(const std::vector<Resonance>& list, bool csv);
