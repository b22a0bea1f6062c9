/*
 * Sweep samples become magnitude and phase arrays here and are handed to the pane holder for
 * drawing. PlotSweepPanes stores a pane's axes first and draws its curves second, so that one draw
 * shows both. PlotSweepPane chooses the trace and then the route: PlotPane with its fixed arrays
 * for a full-length record without a frequency list, DrawSweepCurves with a frequency for each
 * point otherwise. Both routes take the magnitude floor from the holder and convert samples
 * through PaneValues, so they agree on the values.
 */
#include "plots/plotfeed.h"

#include "plots/xybase.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {
// The magnitude raised to the pane's floor and the phase as measured.
void PaneValues(const TVNASample& s, float floor, float& magnitude, float& phase)
{
    // With a floor of -80, a sample at -95 dB is stored as -80 and one at -12 dB stays as it is.
    magnitude = std::max(GetMagnitude(s.re, s.im, true), floor);
    phase = GetPhase(s.re, s.im);
}
}   // namespace

bool PlotPane(TfrmXYBase& xy, int pane, int count, const TVNADataFld& sweep, const std::function<void()>& clearLog)
{
    // The loop below writes into arrays of kPlotValueRoom elements, so the count must be bounded
    // before it. A count of 0 passes and reaches DrawCurves with empty spans.
    if (count < 0 || count > kPlotValueRoom || static_cast<std::size_t>(count) > sweep.size())
        return false;
    // An empty std::function throws when called, hence the test; it comes after the refusal so
    // that a refused count leaves the log alone.
    if (pane == 1 && clearLog)
        clearLog();
    std::array<float, kPlotValueRoom> magnitudes{};
    std::array<float, kPlotValueRoom> phases{};
    const float floor = xy.MagnitudeFloor();
    for (int i = 0; i < count; ++i)
        PaneValues(sweep[static_cast<std::size_t>(i)], floor, magnitudes[i], phases[i]);
    return xy.DrawCurves(pane, xy.State().MagColor, xy.State().PhiColor, count,
                         std::span<const float>(magnitudes.data(), count),
                         std::span<const float>(phases.data(), count));
}

bool PlotSweepPane(TfrmXYBase& xy, int pane, const TSweepRecord& sweep, const std::function<void()>& clearLog)
{
    const TVNADataFld& trace = pane == 1 ? sweep.S11Data : sweep.S21Data;
    const bool drawn = pane == 1 || sweep.HasS21;
    if (drawn && sweep.FreqHz.empty() && sweep.Points() == SweepPoints)
        return PlotPane(xy, pane, SweepPoints, trace, clearLog);
    // The PlotPane route has already returned with its own call, so the log is emptied once on
    // either route.
    if (pane == 1 && clearLog)
        clearLog();
    // For pane 2 without S21 this is 0, and DrawSweepCurves still runs, with empty arrays.
    const std::size_t n = drawn ? trace.size() : 0;
    std::vector<double> freqs(n);
    std::vector<float> magnitudes(n), phases(n);
    const float floor = xy.MagnitudeFloor();
    for (std::size_t i = 0; i < n; ++i) {
        freqs[i] = SweepPointHz(sweep, static_cast<int>(i)) / kMHz;
        PaneValues(trace[i], floor, magnitudes[i], phases[i]);
    }
    return xy.DrawSweepCurves(pane, freqs, magnitudes, phases);
}

namespace {
void SweepAxes(TfrmXYBase& xy, int pane, float startHz, float stopHz, bool draw)
{
    const QString caption = pane == 1 ? QStringLiteral("S11") : QStringLiteral("S21");
    const float from = static_cast<float>(startHz / kMHz), to = static_cast<float>(stopHz / kMHz);
    if (draw)
        xy.SetAxes(pane, caption, from, to, kPlotMagMin, kPlotMagMax, kPlotPhiMin, kPlotPhiMax);
    else
        xy.StoreAxes(pane, caption, from, to, kPlotMagMin, kPlotMagMax, kPlotPhiMin, kPlotPhiMax);
}
}   // namespace

void SetSweepAxes(TfrmXYBase& xy, int pane, float startHz, float stopHz)
{
    SweepAxes(xy, pane, startHz, stopHz, true);
}

void PlotSweepPanes(TfrmXYBase& xy, const TSweepRecord& sweep, const std::function<void()>& clearLog)
{
    // The axes go into the same picture as the curves: drawn alone first, they
    // would be shown for a moment every cycle, a flicker and a paint for nothing.
    SweepAxes(xy, 1, sweep.StartFreq, sweep.StopFreq, false);
    PlotSweepPane(xy, 1, sweep, clearLog);
    SweepAxes(xy, 2, sweep.StartFreq, sweep.StopFreq, false);
    PlotSweepPane(xy, 2, sweep);
}
