/*
 * Offers the standards of the simulated analyser as a sub-menu and switches them for the
 * calibration. The analyser itself holds the present standard; the menu reads it back in Refresh.
 * ConnectFor remembers what was connected before the first step, and StepsOver puts it back unless
 * Choose has dropped it in between.
 */
#include "app/simmenu.h"

#include "device/simulatedlink.h"
#include "device/vnadevice.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace {

struct Entry {
    SimStandard standard;
    const char* caption;
    const char* name;
};
// The order must match the values of SimStandard, since Refresh uses the standard as an index into
// the entries built from this table.
constexpr std::array<Entry, 5> kEntries = {{{SimStandard::Dut, "device under test", "simDut"},
                                            {SimStandard::Open, "open", "simOpen"},
                                            {SimStandard::Short, "short", "simShort"},
                                            {SimStandard::Load, "load (50 ohm)", "simLoad"},
                                            {SimStandard::Thru, "thru (port 1 to port 2)", "simThru"}}};

SimStandard standardFor(CalStep step)
{
    switch (step) {
    case CalStep::Open: return SimStandard::Open;
    case CalStep::Short: return SimStandard::Short;
    case CalStep::Load:
    case CalStep::Isolation: return SimStandard::Load;   // isolation: both ports loaded
    case CalStep::Thru: return SimStandard::Thru;
    }
    return SimStandard::Dut;
}

} // namespace

TSimulatorMenu::TSimulatorMenu(TVNADevice& device, QObject* parent) : QObject(parent), m_device(device)
{
    setObjectName(QStringLiteral("simulatorMenu"));
}

void TSimulatorMenu::Install(QMenu* comPortMenu)
{
    standardsMenu = comPortMenu->addMenu(QStringLiteral("simulated analyser connects"));
    standardsMenu->setObjectName(QStringLiteral("simStandardsMenu"));
    auto* group = new QActionGroup(standardsMenu);
    for (size_t i = 0; i < kEntries.size(); ++i) {
        QAction* a = standardsMenu->addAction(QString::fromLatin1(kEntries[i].caption));
        a->setObjectName(QString::fromLatin1(kEntries[i].name));
        a->setCheckable(true);
        group->addAction(a);
        // triggered comes from a user's choice and not from setChecked, so Refresh can tick an
        // entry without calling Choose.
        connect(a, &QAction::triggered, this, [this, s = kEntries[i].standard] { Choose(s); });
        entries[i] = a;
    }
    connect(comPortMenu, &QMenu::aboutToShow, this, &TSimulatorMenu::Refresh);
    Refresh();
}

SimAnalyser* TSimulatorMenu::Simulator() const
{
    auto* link = qobject_cast<SimulatedLink*>(m_device.Link());
    // Null for another kind of link, for none, and for a simulated link that is not open.
    return link && link->isOpen() ? &link->engine() : nullptr;
}

void TSimulatorMenu::Refresh()
{
    if (!standardsMenu)
        return;
    const SimAnalyser* sim = Simulator();
    standardsMenu->menuAction()->setVisible(sim != nullptr);
    if (sim)
        entries[size_t(sim->standard())]->setChecked(true);
}

void TSimulatorMenu::Choose(SimStandard standard)
{
    if (SimAnalyser* sim = Simulator())
        sim->setStandard(standard);
    // a choice made during a calibration is the one that stays
    m_beforeSteps.reset();
    Refresh();
}

bool TSimulatorMenu::ConnectFor(CalStep step)
{
    SimAnalyser* sim = Simulator();
    if (!sim)
        return false;
    // Saved at the first step only: starting from the device under test, the open and short steps
    // leave that as the one to restore.
    if (!m_beforeSteps)
        m_beforeSteps = sim->standard();
    sim->setStandard(standardFor(step));
    return true;
}

void TSimulatorMenu::StepsOver()
{
    if (SimAnalyser* sim = Simulator(); sim && m_beforeSteps)
        sim->setStandard(*m_beforeSteps);
    // Forgotten even if the simulator has gone, so the next calibration saves afresh.
    m_beforeSteps.reset();
}
