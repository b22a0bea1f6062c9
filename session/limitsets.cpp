/*
 * Holds the limit set in use, the sets saved by name and three switches, and mirrors them all into
 * one section of the settings file. A change goes through memory first, then save(), then
 * changed(), so a listener finds the file already written. Restore() takes the opposite path, from
 * file to memory, and writes nothing itself. On both paths a set's rules travel as one line of
 * text, which rulesOf() joins and Restore() splits again.
 */
#include "session/limitsets.h"

#include "data/numfmt.h"
#include "data/settings.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

const char* const kSection = "limits";
// between a set's rules in one value: no rule holds one
constexpr char kRuleSeparator = ';';
// more than anyone keeps; a hand-edited count cannot make a start read forever
constexpr int kMaxSaved = 1000;

// Numbers run from 1 in the file and from 0 in m_saved: key("name", 0) gives "name1".
std::string key(const char* name, size_t i)
{
    return name + IntText(i + 1);
}

// Two rules A and B become "A; B", and a set without limits becomes an empty string. Restore()
// turns each separator into a line break, so the space after it ends up at the head of the next
// line.
std::string rulesOf(const LimitSet& set)
{
    std::string out;
    for (const Limit& l : set.limits) {
        if (!out.empty())
            out += std::string(1, kRuleSeparator) + " ";
        out += limitRule(l);
    }
    return out;
}

}   // namespace

TLimitSets::TLimitSets(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("limitSets"));
}

void TLimitSets::SetCurrent(const LimitSet& set)
{
    if (set == m_current)
        return;
    m_current = set;
    save();
    emit changed();
}

void TLimitSets::SetChecking(bool on)
{
    setChoice(m_checking, on);
}

void TLimitSets::SetBeepOnFail(bool on)
{
    setChoice(m_beep, on);
}

void TLimitSets::SetStopOnFail(bool on)
{
    setChoice(m_stop, on);
}

// The choice is one of the three bool members, passed by reference so that their setters share one
// path. Setting the value it already has writes nothing and signals nothing.
void TLimitSets::setChoice(bool& choice, bool on)
{
    if (on == choice)
        return;
    choice = on;
    save();
    emit changed();
}

// Names match exactly, upper and lower case apart. The iterator points into m_saved, so use it
// before anything is added or erased there.
std::vector<LimitSet>::iterator TLimitSets::savedNamed(const std::string& name)
{
    return std::find_if(m_saved.begin(), m_saved.end(), [&name](const LimitSet& s) { return s.name == name; });
}

QStringList TLimitSets::SavedNames() const
{
    QStringList names;
    for (const LimitSet& s : m_saved)
        names << QString::fromStdString(s.name);
    return names;
}

bool TLimitSets::Save(const QString& name, QString* error)
{
    // simplified() also shrinks inner runs of white space: "  a   b " is saved as "a b". Choose()
    // and Remove() look a name up as given, so they need it in the form SavedNames() returns.
    const QString trimmed = name.simplified();
    if (trimmed.isEmpty()) {
        if (error)
            *error = QStringLiteral("A limit set needs a name to be saved by.");
        return false;
    }
    // Restore() refuses a saved set without limits, so none is let in here.
    if (m_current.limits.empty()) {
        if (error)
            *error = QStringLiteral("The limit set \"%1\" holds no limit to save.").arg(trimmed);
        return false;
    }
    LimitSet set = m_current;
    set.name = trimmed.toStdString();
    // A set of the same name is overwritten in place and keeps its position; a new name goes to
    // the end.
    const auto same = savedNamed(set.name);
    if (same != m_saved.end())
        *same = set;
    else
        m_saved.push_back(set);
    m_current.name = set.name;
    save();
    emit changed();
    return true;
}

bool TLimitSets::Choose(const QString& name)
{
    const auto it = savedNamed(name.toStdString());
    if (it == m_saved.end())
        return false;
    // Compared before the assignment, since afterwards the two would be equal.
    const bool other = m_current != *it;
    m_current = *it;
    save();
    if (other)
        emit changed();
    return true;
}

void TLimitSets::Remove(const QString& name)
{
    const auto it = savedNamed(name.toStdString());
    if (it == m_saved.end())
        return;
    // Only the saved copy goes. The current set keeps its limits and its name, even if it was
    // chosen from this one.
    m_saved.erase(it);
    save();
    emit changed();
}

void TLimitSets::save() const
{
    // nothing of limits in the file until a set is saved or checked
    const int before = ReadIniInt(kSection, "count", -1);
    // A count of -1 means the key is absent. Once it exists, even as 0, each later save writes, so
    // switching checking off is recorded too.
    if (before < 0 && m_saved.empty() && !InUse())
        return;
    std::vector<std::pair<std::string, std::string>> values{
        {"count", IntText(m_saved.size())},
        {"check", m_checking ? "1" : "0"},
        {"set", m_current.name},
        // the set in use as it stands, saved by name or not (imported, typed): the next start checks it again
        {"inuse", rulesOf(m_current)},
        {"beep", m_beep ? "1" : "0"},
        {"stop", m_stop ? "1" : "0"},
    };
    for (size_t i = 0; i < m_saved.size(); ++i) {
        values.emplace_back(key("name", i), m_saved[i].name);
        values.emplace_back(key("rules", i), rulesOf(m_saved[i]));
    }
    // a deleted set leaves no rules behind
    for (size_t i = m_saved.size(); i < size_t(std::clamp(before, 0, kMaxSaved)); ++i) {
        // With 5 sets in the file and 3 left, this blanks name4, rules4, name5 and rules5. A count
        // of -1 clamps to 0 and blanks nothing.
        values.emplace_back(key("name", i), "");
        values.emplace_back(key("rules", i), "");
    }

    WriteIniStrings(kSection, values);
}

QStringList TLimitSets::Restore()
{
    QStringList problems;
    m_saved.clear();
    // A missing or negative count reads as 0 sets, and 5000 as 1000.
    const int count = std::clamp(ReadIniInt(kSection, "count", 0), 0, kMaxSaved);
    for (size_t i = 0; i < size_t(count); ++i) {
        LimitSet set;
        set.name = ReadIniString(kSection, key("name", i), "");
        std::string rules = ReadIniString(kSection, key("rules", i), "");
        std::replace(rules.begin(), rules.end(), kRuleSeparator, '\n');
        std::string why;
        // The order matters: an empty name stops before the parser runs, and rules that parse to
        // nothing leave why empty, which the message turns into "no limit". A refused set stays in
        // the file until the next save() rewrites the list.
        if (set.name.empty() || !parseLimitLines(rules, set.limits, &why) || set.limits.empty()) {
            problems << QString::fromStdString(set.name.empty() ? key("name", i) + " is empty"
                                                                : set.name + ": " + (why.empty() ? "no limit" : why));
            continue;
        }
        m_saved.push_back(std::move(set));
    }
    m_checking = ReadIniBool(kSection, "check", false);
    m_beep = ReadIniBool(kSection, "beep", false);
    m_stop = ReadIniBool(kSection, "stop", false);
    m_current = {};
    const std::string chosen = ReadIniString(kSection, "set", "");
    std::string inUse = ReadIniString(kSection, "inuse", "");
    std::replace(inUse.begin(), inUse.end(), kRuleSeparator, '\n');
    std::string why;
    if (!parseLimitLines(inUse, m_current.limits, &why)) {
        problems << QString::fromStdString("the set in use: " + why);
        // Drops whatever the parser left behind, so that a half-read set is never checked. The
        // empty set then falls through to the saved one of the chosen name.
        m_current.limits.clear();
    }
    if (m_current.limits.empty()) {
        // a file from before the set in use was kept: the saved one of its name
        for (const LimitSet& s : m_saved)
            if (s.name == chosen)
                m_current = s;
    }
    // The name is kept even when no saved set bears it, as with a set that was removed while in
    // use.
    m_current.name = chosen;
    emit changed();
    return problems;
}
