#pragma once
// The panes drawn as the display choices say, in a colour set, with the
// references under the sweep: for the window and for pictures without it. The
// default choices draw exactly the usual picture, through the usual calls.
#include "session/colorsets.h"
#include "session/displaysettings.h"
#include "plots/panetraces.h"

#include <QColor>

#include <array>
#include <functional>
#include <vector>

class TReferences;
class TfrmXYBase;

// Stores the set's pane colours; draws nothing.
void ApplyPaneColors(TfrmXYBase& xy, const TColorSet& set);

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
// Both panes' curves of the shown references, pane 1 first; none while the panes
// show the sweep minus a reference (their axes are the difference's then).
std::array<std::vector<TPlotTrace>, 2> ReferencePaneTraces(const TReferences& refs, const TDisplaySettings& d);
