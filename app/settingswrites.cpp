/*
 * Makes failed settings writes visible. The constructor registers written() as observer of the INI
 * writes; a failure goes to the log and status bar, or to stderr while the window is hidden. The
 * first failure of a run also queues a message box through a zero timer, which ReportNow() can
 * show early.
 */
#include "app/settingswrites.h"

#include "app/mainwindow.h"
#include "data/settings.h"

#include <QTimer>

#include <cstdio>

TSettingsWrites::TSettingsWrites(TfrmMain& window) : m_window(window)
{
    setObjectName(QStringLiteral("settingsWrites"));
    SetIniWriteObserver([this](const std::string& section, bool ok) { written(section, ok); });
}

TSettingsWrites::~TSettingsWrites()
{
    // The observer holds this, so it is replaced by an empty one before the object goes.
    SetIniWriteObserver({});
}

QString TSettingsWrites::PanelText(const std::string& section, const std::string& error)
{
    return QStringLiteral("settings [%1] not saved: %2")
        .arg(QString::fromStdString(section), QString::fromLocal8Bit(error.c_str()));
}

void TSettingsWrites::written(const std::string& section, bool ok)
{
    const bool wasFailing = m_failing;
    m_failing = !ok;
    if (ok)
        return;
    const QString text = PanelText(section, IniWriteError());
    // after the window has closed (what is saved at the program's end) only the terminal is left
    if (!m_window.isVisible()) {
        std::fprintf(stderr, "velquor: %s\n", text.toLocal8Bit().constData());
        return;
    }
    m_window.Log(text.toStdString());
    m_window.SetStatusText(1, text);
    // A successful write ends a run: fail, fail, ok, fail asks for a box at the first and the last
    // failure, not at the second.
    if (wasFailing || m_boxDue)
        return;
    m_boxDue = true;
    m_boxText = QStringLiteral(
                    "The settings file could not be written:\n%1\n\nWhat was chosen holds until the "
                    "program ends but will not be there at the next start. Further failures are shown "
                    "in the status bar.")
                    .arg(QString::fromLocal8Bit(IniWriteError().c_str()));
    QTimer::singleShot(0, this, &TSettingsWrites::showBox);
}

void TSettingsWrites::ReportNow()
{
    showBox();
}

void TSettingsWrites::showBox()
{
    if (!m_boxDue)
        return;
    // Cleared before the box opens, so the timer still queued after ReportNow() finds nothing to
    // show.
    m_boxDue = false;
    m_window.MessageDlg(m_boxText.toStdString(), DlgKind::Warning, DlgButton::OK);
}
