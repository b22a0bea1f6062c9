/*
 * Lets the user pick what the simulated analyser has connected, and lets calibration steps switch
 * it for a while. Simulator() looks the analyser up afresh at each use, so the choice lives there
 * and Refresh() only mirrors it in the menu. ConnectFor() notes what was connected before the
 * first step and StepsOver() puts it back, unless Choose() or an accepted cable has dropped that
 * note.
 */
#include "app/simmenu.h"

#include "device/simulatedlink.h"
#include "device/vnadevice.h"

#include <QAction>
#include <QActionGroup>
#include <QInputDialog>
#include <QMenu>

namespace {

struct Entry {
    SimStandard standard;
    const char* caption;
    const char* name;
};
// The rows must follow the numeric order of SimStandard: Install() fills entries by row, while
// Refresh() picks from it by the enum's value.
constexpr std::array<Entry, 6> kEntries = {{{SimStandard::Dut, "device under test", "simDut"},
                                            {SimStandard::Open, "open", "simOpen"},
                                            {SimStandard::Short, "short", "simShort"},
                                            {SimStandard::Load, "load (50 ohm)", "simLoad"},
                                            {SimStandard::Thru, "thru (port 1 to port 2)", "simThru"},
                                            {SimStandard::Cable, "cable\u2026", "simCable"}}};

constexpr const char* kCableExample = "line:5+line:2:z0=75+line:3+open";

// A step without a standard of its own counts as the device under test.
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

}   // namespace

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
        QAction* a = standardsMenu->addAction(QString::fromUtf8(kEntries[i].caption));
        a->setObjectName(QString::fromLatin1(kEntries[i].name));
        a->setCheckable(true);
        // The group is exclusive by default, so checking one entry unchecks the one before it and
        // Refresh() need only set the new check.
        group->addAction(a);
        if (kEntries[i].standard == SimStandard::Cable)
            connect(a, &QAction::triggered, this, &TSimulatorMenu::AskCable);
        else
            connect(a, &QAction::triggered, this, [this, s = kEntries[i].standard] { Choose(s); });
        entries[i] = a;
    }
    connect(comPortMenu, &QMenu::aboutToShow, this, &TSimulatorMenu::Refresh);
    Refresh();
}

SimAnalyser* TSimulatorMenu::Simulator() const
{
    // The cast gives null for a null link as well as for one of another class; both, like a closed
    // link, end as no simulator.
    auto* link = qobject_cast<SimulatedLink*>(m_device.Link());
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

void TSimulatorMenu::AskCable()
{
    const SimAnalyser* sim = Simulator();
    if (!sim)
        return;
    QString text = QString::fromLatin1(kCableExample);
    if (sim->cable())
        text = QString::fromStdString(sim->cable()->spec);
    QString why;
    for (;;) {
        const QString label = (why.isEmpty() ? QString() : why + QStringLiteral("\n\n"))
                              + QStringLiteral(
                                  "lines from port 1 on, joined by +, then what ends the cable:\n"
                                  "line:LEN_M[:vf=F][:z0=OHM][:loss=DB_PER_M_AT_1GHZ] (vf 0.66, z0 50, "
                                  "no loss unless given; loss grows with the square root of the "
                                  "frequency),\nthen open, short, load (port 2) or r=OHM");
        bool ok = false;
        // The typed text goes back into the variable, so after a refusal the question reopens with
        // it, ready to be corrected.
        text = QInputDialog::getText(qobject_cast<QWidget*>(parent()), QStringLiteral("cable under test"), label,
                                     QLineEdit::Normal, text, &ok);
        // the analyser may have gone while the question was open
        SimAnalyser* now = Simulator();
        if (!ok || !now)
            break;
        SimCable cable;
        const std::string problem = ParseSimCable(text.trimmed().toStdString(), cable);
        if (problem.empty()) {
            now->setCable(std::move(cable));
            m_beforeSteps.reset();
            break;
        }
        why = QString::fromStdString(problem);
    }
    // Clicking the cable entry has already checked it. After a cancel this moves the check back to
    // the standard still connected.
    Refresh();
}

bool TSimulatorMenu::ConnectFor(CalStep step)
{
    SimAnalyser* sim = Simulator();
    if (!sim)
        return false;
    // Only the first step notes the standard; later ones would note a calibration standard
    // instead. If the user chose one in between, the note is empty again and that choice is taken
    // as the one to return to.
    if (!m_beforeSteps)
        m_beforeSteps = sim->standard();
    sim->setStandard(standardFor(step));
    return true;
}

void TSimulatorMenu::StepsOver()
{
    // Without a simulator nothing is put back, but the note is still dropped, so it cannot leak
    // into the next calibration.
    if (SimAnalyser* sim = Simulator(); sim && m_beforeSteps)
        sim->setStandard(*m_beforeSteps);
    m_beforeSteps.reset();
}
