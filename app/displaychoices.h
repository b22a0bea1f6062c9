#pragma once
// How the panes show a sweep: the quantity of each pane (S11: dB, VSWR, return
// loss or R, X, |Z|; S21: dB or group delay), wrapped or unwrapped phase, a
// line's delay taken out before anything is drawn or read out, each pane's
// vertical scale (fitted to the data or fixed) and the frequency zoom. Kept in
// the settings file's [display] section. The default choices draw exactly the
// usual picture, through the usual calls.
#include "analysis/display.h"
#include "data/sweep.h"
#include "plots/panetraces.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

class TfrmXYBase;

// A pane's vertical scale for one quantity: fitted to the data, or fixed
// limits (for VSWR the bottom is always 1 and max is the chosen maximum).
struct TPaneScaleChoice {
    bool autoScale = false;
    double min = 0.0, max = 0.0;
};

// What the delay may be: beyond these a number is a slip, not a line.
inline constexpr double kMaxDelayPs = 1e9;
inline constexpr double kMaxCableMetres = 1e5;

struct TDisplaySettings {
    std::array<PaneQuantity, 2> quantity{PaneQuantity::Db, PaneQuantity::Db};
    bool unwrapPhase = false;
    // the line's one-way delay, entered as picoseconds or as a cable
    bool delayAsCable = false;
    double delayPs = 0.0;
    double cableMetres = 0.0;
    double velocityFactor = 0.66;
    // each pane's scale for each quantity, by PaneQuantity
    std::array<std::array<TPaneScaleChoice, 5>, 2> scale = DefaultScales();
    bool zoomed = false;
    double zoomMinMHz = 0.0, zoomMaxMHz = 0.0;

    static std::array<std::array<TPaneScaleChoice, 5>, 2> DefaultScales();
    // The one-way delay in seconds the choices take out; 0 for none.
    double DelaySeconds() const;
    const TPaneScaleChoice& Scale(int pane) const;
    TPaneScaleChoice& Scale(int pane);
    // What the pane shows differs from the usual picture (zoom aside).
    bool PaneChanged(int pane) const;

    // Values of the settings file that are not readable (a hand edit) are
    // left at their defaults and named, "key=value", in unreadable.
    static TDisplaySettings Read(QStringList* unreadable = nullptr);
    void Write() const;
};

// The pane's caption with what is changed in it ("S11", "S11, 85 ps removed").
QString PaneCaptionFor(const TDisplaySettings& d, int pane);

// The sweep as the panes, the chart and the readouts show it: the measurement
// itself, or a copy with the line's delay taken out.
class TShownSweep {
public:
    const TSweepRecord& Of(const TSweepRecord& measured, double delaySeconds);

private:
    TSweepRecord m_copy;
};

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
