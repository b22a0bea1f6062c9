#pragma once
// What the time-domain window says of a sweep in time, each place along the
// line as metres, feet and ns, with the screen's decimal separator, and the
// numbers typed into it.
#include "analysis/tdrview.h"

#include <QString>
#include <QStringList>

#include <span>

// The resolution and how far the response reaches before it wraps round.
QString TdrRangeText(const TdrView& v, double vf);
// The largest reflection and, where it reflects enough to be an open or a
// short end, the cable's length to it.
QString TdrLargestText(const TdrView& v, TdrMode mode, double vf);
// The marker's readout k samples after time zero; how to place it while k < 0.
QString TdrMarkerText(const TdrView& v, TdrMode mode, int k, double vf);
// The start (MHz) of the harmonic grid at the view's stop and point count.
QString TdrHarmonicStartText(const TdrView& v);
// A sweep off that grid (hz its frequencies): what was done, and what would avoid it.
QString TdrOffGridText(const TdrView& v, std::span<const double> hz);
// A number typed with either decimal separator, nothing after it.
bool TdrTypedNumber(const QString& typed, double& v);
// The windows over the spectrum as the lists name them, in TdrWindow::Kind's order.
QStringList TdrWindowTitles();
// A Kaiser β the window takes, and the rule said of one it does not.
inline bool TdrBetaAccepted(double v)
{
    return v >= 0.0 && v <= 100.0;
}
inline constexpr const char* kTdrBetaRule = "a number from 0 to 100 is accepted (0 minimum, 6 normal, 13 maximum)";
