/*
 * Lets the user choose how many sweeps are averaged and passes sweeps through the averager. The
 * averager holds the depth and the count; the menu's ticks, the settings file and the status bar
 * label follow it. Setting or restoring a depth empties the mean. Restore and SetDepth also work
 * before Install, as the menu group and the label are checked for null.
 */
#include "app/averaging.h"

#include "data/settings.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>

#include <algorithm>

const std::vector<int>& TSweepAveraging::Choices()
{
    static const std::vector<int> v{1, 2, 4, 8, 16};
    return v;
}

// The reference is bound to the averager passed in, without a copy, so that one has to outlive
// this object.
TSweepAveraging::TSweepAveraging(QObject* parent, SweepAverager* averager)
    : QObject(parent), m_averager(averager ? *averager : m_own)
{
    setObjectName(QStringLiteral("sweepAveraging"));
}

void TSweepAveraging::Install(QMenu* view1, QStatusBar* bar)
{
    averageMenu = view1->addMenu(QStringLiteral("average sweeps"));
    averageMenu->setObjectName(QStringLiteral("averageMenu"));
    m_group = new QActionGroup(averageMenu);
    for (int n : Choices()) {
        QAction* a = averageMenu->addAction(n == 1 ? QStringLiteral("1 (off)") : QString::number(n));
        a->setObjectName(QStringLiteral("average%1").arg(n));
        a->setCheckable(true);
        a->setChecked(n == Depth());
        m_group->addAction(a);
        // triggered comes from the user's choice only, so the setChecked calls in Restore and
        // SetDepth do not lead back here.
        connect(a, &QAction::triggered, this, [this, n] { SetDepth(n); });
    }
    laAverage = new QLabel;
    laAverage->setObjectName(QStringLiteral("laAverage"));
    laAverage->hide();
    bar->addPermanentWidget(laAverage);
}

void TSweepAveraging::Restore()
{
    const int n = ReadIniInt("sweep", "average", 1);
    const auto& c = Choices();
    // A stored number that is not on the menu, such as 3, counts as 1 (off).
    m_averager.setDepth(std::find(c.begin(), c.end(), n) != c.end() ? n : 1);
    m_averager.clear();
    if (m_group)
        for (QAction* a : m_group->actions())
            a->setChecked(a->objectName() == QStringLiteral("average%1").arg(Depth()));
    ShowCount();
}

void TSweepAveraging::SetDepth(int n)
{
    WriteIniInt("sweep", "average", n);
    m_averager.setDepth(n);
    // a new count starts afresh: the mean says what it says of these sweeps only
    m_averager.clear();
    if (m_group)
        for (QAction* a : m_group->actions())
            a->setChecked(a->objectName() == QStringLiteral("average%1").arg(n));
    ShowCount();
}

void TSweepAveraging::Apply(TSweepRecord& sweep)
{
    if (Depth() <= 1)
        return;   // off: the sweep stays exactly as measured
    sweep = m_averager.add(sweep);
    ShowCount();
}

// Reads like "average 3/8" while the mean fills; hidden at depth 1.
void TSweepAveraging::ShowCount()
{
    if (!laAverage)
        return;
    laAverage->setText(QStringLiteral("average %1/%2").arg(Count()).arg(Depth()));
    laAverage->setVisible(Depth() > 1);
}
