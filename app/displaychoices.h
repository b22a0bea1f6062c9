#pragma once
// The panes drawn as the display choices say. The default choices draw exactly
// the usual picture, through the usual calls.
#include "session/displaysettings.h"
#include "plots/panetraces.h"

#include <QColor>

#include <functional>
#include <vector>

class TfrmXYBase;

// Draws one pane of the shown sweep as the choices say. With the pane unchanged
// it is PlotSweepPane itself.
bool PlotPaneAs(TfrmXYBase& xy, int pane, const TSweepRecord& shown, const TDisplaySettings& d,
                const std::function<void()>& clearLog = {});
// The pane's axes and caption over a range in hertz, without curves (before any sweep).
void SetAxesAs(TfrmXYBase& xy, int pane, float startHz, float stopHz, const TDisplaySettings& d);
// Both panes with their axes over the sweep's range, each drawn once.
void PlotPanesAs(TfrmXYBase& xy, const TSweepRecord& shown, const TDisplaySettings& d,
                 const std::function<void()>& clearLog = {});
// A reference's curves in a pane as it shows its own quantity (dashed, in the reference's colour).
std::vector<TPlotTrace> ReferenceTracesAs(const TSweepRecord& ref, int pane, const TDisplaySettings& d, float dbFloor,
                                          QColor color);
