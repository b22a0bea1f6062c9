#pragma once
// Limit lines on the window: view > "limit lines…" opens the limits window;
// while a set is checked its lines are on the panes that show their
// quantities, each sweep's verdict (PASS or FAIL with the worst point) is in
// the status bar, and a failed sweep may beep and stop automatic mode. With
// no set in use nothing is drawn, shown or written.
#include "analysis/limitset.h"

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class TfrmLimits;
class TfrmMain;
class TLimitSets;
class TSweepDocument;

class TLimitLines : public QObject {
    Q_OBJECT
public:
    TLimitLines(TfrmMain& window, TSweepDocument& document);

    void Install(QMenu* viewMenu, QStatusBar* bar);
    // The sets of the settings file; a set that no longer reads is named in the list.
    QStringList Restore();
    // Follows each sweep and display change of the document.
    void DocumentChanged(unsigned what);

    TLimitSets& Sets() { return *m_sets; }
    TfrmLimits* Window();
    // The status bar's verdict of the last sweep; empty while no set is in use.
    QString Verdict() const;
    const LimitSetResult& LastResult() const { return m_result; }

    QAction* limitLines1 = nullptr;
    QLabel* laLimits = nullptr;
    // The sound of a failed sweep (the desktop's beep).
    std::function<void()> Beep;

private:
    // Lines drawn and the shown sweep checked; a new sweep's failure beeps and stops.
    void refresh(bool newSweep);

    TfrmMain& m_window;
    TSweepDocument& m_document;
    TLimitSets* m_sets;
    TfrmLimits* m_dialog = nullptr;
    LimitSetResult m_result;
};
