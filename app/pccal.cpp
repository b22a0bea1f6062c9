/*
 * Keeps the chosen source of correction and the PC calibration, and corrects each raw cycle that
 * the measurement control hands over. A calibration comes in through the wizard, a file or the
 * settings, and its solved error terms stay in m_terms for CorrectSweep(). The source itself lives
 * in the measurement control; menu and label are only redrawn from it by showSource(). Load() and
 * Use() take over a calibration without switching the source, so the menu handlers call Choose()
 * after them.
 */
#include "app/pccal.h"

#include "app/pcwizard.h"
#include "data/numfmt.h"
#include "data/settings.h"
#include "device/measurementcontrol.h"
#include "device/vnadevice.h"

#include <QAction>
#include <QActionGroup>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>

#include <cmath>
#include <filesystem>

namespace {

const std::string kSection = "correction";

QString mhz(double hz)
{
    return QString::fromStdString(FormatFixed(hz / 1e6, 6, 0, '.')) + QStringLiteral(" MHz");
}

}   // namespace

std::string CalibrationFolder()
{
    return (std::filesystem::path(IniFileName()).parent_path() / "calibrations").string();
}

TPcCalibration::TPcCalibration(TVNADevice& device, TMeasurementControl& controls, IVNAUserInterface& ui,
                               QWidget* dialogParent, QObject* parent)
    : QObject(parent), m_device(device), m_controls(controls), m_ui(ui), m_dialogParent(dialogParent)
{
    // The hook captures this object, so it must live as long as the control may still run a cycle.
    m_controls.CorrectCycle = [this] { return CorrectSweep(); };
}

void TPcCalibration::Install(QMenu* comPortMenu, QStatusBar* bar)
{
    QMenu* sources = comPortMenu->addMenu(QStringLiteral("correction"));
    auto* group = new QActionGroup(this);
    for (int k = 0; k < 3; ++k) {
        // The loop number is both the Kind and the index into source1; showSource() relies on the
        // two being equal.
        const TCorrectionSource source{TCorrectionSource::Kind(k)};
        QAction* a = sources->addAction(source.Name());
        a->setCheckable(true);
        a->setObjectName(QStringLiteral("correction") + source.Name() + QStringLiteral("1"));
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, source] { Choose(source); });
        source1[size_t(k)] = a;
    }
    pcCalibration1 = comPortMenu->addAction(QStringLiteral("PC calibration…"));
    loadPcCalibration1 = comPortMenu->addAction(QStringLiteral("load PC calibration…"));
    pcCalibration1->setObjectName(QStringLiteral("pcCalibration1"));
    loadPcCalibration1->setObjectName(QStringLiteral("loadPcCalibration1"));
    connect(pcCalibration1, &QAction::triggered, this, &TPcCalibration::pcCalibration1Click);
    connect(loadPcCalibration1, &QAction::triggered, this, &TPcCalibration::loadPcCalibration1Click);
    laCorrection = new QLabel(bar);
    laCorrection->setObjectName(QStringLiteral("laCorrection"));
    laCorrection->hide();
    bar->addPermanentWidget(laCorrection);
    showSource();
}

// Does not go through Choose() or Use(): nothing is written back, no dialog appears, and the
// calibration is not compared with the current sweep.
void TPcCalibration::Restore()
{
    TCorrectionSource source;
    if (!TCorrectionSource::Parse(ReadIniString(kSection, "source", "analyser"), source))
        return;
    const std::string file = ReadIniString(kSection, "file", "");
    // The file is loaded whatever the source is, so that PC can be chosen later without loading it
    // again. A failure is reported only if PC was the stored source.
    if (!file.empty()) {
        TCalFile cal;
        std::string error;
        if (LoadCalFile(file, cal, &error) && SolveErrorTerms(cal, m_terms, &error)) {
            m_cal = std::move(cal);
            m_fileName = file;
        } else if (source.kind() == TCorrectionSource::PC) {
            // the analyser's own correction stands in, and the panel says why
            if (SetMessage)
                SetMessage(QStringLiteral("PC calibration not loaded: ") + QString::fromStdString(error));
            return;
        }
    }
    // PC was stored without a file name, so there is nothing to correct with and the source stays
    // as it is.
    if (source.kind() == TCorrectionSource::PC && !m_cal)
        return;
    m_controls.SetCorrectionSource(source);
    showSource();
}

TCorrectionSource TPcCalibration::Source() const
{
    return m_controls.CorrectionSource();
}

// A refusal changes neither the source nor the settings file. The analyser is asked about raw data
// only while it is open, so with it closed "none" is accepted at once.
bool TPcCalibration::Choose(TCorrectionSource source)
{
    // none sweeps raw as well: what cannot give raw data cannot sweep without its correction
    if (source.Uncorrected()) {
        QString why;
        if (source.kind() == TCorrectionSource::PC && !m_cal)
            why = QStringLiteral("there is no PC calibration: make one (PC calibration…) or load one first");
        else if (m_device.IsOpen())
            why = m_device.RawRefusal();
        if (!why.isEmpty()) {
            say(QStringLiteral("correction %1 refused: ").arg(source.Name()) + why, DlgKind::Warning);
            // The click has already moved the check mark to the refused entry; this puts it back
            // on the source in force.
            showSource();
            return false;
        }
    }
    m_controls.SetCorrectionSource(source);
    WriteIniString(kSection, "source", source.Name().toStdString());
    showSource();
    return true;
}

bool TPcCalibration::checkCover(const TCalFile& cal, const std::string& fileName, std::string& note) const
{
    note.clear();
    const double start = m_device.RangeStartHz(), stop = m_device.RangeStopHz();
    const int points = m_device.Points();
    const std::string name = std::filesystem::path(fileName).filename().string();
    if (cal.hz.empty())
        return false;
    // Half a hertz of slack absorbs rounding. With a calibration from 1000000 Hz, a sweep starting
    // at 999999.6 counts as inside and one at 999999 does not.
    if (start < cal.hz.front() - 0.5 || stop > cal.hz.back() + 0.5) {
        note = "the sweep (" + mhz(start).toStdString() + " to " + mhz(stop).toStdString()
               + ") reaches outside the calibration " + name + " (" + mhz(cal.hz.front()).toStdString() + " to "
               + mhz(cal.hz.back()).toStdString() + "): it is not applied beyond its range";
        return false;
    }
    // The same grid means equal point counts and both ends within the slack. 201 points over a
    // 101-point calibration with the same ends still returns true, but with a note about
    // interpolation.
    const bool same = points == int(cal.hz.size()) && std::abs(start - cal.hz.front()) <= 0.5
                      && std::abs(stop - cal.hz.back()) <= 0.5;
    if (!same)
        note = "the sweep (" + mhz(start).toStdString() + " to " + mhz(stop).toStdString() + ", " + IntText(points)
               + " points) differs from the calibration " + name + " (" + mhz(cal.hz.front()).toStdString() + " to "
               + mhz(cal.hz.back()).toStdString() + ", " + IntText(cal.hz.size())
               + " points): its error terms are interpolated between its points";
    return true;
}

// Solves into a local and replaces the members only after both checks pass, so a refused
// calibration leaves the previous one working.
bool TPcCalibration::Use(const TCalFile& cal, const std::string& fileName)
{
    TErrorTerms terms;
    std::string error;
    if (!SolveErrorTerms(cal, terms, &error)) {
        say(QString::fromStdString(fileName + ": " + error), DlgKind::Error);
        return false;
    }
    std::string note;
    if (!checkCover(cal, fileName, note)) {
        say(QStringLiteral("PC calibration refused: ") + QString::fromStdString(note), DlgKind::Warning);
        return false;
    }
    if (!note.empty())
        say(QString::fromStdString(note), DlgKind::Warning);
    m_cal = cal;
    m_terms = std::move(terms);
    m_fileName = fileName;
    // Remembers the note just shown, so that a cycle returning the same text does not say it
    // again.
    m_lastNote = note;
    WriteIniString(kSection, "file", fileName);
    return true;
}

bool TPcCalibration::Load(const std::string& fileName)
{
    TCalFile cal;
    std::string error;
    if (!LoadCalFile(fileName, cal, &error)) {
        say(QString::fromStdString(error), DlgKind::Error);
        return false;
    }
    return Use(cal, fileName);
}

// Runs as the control's CorrectCycle hook and works directly on the device's Sweep. Returning
// false tells the control that the cycle could not be corrected.
bool TPcCalibration::CorrectSweep()
{
    if (!m_cal) {
        if (SetMessage)
            SetMessage(QStringLiteral("PC correction: no calibration loaded"));
        return false;
    }
    std::string error, note;
    if (!ApplyErrorTerms(m_terms, m_device.Sweep, &error, &note)) {
        if (SetMessage)
            SetMessage(QStringLiteral("PC correction refused: ") + QString::fromStdString(error));
        return false;
    }
    // said once for a grid, not at every cycle
    if (note != m_lastNote && SetMessage)
        SetMessage(QString::fromStdString(note));
    // Stored even when empty. For the notes A, A, empty, A after an empty start, the message is
    // set at the first, third and fourth cycle, the third clearing it.
    m_lastNote = note;
    return true;
}

void TPcCalibration::pcCalibration1Click()
{
    // The wizard starts only once the device is idle. Its hooks are set before exec(), because the
    // standards are measured while that call runs.
    m_device.WhenIdle([this] {
        TPcCalWizard wizard(m_device, m_ui, m_dialogParent);
        wizard.ConnectStandard = ConnectStandard;
        connect(&wizard, &TPcCalWizard::calibrationMade, this, [this](const TCalFile& cal, const QString& file) {
            // Switches to PC only if the new calibration was accepted; otherwise the source stays
            // as it was.
            if (Use(cal, file.toStdString()))
                Choose(TCorrectionSource::PC);
        });
        wizard.exec();
        // Called however the wizard ended, finished or cancelled.
        if (StandardsDone)
            StandardsDone();
    });
}

void TPcCalibration::loadPcCalibration1Click()
{
    const QString file = QFileDialog::getOpenFileName(m_dialogParent, QStringLiteral("load PC calibration"),
                                                      QString::fromStdString(CalibrationFolder()),
                                                      QStringLiteral("calibrations (*.cal);;all files (*)"));
    // An empty name means the dialog was cancelled. With PC already the source, the new terms take
    // effect at the next cycle without another Choose().
    if (!file.isEmpty() && Load(file.toStdString()) && Source().kind() != TCorrectionSource::PC)
        Choose(TCorrectionSource::PC);
}

void TPcCalibration::say(const QString& text, DlgKind kind)
{
    m_ui.MessageDlg(text.toStdString(), kind, DlgButton::OK);
}

void TPcCalibration::showSource()
{
    const TCorrectionSource source = Source();
    for (size_t k = 0; k < source1.size(); ++k) {
        // The entries and the label are null until Install() has run, and Restore() or Choose()
        // may come earlier. setChecked() does not emit triggered, so this never calls Choose()
        // again.
        if (source1[k])
            source1[k]->setChecked(int(k) == int(source.kind()));
    }
    if (!laCorrection)
        return;
    // the default face has no such label
    laCorrection->setText(source.StatusText());
    laCorrection->setVisible(source != TCorrectionSource());
}
