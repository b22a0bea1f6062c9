#include "plots/plotfeed.h"

#include "plots/xybase.h"

#include <algorithm>
#include <array>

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
    for (int i = 0; i < count; ++i) {
        const TVNASample& s = sweep[static_cast<std::size_t>(i)];
        magnitudes[i] = std::max(GetMagnitude(s.re, s.im, true), floor);
        phases[i] = -GetPhase(s.re, s.im);
    }
    return xy.DrawCurves(pane, xy.State().MagColor, xy.State().PhiColor, count,
                         std::span<const float>(magnitudes.data(), count),
                         std::span<const float>(phases.data(), count));
}

void SetSweepAxes(TfrmXYBase& xy, int pane, float startHz, float stopHz)
{
    xy.SetAxes(pane, pane == 1 ? QStringLiteral("S11") : QStringLiteral("S21"), static_cast<float>(startHz / kMHz),
               static_cast<float>(stopHz / kMHz), kPlotMagMin, kPlotMagMax, kPlotPhiMin, kPlotPhiMax);
}

void PlotSweepPanes(TfrmXYBase& xy, const TSweepRecord& sweep, const std::function<void()>& clearLog)
{
    SetSweepAxes(xy, 1, sweep.StartFreq, sweep.StopFreq);
    PlotPane(xy, 1, SweepPoints, sweep.S11Data, clearLog);
    SetSweepAxes(xy, 2, sweep.StartFreq, sweep.StopFreq);
    PlotPane(xy, 2, SweepPoints, sweep.S21Data);
}
