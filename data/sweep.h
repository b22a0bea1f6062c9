#pragma once
// The sweep record every area shares, and the arithmetic done on its samples.
#include <cstdint>
#include <vector>

struct TVNASample {
    float re = 0.0f;
    float im = 0.0f;
};

using TVNADataFld = std::vector<TVNASample>;

inline constexpr int SweepPoints = 101;
inline constexpr float kDefaultStartFreq = 100000.0f;     // Hz
inline constexpr float kDefaultStopFreq = 900000000.0f;   // Hz
inline constexpr double kMHz = 1000000.0;

// One measurement: both traces and the range they were taken over (Hz).
// Any number of points; the traces are equally long.
struct TSweepRecord {
    TVNADataFld S11Data = TVNADataFld(SweepPoints);
    TVNADataFld S21Data = TVNADataFld(SweepPoints);
    float StartFreq = kDefaultStartFreq;
    float StopFreq = kDefaultStopFreq;
    // Each point's real frequency in hertz. Empty for the classic sweep: 101
    // points on the analyser's grid over its range (SweepPointHz); the data
    // file writes them on its own grid of StartFreq..StopFreq (PointFrequency).
    std::vector<double> FreqHz;
    // The range as the analyser said it, in whole hertz; 0..0 when not known
    // (a file), and StartFreq..StopFreq rounded to whole hertz stand in.
    std::uint64_t StartHz = 0;
    std::uint64_t StopHz = 0;
    // False for a measurement without transmission (a one-port Touchstone file):
    // S21Data then holds zeros and is not drawn.
    bool HasS21 = true;

    int Points() const { return static_cast<int>(S11Data.size()); }
};

// A sweep read from a file of its points' own frequencies (ascending, one at
// least); the range is the first and last of them. Without S21 its samples are zeros.
TSweepRecord SweepOfPoints(std::vector<double> hz, TVNADataFld s11, TVNADataFld s21, bool hasS21);

// Frequency of point i in hertz: FreqHz where given, else the data file grid.
// The classic sweep's points lie on the analyser firmware's grid over the exact
// range, not on the single-precision MHz the data file keeps.
double SweepPointHz(const TSweepRecord& sweep, int i);
// All of them, in order.
std::vector<double> SweepFrequencies(const TSweepRecord& sweep);
// The analyser firmware's own grid: start + floor((i*span + floor((n-1)/2)) / (n-1)).
std::uint64_t FirmwareGridHz(std::uint64_t start, std::uint64_t stop, int n, int i);

// What a zero sample reads in dB: far below any plot floor, yet finite so that
// every caller can compare and draw it.
inline constexpr float kZeroMagnitudeDb = -400.0f;

float GetMagnitude(float re, float im, bool inDecibel);
float GetPhase(float re, float im);
// Frequency in MHz of sweep point i as the data files record it.
float PointFrequency(int i, float startFreq, float stopFreq);
