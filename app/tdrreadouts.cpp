/*
 * Builds the sentences the time-domain window shows and parses the numbers typed into it. The
 * readouts take a computed view and a velocity factor and pass each place through one helper, so
 * metres, feet and nanoseconds always describe the same point. Nothing is stored between calls.
 */
#include "app/tdrreadouts.h"

#include "analysis/numtext.h"
#include "smith/smithchart.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

QString text(double v, int decimals)
{
    return QString::fromStdString(fixedText(v, decimals, LocaleDecimalSeparator()));
}

QString mhz(double hz)
{
    return QString::fromStdString(mhzText(hz, LocaleDecimalSeparator()));
}

QString place(double seconds, double vf)
{
    const double m = distanceMetres(seconds, vf);
    return QStringLiteral("%1 m (%2 ft, %3 ns)").arg(text(m, 3), text(m * kFeetPerMetre, 3), text(seconds * 1e9, 2));
}

}   // namespace

QString TdrRangeText(const TdrView& v, double vf)
{
    return QStringLiteral("resolution %1; alias-free to %2")
        .arg(place(v.impulse.resolution, vf), place(v.impulse.aliasFree, vf));
}

QString TdrLargestText(const TdrView& v, TdrMode mode, double vf)
{
    // Two thresholds apply in turn: below the first there is no reflection to report, and below
    // kTdrEndReflection its place is given but no cable length.
    if (!v.hasLargest)
        return QStringLiteral("no reflection above |ρ| %1").arg(text(kTdrLeastReflection, 2));
    const TdrPeak& p = v.largest;
    const QString largest = QStringLiteral("largest reflection: %1, |ρ| %2").arg(place(p.seconds, vf), text(p.rho, 3));
    if (p.rho < kTdrEndReflection)
        return largest
               + QStringLiteral("\nno open or short end: the largest |ρ| is %1, below %2")
                     .arg(text(p.rho, 3), text(kTdrEndReflection, 1));
    // band-pass has no DC, and so no sign to tell one from the other
    const QString end = mode == TdrMode::Bandpass
                            ? QStringLiteral("open or short end")
                            : (v.largestSign < 0.0 ? QStringLiteral("short end") : QStringLiteral("open end"));
    return largest + QStringLiteral("\ncable length to its %1: %2 m").arg(end, text(distanceMetres(p.seconds, vf), 3));
}

QString TdrMarkerText(const TdrView& v, TdrMode mode, int k, double vf)
{
    // The sign is tested before the cast, since a negative k would become a huge index.
    if (k < 0 || size_t(k) >= v.Count())
        return QStringLiteral("marker: click the plot; Left and Right move it");
    const TdrReading r = v.ReadingAt(size_t(k), vf);
    if (mode == TdrMode::Bandpass)
        return QStringLiteral("marker: %1, |ρ| %2").arg(place(r.seconds, vf), text(r.rho, 4));
    // k counts from time zero while step is indexed from the start of the response, hence the
    // added Zero().
    return QStringLiteral("marker: %1, impulse ρ %2, step ρ %3, Z %4 Ω")
        .arg(place(r.seconds, vf), text(r.rho, 4), text(v.step[v.Zero() + size_t(k)], 4), text(r.ohms, 2));
}

QString TdrHarmonicStartText(const TdrView& v)
{
    // Whole hertz, as the window rounds the start it sends, so the text and the value sent agree.
    return mhz(std::round(v.HarmonicStartHz()));
}

QString TdrOffGridText(const TdrView& v, std::span<const double> hz)
{
    // Needs two frequencies or more: one would divide by zero, and front and back need a non-empty
    // span. On the harmonic grid 100 points up to 1000 MHz start at 10 MHz, with a step of 990 /
    // 99 = 10 MHz.
    const double step = (hz.back() - hz.front()) / double(hz.size() - 1);
    return QStringLiteral(
               "The sweep starts at %1 MHz, not at its step of %2 MHz: low-pass needs start = step, so it "
               "was extrapolated to DC and resampled. A start of stop / points, %3 MHz, at this stop and "
               "point count needs neither.")
        .arg(mhz(hz.front()), mhz(step), TdrHarmonicStartText(v));
}

bool TdrTypedNumber(const QString& typed, double& v)
{
    std::string text = typed.trimmed().toStdString();
    std::replace(text.begin(), text.end(), ',', '.');
    // from_chars ignores the locale, so the comma is replaced first. It may set v even when the
    // whole is refused: "12x" leaves 12 there, so callers must drop v on false.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size() && std::isfinite(v);
}

QStringList TdrWindowTitles()
{
    return {QStringLiteral("rectangular"), QStringLiteral("Hann"), QStringLiteral("Hamming"), QStringLiteral("Kaiser")};
}
