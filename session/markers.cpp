/*
 * Keeps a fixed row of marker places on a sweep. Each used place remembers the frequency it was
 * put at and, derived from that, the index of the nearest point; a new sweep works out the indexes
 * again from the frequencies. Changes of places or delta base end in changed(), while the
 * selection has a signal of its own. Named sets and the placement kept between runs share one text
 * form, written by placementText() and read by takePlacement().
 */
#include "session/markers.h"

#include "analysis/numtext.h"
#include "data/numfmt.h"
#include "data/settings.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const char* const kSetSection = "marker sets";
const char* const kPlacedSection = "markers";

bool isHex(QChar c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Needs two characters after the "%", so the one ending "50%" is no escape.
bool escapeFollows(const QString& s, qsizetype i)
{
    return i + 2 < s.size() && s[i] == '%' && isHex(s[i + 1]) && isHex(s[i + 2]);
}

// A name as the settings file holds it, in a key and in the "|" list: "=" and
// "|" as %3D and %7C, and a "%" only where it would read as such an escape, so
// that every name saved before (none held "=" or "|") reads as it stands.
QString storedName(const QString& name)
{
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        // "a=b" is stored as "a%3Db", and a name that really contains "%3D" as "%253D". In "50%
        // off" the "%" stays, because no two hex digits follow it.
        if (c == '=' || c == '|' || escapeFollows(name, i))
            out += QStringLiteral("%%1").arg(int(c.unicode()), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

QString nameOf(const QString& stored)
{
    QString out;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (escapeFollows(stored, i)) {
            out += QChar(stored.mid(i + 1, 2).toInt(nullptr, 16));
            // Skips the two digits; the loop's own step passes the "%". The decoded character is
            // not looked at again, so "%253D" gives "%3D" and not "=".
            i += 2;
        } else {
            out += stored[i];
        }
    }
    return out;
}

// The prefix keeps a set called "names" apart from the key that holds the list.
std::string setKey(const QString& name)
{
    return "set " + storedName(name).toStdString();
}

QStringList storedNames()
{
    const QString all = QString::fromStdString(ReadIniString(kSetSection, "names", ""));
    QStringList names;
    for (const QString& s : all.split('|', Qt::SkipEmptyParts))
        names << nameOf(s);
    return names;
}

// Joining with "|" can be undone because storedName() leaves none inside a name.
bool writeNames(const QStringList& names)
{
    QStringList stored;
    for (const QString& n : names)
        stored << storedName(n);
    return WriteIniString(kSetSection, "names", stored.join('|').toStdString());
}

}   // namespace

TMarkers::TMarkers(QObject* parent) : QObject(parent)
{
    // Both traces start empty, so there is no point to stand on before the first SetSweep().
    m_sweep.S11Data.clear();
    m_sweep.S21Data.clear();
}

void TMarkers::SetSweep(const TSweepRecord& sweep)
{
    m_sweep = sweep;
    m_hz = SweepFrequencies(m_sweep);
    // Snapping starts from the wanted frequency, not from the old point. A marker put at 14.2 MHz
    // stands on the last point of a 1 to 10 MHz sweep and returns to 14.2 MHz when a wider one
    // comes. m_hz must already be the new grid here.
    for (Mark& mark : m_marks)
        if (mark.used)
            snap(mark);
    m_search = findSearchMarkers(Spans());
    // Counted before the signal, so a listener that compares counts sees the new sweep.
    ++m_sweepCount;
    emit changed();
}

bool TMarkers::Any() const
{
    return std::any_of(m_marks.begin(), m_marks.end(), [](const Mark& m) { return m.used; });
}

double TMarkers::PointHz(int m) const
{
    const int i = Index(m);
    // Without a point the wanted frequency stands in, which is 0 for an unused marker.
    return i >= 0 && i < Points() ? m_hz[size_t(i)] : WantedHz(m);
}

void TMarkers::snap(Mark& mark) const
{
    mark.index = nearestPoint(m_hz, mark.wantHz);
}

// The lowest free number is taken: with M1 and M3 in use the new marker is M2 and the result is 1.
// Move() does the selecting and signalling.
int TMarkers::Place(double hz)
{
    for (int m = 0; m < kCount; ++m) {
        if (!m_marks[size_t(m)].used) {
            Move(m, hz);
            return m;
        }
    }
    return -1;
}

void TMarkers::Move(int m, double hz)
{
    if (!valid(m))
        return;
    Mark& mark = m_marks[size_t(m)];
    // Must come before Select(), which ignores a marker not in use.
    mark.used = true;
    mark.wantHz = hz;
    snap(mark);
    Select(m);
    emit changed();
}

void TMarkers::MoveToPoint(int m, int index)
{
    if (!valid(m) || m_hz.empty())
        return;
    // The test above rules out an empty sweep, for which the upper bound would be -1.
    index = std::clamp(index, 0, Points() - 1);
    Mark& mark = m_marks[size_t(m)];
    // Staying on the same point keeps the frequency the marker was put at, instead of rounding it
    // to the grid. Unlike Move(), this method leaves the selection alone.
    if (mark.used && mark.index == index)
        return;
    mark.used = true;
    mark.index = index;
    // from now on it follows the sweeps at this point's frequency
    mark.wantHz = m_hz[size_t(index)];
    emit changed();
}

bool TMarkers::Step(int m, int delta)
{
    if (!Used(m) || m_hz.empty())
        return false;
    const int to = m_marks[size_t(m)].index + delta;
    // Checked here because MoveToPoint() would clamp without a word: from index 200 of 201 points,
    // a step of 1 gives 201 and is refused.
    if (to < 0 || to >= Points())
        return false;
    MoveToPoint(m, to);
    return true;
}

void TMarkers::Remove(int m)
{
    if (!Used(m))
        return;
    // The place is emptied, not closed up, so the other markers keep their numbers.
    m_marks[size_t(m)] = Mark{};
    // A base left on an unused place would make Rows() take differences from an empty readout.
    if (m_deltaBase == m)
        m_deltaBase = -1;
    if (m_selected == m)
        Select(-1);
    emit changed();
}

void TMarkers::Clear()
{
    m_marks.fill(Mark{});
    m_deltaBase = -1;
    Select(-1);
    emit changed();
}

// -1 clears the selection; any other number not in use is ignored. changed() is not sent, as no
// readout depends on the selection.
void TMarkers::Select(int m)
{
    if (m != -1 && !Used(m))
        return;
    if (m_selected == m)
        return;
    m_selected = m;
    emit selectionChanged(m);
}

void TMarkers::SetDeltaBase(int m)
{
    // A number that is unused or out of range means no delta base.
    const int base = Used(m) ? m : -1;
    if (base == m_deltaBase)
        return;
    m_deltaBase = base;
    emit changed();
}

// Has to follow the order of Rows() exactly. With M1, M2 and M4 placed and M2 as base it gives 0,
// 1, 3, 0, 3, for the rows M1, M2, M4, M1-M2 and M4-M2.
std::vector<int> TMarkers::RowMarkers() const
{
    std::vector<int> out;
    for (int m = 0; m < kCount; ++m)
        if (Used(m))
            out.push_back(m);
    if (m_deltaBase >= 0)
        for (int m = 0; m < kCount; ++m)
            if (Used(m) && m != m_deltaBase)
                out.push_back(m);
    return out;
}

std::vector<MarkerRow> TMarkers::Rows() const
{
    std::vector<MarkerRow> rows;
    const SweepSpans spans = Spans();
    // Filled during the first pass. The differences need a second one, since the base may come
    // after markers that are compared with it.
    MarkerReadout base;
    for (int m = 0; m < kCount; ++m) {
        if (!Used(m))
            continue;
        rows.push_back({Label(m).toStdString(), markerReadout(spans, m_marks[size_t(m)].index)});
        if (m == m_deltaBase)
            base = rows.back().readout;
    }
    if (m_deltaBase < 0)
        return rows;
    const std::string baseLabel = Label(m_deltaBase).toStdString();
    for (int m = 0; m < kCount; ++m)
        if (Used(m) && m != m_deltaBase)
            rows.push_back({Label(m).toStdString() + "-" + baseLabel,
                            markerDelta(markerReadout(spans, m_marks[size_t(m)].index), base)});
    return rows;
}

bool TMarkers::SaveSet(const QString& name, QString* error)
{
    const QString n = name.trimmed();
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // A line break would split the entry in the settings file, where key and value share a line.
    if (n.isEmpty() || n.contains(QRegularExpression(QStringLiteral("[\\r\\n]"))))
        return fail(QStringLiteral("A marker set needs a name: one line, not empty."));
    if (!Any())
        return fail(QStringLiteral("There is no marker to save."));
    const std::string value = placementText();
    QStringList names = storedNames();
    // Names differing only in case count as one in the list: the new spelling replaces the old and
    // moves to the end.
    names.removeIf([&n](const QString& s) { return s.compare(n, Qt::CaseInsensitive) == 0; });
    names.append(n);
    // The value goes first, and if that fails the list is not touched, so it gains no name whose
    // markers were never written.
    if (!WriteIniString(kSetSection, setKey(n), value) || !writeNames(names))
        return fail(QStringLiteral("The marker set was not saved: %1").arg(QString::fromStdString(IniWriteError())));
    return true;
}

// M1 and M3 placed with M3 as base give "hz - hz - - - - - base 3": one entry for each place, then
// the base counted from 1 like the labels.
std::string TMarkers::placementText() const
{
    std::string value;
    for (const Mark& mark : m_marks) {
        if (!value.empty())
            value += ' ';
        // an unused place keeps its number free as well
        value += mark.used ? shortestText(mark.wantHz) : std::string("-");
    }
    if (m_deltaBase >= 0)
        value += " base " + IntText(m_deltaBase + 1);
    return value;
}

// Everything is read into local variables and checked first, so an unreadable or empty text leaves
// the present markers, base and selection as they were.
TMarkers::Placement TMarkers::takePlacement(const std::string& value)
{
    QStringList parts = QString::fromStdString(value).split(' ', Qt::SkipEmptyParts);
    // "base N" after the places: marker N is the delta base
    int base = -1;
    if (parts.size() >= 2 && parts[parts.size() - 2] == QLatin1String("base")) {
        bool ok = false;
        // "base 3" becomes 2. A failed conversion yields 0, thus -1, and is refused.
        base = parts.back().toInt(&ok) - 1;
        if (!ok || !valid(base))
            return Placement::Unreadable;
        parts.resize(parts.size() - 2);
    }
    std::array<Mark, kCount> marks{};
    bool any = false;
    for (int m = 0; m < parts.size(); ++m) {
        double hz = 0.0;
        if (parts[m] == QLatin1String("-"))
            continue;
        // Written as !(hz > 0.0) so that a NaN is refused along with zero and negatives. A
        // frequency after the eighth place is refused too.
        if (m >= kCount || !ParseDecimal(parts[m].toStdString(), '.', hz) || !(hz > 0.0))
            return Placement::Unreadable;
        marks[size_t(m)] = Mark{true, hz, -1};
        any = true;
    }
    // An empty text and one of dashes alone both end here, which is how a missing set is told from
    // a damaged one.
    if (!any)
        return Placement::Empty;
    if (base >= 0 && !marks[size_t(base)].used)
        return Placement::Unreadable;
    m_marks = marks;
    for (Mark& mark : m_marks)
        if (mark.used)
            snap(mark);
    m_deltaBase = base;
    // The old selection might point at a place that is now unused.
    Select(-1);
    emit changed();
    return Placement::Taken;
}

bool TMarkers::LoadSet(const QString& name, QString* error)
{
    // A missing key reads as an empty text, as does a deleted set, so both are reported as not
    // there.
    switch (takePlacement(ReadIniString(kSetSection, setKey(name.trimmed()), ""))) {
    case Placement::Taken: return true;
    case Placement::Unreadable:
        if (error)
            *error = QStringLiteral("The marker set \"%1\" in the settings file is not readable.").arg(name);
        return false;
    case Placement::Empty:
        if (error)
            *error = QStringLiteral("There is no marker set \"%1\".").arg(name);
        return false;
    }
    return false;
}

void TMarkers::SavePlacement() const
{
    // nothing placed and nothing kept: the settings file stays as it is
    const std::string kept = ReadIniString(kPlacedSection, "placed", "");
    // Without markers this is an empty string and not a row of dashes, so it equals the default of
    // a missing entry. If markers were kept before and all are gone now, the entry is blanked.
    const std::string now = Any() ? placementText() : std::string();
    if (now != kept)
        WriteIniString(kPlacedSection, "placed", now);
}

// Before the first sweep the markers have only their frequencies; SetSweep() then gives them their
// points.
void TMarkers::RestorePlacement()
{
    // an unreadable entry (a hand edit) places nothing
    takePlacement(ReadIniString(kPlacedSection, "placed", ""));
}

bool TMarkers::DeleteSet(const QString& name)
{
    QStringList names = storedNames();
    const qsizetype before = names.size();
    names.removeIf([&name](const QString& s) { return s.compare(name.trimmed(), Qt::CaseInsensitive) == 0; });
    // An unchanged length means that the list held no such name, and nothing is written.
    if (names.size() == before)
        return false;
    // Blanking the value makes LoadSet() treat the set as absent.
    WriteIniString(kSetSection, setKey(name.trimmed()), "");
    return writeNames(names);
}

QStringList TMarkers::SetNames()
{
    return storedNames();
}
