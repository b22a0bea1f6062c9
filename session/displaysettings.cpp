#include "session/displaysettings.h"

#include "analysis/phase.h"
#include "data/settings.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr const char* kSection = "display";
constexpr double kVswrFloor = 1.0;
// the panes' usual dB range
constexpr double kDbMin = -80.0, kDbMax = 0.0;

size_t at(PaneQuantity q) { return static_cast<size_t>(q); }
size_t paneAt(int pane) { return pane == 1 ? 0 : 1; }

std::string numberText(double v) { return QLocale::c().toString(v, 'g', 12).toStdString(); }

// A number of the section within lo..hi (a hand edit may use a decimal comma); fallback otherwise,
// and a value written there that is not such a number is named in unreadable.
double readNumber(const TIniSnapshot& ini, const std::string& key, double fallback, QStringList* unreadable,
                  double lo = -1e12, double hi = 1e12)
{
    const QString written = QString::fromStdString(ini.String(kSection, key, "")).trimmed();
    QString text = written;
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    if (ok && v >= lo && v <= hi)
        return v;
    if (unreadable && !written.isEmpty())
        *unreadable << QString::fromStdString(key) + QLatin1Char('=') + written;
    return fallback;
}

std::string scaleKey(int pane, PaneQuantity q, const char* what)
{
    return std::string(pane == 1 ? "s11" : "s21") + "." + quantityWord(q) + "." + what;
}

// Quantities a pane may show.
bool allowed(int pane, PaneQuantity q)
{
    if (pane == 1)
        return q != PaneQuantity::GroupDelay;
    return q == PaneQuantity::Db || q == PaneQuantity::GroupDelay;
}

} // namespace

std::array<std::array<TPaneScaleChoice, 5>, 2> TDisplaySettings::DefaultScales()
{
    std::array<TPaneScaleChoice, 5> one{};
    one[at(PaneQuantity::Db)] = {false, kDbMin, kDbMax};
    one[at(PaneQuantity::Vswr)] = {false, kVswrFloor, 10.0};
    one[at(PaneQuantity::ReturnLoss)] = {false, 0.0, 40.0};
    one[at(PaneQuantity::Impedance)] = {true, -100.0, 300.0};
    one[at(PaneQuantity::GroupDelay)] = {true, 0.0, 100.0};
    return {one, one};
}

double TDisplaySettings::DelaySeconds() const
{
    if (delayAsCable) {
        const double s = cableDelaySeconds(cableMetres, velocityFactor);
        return std::isfinite(s) ? s : 0.0;
    }
    return delayPs * 1e-12;
}

const TPaneScaleChoice& TDisplaySettings::Scale(int pane) const { return scale[paneAt(pane)][at(quantity[paneAt(pane)])]; }
TPaneScaleChoice& TDisplaySettings::Scale(int pane) { return scale[paneAt(pane)][at(quantity[paneAt(pane)])]; }

bool TDisplaySettings::PaneChanged(int pane) const
{
    const TPaneScaleChoice& s = Scale(pane);
    return quantity[paneAt(pane)] != PaneQuantity::Db || unwrapPhase || DelaySeconds() != 0.0 || s.autoScale
           || s.min != kDbMin || s.max != kDbMax;
}

TDisplaySettings TDisplaySettings::Read(QStringList* unreadable)
{
    // one read of the file for the thirty keys
    const TIniSnapshot ini;
    TDisplaySettings d;
    for (int pane : {1, 2}) {
        const char* key = pane == 1 ? "s11" : "s21";
        const std::string word = ini.String(kSection, key, "db");
        const PaneQuantity q = quantityFromWord(word);
        const bool known = word == quantityWord(q) && allowed(pane, q);
        d.quantity[paneAt(pane)] = known ? q : PaneQuantity::Db;
        if (!known && unreadable)
            *unreadable << QStringLiteral("%1=%2").arg(QLatin1String(key), QString::fromStdString(word));
        for (PaneQuantity k : {PaneQuantity::Db, PaneQuantity::Vswr, PaneQuantity::ReturnLoss, PaneQuantity::Impedance,
                               PaneQuantity::GroupDelay}) {
            TPaneScaleChoice& s = d.scale[paneAt(pane)][at(k)];
            const TPaneScaleChoice fallback = s;
            s.autoScale = ini.Bool(kSection, scaleKey(pane, k, "auto"), s.autoScale);
            s.min = k == PaneQuantity::Vswr ? kVswrFloor : readNumber(ini, scaleKey(pane, k, "min"), s.min, unreadable);
            s.max = readNumber(ini, scaleKey(pane, k, "max"), s.max, unreadable);
            if (!(s.min < s.max)) {   // a hand-edited file: the defaults rather than an empty axis
                s.min = fallback.min;
                s.max = fallback.max;
            }
        }
    }
    d.unwrapPhase = ini.Bool(kSection, "unwrap", false);
    d.delayAsCable = ini.String(kSection, "delayform", "ps") == "cable";
    d.delayPs = readNumber(ini, "delayps", 0.0, unreadable, -kMaxDelayPs, kMaxDelayPs);
    d.cableMetres = readNumber(ini, "cablem", 0.0, unreadable, -kMaxCableMetres, kMaxCableMetres);
    d.velocityFactor = readNumber(ini, "vf", 0.66, unreadable, 1e-9, 1.0);
    // a zoom needs both ends
    const double zMin = readNumber(ini, "zoommin", NAN, unreadable), zMax = readNumber(ini, "zoommax", NAN, unreadable);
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
            if (k != PaneQuantity::Vswr)
                v.emplace_back(scaleKey(pane, k, "min"), numberText(s.min));
            v.emplace_back(scaleKey(pane, k, "max"), numberText(s.max));
        }
    v.emplace_back("unwrap", unwrapPhase ? "1" : "0");
    v.emplace_back("delayform", delayAsCable ? "cable" : "ps");
    v.emplace_back("delayps", numberText(delayPs));
    v.emplace_back("cablem", numberText(cableMetres));
    v.emplace_back("vf", numberText(velocityFactor));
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
        caption += QStringLiteral(", %1 ps removed").arg(QLocale::c().toString(ps, 'f', ps == std::round(ps) ? 0 : 1));
    }
    return caption;
}

const TSweepRecord& TShownSweep::Of(const TSweepRecord& measured, double delaySeconds)
{
    if (delaySeconds == 0.0)
        return measured;
    m_copy = withoutLineDelay(measured, delaySeconds);
    return m_copy;
}

