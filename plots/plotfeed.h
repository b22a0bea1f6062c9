#pragma once
// Turns a sweep into the curves of the two plot panes.
#include "data/sweep.h"

#include <functional>

class TfrmXYBase;

// Magnitude in dB raised to the pane floor and phase in degrees as measured
// (the sign the markers, the Smith chart and the files give), drawn into the pane in the current colours. For pane 1 clearLog is
// called first (the hidden log is emptied). A count below 0, above the pane's
// room or above the sweep's length is refused: nothing is called or drawn.
bool PlotPane(TfrmXYBase& xy, int pane, int count, const TVNADataFld& sweep,
              const std::function<void()>& clearLog = {});

// One pane from a sweep record: its trace (S11 for pane 1, S21 for pane 2),
// every point at its frequency, as PlotPane turns samples into values. A
// record of 101 points on the classic grid goes through PlotPane itself; a
// record without S21 leaves pane 2 without a curve.
bool PlotSweepPane(TfrmXYBase& xy, int pane, const TSweepRecord& sweep, const std::function<void()>& clearLog = {});

// The ranges every sweep is shown with.
inline constexpr float kPlotMagMin = -80.0f, kPlotMagMax = 0.0f;      // dB
inline constexpr float kPlotPhiMin = -270.0f, kPlotPhiMax = 270.0f;   // degrees

// Axes and caption ("S11" for pane 1, "S21" for pane 2) over a range in hertz.
void SetSweepAxes(TfrmXYBase& xy, int pane, float startHz, float stopHz);

// Both panes from a sweep record: axes over its range (-80..0 dB, -270..270
// degrees) and its curves (PlotSweepPane), each pane drawn once. The Smith
// chart is the caller's part.
void PlotSweepPanes(TfrmXYBase& xy, const TSweepRecord& sweep, const std::function<void()>& clearLog = {});
