#pragma once
// The simulated analyser's own errors and the correction that undoes them:
// a reflection bridge with finite directivity, source match and tracking, a
// transmission path with tracking and leakage. Plain C++, deterministic.
#include <array>
#include <complex>
#include <cstdint>
#include <vector>

using SimComplex = std::complex<double>;

// The error terms at one frequency.
struct SimErrorTerms {
    SimComplex ed;             // directivity
    SimComplex es;             // source match
    SimComplex er{1.0, 0.0};   // reflection tracking
    SimComplex et{1.0, 0.0};   // transmission tracking
    SimComplex ex;             // isolation (leakage into the receiver)
};

// The analyser's fixed, frequency-dependent errors: directivity near -20 dB,
// source match near -18 dB, tracking a little below one with the delay of the
// internal paths, isolation near -65 dB.
SimErrorTerms SimHardwareErrors(double hz);

// What the receivers see for a device with reflection s11 and transmission s21.
void SimRawMeasure(const SimErrorTerms& e, SimComplex s11, SimComplex s21, SimComplex& raw11, SimComplex& raw21);

enum SimCalStandard { kCalOpen, kCalShort, kCalLoad, kCalIsoln, kCalThru, kCalStandards };

// Raw standards taken over one grid: open, short and load reflections, the
// isolation and thru transmissions.
struct SimCalMeasurements {
    unsigned taken = 0;   // bit per SimCalStandard
    std::vector<std::uint64_t> hz;
    std::array<std::vector<SimComplex>, kCalStandards> raw;

    bool has(SimCalStandard s) const { return (taken >> s) & 1u; }
};

// A correction over the grid it was made on. `ideal` stands for the one the
// analyser leaves the factory with: made with perfect standards at every
// frequency, it undoes the errors exactly, whatever the range.
struct SimCorrection {
    bool valid = false;
    bool ideal = false;
    bool reflection = false;   // open, short and load (or part of them) were taken
    bool isolation = false;
    bool transmission = false;   // a thru was taken
    std::uint64_t startHz = 0;
    std::uint64_t stopHz = 0;
    int points = 0;
    std::vector<std::uint64_t> hz;
    std::vector<SimErrorTerms> terms;

    // Error terms from the standards taken (ideal standards assumed). Nothing
    // valid comes out when no standard was taken.
    static SimCorrection Solve(const SimCalMeasurements& m);
    // The terms at hz: linear between grid points, the edge point's beyond the grid.
    SimErrorTerms termsAt(std::uint64_t hz) const;
    // The corrected reflection and transmission from the raw ones.
    void apply(std::uint64_t hz, SimComplex raw11, SimComplex raw21, SimComplex& s11, SimComplex& s21) const;
};

// Receiver noise: a complex Gaussian sample with standard deviation sigma per
// part, fixed by its key, so a run repeats exactly.
SimComplex SimNoise(double sigma, std::uint64_t sweep, int point, int channel);
