#pragma once
// The time-domain view of one sweep as a plot: axis titles, caption, the curve as
// far as the axis goes and fitted to it, the gate's band and the marker. The
// time-domain window and velquor-cli render --view tdr draw the same picture from it.
#include "analysis/tdrview.h"
#include "plots/tdrplot.h"
#include "session/displaysettings.h"

#include <QSize>

#include <vector>

// A picture's size without one of its own: about what the window's plot has when it opens.
inline constexpr QSize kTdrPictureSize{900, 460};

// The modes' and axes' names as the window's lists and the plot's titles give them, in TdrMode and TdrAxis order.
extern const char* const kTdrModeTitles[3];
extern const char* const kTdrAxisTitles[3];

struct TTdrFeed {
    const TdrView* view = nullptr;   // null: no sweep yet
    TdrChoices choices;
    const TGateChoice* gate = nullptr;   // drawn when on
    bool gateApplied = true;             // false: the caption says it is not
    int marker = -1;                     // the view's sample index, or -1
};

// curve holds the values the plot's span points at; it must outlive the plot.
TTdrPlot TdrPlotOf(const TTdrFeed& feed, std::vector<double>& curve);
