/*
 * Draws a pane in one of two ways, decided by PaneChanged: through the usual dB and phase calls,
 * or from curves that paneCurves computes for the chosen quantity. In the second way a TPaneView
 * carries title, limits and extra curves to the TfrmXYBase, and it is set before the axes or
 * curves are drawn. An unchanged pane is given an empty view first, so that nothing of an earlier
 * choice stays on it. The functions keep no state of their own; sweep, settings and log callback
 * come in as arguments.
 */
#include "app/displaychoices.h"

#include "plots/plotfeed.h"
#include "plots/xybase.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr double kVswrFloor = 1.0;
// further curves of the impedance view: X and |Z| beside R in the magnitude colour
const QColor kReactanceColor(0, 160, 0);
const QColor kModulusColor(200, 120, 0);

// Panes are numbered from 1 and the quantity array from 0: pane 1 gives index 0, any other number
// gives 1.
size_t paneAt(int pane) { return pane == 1 ? 0 : 1; }

// Values as float for the panes: an infinity far outside any axis (drawn to its
// edge), NaN kept (a gap in the curve).
float drawable(double v)
{
    // NaN fails this test and goes through the cast unchanged.
    if (std::isinf(v))
        return v > 0 ? 1e30f : -1e30f;
    return static_cast<float>(v);
}

std::vector<float> drawable(const std::vector<double>& values)
{
    // Keeps length and order, so that value k still belongs to frequency k of the curve.
    std::vector<float> out(values.size());
    std::transform(values.begin(), values.end(), out.begin(), [](double v) { return drawable(v); });
    return out;
}

// The usual pane's picture of a reference: dB raised to the floor, phase as measured.
TPlotTrace usualTrace(const TSweepRecord& sweep, int pane, float floor, QColor color)
{
    const TVNADataFld& samples = pane == 1 ? sweep.S11Data : sweep.S21Data;
    TPlotTrace t;
    t.color = color;
    t.freqMHz.resize(samples.size());
    t.mag.resize(samples.size());
    t.phi.resize(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        t.freqMHz[i] = SweepPointHz(sweep, int(i)) / kMHz;
        // With a floor of -100, a value of -120 becomes -100. The order of the arguments matters:
        // std::max returns its first one when the comparison is false, so a NaN magnitude stays
        // NaN instead of turning into the floor.
        t.mag[i] = std::max(GetMagnitude(samples[i].re, samples[i].im, true), floor);
        t.phi[i] = GetPhase(samples[i].re, samples[i].im);
    }
    return t;
}

} // namespace

bool PlotPaneAs(TfrmXYBase& xy, int pane, const TSweepRecord& shown, const TDisplaySettings& d,
                const std::function<void()>& clearLog)
{
    if (!d.PaneChanged(pane)) {
        xy.SetPaneView(pane, {});
        return PlotSweepPane(xy, pane, shown, clearLog);
    }
    // Pane 1 alone clears the log, so drawing both panes in turn clears it once, before any curve
    // is computed.
    if (pane == 1 && clearLog)
        clearLog();
    const PaneQuantity q = d.quantity[paneAt(pane)];
    // The sweep is used as passed in; unlike ReferenceTracesAs, nothing here takes a line delay
    // out of it.
    const PaneCurves c = paneCurves(shown, pane, q, d.unwrapPhase);
    TPaneView view;
    view.set = true;
    view.title = QString::fromUtf8(quantityTitle(q));
    const TPaneScaleChoice& s = d.Scale(pane);
    view.min = s.min;
    view.max = s.max;
    if (s.autoScale) {
        const bool fitted = q == PaneQuantity::Impedance
                                ? fitRangeAwayFromTotalReflection(c.left, shown.S11Data, view.min, view.max)
                                : fitRange(c.left, view.min, view.max);
        // Without a usable fit the fixed limits are put back, whatever the attempt left in min and
        // max.
        if (!fitted) {
            view.min = s.min;
            view.max = s.max;
        }
    }
    if (q == PaneQuantity::Vswr) {
        // 1 up to the chosen maximum, or less where the data stay lower
        view.min = kVswrFloor;
        // With a chosen maximum of 10, a fitted top of 25 is cut to 10, and one of 1.02 is raised
        // to 1.1 so that a near-perfect match still leaves the axis some height.
        view.max = s.autoScale ? std::min(std::max(view.max, kVswrFloor + 0.1), s.max) : s.max;
    }
    view.phiMin = kPlotPhiMin;
    view.phiMax = kPlotPhiMax;
    // Unwrapped phase can run past the fixed phase limits, so its range follows the curve. The
    // span presents the single curve as a list of one.
    if (d.unwrapPhase)
        fitRange(std::span(&c.phase, 1), view.phiMin, view.phiMax);
    if (q == PaneQuantity::Impedance) {
        view.ownName = QStringLiteral("R");
        const QColor colors[] = {kReactanceColor, kModulusColor};
        const QString names[] = {QStringLiteral("X"), QStringLiteral("|Z|")};
        // Curve 0 is R and is drawn as the pane's own curve below; k = 1 takes colors[0] and the
        // name X, k = 2 takes |Z|. A further curve would need another entry in both arrays.
        for (size_t k = 1; k < c.left.size(); ++k) {
            TPlotTrace t;
            t.freqMHz = c.mhz;
            t.mag = drawable(c.left[k]);
            t.color = colors[k - 1];
            t.name = names[k - 1];
            view.curves.push_back(std::move(t));
        }
    }
    xy.SetPaneView(pane, std::move(view));
    // The list of curves can be empty; then an empty curve is drawn rather than element 0 being
    // read.
    const std::vector<float> left = c.left.empty() ? std::vector<float>() : drawable(c.left[0]);
    const std::vector<float> phase = drawable(c.phase);
    return xy.DrawSweepCurves(pane, c.mhz, left, phase);
}

void SetAxesAs(TfrmXYBase& xy, int pane, float startHz, float stopHz, const TDisplaySettings& d)
{
    if (!d.PaneChanged(pane)) {
        xy.SetPaneView(pane, {});
        SetSweepAxes(xy, pane, startHz, stopHz);
        return;
    }
    // no data to fit: the fixed limits stand in
    const PaneQuantity q = d.quantity[paneAt(pane)];
    const TPaneScaleChoice& s = d.Scale(pane);
    TPaneView view;
    view.set = true;
    view.title = QString::fromUtf8(quantityTitle(q));
    view.min = q == PaneQuantity::Vswr ? kVswrFloor : s.min;
    view.max = s.max;
    xy.SetPaneView(pane, std::move(view));
    // The call gets the usual magnitude limits; the chosen ones travel in the view set just
    // before.
    xy.SetAxes(pane, PaneCaptionFor(d, pane), float(startHz / kMHz), float(stopHz / kMHz), kPlotMagMin, kPlotMagMax,
               kPlotPhiMin, kPlotPhiMax);
}

void PlotPanesAs(TfrmXYBase& xy, const TSweepRecord& shown, const TDisplaySettings& d,
                 const std::function<void()>& clearLog)
{
    // One changed pane is enough to leave the usual path; the other is then drawn alone through
    // PlotPaneAs.
    if (!d.PaneChanged(1) && !d.PaneChanged(2)) {
        xy.SetPaneView(1, {});
        xy.SetPaneView(2, {});
        PlotSweepPanes(xy, shown, clearLog);
        return;
    }
    for (int pane : {1, 2}) {
        xy.StoreAxes(pane, PaneCaptionFor(d, pane), float(shown.StartFreq / kMHz), float(shown.StopFreq / kMHz),
                     kPlotMagMin, kPlotMagMax, kPlotPhiMin, kPlotPhiMax);
        // Pane 2 gets an empty callback, so that whichever way it is drawn it cannot clear the log
        // after pane 1 has been drawn.
        PlotPaneAs(xy, pane, shown, d, pane == 1 ? clearLog : std::function<void()>());
    }
}

std::vector<TPlotTrace> ReferenceTracesAs(const TSweepRecord& ref, int pane, const TDisplaySettings& d, float dbFloor,
                                          QColor color)
{
    if (!d.PaneChanged(pane))
        return {usualTrace(ref, pane, dbFloor, color)};
    const PaneCurves c = paneCurves(withoutLineDelay(ref, d.DelaySeconds()), pane, d.quantity[paneAt(pane)], d.unwrapPhase);
    std::vector<TPlotTrace> out;
    for (size_t k = 0; k < c.left.size(); ++k) {
        TPlotTrace t;
        t.color = color;
        t.freqMHz = c.mhz;
        t.mag = drawable(c.left[k]);
        // The phase goes with the first curve alone; otherwise the impedance view would carry the
        // same phase curve once for each of its left-hand curves.
        if (k == 0)
            t.phi = drawable(c.phase);
        out.push_back(std::move(t));
    }
    return out;
}
