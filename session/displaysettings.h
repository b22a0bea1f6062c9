#pragma once
// The display choices: the quantity of each pane (a row of kQuantities that
// the pane offers), wrapped or unwrapped phase, a line's delay taken out
// before anything is drawn or read out, each pane's vertical scale (fitted to
// the data or fixed) and the frequency zoom. Kept in the
// settings file's [display] section; the defaults are the usual picture.
#include "analysis/display.h"
#include "analysis/timedomain.h"
#include "data/sweep.h"

#include <QString>
#include <QStringList>

#include <array>

// Each quantity's scale (TPaneScaleChoice), by PaneQuantity; for a fixed
// floor (VSWR) min is the floor and max the chosen maximum.
using TPaneScales = std::array<TPaneScaleChoice, kPaneQuantityCount>;

// What the delay may be: beyond these a number is a slip, not a line.
inline constexpr double kMaxDelayPs = 1e9;
inline constexpr double kMaxCableMetres = 1e5;

// A time gate over S11, off by default: of the reflections only those whose
// round trip from the reference plane (after the line's delay is taken out)
// lies between start and stop are kept, and panes, chart and readouts show
// that gated copy; files keep the measurement. Kept in the section [gate],
// written only when the gate is set, so a user who never gates has none.
struct TGateChoice {
    bool on = false;
    double startNs = 0.0, stopNs = 0.0;
    TdrWindow window;   // Kaiser 6

    // A gate that can be applied: start before stop, both finite.
    bool Valid() const;
};

struct TDisplaySettings {
    std::array<PaneQuantity, 2> quantity{PaneQuantity::Db, PaneQuantity::Db};
    bool unwrapPhase = false;
    // the line's one-way delay, entered as picoseconds or as a cable
    bool delayAsCable = false;
    double delayPs = 0.0;
    double cableMetres = 0.0;
    double velocityFactor = 0.66;
    // each pane's scale for each quantity
    std::array<TPaneScales, 2> scale = DefaultScales();
    bool zoomed = false;
    double zoomMinMHz = 0.0, zoomMaxMHz = 0.0;
    TGateChoice gate;
    // the panes' frequency axis on a log scale; the sweep's points spaced logarithmically
    bool logFrequency = false;
    bool logSweep = false;

    static std::array<TPaneScales, 2> DefaultScales();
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
    void WriteGate() const;
    // Only the two log choices: the other keys stay as the file has them.
    void WriteLog() const;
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
