/*
 * Collects raw sweeps of calibration standards, solves them together and writes them out as one
 * calibration file. Measure fills one slot of m_raw11 and m_raw21 per standard, and all filled
 * slots share the frequency grid m_hz. The kit in m_kit is chosen independently, in any order with
 * the measurements. Finish needs short, open and load measured first; it copies slots and kit into
 * a TCalFile, solves it, saves it, emits calibrationMade and closes the dialog. Refusals and
 * failures go through say and leave the dialog open.
 */
#include "app/pcwizard.h"

#include "app/pccal.h"
#include "data/fileio.h"
#include "data/numfmt.h"
#include "data/settings.h"
#include "device/vnadevice.h"

#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <cmath>
#include <filesystem>
#include <system_error>

namespace {

// Indexed by Standard, as is kSteps below, so both lists must keep the order of that enum.
constexpr std::array<const char*, TPcCalWizard::StandardCount> kStandardNames = {"short", "open", "load", "isolation",
                                                                                 "thru"};
constexpr std::array<CalStep, TPcCalWizard::StandardCount> kSteps = {CalStep::Short, CalStep::Open, CalStep::Load,
                                                                     CalStep::Isolation, CalStep::Thru};

// Read afresh at each call, so ChooseKit works from the settings as they are then, not as they
// were when the dialog opened.
std::string iniText()
{
    std::string text;
    ReadTextFile(IniFileName(), text);
    return text;
}

}   // namespace

// Splits the text at newlines and keeps the lines that are a [kit NAME] header. Trailing spaces
// and carriage returns are trimmed first; a leading space makes the line no match.
QStringList SettingsKitNames(std::string_view text)
{
    QStringList names;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.remove_suffix(1);
        // "[kit N1]" has 8 characters, so the name is the 8 - 6 = 2 characters from position 5,
        // "N1". The test for more than 6 drops "[kit ]", whose name would be empty.
        if (line.size() > 6 && line.substr(0, 5) == "[kit " && line.back() == ']')
            names << QString::fromStdString(std::string(line.substr(5, line.size() - 6)));
        // For a last line without a newline, end is the text's size, so this steps past it and
        // ends the loop.
        at = end + 1;
    }
    return names;
}

TPcCalWizard::TPcCalWizard(TVNADevice& device, IVNAUserInterface& ui, QWidget* parent)
    : QDialog(parent), m_device(device), m_ui(ui)
{
    setWindowTitle(QStringLiteral("PC calibration"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Measured raw at every point of the current sweep (%1 points). "
                                              "Connect each standard to port 1 (the thru between the ports), "
                                              "then measure it.")
                                   .arg(m_device.Points()),
                               this),
                    0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("kit"), this), 1, 0);
    cbKit = new QComboBox(this);
    m_kitNames = SettingsKitNames(iniText());
    cbKit->addItem(QStringLiteral("ideal"));
    cbKit->addItems(m_kitNames);
    // Must stay the last entry: kitChosen recognises it by its position, and the entries before it
    // line up with ChooseKit's indexes.
    cbKit->addItem(QStringLiteral("kit file…"));
    grid->addWidget(cbKit, 1, 1, 1, 2);
    // activated fires on a user's choice only, so the setCurrentIndex in kitChosen does not call
    // it again. It also fires when the current entry is chosen again, which lets a second kit file
    // be picked.
    connect(cbKit, &QComboBox::activated, this, &TPcCalWizard::kitChosen);
    for (int k = 0; k < StandardCount; ++k) {
        btMeasure[size_t(k)] = new QPushButton(QStringLiteral("measure %1").arg(kStandardNames[size_t(k)]), this);
        // Three buttons to a row from row 2: the thru, k = 4, lands in row 3, column 1, leaving
        // row 4 to the status line.
        grid->addWidget(btMeasure[size_t(k)], 2 + k / 3, k % 3);
        connect(btMeasure[size_t(k)], &QPushButton::clicked, this, [this, k] { Measure(Standard(k)); });
    }
    laStatus = new QLabel(this);
    grid->addWidget(laStatus, 4, 0, 1, 3);
    btFinish = new QPushButton(QStringLiteral("apply and save"), this);
    btCancel = new QPushButton(QStringLiteral("cancel"), this);
    grid->addWidget(btFinish, 5, 1);
    grid->addWidget(btCancel, 5, 2);
    connect(btFinish, &QPushButton::clicked, this, &TPcCalWizard::Finish);
    connect(btCancel, &QPushButton::clicked, this, [this] {
        if (m_measuring)
            CancelMeasuring();
        else
            reject();
    });
}

// Takes one raw sweep and stores it in the standard's slot. The slots are touched only after the
// sweep has succeeded, so a refused, failed or cancelled attempt keeps what was measured before.
bool TPcCalWizard::Measure(Standard standard)
{
    const QString name = QString::fromLatin1(kStandardNames[size_t(standard)]);
    if (!m_device.IsOpen()) {
        say(QStringLiteral("%1 not measured: the port is not open").arg(name));
        return false;
    }
    if (const QString why = m_device.RawRefusal(); !why.isEmpty()) {
        say(QStringLiteral("PC calibration refused: ") + why);
        return false;
    }
    // Must come before the sweep, which would otherwise measure whatever was connected last.
    if (ConnectStandard)
        ConnectStandard(kSteps[size_t(standard)]);
    bool ok = false;
    // While this is set the cancel button stops the sweep; otherwise it closes the dialog.
    m_measuring = true;
    laStatus->setText(QStringLiteral("measuring %1…").arg(name));
    // Two results are needed: ran tells whether the device took the job at all, ok whether the
    // sweep itself succeeded. The message below depends on which one failed.
    const bool ran = m_device.RunIfIdle([&] { ok = m_device.FetchRawSweep(); });
    m_measuring = false;
    if (!ran || !ok) {
        const QString why = ran ? m_device.CycleMessage() : QStringLiteral("the analyser is busy");
        say(QStringLiteral("%1 not measured%2").arg(name, why.isEmpty() ? QString() : QStringLiteral(": ") + why));
        return false;
    }
    const TSweepRecord& sweep = m_device.Sweep;
    std::vector<double> hz(size_t(sweep.Points()));
    for (int i = 0; i < sweep.Points(); ++i)
        hz[size_t(i)] = SweepPointHz(sweep, i);
    // An empty m_hz means nothing is stored yet, so there is no grid to compare with.
    if (!m_hz.empty() && !SameGrid(hz, m_hz)) {
        // standards of another sweep cannot be solved together
        for (auto& v : m_raw11)
            v.clear();
        for (auto& v : m_raw21)
            v.clear();
        say(QStringLiteral("the sweep changed: the standards measured before are measured again"));
    }
    m_hz = std::move(hz);
    // Both parameters are kept for each standard, though Finish uses S21 only of the thru and
    // isolation, and no S11 of isolation.
    auto& s11 = m_raw11[size_t(standard)];
    auto& s21 = m_raw21[size_t(standard)];
    s11.resize(m_hz.size());
    s21.resize(m_hz.size());
    for (size_t i = 0; i < m_hz.size(); ++i) {
        s11[i] = {sweep.S11Data[i].re, sweep.S11Data[i].im};
        s21[i] = {sweep.S21Data[i].re, sweep.S21Data[i].im};
    }
    laStatus->setText(QStringLiteral("%1 measured at %2 points").arg(name).arg(m_hz.size()));
    return true;
}

// Only passes the request on. Measure is still waiting in RunIfIdle and clears m_measuring itself
// once that returns.
void TPcCalWizard::CancelMeasuring()
{
    m_device.CancelSweep();
}

bool TPcCalWizard::ChooseKit(int index)
{
    if (index == 0) {
        m_kit = TCalKit();
        return true;
    }
    if (index < 1 || index > m_kitNames.size())
        return false;
    // Read into a local kit first, so a failure cannot leave m_kit half changed.
    TCalKit kit;
    std::string error;
    if (!KitFromSettingsText(iniText(), IniFileName(), m_kitNames[index - 1].toStdString(), kit, &error)) {
        say(QString::fromStdString(error));
        return false;
    }
    m_kit = kit;
    return true;
}

bool TPcCalWizard::UseKitFile(const std::string& fileName)
{
    TCalKit kit;
    std::string error;
    if (!LoadKitFile(fileName, kit, &error)) {
        say(QString::fromStdString(error));
        return false;
    }
    m_kit = kit;
    return true;
}

void TPcCalWizard::kitChosen(int index)
{
    bool ok = false;
    if (index == cbKit->count() - 1) {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("kit file"));
        // A dismissed file dialog gives an empty name and counts as no choice, without a message.
        ok = !file.isEmpty() && UseKitFile(file.toStdString());
    } else {
        ok = ChooseKit(index);
    }
    // a kit that did not read leaves the one in force, and the list shows it
    if (ok)
        m_kitIndex = index;
    cbKit->setCurrentIndex(m_kitIndex);
}

// Checks what is measured, then solves before writing, so a set that cannot be solved leaves no
// file behind.
bool TPcCalWizard::Finish()
{
    for (Standard s : {Short, Open, Load}) {
        if (!Measured(s)) {
            say(QStringLiteral("the %1 is not measured yet").arg(QString::fromLatin1(kStandardNames[size_t(s)])));
            return false;
        }
    }
    if (Measured(Isolation) && !Measured(Thru)) {
        say(QStringLiteral("isolation corrects S21 only with a thru: measure the thru too"));
        return false;
    }
    TCalFile cal;
    cal.hz = m_hz;
    cal.shortRaw = m_raw11[Short];
    cal.openRaw = m_raw11[Open];
    cal.loadRaw = m_raw11[Load];
    // Without a thru, the S21 model and its data stay as TCalFile sets them up. Isolation is
    // optional even with a thru.
    if (Measured(Thru)) {
        cal.s21 = TS21Model::Enhanced;
        cal.thru11 = m_raw11[Thru];
        cal.thru21 = m_raw21[Thru];
        if (Measured(Isolation))
            cal.isolation = m_raw21[Isolation];
    }
    cal.kit = m_kit;
    TErrorTerms terms;
    std::string error;
    // The terms are not used further: solving proves the set usable, while the file and the signal
    // carry the raw standards and the kit.
    if (!SolveErrorTerms(cal, terms, &error)) {
        say(QString::fromStdString(error));
        return false;
    }
    const std::filesystem::path folder = CalibrationFolder();
    std::error_code ec;
    // The error_code form does not throw. A folder that could not be made shows up as a failed
    // write below.
    std::filesystem::create_directories(folder, ec);
    // front() and back() need a non-empty grid. The checks above ensure it, since a measured slot
    // has as many points as m_hz. The time keeps apart calibrations of the same sweep saved in
    // different seconds.
    const std::string name = "pc-" + IntText(std::llround(m_hz.front())) + "-" + IntText(std::llround(m_hz.back()))
                             + "-" + IntText(m_hz.size()) + "-"
                             + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString()
                             + ".cal";
    const std::string file = (folder / name).string();
    if (!WriteCalFile(file, cal, &error)) {
        say(QStringLiteral("calibration not saved: ") + QString::fromStdString(error));
        return false;
    }
    m_saved = QString::fromStdString(file);
    // Sent while the dialog is still open; accept then ends it.
    emit calibrationMade(cal, m_saved);
    accept();
    return true;
}

// The text stays in the status line after the message box is closed. Progress and success are
// written to the label directly, without a box.
void TPcCalWizard::say(const QString& text)
{
    laStatus->setText(text);
    m_ui.MessageDlg(text.toStdString(), DlgKind::Warning, DlgButton::OK);
}
