/*
 * Turns a sweep, its references and the display settings into what the two panes draw. PaneChanged
 * decides the route for each pane: an unchanged one has its view reset and goes through the plain
 * sweep calls, while a changed one gets its curves from paneCurves and a TPaneView with title,
 * range and further curves. Panes are numbered 1 and 2, but the arrays are indexed 0 and 1.
 * References follow the same split and are returned as traces, not drawn here.
 */
#include "plots/displaychoices.h"

#include "plots/plotfeed.h"
#include "plots/xybase.h"
#include "session/references.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// a quantity's further curves beside its own in the magnitude colour (X and |Z| beside R)
const QColor kFurtherColors[] = {QColor(0, 160, 0), QColor(200, 120, 0)};

// Pane 1 gives index 0 and every other number gives 1, so a wrong pane number is not noticed here.
size_t paneAt(int pane)
{
    return pane == 1 ? 0 : 1;
}

// Values as float for the panes: an infinity far outside any axis (drawn to its
// edge), NaN kept (a gap in the curve).
float drawable(double v)
{
    if (std::isinf(v))
        return v > 0 ? 1e30f : -1e30f;
    return static_cast<float>(v);
}

std::vector<float> drawable(const std::vector<double>& values)
{
    // One output for each input, so that indices still match the frequencies.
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
        // With a floor of -100, a point at -120 dB becomes -100.
        t.mag[i] = std::max(GetMagnitude(samples[i].re, samples[i].im, true), floor);
        t.phi[i] = GetPhase(samples[i].re, samples[i].im);
    }
    return t;
}

}   // namespace

void ApplyPaneColors(TfrmXYBase& xy, const TColorSet& set)
{
    xy.SetColors(QColor(set.PlotBack), QColor(set.Magnitude), QColor(set.Phase), QColor(set.Axis));
}

bool PlotPaneAs(TfrmXYBase& xy, int pane, const TSweepRecord& shown, const TDisplaySettings& d,
                const std::function<void()>& clearLog)
{
    if (!d.PaneChanged(pane)) {
        // The empty view replaces whatever an earlier choice set for this pane.
        xy.SetPaneView(pane, {});
        return PlotSweepPane(xy, pane, shown, clearLog);
    }
    // On this route only pane 1 clears the log, so drawing pane 1 and then pane 2 clears it once,
    // before either is drawn.
    if (pane == 1 && clearLog)
        clearLog();
    const PaneQuantity q = d.quantity[paneAt(pane)];
    const PaneCurves c = paneCurves(shown, pane, q, d.unwrapPhase);
    TPaneView view;
    view.set = true;
    view.title = QString::fromStdString(quantityTitle(q));
    paneAxisRange(q, c.left, pane == 1 ? shown.S11Data : shown.S21Data, d.Scale(pane), view.min, view.max);
    view.phiMin = kPlotPhiMin;
    view.phiMax = kPlotPhiMax;
    // Unwrapped phase can run past the fixed phase limits, so the limits are fitted to the curve.
    // The span presents the single phase curve as a list of one.
    if (d.unwrapPhase)
        fitRange(std::span(&c.phase, 1), view.phiMin, view.phiMax);
    const std::array<const char*, 3>& names = quantityRow(q).curveNames;
    // Without a first name the pane gets neither its own name nor further curves, whatever c.left
    // holds. Curve 0 is the pane's own and is drawn by DrawSweepCurves below, so k starts at 1. As
    // names holds three entries, k - 1 is at most 1 and stays within the two further colours.
    if (names[0]) {
        view.ownName = QString::fromUtf8(names[0]);
        for (size_t k = 1; k < c.left.size() && k < names.size(); ++k) {
            TPlotTrace t;
            t.freqMHz = c.mhz;
            t.mag = drawable(c.left[k]);
            t.color = kFurtherColors[k - 1];
            t.name = QString::fromUtf8(names[k]);
            view.curves.push_back(std::move(t));
        }
    }
    xy.SetPaneView(pane, std::move(view));
    // With no curves at all an empty magnitude is passed on, instead of reading element 0.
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
    const PaneQuantity q = d.quantity[paneAt(pane)];
    TPaneView view;
    view.set = true;
    view.title = QString::fromStdString(quantityTitle(q));
    // no data to fit: the fixed limits stand in
    paneAxisRange(q, {}, {}, d.Scale(pane), view.min, view.max);
    xy.SetPaneView(pane, std::move(view));
    // These magnitude limits are the fixed ones whatever the quantity; a changed pane's own range
    // travels in its view.
    xy.SetAxes(pane, PaneCaptionFor(d, pane), float(startHz / kMHz), float(stopHz / kMHz), kPlotMagMin, kPlotMagMax,
               kPlotPhiMin, kPlotPhiMax);
}

void PlotPanesAs(TfrmXYBase& xy, const TSweepRecord& shown, const TDisplaySettings& d,
                 const std::function<void()>& clearLog)
{
    // One changed pane is enough to take the loop below. The unchanged one still gets its plain
    // drawing there, by way of PlotPaneAs.
    if (!d.PaneChanged(1) && !d.PaneChanged(2)) {
        xy.SetPaneView(1, {});
        xy.SetPaneView(2, {});
        PlotSweepPanes(xy, shown, clearLog);
        return;
    }
    for (int pane : {1, 2}) {
        // The axes are stored before the curves because PlotPaneAs hands a changed pane its points
        // but no frequency limits.
        xy.StoreAxes(pane, PaneCaptionFor(d, pane), float(shown.StartFreq / kMHz), float(shown.StopFreq / kMHz),
                     kPlotMagMin, kPlotMagMax, kPlotPhiMin, kPlotPhiMax);
        PlotPaneAs(xy, pane, shown, d, pane == 1 ? clearLog : std::function<void()>());
    }
}

std::vector<TPlotTrace> ReferenceTracesAs(const TSweepRecord& ref, int pane, const TDisplaySettings& d, float dbFloor,
                                          QColor color)
{
    // The floor acts only on this route; the curves of a changed pane are not raised to it.
    if (!d.PaneChanged(pane))
        return {usualTrace(ref, pane, dbFloor, color)};
    // The delay is taken out before the curves are computed, and ref itself stays as it was.
    const PaneCurves c = paneCurves(withoutLineDelay(ref, d.DelaySeconds()), pane, d.quantity[paneAt(pane)],
                                    d.unwrapPhase);
    std::vector<TPlotTrace> out;
    for (size_t k = 0; k < c.left.size(); ++k) {
        TPlotTrace t;
        t.color = color;
        t.freqMHz = c.mhz;
        t.mag = drawable(c.left[k]);
        // The phase goes with the first curve only, or a quantity of three curves would carry it
        // three times.
        if (k == 0)
            t.phi = drawable(c.phase);
        out.push_back(std::move(t));
    }
    return out;
}

std::array<std::vector<TPlotTrace>, 2> ReferencePaneTraces(const TReferences& refs, const TDisplaySettings& d)
{
    std::array<std::vector<TPlotTrace>, 2> panes;
    if (refs.DifferenceFrom() >= 0)
        return panes;
    // The colour follows the position in the list, hidden references included, so hiding one does
    // not recolour the others. A reference without S21 adds curves to pane 1 only.
    for (int i = 0; i < refs.Count(); ++i) {
        const TReference& r = refs.At(i);
        if (!r.shown)
            continue;
        // the usual floor, since a difference just left still has its own in the panes
        for (int pane : {1, 2})
            if (pane == 1 || r.sweep.HasS21)
                for (TPlotTrace& t : ReferenceTracesAs(r.sweep, pane, d, kPlotMagMin, QColor(TReferences::Color(i))))
                    panes[size_t(pane - 1)].push_back(std::move(t));
    }
    return panes;
}
