/*
 * Offers three ways to set a sweep: the centre and span window, the bands menu and a typed point
 * count. Frequencies pass rangeProblem() before they go out through the ApplyRange callback, and
 * typed or band counts pass PointCountProblem() before they reach TSweepOptions. The region and
 * the user's own ranges live in the settings file; fillBands() rebuilds the menus from it after a
 * change made here and whenever the bands menu opens. The questions and error boxes sit behind
 * AskName, AskPoints and ShowError, function members set in the constructor.
 */
#include "app/sweepsetup.h"

#include "analysis/bands.h"
#include "analysis/numtext.h"
#include "app/sweepoptions.h"
#include "data/numfmt.h"
#include "device/vnadevice.h"
#include "smith/smithchart.h"

#include <QAction>
#include <QActionGroup>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

// Writes the locale's decimal separator, which fieldHertz() reads back whichever it is, comma or
// point.
QString fieldText(std::uint64_t hz)
{
    return QString::fromStdString(mhzText(double(hz), LocaleDecimalSeparator()));
}

// Either separator, as the frequency fields' key filter takes them.
bool fieldHertz(const QLineEdit* field, std::uint64_t& hz)
{
    std::string text = field->text().trimmed().toStdString();
    // Both 14,2 and 14.2 reach the parser as 14.2, so a comma can never serve to group thousands.
    std::replace(text.begin(), text.end(), ',', '.');
    return FieldToHertz(text, '.', hz);
}

QString regionCaption(int region)
{
    return QStringLiteral("IARU region %1").arg(region);
}

}   // namespace

// An empty result means the count can be used. The fixed limits come first, then what the firmware
// can sweep: 0 from NearestSweepablePoints() means no objection, and another number is the count
// proposed in the message.
QString PointCountProblem(const TVNADevice& device, int n)
{
    if (n < 11 || n > 10001)
        return QStringLiteral("%1 points: a sweep has 11 to 10001 points").arg(n);
    const int nearest = NearestSweepablePoints(device.Firmware(), n);
    if (nearest == 0)
        return {};
    const std::string& model = device.Firmware().model;
    // An analyser that has not given its model is called by its family's name.
    return QStringLiteral(
               "%1 points: this analyser (%2) sweeps %3 points at a time, so a sweep has 100·k+1 points; "
               "%4 is the nearest")
        .arg(n)
        .arg(QString::fromStdString(model.empty() ? device.Family().Name() : model))
        .arg(SweepPoints)
        .arg(nearest);
}

TCentreSpanWindow::TCentreSpanWindow(TVNADevice& device, QWidget* parent) : QDialog(parent), m_device(device)
{
    setObjectName(QStringLiteral("frmCentreSpan"));
    setWindowTitle(QStringLiteral("centre and span"));
    auto* form = new QFormLayout(this);
    const auto field = [this, form](const char* name, const char* caption) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        form->addRow(QString::fromLatin1(caption), e);
        return e;
    };
    edCentre = field("edCentre", "centre [MHz]");
    edSpan = field("edSpan", "span [MHz]");
    edStart = field("edStart", "start [MHz]");
    edStop = field("edStop", "stop [MHz]");
    laProblem = new QLabel(this);
    laProblem->setObjectName(QStringLiteral("laProblem"));
    laProblem->setWordWrap(true);
    form->addRow(laProblem);
    btSet = new QPushButton(QStringLiteral("set"), this);
    btSet->setObjectName(QStringLiteral("btSet"));
    form->addRow(btSet);
    // textEdited is emitted for typing but not for setText(), so filling the other pair does not
    // set off pairEdited() again and the two pairs cannot chase each other.
    for (QLineEdit* e : {edCentre, edSpan})
        connect(e, &QLineEdit::textEdited, this, [this] { pairEdited(true); });
    for (QLineEdit* e : {edStart, edStop})
        connect(e, &QLineEdit::textEdited, this, [this] { pairEdited(false); });
    connect(btSet, &QPushButton::clicked, this, &TCentreSpanWindow::set);
}

void TCentreSpanWindow::Fill()
{
    // A negative value is raised to 0 first, since an unsigned count of hertz cannot hold it, and
    // the rest is rounded to whole hertz.
    Fill(std::uint64_t(std::llround(std::max(0.0, m_device.RangeStartHz()))),
         std::uint64_t(std::llround(std::max(0.0, m_device.RangeStopHz()))));
}

void TCentreSpanWindow::Fill(std::uint64_t startHz, std::uint64_t stopHz)
{
    const TStartStop range{startHz, stopHz};
    // Any earlier complaint goes, because set() refuses to act while the label has text.
    laProblem->clear();
    edStart->setText(fieldText(range.startHz));
    edStop->setText(fieldText(range.stopHz));
    // Without a centre and span for the range, those two fields keep their old text.
    if (const auto cs = CentreSpanOfRange(range)) {
        edCentre->setText(fieldText(cs->centreHz));
        edSpan->setText(fieldText(cs->spanHz));
    }
}

// The other pair follows the one typed in while it reads; otherwise it stays and the label says why.
void TCentreSpanWindow::pairEdited(bool centreSpan)
{
    std::uint64_t a = 0, b = 0;
    // The first entry is the centre or the start, the second the span or the stop, matching the
    // order in which a and b are used below.
    QLineEdit* const typed[2] = {centreSpan ? edCentre : edStart, centreSpan ? edSpan : edStop};
    if (!fieldHertz(typed[0], a) || !fieldHertz(typed[1], b)) {
        // The first field is read again to find out which one failed; if both did, the first is
        // named.
        laProblem->setText(QStringLiteral("%1 is not a frequency in MHz")
                               .arg(fieldHertz(typed[0], a) ? typed[1]->text() : typed[0]->text()));
        return;
    }
    std::string problem;
    if (centreSpan) {
        // Centre 14.2 and span 0.4 fill in start 14 and stop 14.4. If there is no such range, the
        // reason lands in problem and start and stop stay as they were.
        if (const auto r = RangeOfCentreSpan({a, b}, &problem)) {
            edStart->setText(fieldText(r->startHz));
            edStop->setText(fieldText(r->stopHz));
        }
    } else if (const auto cs = CentreSpanOfRange({a, b})) {
        edCentre->setText(fieldText(cs->centreHz));
        edSpan->setText(fieldText(cs->spanHz));
    } else {
        problem = "the start is above the stop";
    }
    // Also run on success, when the empty text clears the label and so lets set() go ahead.
    laProblem->setText(QString::fromStdString(problem));
}

void TCentreSpanWindow::set()
{
    std::uint64_t start = 0, stop = 0;
    // The label doubles as a lock: a text from pairEdited() or from a refused range stops the
    // button until an edit that reads, or Fill(), clears it.
    if (!laProblem->text().isEmpty())
        return;
    // Start and stop are enough, whichever pair was typed, since pairEdited() carries a valid
    // centre and span over to them.
    if (!fieldHertz(edStart, start) || !fieldHertz(edStop, stop)) {
        laProblem->setText(QStringLiteral("the start and stop are not frequencies in MHz"));
        return;
    }
    if (ApplyRange)
        ApplyRange(start, stop);
}

TSweepSetup::TSweepSetup(TVNADevice& device, TSweepOptions& options, QWidget* parent)
    : QObject(parent), m_device(device), m_options(options), m_parent(parent)
{
    setObjectName(QStringLiteral("sweepSetup"));
    AskName = [this] {
        // A cancelled question gives an empty string, which KeepRange() takes as nothing to do.
        return QInputDialog::getText(m_parent, QStringLiteral("keep the range"),
                                     QStringLiteral("name (letters, digits, '.', '-', '_'):"));
    };
    AskPoints = [this] {
        bool ok = false;
        const int n = QInputDialog::getInt(m_parent, QStringLiteral("points"), QStringLiteral("points (11 to 10001):"),
                                           m_device.Points(), 11, 10001, 1, &ok);
        // 0 stands for a cancelled question; the dialog's lower limit of 11 keeps it from being a
        // real answer.
        return ok ? n : 0;
    };
    ShowError = [this](const QString& text) { QMessageBox::warning(m_parent, QStringLiteral("Velquor"), text); };
}

void TSweepSetup::Install(QMenu* view1, QMenu* pointsMenu)
{
    // This entry is not in the group of fixed counts, so it never carries a check mark.
    QAction* other = pointsMenu->addAction(QStringLiteral("other…"));
    other->setObjectName(QStringLiteral("pointsOther"));
    connect(other, &QAction::triggered, this, &TSweepSetup::OtherPoints);

    QAction* centreSpan = view1->addAction(QStringLiteral("centre and span…"));
    centreSpan->setObjectName(QStringLiteral("centreSpan1"));
    connect(centreSpan, &QAction::triggered, this, [this] {
        TCentreSpanWindow* w = CentreSpanWindow();
        // Refilled at each opening, because the window is kept and the device's range may have
        // changed since.
        w->Fill();
        w->show();
        w->raise();
    });
    bandsMenu = view1->addMenu(QStringLiteral("bands"));
    bandsMenu->setObjectName(QStringLiteral("bandsMenu"));
    // This menu and the remove menu are made once and belong to bandsMenu; fillBands() takes them
    // out with clear() and appends them again at the end.
    regionMenu = new QMenu(QStringLiteral("IARU region"), bandsMenu);
    regionMenu->setObjectName(QStringLiteral("regionMenu"));
    m_regionGroup = new QActionGroup(regionMenu);
    for (int region = 1; region <= 3; ++region) {
        QAction* a = regionMenu->addAction(regionCaption(region));
        a->setObjectName(QStringLiteral("region%1").arg(region));
        a->setCheckable(true);
        a->setData(region);
        m_regionGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, region] { SetRegion(region); });
    }
    removeMenu = new QMenu(QStringLiteral("remove"), bandsMenu);
    removeMenu->setObjectName(QStringLiteral("removeBandMenu"));
    // read when opened: the settings file may have been edited by hand, the region changed
    connect(bandsMenu, &QMenu::aboutToShow, this, &TSweepSetup::fillBands);
    // Filled now as well, so the entries exist before the menu is first opened.
    fillBands();
}

TCentreSpanWindow* TSweepSetup::CentreSpanWindow()
{
    // Made at first use and then kept; its callback goes through the same range check as the bands
    // do.
    if (!m_window) {
        m_window = new TCentreSpanWindow(m_device, m_parent);
        m_window->ApplyRange = [this](std::uint64_t start, std::uint64_t stop) {
            // A refusal appears in the window's own label rather than in a message box, and
            // nothing is passed on.
            if (const QString why = rangeProblem(start, stop, m_device.Points()); !why.isEmpty()) {
                m_window->laProblem->setText(why);
                return;
            }
            if (ApplyRange)
                ApplyRange(start, stop);
            // what was sent, also while it waits behind a sweep under way
            m_window->Fill(start, stop);
        };
    }
    return m_window;
}

void TSweepSetup::fillBands()
{
    bandsMenu->clear();
    const int region = StoredRegion();
    const auto add = [this](const TBand& band, const QString& object) {
        // A menu sets what follows the tab in a column of its own, so the frequencies line up
        // beside the names.
        QString caption = QString::fromStdString(band.name) + QStringLiteral("\t") + fieldText(band.startHz)
                          + QStringLiteral("-") + fieldText(band.stopHz) + QStringLiteral(" MHz");
        if (band.points > 0)
            caption += QStringLiteral(", %1 points").arg(band.points);
        QAction* a = bandsMenu->addAction(caption);
        a->setObjectName(object);
        // The band is captured by copy: the list of own ranges ends with this function, long
        // before the entry is clicked.
        connect(a, &QAction::triggered, this, [this, band] { ApplyBand(band); });
    };
    for (const TBand& b : AmateurBands(region))
        add(b, QStringLiteral("band_") + QString::fromStdString(b.name));
    bandsMenu->addSeparator();
    for (const TBand& b : IsmBands())
        add(b, QStringLiteral("band_") + QString::fromStdString(b.name));
    std::vector<std::string> problems;
    const std::vector<TBand> own = StoredUserBands(&problems);
    if (!own.empty())
        bandsMenu->addSeparator();
    for (const TBand& b : own)
        add(b, QStringLiteral("own_") + QString::fromStdString(b.name));
    // Stored lines that could not be read appear as disabled entries, so the user sees them but
    // cannot choose them.
    for (const std::string& p : problems)
        bandsMenu->addAction(QStringLiteral("[bands] ") + QString::fromStdString(p))->setEnabled(false);
    bandsMenu->addSeparator();
    QAction* keep = bandsMenu->addAction(QStringLiteral("keep the range as…"));
    keep->setObjectName(QStringLiteral("keepRange"));
    connect(keep, &QAction::triggered, this, &TSweepSetup::KeepRange);
    removeMenu->clear();
    for (int i = 0; i < int(own.size()); ++i) {
        QAction* a = removeMenu->addAction(QString::fromStdString(own[std::size_t(i)].name));
        a->setObjectName(QStringLiteral("remove_") + QString::fromStdString(own[std::size_t(i)].name));
        // The index counts in the order of StoredUserBands(), so it fits only while that list is
        // unchanged; this is why the menu is rebuilt after each change.
        connect(a, &QAction::triggered, this, [this, i] { RemoveRange(i); });
    }
    removeMenu->menuAction()->setEnabled(!own.empty());
    bandsMenu->addMenu(removeMenu);
    bandsMenu->addMenu(regionMenu);
    // The checks follow the stored region, not the last click, so a change in the file shows as
    // well.
    for (QAction* a : m_regionGroup->actions())
        a->setChecked(a->data().toInt() == region);
}

QString TSweepSetup::rangeProblem(std::uint64_t startHz, std::uint64_t stopHz, int points) const
{
    // as the frequency fields are checked: the classic analyser is told whatever fits its numbers
    const int checked = m_device.Family().Id() == FamilyId::Classic ? 0 : std::max(points, 2);
    // The classic family passes 0 for the points, the others at least 2. An empty result means the
    // range may be sent.
    const std::string problem = RangeProblem(startHz, stopHz, checked, m_device.Limits());
    return problem.empty() ? QString() : QString::fromStdString(problem) + QStringLiteral(": nothing sent");
}

// All checks come before the first change, so a refused band leaves both the point count and the
// range as they were. The result tells whether the band was accepted.
bool TSweepSetup::ApplyBand(const TBand& band)
{
    // A band without its own count keeps the current one, which is then used for the range check
    // but not tested again itself.
    const int points = band.points > 0 ? band.points : m_device.Points();
    QString why = band.points > 0 ? PointCountProblem(m_device, points) : QString();
    if (why.isEmpty())
        why = rangeProblem(band.startHz, band.stopHz, points);
    if (!why.isEmpty()) {
        ShowError(QString::fromStdString(band.name) + QStringLiteral(": ") + why);
        return false;
    }
    // The count is set before the range goes out, so the range is applied with the band's own
    // number of points in place.
    if (band.points > 0)
        m_options.SetPoints(points);
    if (ApplyRange)
        ApplyRange(band.startHz, band.stopHz);
    // An open centre and span window would otherwise go on showing the previous range.
    if (m_window && m_window->isVisible())
        m_window->Fill(band.startHz, band.stopHz);
    return true;
}

void TSweepSetup::SetRegion(int region)
{
    // Stored first, because fillBands() reads the region back from the settings.
    StoreRegion(region);
    fillBands();
}

void TSweepSetup::OtherPoints()
{
    const int n = AskPoints();
    if (n == 0)
        return;
    // The dialog already holds the answer to 11 to 10001; what this adds is the firmware's own
    // restriction on counts.
    if (const QString why = PointCountProblem(m_device, n); !why.isEmpty()) {
        ShowError(why);
        return;
    }
    m_options.SetPoints(n);
}

void TSweepSetup::KeepRange()
{
    const QString name = AskName().trimmed();
    if (name.isEmpty())
        return;
    std::vector<TBand> own = StoredUserBands();
    // From here on each check runs only while why is empty, so the user is told the first problem
    // found and not the last.
    std::string why = UserBandNameProblem(name.toStdString());
    // The comparison is exact, so names that differ only in case count as different.
    const bool taken = std::any_of(own.begin(), own.end(),
                                   [&](const TBand& b) { return b.name == name.toStdString(); });
    if (why.empty() && taken)
        why = name.toStdString() + " is kept already: remove it first";
    if (why.empty() && own.size() >= std::size_t(kMostUserBands))
        why = "the settings file keeps " + IntText(kMostUserBands) + " ranges: remove one first";
    // The current point count is kept with the range, so choosing the entry later brings back
    // both.
    const TBand band{name.toStdString(), std::uint64_t(std::llround(std::max(0.0, m_device.RangeStartHz()))),
                     std::uint64_t(std::llround(std::max(0.0, m_device.RangeStopHz()))), m_device.Points()};
    // Equal ends count as empty too: a range from 0 to 0, as from a device without one, is not
    // kept.
    if (why.empty() && band.stopHz <= band.startHz)
        why = "the analyser's range is empty: set one first";
    if (!why.empty()) {
        ShowError(QString::fromStdString(why));
        return;
    }
    own.push_back(band);
    // The whole list is written back, with the new range at its end, and the menu is then rebuilt
    // from the file.
    StoreUserBands(own);
    fillBands();
}

void TSweepSetup::RemoveRange(int index)
{
    std::vector<TBand> own = StoredUserBands();
    // The list is read again rather than remembered, so an index from a menu built earlier may lie
    // past its end; nothing is removed then.
    if (index < 0 || index >= int(own.size()))
        return;
    own.erase(own.begin() + index);
    StoreUserBands(own);
    fillBands();
}
