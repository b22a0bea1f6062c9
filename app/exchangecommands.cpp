/*
 * Runs the exchange entries of the file menu: it writes the document's sweep as Touchstone or CSV,
 * or reads a Touchstone file into the document. Each command gets its name from choose(), which
 * sets up one of two reused dialogs and returns an empty name on cancel. The replace question, the
 * error box, the question for a port pair and the handover of an opened sweep all go through the
 * TFileCommands that m_files returns. The getter is only stored at construction, so it has to work
 * by the time a command runs.
 */
#include "app/exchangecommands.h"

#include "data/buildinfo.h"
#include "app/filecommands.h"
#include "data/stdtouchstone.h"
#include "data/sweeptable.h"
#include "data/touchstoneread.h"
#include "session/sweepdocument.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

namespace {

// The readers and writers take a std::string, so the name is turned into the bytes the file system
// uses; QString::toStdString() alone would give UTF-8 on every platform.
std::string onDisk(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}

QFileDialog* newDialog(QWidget* parent, const char* name, QFileDialog::AcceptMode mode)
{
    auto* dialog = new QFileDialog(parent);
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setAcceptMode(mode);
    // a name that does not exist is refused by the reader, with its reason
    dialog->setFileMode(QFileDialog::AnyFile);
    return dialog;
}

const QStringList kTouchstoneFilters{QStringLiteral("Touchstone (*.s1p *.s2p *.S1P *.S2P)"),
                                     QStringLiteral("all Files (*)")};
// files of any port count and version 2.0 are read
const QStringList kTouchstoneOpenFilters{QStringLiteral("Touchstone (*.s?p *.s??p *.S?P *.S??P *.ts *.TS)"),
                                         QStringLiteral("all Files (*)")};

}   // namespace

TExchangeCommands::TExchangeCommands(TSweepDocument& document, std::function<TFileCommands&()> files,
                                     QWidget* dialogParent)
    : QObject(dialogParent), m_document(document), m_files(std::move(files)), m_dialogParent(dialogParent)
{
    setObjectName(QStringLiteral("exchangeCommands"));
    ExecuteDialog = [](QFileDialog* dialog) {
        // An accepted dialog can still hold no file, and constFirst() needs a non-empty list; both
        // cases return the empty name that means cancel.
        if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
            return QString();
        return dialog->selectedFiles().constFirst();
    };
    Now = [] { return QDateTime::currentDateTime().toString(Qt::ISODate).toStdString(); };

    // The texts end in an ellipsis character outside ASCII, hence fromUtf8. The actions are
    // children of this object and are deleted with it, not with the menu that shows them.
    const auto newAction = [this](const char* name, const char* text) {
        auto* action = new QAction(QString::fromUtf8(text), this);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    exportTouchstone = newAction("exportTouchstone", "export Touchstone…");
    openTouchstone = newAction("openTouchstone", "open Touchstone…");
    exportCsv = newAction("exportCsv", "export CSV…");
}

void TExchangeCommands::Install(QMenu* fileMenu, QAction* before)
{
    fileMenu->insertActions(before, {openTouchstone, exportTouchstone, exportCsv});
}

QFileDialog* TExchangeCommands::OpenDialog()
{
    if (!m_openDialog)
        m_openDialog = newDialog(m_dialogParent, "TouchstoneOpenDialog", QFileDialog::AcceptOpen);
    return m_openDialog;
}

QFileDialog* TExchangeCommands::SaveDialog()
{
    if (!m_saveDialog) {
        m_saveDialog = newDialog(m_dialogParent, "ExchangeSaveDialog", QFileDialog::AcceptSave);
        // The replace question comes from TFileCommands::MayWrite() after the dialog has closed;
        // with the dialog's own question left on, the user would be asked twice.
        m_saveDialog->setOption(QFileDialog::DontConfirmOverwrite);
    }
    return m_saveDialog;
}

QString TExchangeCommands::choose(QFileDialog* dialog, const QString& title, const QStringList& filters,
                                  const QString& suffix, QString& last)
{
    // Everything is set on each call because Touchstone and CSV export share the save dialog, and
    // settings left from one would show up in the other.
    dialog->setWindowTitle(title);
    dialog->setNameFilters(filters);
    dialog->selectNameFilter(filters.constFirst());
    dialog->setDefaultSuffix(suffix);
    dialog->setDirectory(QCoreApplication::applicationDirPath());
    // Must follow setDirectory(): a remembered name with a folder takes the dialog to that folder,
    // while the reverse order would end in the program's directory.
    dialog->selectFile(last);
    const QString name = ExecuteDialog ? ExecuteDialog(dialog) : QString();
    // A cancel keeps the earlier name as the next proposal.
    if (!name.isEmpty())
        last = name;
    return name;
}

void TExchangeCommands::showError(const QString& text)
{
    const TFileCommandHooks& hooks = m_files().Hooks;
    if (hooks.ShowError)
        hooks.ShowError(QCoreApplication::applicationName(), text);
}

void TExchangeCommands::exportTouchstoneClick()
{
    const QString name = choose(SaveDialog(), QStringLiteral("export Touchstone"), kTouchstoneFilters,
                                QStringLiteral("s2p"), m_lastTouchstoneOut);
    if (name.isEmpty())
        return;
    TStandardTouchstone how;
    // The name alone decides what is written: a name ending in .s1p gives one port with S11, .s2p
    // gives two with S11 and S21. Zero stands for any other name, and it is refused before
    // MayWrite(), so nobody is asked to replace a file that would not be written.
    how.ports = TouchstonePorts(onDisk(name));
    if (how.ports == 0) {
        showError(
            QStringLiteral("%1: a Touchstone file is named .s1p (S11) or .s2p (S11 and S21); nothing was written.")
                .arg(name));
        return;
    }
    if (!m_files().MayWrite(name))
        return;
    how.program = "Velquor " + VelquorVersion();
    how.date = Now ? Now() : std::string();
    std::string error;
    if (!WriteStandardTouchstone(onDisk(name), m_document.Sweep(), how, &error))
        showError(QString::fromLocal8Bit(error));
}

void TExchangeCommands::openTouchstoneClick()
{
    const QString name = choose(OpenDialog(), QStringLiteral("open Touchstone"), kTouchstoneOpenFilters, QString(),
                                m_lastTouchstoneIn);
    if (name.isEmpty())
        return;
    TTouchstoneResult file = LoadTouchstone(onDisk(name));
    QString note = QStringLiteral("Touchstone file: ") + QFileInfo(name).fileName();
    // The first load tells how many ports the file has. Up to two need no question; with more, the
    // file is loaded a second time with the chosen pair, and that second result goes through the
    // same check of ok below.
    if (file.ok && file.ports > 2) {
        const QString pair = askPair(file.ports);
        if (pair.isEmpty())
            return;
        TPortPair ports;
        // Only the text is passed here, not the file's port count, so the parse by itself cannot
        // tell that 1,9 does not fit a file of four ports.
        if (!ParsePortPair(pair.toStdString(), ports)) {
            showError(QStringLiteral("%1: \"%2\" is not a pair of ports: I,J, two different ports from 1 to %3; "
                                     "nothing was opened.")
                          .arg(name, pair)
                          .arg(file.ports));
            return;
        }
        file = LoadTouchstone(onDisk(name), ports);
        note += QStringLiteral(", ports %1,%2").arg(ports.i).arg(ports.j);
    }
    if (!file.ok) {
        showError(QString::fromLocal8Bit(file.errorText));
        return;
    }
    // Reached only with a good result, so a cancel or an error leaves the document as it was. This
    // path does not emit fileUsed, unlike TFileCommands::OpenFile().
    m_files().TakeOpenedSweep(std::move(file.sweep), note);
}

// The pair of a file of more ports that becomes S11 and S21; empty: cancelled.
QString TExchangeCommands::askPair(int ports)
{
    const QString initial = QStringLiteral("1,2");
    const TFileCommandHooks& hooks = m_files().Hooks;
    // Without the hook the proposed pair is the answer. As an example of the naming, the answer
    // 3,1 means i = 3 and j = 1, so S11 is taken from S33 and S21 from S13. Trimming makes an
    // answer of blanks count as a cancel.
    if (!hooks.Ask)
        return initial;
    return hooks
        .Ask(QStringLiteral("The file has %1 ports. Which two become S11 and S21 (S11 = Sii, S21 = Sji)? "
                            "I,J:")
                 .arg(ports),
             initial)
        .trimmed();
}

void TExchangeCommands::exportCsvClick()
{
    const QStringList filters{QStringLiteral("table (*.csv *.txt)"), QStringLiteral("all Files (*)")};
    const QString name = choose(SaveDialog(), QStringLiteral("export CSV"), filters, QStringLiteral("csv"),
                                m_lastTable);
    // The order matters: MayWrite() is asked only once there is a name.
    if (name.isEmpty() || !m_files().MayWrite(name))
        return;
    std::string error;
    if (!WriteSweepTable(onDisk(name), m_document.Sweep(), &error))
        showError(QString::fromLocal8Bit(error));
}
