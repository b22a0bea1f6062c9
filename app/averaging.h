#pragma once
// Averaging on the PC: the shown sweep becomes the complex mean of the last N
// whole cycles ("average sweeps" in the view menu, kept in the settings file),
// with the count in the status bar while it fills. Off (1) touches nothing.
// The averager may be another's (the sweep document's, which applies it itself).
#include "analysis/average.h"

#include <QObject>

#include <vector>

class QActionGroup;
class QLabel;
class QMenu;
class QStatusBar;

class TSweepAveraging : public QObject {
    Q_OBJECT
public:
    static const std::vector<int>& Choices();   // 1 (off) first

    explicit TSweepAveraging(QObject* parent = nullptr, SweepAverager* averager = nullptr);

    void Install(QMenu* view1, QStatusBar* bar);
    // The stored choice.
    void Restore();
    void SetDepth(int n);
    int Depth() const { return m_averager.depth(); }
    int Count() const { return m_averager.count(); }
    // The count in the status bar, after the averager took a cycle.
    void ShowCount();

    // After a whole cycle, before it is drawn: the sweep becomes the mean.
    void Apply(TSweepRecord& sweep);

    QMenu* averageMenu = nullptr;
    QLabel* laAverage = nullptr;

private:
    SweepAverager m_own;
    SweepAverager& m_averager;
    QActionGroup* m_group = nullptr;
};
