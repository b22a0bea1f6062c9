#include "plots/plotfeed.h"

#include "plots/xybase.h"

#include <algorithm>
#include <array>

namespace {
constexpr float kPlotMagMin = -80.0f, kPlotMagMax = 0.0f;
constexpr float kPlotPhiMin = -270.0f, kPlotPhiMax = 270.0f;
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
    for (int i = 0; i < count; ++i) {
        const TVNASample& s = sweep[static_cast<std::size_t>(i)];
        magnitudes[i] = std::max(GetMagnitude(s.re, s.im, true), floor);
        phases[i] = -GetPhase(s.re, s.im);
    }
    return xy.DrawCurves(pane, xy.State().MagColor, xy.State().PhiColor, count,
                         std::span<const float>(magnitudes.data(), count),
                         std::span<const float>(phases.data(), count));
}

void PlotSweepPanes(TfrmXYBase& xy, const TSweepRecord& sweep, const std::function<void()>& clearLog)
{
    const float startMHz = static_cast<float>(sweep.StartFreq / kMHz);
    const float stopMHz = static_cast<float>(sweep.StopFreq / kMHz);
    xy.SetAxes(1, QStringLiteral("S11"), startMHz, stopMHz, kPlotMagMin, kPlotMagMax, kPlotPhiMin, kPlotPhiMax);
    PlotPane(xy, 1, SweepPoints, sweep.S11Data, clearLog);
    xy.SetAxes(2, QStringLiteral("S21"), startMHz, stopMHz, kPlotMagMin, kPlotMagMax, kPlotPhiMin, kPlotPhiMax);
    PlotPane(xy, 2, SweepPoints, sweep.S21Data);
}
