/*
 * Builds the plot description for a time-domain view: titles and caption first, then the gate, the
 * curve cut to the axis, its fitted range and the marker. Without a usable view it returns early,
 * with titles and gate already set and a text in place of the curve. The values stay in the
 * caller's vector and the plot only points at them, so that vector must not be resized or cleared
 * while the plot is in use.
 */
#include "plots/tdrfeed.h"

#include "analysis/numtext.h"

#include <algorithm>
#include <cmath>

const char* const kTdrModeTitles[3] = {"low-pass impulse", "low-pass step (impedance)", "band-pass"};
const char* const kTdrAxisTitles[3] = {"distance [m]", "distance [ft]", "time [ns]"};

namespace {

// the impedance axis is fitted to the line, not to what an open end's infinity does to it
constexpr double kMostOhmsFitted = 250.0;

QString shownNumber(double v)
{
    return QString::fromStdString(shortestText(v));
}

}   // namespace

TTdrPlot TdrPlotOf(const TTdrFeed& feed, std::vector<double>& curve)
{
    const TdrChoices& c = feed.choices;
    const TdrMode mode = c.mode;
    TTdrPlot p;
    p.xTitle = QLatin1String(kTdrAxisTitles[int(c.axis)]);
    p.yTitle = mode == TdrMode::LowpassStep ? QStringLiteral("Z [Ω]")
                                            : (mode == TdrMode::Bandpass ? QStringLiteral("|ρ|") : QStringLiteral("ρ"));
    p.caption = QStringLiteral("S11 %1, %2, vf %3")
                    .arg(QLatin1String(kTdrModeTitles[int(mode)]), QString::fromStdString(windowName(c.window)),
                         QString::fromStdString(shortestText(c.velocityFactor)));
    if (feed.gate && feed.gate->on) {
        const TGateChoice& g = *feed.gate;
        p.gate = true;
        // Gate times are in nanoseconds and are turned into seconds before the conversion to the
        // chosen axis. Only the caption rounds them, to three decimals (1.23456 reads 1.235); the
        // band keeps the full value.
        p.gateFrom = tdrAxisValue(g.startNs * 1e-9, c);
        p.gateTo = tdrAxisValue(g.stopNs * 1e-9, c);
        p.caption += QStringLiteral(", gate %1 to %2 %3")
                         .arg(shownNumber(std::round(p.gateFrom * 1e3) / 1e3),
                              shownNumber(std::round(p.gateTo * 1e3) / 1e3), QLatin1String(tdrAxisName(c.axis)));
        if (!feed.gateApplied)
            p.caption += QStringLiteral(" (not applied)");
    }
    const TdrView* view = feed.view;
    // A single sample makes no line, so it counts as no curve; the text is then empty unless the
    // view reports an error.
    if (!view || !view->error.empty() || view->Count() <= 1) {
        curve.clear();
        p.emptyText = view ? QString::fromStdString(view->error) : QStringLiteral("no sweep yet");
        p.y = curve;
        return p;
    }
    p.xStep = tdrAxisValue(view->impulse.dt, c);
    // The axis ends at the alias-free range; showTo can shorten it but not extend it, and 0 leaves
    // it whole.
    p.xMax = tdrAxisValue(view->impulse.aliasFree, c);
    if (c.showTo > 0.0)
        p.xMax = std::min(p.xMax, c.showTo);
    // the curve as far as the axis goes, and fitted to that
    const size_t count = std::min(view->Count(), size_t(std::floor(p.xMax / p.xStep)) + 1);
    // The count includes the sample at 0: an end of 2.0 with a step of 0.5 gives five points. The
    // resize may move the storage, so p.y is pointed at it only afterwards.
    curve.resize(count);
    // Starting from 50 ohms, or 0 for the other modes, keeps that level within the fitted range.
    double lo = mode == TdrMode::LowpassStep ? 50.0 : 0.0, hi = lo;
    for (size_t k = 0; k < count; ++k) {
        const double v = view->Shown(mode, k);
        curve[k] = v;
        // Limits the fit only; the curve keeps the raw value. Infinity counts as 250 here, while
        // NaN passes through clamp and is skipped below.
        const double fitted = mode == TdrMode::LowpassStep ? std::clamp(v, 0.0, kMostOhmsFitted) : v;
        if (std::isfinite(fitted)) {
            lo = std::min(lo, fitted);
            hi = std::max(hi, fitted);
        }
    }
    TdrFitRange(lo, hi, p.yMin, p.yMax);
    p.y = curve;
    // The index must be valid in the view. It may lie beyond the shortened axis, where drawMarker
    // leaves it out.
    if (feed.marker >= 0) {
        p.marker = true;
        p.markerX = double(feed.marker) * p.xStep;
        p.markerY = view->Shown(mode, size_t(feed.marker));
        p.markerLabel = QStringLiteral("M");
    }
    return p;
}
