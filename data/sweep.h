#pragma once
// The sweep record every area shares, and the arithmetic done on its samples.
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
struct TSweepRecord {
    TVNADataFld S11Data = TVNADataFld(SweepPoints);
    TVNADataFld S21Data = TVNADataFld(SweepPoints);
    float StartFreq = kDefaultStartFreq;
    float StopFreq = kDefaultStopFreq;
};

// What a zero sample reads in dB: far below any plot floor, yet finite so that
// every caller can compare and draw it.
inline constexpr float kZeroMagnitudeDb = -400.0f;

float GetMagnitude(float re, float im, bool inDecibel);
float GetPhase(float re, float im);
// Frequency in MHz of sweep point i as the data files record it.
float PointFrequency(int i, float startFreq, float stopFreq);
