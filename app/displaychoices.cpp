/*
 * Turns the display choices into pane views and curves, and reads and writes them in the settings
 * file. PaneChanged is the switch: an unchanged pane gets an empty view and the usual drawing
 * calls, a changed one gets curves from paneCurves and a view holding its title and limits. The
 * drawing functions expect a sweep whose delay is already taken out, which TShownSweep::Of does.
 * ReferenceTracesAs takes the reference as measured and removes the delay itself.
 */
#include "app/displaychoices.h"

#include "analysis/phase.h"
#include "data/settings.h"
#include "plots/plotfeed.h"
#include "plots/xybase.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr const char* kSection = "display";
// A VSWR cannot be below 1, so this bottom is used for the defaults, for reading and for drawing,
// and is not a choice of the user.
constexpr double kVswrFloor = 1.0;
// further curves of the impedance view: X and |Z| beside R in the magnitude colour
const QColor kReactanceColor(0, 160, 0);
const QColor kModulusColor(200, 120, 0);

// The quantity's value is the index into the five scale entries, so the enumerators have to stay
// within 0 to 4.
size_t at(PaneQuantity q) { return static_cast<size_t>(q); }
// Panes are numbered from 1, arrays from 0; a number other than 1 means the S21 pane.
size_t paneAt(int pane) { return pane == 1 ? 0 : 1; }

// The C locale writes a decimal point whatever the user's language, which is the form readNumber
// parses: 2.5 becomes "2.5".
std::string numberText(double v) { return QLocale::c().toString(v, 'g', 12).toStdString(); }

// A number of the section within lo..hi (a hand edit may use a decimal comma); fallback otherwise,
// and a value written there that is not such a number is named in unreadable.
double readNumber(const TIniSnapshot& ini, const std::string& key, double fallback, QStringList* unreadable,
                  double lo = -1e12, double hi = 1e12)
{
    // Kept unaltered apart from trimming, so that a report quotes what the file holds and not the
    // text with its comma replaced.
    const QString written = QString::fromStdString(ini.String(kSection, key, "")).trimmed();
    QString text = written;
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    // "5,5" gives 5.5, while "1,234.5" turns into "1.234.5" and fails. A NaN fails both
    // comparisons and an infinity fails one, so neither gets through.
    if (ok && v >= lo && v <= hi)
        return v;
    // An entry that is blank after trimming falls back without being reported.
    if (unreadable && !written.isEmpty())
        *unreadable << QString::fromStdString(key) + QLatin1Char('=') + written;
    return fallback;
}

// The key is the pane, the quantity's word and the item joined by dots, so each pane keeps
// separate limits for each quantity. Read and Write both build their keys here and so stay in
// step.
std::string scaleKey(int pane, PaneQuantity q, const char* what)
{
    return std::string(pane == 1 ? "s11" : "s21") + "." + quantityWord(q) + "." + what;
}

// Quantities a pane may show.
bool allowed(int pane, PaneQuantity q)
{
    // Read uses this to turn down a word that does not suit the pane, and Write to leave out keys
    // the pane has no use for.
    if (pane == 1)
        return q != PaneQuantity::GroupDelay;
    return q == PaneQuantity::Db || q == PaneQuantity::GroupDelay;
}

// Values as float for the panes: an infinity far outside any axis (drawn to its
// edge), NaN kept (a gap in the curve).
float drawable(double v)
{
    // 1e30 still fits a float, so the curve keeps a finite point to draw towards.
    if (std::isinf(v))
        return v > 0 ? 1e30f : -1e30f;
    return static_cast<float>(v);
}

std::vector<float> drawable(const std::vector<double>& values)
{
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
        // The frequency is worked out from the point's index, as the samples hold only the real
        // and imaginary parts.
        t.freqMHz[i] = SweepPointHz(sweep, int(i)) / kMHz;
        // With a floor of -100, a point at -120 dB is drawn at -100.
        t.mag[i] = std::max(GetMagnitude(samples[i].re, samples[i].im, true), floor);
        t.phi[i] = GetPhase(samples[i].re, samples[i].im);
    }
    return t;
}

} // namespace

// Both panes start from the same five entries. The dB entry has to match the limits PaneChanged
// compares with, or the default choices would no longer take the usual drawing path.
std::array<std::array<TPaneScaleChoice, 5>, 2> TDisplaySettings::DefaultScales()
{
    std::array<TPaneScaleChoice, 5> one{};
    one[at(PaneQuantity::Db)] = {false, kPlotMagMin, kPlotMagMax};
    one[at(PaneQuantity::Vswr)] = {false, kVswrFloor, 10.0};
    one[at(PaneQuantity::ReturnLoss)] = {false, 0.0, 40.0};
    one[at(PaneQuantity::Impedance)] = {true, -100.0, 300.0};
    one[at(PaneQuantity::GroupDelay)] = {true, 0.0, 100.0};
    return {one, one};
}

double TDisplaySettings::DelaySeconds() const
{
    // Only the form in use counts; the other form's numbers stay stored for switching back. A
    // cable delay that is not finite counts as no delay.
    if (delayAsCable) {
        const double s = cableDelaySeconds(cableMetres, velocityFactor);
        return std::isfinite(s) ? s : 0.0;
    }
    // 85 ps gives 8.5e-11 s.
    return delayPs * 1e-12;
}

// Picks the entry of the quantity the pane shows now, so after a change of quantity the same call
// gives another entry.
const TPaneScaleChoice& TDisplaySettings::Scale(int pane) const { return scale[paneAt(pane)][at(quantity[paneAt(pane)])]; }
TPaneScaleChoice& TDisplaySettings::Scale(int pane) { return scale[paneAt(pane)][at(quantity[paneAt(pane)])]; }

// One difference is enough. Unwrapped phase and a delay count for both panes, while the quantity
// and its scale count for this pane alone.
bool TDisplaySettings::PaneChanged(int pane) const
{
    const TPaneScaleChoice& s = Scale(pane);
    return quantity[paneAt(pane)] != PaneQuantity::Db || unwrapPhase || DelaySeconds() != 0.0 || s.autoScale
           || s.min != kPlotMagMin || s.max != kPlotMagMax;
}

// Starts from the default choices and replaces them key by key, so a faulty entry costs only its
// own value.
TDisplaySettings TDisplaySettings::Read(QStringList* unreadable)
{
    // one read of the file for the thirty keys
    const TIniSnapshot ini;
    TDisplaySettings d;
    for (int pane : {1, 2}) {
        const char* key = pane == 1 ? "s11" : "s21";
        const std::string word = ini.String(kSection, key, "db");
        const PaneQuantity q = quantityFromWord(word);
        // The quantity is turned back into its word and compared, which catches a word that
        // quantityFromWord did not know but still mapped to something. A known word is also
        // refused if the pane cannot show it, such as group delay for S11.
        const bool known = word == quantityWord(q) && allowed(pane, q);
        d.quantity[paneAt(pane)] = known ? q : PaneQuantity::Db;
        if (!known && unreadable)
            *unreadable << QStringLiteral("%1=%2").arg(QLatin1String(key), QString::fromStdString(word));
        for (PaneQuantity k : {PaneQuantity::Db, PaneQuantity::Vswr, PaneQuantity::ReturnLoss, PaneQuantity::Impedance,
                               PaneQuantity::GroupDelay}) {
            TPaneScaleChoice& s = d.scale[paneAt(pane)][at(k)];
            // A copy, because s refers to the entry that the next lines overwrite.
            const TPaneScaleChoice fallback = s;
            s.autoScale = ini.Bool(kSection, scaleKey(pane, k, "auto"), s.autoScale);
            s.min = k == PaneQuantity::Vswr ? kVswrFloor : readNumber(ini, scaleKey(pane, k, "min"), s.min, unreadable);
            s.max = readNumber(ini, scaleKey(pane, k, "max"), s.max, unreadable);
            if (!(s.min < s.max)) {   // a hand-edited file: the defaults rather than an empty axis
                // Both limits go back together. An impedance minimum of 400 with the maximum left
                // at 300 gives -100 to 300 again; the auto choice stays as read.
                s.min = fallback.min;
                s.max = fallback.max;
            }
        }
    }
    d.unwrapPhase = ini.Bool(kSection, "unwrap", false);
    d.delayAsCable = ini.String(kSection, "delayform", "ps") == "cable";
    // Outside these ranges the default is used and the entry is reported: a velocity factor of 1.5
    // becomes 0.66.
    d.delayPs = readNumber(ini, "delayps", 0.0, unreadable, -kMaxDelayPs, kMaxDelayPs);
    d.cableMetres = readNumber(ini, "cablem", 0.0, unreadable, -kMaxCableMetres, kMaxCableMetres);
    d.velocityFactor = readNumber(ini, "vf", 0.66, unreadable, 1e-9, 1.0);
    // a zoom needs both ends
    const double zMin = readNumber(ini, "zoommin", NAN, unreadable), zMax = readNumber(ini, "zoommax", NAN, unreadable);
    // NaN as the fallback marks an end that could not be read, so one end alone gives no zoom.
    // Ends in reverse order are sorted: 900 and 100 zoom to 100 to 900 MHz.
    d.zoomed = std::isfinite(zMin) && std::isfinite(zMax) && zMin != zMax;
    d.zoomMinMHz = d.zoomed ? std::min(zMin, zMax) : 0.0;
    d.zoomMaxMHz = d.zoomed ? std::max(zMin, zMax) : 0.0;
    return d;
}

void TDisplaySettings::Write() const
{
    // one rewrite of the file for all of them
    std::vector<std::pair<std::string, std::string>> v{{"s11", quantityWord(quantity[0])},
                                                       {"s21", quantityWord(quantity[1])}};
    for (int pane : {1, 2})
        for (PaneQuantity k : {PaneQuantity::Db, PaneQuantity::Vswr, PaneQuantity::ReturnLoss, PaneQuantity::Impedance,
                               PaneQuantity::GroupDelay}) {
            if (!allowed(pane, k))
                continue;
            const TPaneScaleChoice& s = scale[paneAt(pane)][at(k)];
            v.emplace_back(scaleKey(pane, k, "auto"), s.autoScale ? "1" : "0");
            // The VSWR minimum gets no key, as Read uses the fixed bottom for it.
            if (k != PaneQuantity::Vswr)
                v.emplace_back(scaleKey(pane, k, "min"), numberText(s.min));
            v.emplace_back(scaleKey(pane, k, "max"), numberText(s.max));
        }
    v.emplace_back("unwrap", unwrapPhase ? "1" : "0");
    v.emplace_back("delayform", delayAsCable ? "cable" : "ps");
    v.emplace_back("delayps", numberText(delayPs));
    v.emplace_back("cablem", numberText(cableMetres));
    v.emplace_back("vf", numberText(velocityFactor));
    // The zoom has no flag of its own in the file: Read takes it as on when both ends are finite
    // and differ.
    v.emplace_back("zoommin", zoomed ? numberText(zoomMinMHz) : "");
    v.emplace_back("zoommax", zoomed ? numberText(zoomMaxMHz) : "");
    WriteIniStrings(kSection, v);
}

QString PaneCaptionFor(const TDisplaySettings& d, int pane)
{
    QString caption = pane == 1 ? QStringLiteral("S11") : QStringLiteral("S21");
    const double seconds = d.DelaySeconds();
    if (seconds != 0.0) {
        // the delay the trace lost: a reflection passes the line twice
        // to the tenth shown, so that 500 ps typed reads 1000, not 1000.0 from the seconds' last bit
        const double ps = std::round(seconds * 1e13 * (pane == 1 ? 2.0 : 1.0)) / 10.0;
        // 500 ps on S11 gives 10000 tenths and so "1000"; 42.55 ps gives 851 tenths and so "85.1".
        // S21 counts the delay once.
        caption += QStringLiteral(", %1 ps removed").arg(QLocale::c().toString(ps, 'f', ps == std::round(ps) ? 0 : 1));
    }
    return caption;
}

// The result refers either to the caller's record or to m_copy. It must not outlive its source,
// and the next call with a delay overwrites the copy that an earlier result refers to.
const TSweepRecord& TShownSweep::Of(const TSweepRecord& measured, double delaySeconds)
{
    if (delaySeconds == 0.0)
        return measured;
    m_copy = withoutLineDelay(measured, delaySeconds);
    return m_copy;
}

bool PlotPaneAs(TfrmXYBase& xy, int pane, const TSweepRecord& shown, const TDisplaySettings& d,
                const std::function<void()>& clearLog)
{
    if (!d.PaneChanged(pane)) {
        // The empty view clears what an earlier choice left on the pane before the usual drawing
        // runs.
        xy.SetPaneView(pane, {});
        return PlotSweepPane(xy, pane, shown, clearLog);
    }
    if (pane == 1 && clearLog)
        clearLog();
    const PaneQuantity q = d.quantity[paneAt(pane)];
    // The first left curve is the pane's main one; impedance adds X and |Z| after R.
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
        // A fit that fails may have touched the limits, so the fixed ones are put back.
        if (!fitted) {
            view.min = s.min;
            view.max = s.max;
        }
    }
    if (q == PaneQuantity::Vswr) {
        // 1 up to the chosen maximum, or less where the data stay lower
        view.min = kVswrFloor;
        // With a chosen maximum of 10, data fitted to 1.02 give 1.1, so the axis keeps some
        // height, and data fitted to 25 give 10.
        view.max = s.autoScale ? std::min(std::max(view.max, kVswrFloor + 0.1), s.max) : s.max;
    }
    view.phiMin = kPlotPhiMin;
    view.phiMax = kPlotPhiMax;
    // Unwrapped phase can leave the usual range, so its axis follows the data. fitRange takes a
    // list of curves, hence the span of one.
    if (d.unwrapPhase)
        fitRange(std::span(&c.phase, 1), view.phiMin, view.phiMax);
    if (q == PaneQuantity::Impedance) {
        view.ownName = QStringLiteral("R");
        const QColor colors[] = {kReactanceColor, kModulusColor};
        const QString names[] = {QStringLiteral("X"), QStringLiteral("|Z|")};
        // Starts at 1 because R, curve 0, is drawn as the pane's own curve below. The two arrays
        // cover curves 1 and 2, so a further curve would need a colour and a name here.
        for (size_t k = 1; k < c.left.size(); ++k) {
            TPlotTrace t;
            t.freqMHz = c.mhz;
            t.mag = drawable(c.left[k]);
            t.color = colors[k - 1];
            t.name = names[k - 1];
            view.curves.push_back(std::move(t));
        }
    }
    // The view goes in before the curves are drawn, so that they meet the new limits. It is moved
    // from and must not be used afterwards.
    xy.SetPaneView(pane, std::move(view));
    // Without any curve an empty list is passed on, as there is no first element to read.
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
    // The usual limits are passed here; the pane's own ones went in with the view just before.
    xy.SetAxes(pane, PaneCaptionFor(d, pane), float(startHz / kMHz), float(stopHz / kMHz), kPlotMagMin, kPlotMagMax,
               kPlotPhiMin, kPlotPhiMax);
}

void PlotPanesAs(TfrmXYBase& xy, const TSweepRecord& shown, const TDisplaySettings& d,
                 const std::function<void()>& clearLog)
{
    // With both panes unchanged a single call draws them. If only one is changed, the loop below
    // runs for both and PlotPaneAs sends the unchanged one down the usual path.
    if (!d.PaneChanged(1) && !d.PaneChanged(2)) {
        xy.SetPaneView(1, {});
        xy.SetPaneView(2, {});
        PlotSweepPanes(xy, shown, clearLog);
        return;
    }
    for (int pane : {1, 2}) {
        xy.StoreAxes(pane, PaneCaptionFor(d, pane), float(shown.StartFreq / kMHz), float(shown.StopFreq / kMHz),
                     kPlotMagMin, kPlotMagMax, kPlotPhiMin, kPlotPhiMax);
        // Only pane 1 gets clearLog, so the log is cleared once and not again between the panes.
        PlotPaneAs(xy, pane, shown, d, pane == 1 ? clearLog : std::function<void()>());
    }
}

std::vector<TPlotTrace> ReferenceTracesAs(const TSweepRecord& ref, int pane, const TDisplaySettings& d, float dbFloor,
                                          QColor color)
{
    // Only this usual picture applies dbFloor; the curves of a changed pane are left as computed.
    if (!d.PaneChanged(pane))
        return {usualTrace(ref, pane, dbFloor, color)};
    const PaneCurves c = paneCurves(withoutLineDelay(ref, d.DelaySeconds()), pane, d.quantity[paneAt(pane)], d.unwrapPhase);
    std::vector<TPlotTrace> out;
    for (size_t k = 0; k < c.left.size(); ++k) {
        TPlotTrace t;
        t.color = color;
        t.freqMHz = c.mhz;
        t.mag = drawable(c.left[k]);
        // The phase goes with the first trace alone, or the three impedance curves would each draw
        // it again.
        if (k == 0)
            t.phi = drawable(c.phase);
        out.push_back(std::move(t));
    }
    return out;
}
