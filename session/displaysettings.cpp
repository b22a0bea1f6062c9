/*
 * Loads the display choices from one section of the settings file, writes them back, and derives
 * from them what a pane shows: its scale, its caption and the sweep without the line's delay.
 * Read() starts from the defaults and covers all the keys, while Write(), WriteLog() and
 * WriteGate() save separate groups of them, so a full save takes all three. Callers number the
 * panes 1 and 2; paneAt() turns that into the array index.
 */
#include "session/displaysettings.h"

#include "analysis/phase.h"
#include "data/settings.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr const char* kSection = "display";

size_t at(PaneQuantity q)
{
    // The enumerator's value is the index into TPaneScales, so the values must stay within 0 to
    // kPaneQuantityCount - 1.
    return static_cast<size_t>(q);
}
size_t paneAt(int pane)
{
    // Any number but 1 means the second pane, so the index cannot leave the two-element arrays.
    return pane == 1 ? 0 : 1;
}

std::string numberText(double v)
{
    // The C locale writes a decimal point whatever the user's locale, which readNumber() can read
    // back. Twelve significant digits are kept; a longer value returns rounded.
    return QLocale::c().toString(v, 'g', 12).toStdString();
}

// A number of the section within lo..hi (a hand edit may use a decimal comma); fallback otherwise,
// and a value written there that is not such a number is named in unreadable.
double readNumber(const TIniSnapshot& ini, const std::string& key, double fallback, QStringList* unreadable,
                  double lo = -1e12, double hi = 1e12)
{
    const QString written = QString::fromStdString(ini.String(kSection, key, "")).trimmed();
    QString text = written;
    // "3,5" is read as 3.5, and "1,000" as 1, not as a thousand.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    // A NaN fails both comparisons and an infinity one of them, so a non-finite result can come
    // only from the fallback.
    if (ok && v >= lo && v <= hi)
        return v;
    // A missing or blank key is no error: Write() itself leaves the zoom keys blank when there is
    // no zoom.
    if (unreadable && !written.isEmpty())
        *unreadable << QString::fromStdString(key) + QLatin1Char('=') + written;
    return fallback;
}

std::string scaleKey(int pane, const TQuantity& row, const char* what)
{
    return std::string(paneWord(pane)) + "." + row.word + "." + what;
}

}   // namespace

// Both panes get the scale of every row in kQuantities, including quantities a pane does not
// offer, so Scale() finds a usual range whichever is chosen.
std::array<TPaneScales, 2> TDisplaySettings::DefaultScales()
{
    TPaneScales one{};
    for (const TQuantity& row : kQuantities)
        one[at(row.q)] = row.scale;
    return {one, one};
}

double TDisplaySettings::DelaySeconds() const
{
    if (delayAsCable) {
        const double s = cableDelaySeconds(cableMetres, velocityFactor);
        // A result that is not finite counts as no delay, so it cannot spread into the trace.
        return std::isfinite(s) ? s : 0.0;
    }
    return delayPs * 1e-12;
}

const TPaneScaleChoice& TDisplaySettings::Scale(int pane) const
{
    // The entry follows the pane's current quantity: set the quantity first, then change the
    // scale, or the range lands on the old quantity.
    return scale[paneAt(pane)][at(quantity[paneAt(pane)])];
}
TPaneScaleChoice& TDisplaySettings::Scale(int pane)
{
    return scale[paneAt(pane)][at(quantity[paneAt(pane)])];
}

bool TDisplaySettings::PaneChanged(int pane) const
{
    // The comparison with the Db row matters only while the pane shows Db; another quantity
    // already counts as a change. The delay is judged by its effect, so a cable of 0 m changes
    // nothing, and the gate counts for pane 1 alone.
    const TPaneScaleChoice& s = Scale(pane);
    const TPaneScaleChoice& usual = quantityRow(PaneQuantity::Db).scale;
    return quantity[paneAt(pane)] != PaneQuantity::Db || unwrapPhase || DelaySeconds() != 0.0 || s.autoScale
           || s.min != usual.min || s.max != usual.max || (pane == 1 && gate.on);
}

TDisplaySettings TDisplaySettings::Read(QStringList* unreadable)
{
    // one read of the file for the thirty keys
    const TIniSnapshot ini;
    TDisplaySettings d;
    for (int pane : {1, 2}) {
        const char* key = paneWord(pane);
        const std::string word = ini.String(kSection, key, "db");
        const TQuantity* named = quantityNamed(word);
        // An unknown word and a quantity this pane does not offer are treated alike: Db is shown
        // and the entry is reported.
        const bool known = named && quantityOnPane(pane, named->q);
        d.quantity[paneAt(pane)] = known ? named->q : PaneQuantity::Db;
        if (!known && unreadable)
            *unreadable << QStringLiteral("%1=%2").arg(QLatin1String(key), QString::fromStdString(word));
        // The scales of all quantities are loaded, not just the chosen one's, so a later switch
        // finds its saved range.
        for (const TQuantity& k : kQuantities) {
            TPaneScaleChoice& s = d.scale[paneAt(pane)][at(k.q)];
            // Copied before the reads below overwrite s, for use if the pair turns out reversed.
            const TPaneScaleChoice fallback = s;
            s.autoScale = ini.Bool(kSection, scaleKey(pane, k, "auto"), s.autoScale);
            // A fixed floor comes from the table, and a "min" in the file is ignored; Write()
            // leaves that key out to match.
            s.min = k.floorFixed ? k.scale.min : readNumber(ini, scaleKey(pane, k, "min"), s.min, unreadable);
            s.max = readNumber(ini, scaleKey(pane, k, "max"), s.max, unreadable);
            if (!(s.min < s.max)) {   // a hand-edited file: the defaults rather than an empty axis
                s.min = fallback.min;
                s.max = fallback.max;
            }
        }
    }
    d.unwrapPhase = ini.Bool(kSection, "unwrap", false);
    d.logFrequency = ini.Bool(kSection, "logfreq", false);
    d.logSweep = ini.Bool(kSection, "logsweep", false);
    // Any word other than "cable" means picoseconds. The numbers of both forms are read either
    // way, so changing the form keeps the other entry.
    d.delayAsCable = ini.String(kSection, "delayform", "ps") == "cable";
    d.delayPs = readNumber(ini, "delayps", 0.0, unreadable, -kMaxDelayPs, kMaxDelayPs);
    d.cableMetres = readNumber(ini, "cablem", 0.0, unreadable, -kMaxCableMetres, kMaxCableMetres);
    // The lower bound refuses zero and negative factors; 1 is the speed of light in vacuum.
    d.velocityFactor = readNumber(ini, "vf", 0.66, unreadable, 1e-9, 1.0);
    // a zoom needs both ends
    const double zMin = readNumber(ini, "zoommin", NAN, unreadable), zMax = readNumber(ini, "zoommax", NAN, unreadable);
    // NAN as the fallback marks a missing end. Ends in the wrong order are accepted: 30 and 10
    // give a zoom from 10 to 30 MHz, while two equal ends give none.
    d.zoomed = std::isfinite(zMin) && std::isfinite(zMax) && zMin != zMax;
    d.zoomMinMHz = d.zoomed ? std::min(zMin, zMax) : 0.0;
    d.zoomMaxMHz = d.zoomed ? std::max(zMin, zMax) : 0.0;
    TGateChoice& g = d.gate;
    g.startNs = readNumber(ini, "gate.startns", 0.0, unreadable, -1e9, 1e9);
    g.stopNs = readNumber(ini, "gate.stopns", 0.0, unreadable, -1e9, 1e9);
    const std::string window = ini.String(kSection, "gate.window", "");
    if (!window.empty() && !parseWindow(window, g.window) && unreadable)
        *unreadable << QStringLiteral("gate.window=") + QString::fromStdString(window);
    // a gate that cannot be applied as written stays off rather than gating at random
    g.on = ini.Bool(kSection, "gate", false) && g.Valid();
    return d;
}

// The literal keys "s11" and "s21" must match what paneWord() returns, since Read() looks the
// quantities up by it.
void TDisplaySettings::Write() const
{
    // one rewrite of the file for all of them
    std::vector<std::pair<std::string, std::string>> v{{"s11", quantityWord(quantity[0])},
                                                       {"s21", quantityWord(quantity[1])}};
    for (int pane : {1, 2})
        for (const TQuantity& k : kQuantities) {
            // No keys are written for a quantity the pane does not offer.
            if (!quantityOnPane(pane, k.q))
                continue;
            const TPaneScaleChoice& s = scale[paneAt(pane)][at(k.q)];
            v.emplace_back(scaleKey(pane, k, "auto"), s.autoScale ? "1" : "0");
            if (!k.floorFixed)
                v.emplace_back(scaleKey(pane, k, "min"), numberText(s.min));
            v.emplace_back(scaleKey(pane, k, "max"), numberText(s.max));
        }
    v.emplace_back("unwrap", unwrapPhase ? "1" : "0");
    v.emplace_back("delayform", delayAsCable ? "cable" : "ps");
    v.emplace_back("delayps", numberText(delayPs));
    v.emplace_back("cablem", numberText(cableMetres));
    v.emplace_back("vf", numberText(velocityFactor));
    // Written blank rather than left out, because an omitted key keeps its old value in the file
    // and the previous zoom would return at the next Read().
    v.emplace_back("zoommin", zoomed ? numberText(zoomMinMHz) : "");
    v.emplace_back("zoommax", zoomed ? numberText(zoomMaxMHz) : "");
    WriteIniStrings(kSection, v);
}

void TDisplaySettings::WriteLog() const
{
    const std::vector<std::pair<std::string, std::string>> v{{"logfreq", logFrequency ? "1" : "0"},
                                                             {"logsweep", logSweep ? "1" : "0"}};
    WriteIniStrings(kSection, v);
}

void TDisplaySettings::WriteGate() const
{
    // The gate's keys share the display section, set apart by the "gate." prefix. The switch is
    // saved as it stands, and Read() checks it against the times.
    const std::vector<std::pair<std::string, std::string>> v{{"gate", gate.on ? "1" : "0"},
                                                             {"gate.startns", numberText(gate.startNs)},
                                                             {"gate.stopns", numberText(gate.stopNs)},
                                                             {"gate.window", windowName(gate.window)}};
    WriteIniStrings(kSection, v);
}

bool TGateChoice::Valid() const
{
    // Start must be strictly below stop, so the default 0 to 0 is no gate, and "gate=1" without
    // times reads as off.
    return std::isfinite(startNs) && std::isfinite(stopNs) && startNs < stopNs;
}

QString PaneCaptionFor(const TDisplaySettings& d, int pane)
{
    QString caption = pane == 1 ? QStringLiteral("S11") : QStringLiteral("S21");
    const double seconds = d.DelaySeconds();
    if (seconds != 0.0) {
        // the delay the trace lost: a reflection passes the line twice
        // to the tenth shown, so that 500 ps typed reads 1000, not 1000.0 from the seconds' last bit
        const double ps = std::round(seconds * 1e13 * (pane == 1 ? 2.0 : 1.0)) / 10.0;
        // A one-way delay of 42.5 ps reads "85 ps" on pane 1, where it is doubled, and "42.5 ps"
        // on pane 2; the decimal appears only when it is not zero.
        caption += QStringLiteral(", %1 ps removed").arg(QLocale::c().toString(ps, 'f', ps == std::round(ps) ? 0 : 1));
    }
    if (pane == 1 && d.gate.on)
        caption += QStringLiteral(", gated %1 to %2 ns")
                       .arg(QLocale::c().toString(d.gate.startNs, 'g', 6),
                            QLocale::c().toString(d.gate.stopNs, 'g', 6));
    return caption;
}

const TSweepRecord& TShownSweep::Of(const TSweepRecord& measured, double delaySeconds)
{
    // Without a delay the caller gets its own record back and nothing is copied.
    if (delaySeconds == 0.0)
        return measured;
    // The returned reference points into this object: the next call with a delay overwrites it,
    // and it must not outlive the TShownSweep.
    m_copy = withoutLineDelay(measured, delaySeconds);
    return m_copy;
}
