#pragma once
// The window's limit lines: the set in use (edited in the limits window),
// the sets saved by name, and what a failed sweep does. Kept in the settings
// file's [limits] section, written only once a set is saved or put in use, so
// a user who never uses limits has none.
#include "analysis/limitset.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

class TLimitSets : public QObject {
    Q_OBJECT
public:
    explicit TLimitSets(QObject* parent = nullptr);

    const LimitSet& Current() const { return m_current; }
    // Replaces the set being edited and checked (its name stays unless given).
    void SetCurrent(const LimitSet& set);
    // Whether each sweep is checked against the current set.
    bool Checking() const { return m_checking; }
    void SetChecking(bool on);
    // Checking a set that holds a limit: only then is anything drawn, said or done.
    bool InUse() const { return m_checking && !m_current.limits.empty(); }
    bool BeepOnFail() const { return m_beep; }
    void SetBeepOnFail(bool on);
    bool StopOnFail() const { return m_stop; }
    void SetStopOnFail(bool on);

    const std::vector<LimitSet>& Saved() const { return m_saved; }
    QStringList SavedNames() const;
    // The current set saved as name (replacing one of that name); false with
    // the reason for an empty name or set.
    bool Save(const QString& name, QString* error);
    // The saved set becomes the current one; false for a name none has.
    bool Choose(const QString& name);
    void Remove(const QString& name);

    // The sets and choices the settings file holds; a saved set that no longer
    // reads (a hand edit) is left out and named, with why, in the list returned.
    QStringList Restore();

signals:
    void changed();

private:
    void setChoice(bool& choice, bool on);
    std::vector<LimitSet>::iterator savedNamed(const std::string& name);
    void save() const;

    LimitSet m_current;
    std::vector<LimitSet> m_saved;
    bool m_checking = false;
    bool m_beep = false;
    bool m_stop = false;
};
