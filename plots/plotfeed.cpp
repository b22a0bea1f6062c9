#include "plots/plotfeed.h"

#include "plots/xybase.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {
// The magnitude raised to the pane's floor and the phase with its sign changed.
void PaneValues(const TVNASample& s, float floor, float& magnitude, float& phase)
{
    magnitude = std::max(GetMagnitude(s.re, s.im, true), floor);
    phase = -GetPhase(s.re, s.im);
}
} // namespace

bool PlotPane(TfrmXYBase& xy, int pane, int count, const TVNADataFld& sweep,
              const std::function<void()>& clearLog)
{
    if (count < 0 || count > kPlotValueRoom || static_cast<std::size_t>(count) > sweep.size())
        return false;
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
    if (pane == 1 && clearLog)
        clearLog();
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

void SetSweepAxes(TfrmXYBase& xy, int pane, float startHz, float stopHz)
{
    xy.SetAxes(pane, pane == 1 ? QStringLiteral("S11") : QStringLiteral("S21"), static_cast<float>(startHz / kMHz),
               static_cast<float>(stopHz / kMHz), kPlotMagMin, kPlotMagMax, kPlotPhiMin, kPlotPhiMax);
}

void PlotSweepPanes(TfrmXYBase& xy, const TSweepRecord& sweep, const std::function<void()>& clearLog)
{
    SetSweepAxes(xy, 1, sweep.StartFreq, sweep.StopFreq);
    PlotSweepPane(xy, 1, sweep, clearLog);
    SetSweepAxes(xy, 2, sweep.StartFreq, sweep.StopFreq);
    PlotSweepPane(xy, 2, sweep);
}
