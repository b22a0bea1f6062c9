#pragma once
// Limit lines on the panes: each limit on the pane that shows its quantity,
// straight over its band (sloped where it is), none where the pane shows
// another quantity or the sweep minus a reference.
#include "analysis/limit.h"
#include "analysis/quantity.h"
#include "plots/panetraces.h"
#include "session/displaysettings.h"

#include <array>
#include <span>
#include <vector>

// Limit lines are drawn in this colour, apart from both colour sets' curves and the references'.
inline constexpr unsigned kLimitLineColor = 0xFF8000;

// The pane (1: S11, 2: S21) and its quantity where a limit's values are read.
struct TLimitPlace {
    int pane;
    PaneQuantity quantity;
};
TLimitPlace LimitPlace(LimitQuantity q);

// Both panes' limit lines, pane 1 first, as the choices show the panes.
std::array<std::vector<TPlotTrace>, 2> LimitPaneLines(std::span<const Limit> limits, const TDisplaySettings& d,
                                                      bool differenceShown);
