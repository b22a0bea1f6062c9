/*
 * Works out the magnitude, phase and frequency of sweep points. SweepPointHz picks a point's
 * frequency from three sources in turn: its own entry in FreqHz, the whole-hertz grid of
 * FirmwareGridHz, or the single-precision MHz grid of PointFrequency. Records built by
 * SweepOfPoints carry their own frequencies and so take the first way.
 */
#include "data/sweep.h"

#include <cmath>
#include <utility>

// The arithmetic runs in long double (80-bit on x86) and only the results are
// rounded to single, so the values match the files written by earlier versions.

float GetMagnitude(float re, float im, bool inDecibel)
{
    const long double r = re, i = im;
    const long double m = std::sqrt(r * r + i * i);
    if (!inDecibel)
        return static_cast<float>(m);
    // Negated so that NaN is caught here too; an infinite magnitude passes and is caught by the
    // isfinite test below.
    if (!(m > 0.0L))
        return kZeroMagnitudeDb;   // log of zero has no value
    const long double db = 20.0L * std::log10(m);
    if (!std::isfinite(db))
        return kZeroMagnitudeDb;
    return static_cast<float>(db);
}

float GetPhase(float re, float im)
{
    constexpr long double kPi = 3.141592653589793238462643383279502884L;
    const long double a = std::atan2(static_cast<long double>(im), static_cast<long double>(re));
    return static_cast<float>(a * 180.0L / kPi);
}

float PointFrequency(int i, float startFreq, float stopFreq)
{
    const long double span = std::fabs(static_cast<long double>(stopFreq) - static_cast<long double>(startFreq));
    // The step is rounded to single before it is multiplied, which shows in the last digits. It
    // divides by 100 whatever the sweep's point count: 100 kHz to 900 MHz gives 8.999 MHz, so
    // point 1 lies at 9.099.
    const float step = static_cast<float>(span / (SweepPoints - 1) / 1000000.0L);
    const long double f = static_cast<long double>(i) * step + static_cast<long double>(startFreq) / 1000000.0L;
    return static_cast<float>(f);
}

TSweepRecord SweepOfPoints(std::vector<double> hz, TVNADataFld s11, TVNADataFld s21, bool hasS21)
{
    TSweepRecord sweep;
    // hz must hold at least one entry, and its ends and size are read before it is moved away.
    sweep.StartFreq = static_cast<float>(hz.front());
    sweep.StopFreq = static_cast<float>(hz.back());
    sweep.S21Data = hasS21 ? std::move(s21) : TVNADataFld(hz.size());
    sweep.FreqHz = std::move(hz);
    sweep.S11Data = std::move(s11);
    sweep.HasS21 = hasS21;
    return sweep;
}

double SweepPointHz(const TSweepRecord& sweep, int i)
{
    if (static_cast<size_t>(i) < sweep.FreqHz.size())
        return sweep.FreqHz[static_cast<size_t>(i)];
    const int n = sweep.Points();
    const bool exact = sweep.StopHz > 0 && sweep.StopHz >= sweep.StartHz;
    const double start = exact ? double(sweep.StartHz) : std::nearbyint(double(sweep.StartFreq));
    const double stop = exact ? double(sweep.StopHz) : std::nearbyint(double(sweep.StopFreq));
    // Conversion to unsigned needs a range that is neither negative nor too large; NaN fails these
    // comparisons as well. A single point goes to PointFrequency.
    if (n > 1 && i >= 0 && i < n && start >= 0.0 && stop >= start && stop < 0x1p63)
        return static_cast<double>(FirmwareGridHz(std::uint64_t(start), std::uint64_t(stop), n, i));
    return static_cast<double>(PointFrequency(i, sweep.StartFreq, sweep.StopFreq)) * kMHz;
}

std::vector<double> SweepFrequencies(const TSweepRecord& sweep)
{
    std::vector<double> out(static_cast<size_t>(sweep.Points()));
    for (int i = 0; i < sweep.Points(); ++i)
        out[static_cast<size_t>(i)] = SweepPointHz(sweep, i);
    return out;
}

std::uint64_t FirmwareGridHz(std::uint64_t start, std::uint64_t stop, int n, int i)
{
    if (n <= 1 || stop <= start)
        return start;
    const std::uint64_t span = stop - start;
    const auto d = static_cast<std::uint64_t>(n - 1);
    // Adding d / 2 rounds to the nearest hertz. For 0 to 10 in 4 points, d is 3 and the points are
    // 0, 3, 7 and 10; the last one meets stop exactly.
    return start + (static_cast<std::uint64_t>(i) * span + d / 2) / d;
}
