/*
 * Saves, opens and exports the document's sweep through two file dialogs that live as long as
 * their parent. A command prepares the dialogs, lets ExecuteDialog return a name, asks MayWrite()
 * before writing, and then calls the reader or writer with the name in file system bytes. Opened
 * sweeps enter the document through TakeOpenedSweep() alone, which other commands may call too.
 * Messages and questions go out through Hooks, any of which may be empty.
 */
#include "app/filecommands.h"

#include "smith/smithchart.h"

#include "app/commentdialog.h"
#include "data/datafile.h"
#include "data/numfmt.h"
#include "data/sweeptable.h"
#include "data/touchstone.h"
#include "session/sweepdocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>

namespace {

std::string fileSystemName(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}

// Our own files hold UTF-8; a comment typed into an older program is single-byte text.
QString commentText(const std::string& bytes)
{
    // Text that is not valid UTF-8 is read again as Latin-1, where every byte is a character, so
    // this second reading cannot fail. For instance, byte E9 followed by a space is an error in
    // UTF-8 and becomes é and a space.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(QByteArray::fromStdString(bytes));
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

QStringList dataFilters(const QString& ext)
{
    // Linux names are case-sensitive, the extension in the filter is not meant to be.
    QStringList patterns{QStringLiteral("*.") + ext};
    // For "CSV" the upper-case form is already in the list and only the lower-case one is added,
    // giving "nanoVNA Data(*.CSV *.csv)"; a mixed-case extension ends up with three patterns.
    for (const QString& other : {ext.toUpper(), ext.toLower()})
        if (!patterns.contains(QStringLiteral("*.") + other))
            patterns << QStringLiteral("*.") + other;
    return {QStringLiteral("nanoVNA Data(") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'),
            QStringLiteral("all Files (*.*)")};
}

}   // namespace

QString ReplaceQuestion(const QString& name)
{
    // exists() follows a link to its target, so a link whose target is gone counts as absent;
    // isSymLink() is what still finds it.
    const QFileInfo file(name);
    // a dangling link is replaced as well: the question names it
    if (!file.exists() && !file.isSymLink())
        return {};
    return QStringLiteral("%1 exists already.\nReplace it?").arg(QDir::toNativeSeparators(file.absoluteFilePath()));
}

TFileCommands::TFileCommands(TSweepDocument& document, TfrmComment* commentWindow, TFileCommandHooks hooks,
                             QWidget* dialogParent)
    : QObject(dialogParent), Hooks(std::move(hooks)), m_document(document), m_commentWindow(commentWindow)
{
    OpenDialog1 = new QFileDialog(dialogParent);
    OpenDialog1->setObjectName("OpenDialog1");
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    // a name that does not exist is accepted here and refused by the reader
    OpenDialog1->setFileMode(QFileDialog::AnyFile);

    SaveDialog1 = new QFileDialog(dialogParent);
    SaveDialog1->setObjectName("SaveDialog1");
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    // MayWrite() asks instead, through the Confirm hook, so that the question is put once and also
    // covers names that did not come from this dialog.
    SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite);

    ExecuteDialog = [](QFileDialog* dialog) {
        if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
            return QString();
        return dialog->selectedFiles().constFirst();
    };
}

void TFileCommands::PrepareFileDialogs(const QString& ext)
{
    const QStringList filters = dataFilters(ext);
    const QString programDir = QCoreApplication::applicationDirPath();
    // Both dialogs are prepared whichever one is about to be shown. The last names are held by
    // reference, so each pass reads the member itself; m_lastSaved serves the save command and
    // both exports.
    const struct {
        QFileDialog* dialog;
        const char* title;
        const QString& last;
    } dialogs[] = {{OpenDialog1, "open", m_lastOpened}, {SaveDialog1, "save", m_lastSaved}};
    for (const auto& d : dialogs) {
        d.dialog->setWindowTitle(QString::fromLatin1(d.title));
        d.dialog->setNameFilters(filters);
        d.dialog->selectNameFilter(filters.constFirst());
        d.dialog->setDefaultSuffix(ext);
        d.dialog->setDirectory(programDir);
        // as on the original platform, a proposed name with a folder opens in that folder
        d.dialog->selectFile(d.last);
    }
}

// The name is remembered as soon as it is chosen, before any replace question, so a name the user
// then declines to replace is still proposed next time.
QString TFileCommands::chooseFile(QFileDialog* dialog, QString& lastChosen)
{
    const QString name = ExecuteDialog ? ExecuteDialog(dialog) : QString();
    if (!name.isEmpty())
        lastChosen = name;
    return name;
}

bool TFileCommands::MayWrite(const QString& name)
{
    const QString question = ReplaceQuestion(name);
    // Read from left to right: no existing file means no question, a missing Confirm hook means
    // yes, and only then does the user's answer decide.
    return question.isEmpty() || !Hooks.Confirm || Hooks.Confirm(question);
}

void TFileCommands::showError(const QString& text)
{
    if (Hooks.ShowError)
        Hooks.ShowError(QCoreApplication::applicationName(), text);
}

void TFileCommands::save1Click()
{
    PrepareFileDialogs(QStringLiteral("CSV"));
    const QString name = chooseFile(SaveDialog1, m_lastSaved);
    // Asked before the comment, so that a user who declines to replace the file has not typed a
    // comment for nothing.
    if (name.isEmpty() || !MayWrite(name))
        return;
    // OK or Cancel, the file is saved; Cancel has emptied the comment
    QString comment;
    if (m_commentWindow)
        m_commentWindow->AskComment(comment);
    std::string error;
    // Fetched after the dialogs have closed, since the document can change while they are open;
    // what is written is the sweep held at this moment. The comment goes out as UTF-8, which
    // commentText() tries first on reading.
    const TSweepRecord& sweep = m_document.Sweep();
    // The note about the missing trace belongs to the else branch, so it appears only after a
    // successful write and never together with an error.
    if (!WriteDataFile(fileSystemName(name), sweep, comment.toStdString(), &error))
        showError(QString::fromLocal8Bit(error));
    else if (!sweep.HasS21 && Hooks.ShowNote)
        // a data file always carries both traces
        Hooks.ShowNote(
            QStringLiteral("%1 has no S21 trace: the file holds zeros in its place.").arg(QFileInfo(name).fileName()));
}

void TFileCommands::open1Click()
{
    PrepareFileDialogs(QStringLiteral("CSV"));
    const QString name = chooseFile(OpenDialog1, m_lastOpened);
    if (!name.isEmpty())
        OpenFile(name);
}

void TFileCommands::OpenFile(const QString& name)
{
    // The native format is tried first. Only a failure that names a line leads to a second try as
    // a table; any other failure is reported as it stands.
    const TDataFileResult file = LoadDataFile(fileSystemName(name), LocaleDecimalSeparator());
    if (!file.ok) {
        // the table of export CSV opens as the sweep it was written from
        TSweepTableResult table = file.lineNumber > 0 ? LoadSweepTable(fileSystemName(name)) : TSweepTableResult{};
        // Three outcomes: a file that is no table gets the first reader's error, a table with a
        // fault gets the table reader's own error, and a good table is taken like a data file.
        if (!table.isTable) {
            showError(QString::fromLocal8Bit(file.errorText));
        } else if (!table.ok) {
            showError(QString::fromLocal8Bit(table.errorText));
        } else {
            TakeOpenedSweep(std::move(table.sweep), QStringLiteral("table: ") + QFileInfo(name).fileName());
            emit fileUsed(name);
        }
        return;
    }
    // Filled completely before it is moved on, so the document never holds a half-read sweep.
    TSweepRecord sweep;
    CommitDataFile(file, sweep);
    TakeOpenedSweep(std::move(sweep), QStringLiteral("file comment: ") + commentText(file.comment));
    // Emitted after the document has the sweep, and on success only, so a file that failed to open
    // is not announced as used.
    emit fileUsed(name);
}

void TFileCommands::TakeOpenedSweep(TSweepRecord sweep, const QString& commentPanel)
{
    m_document.SetMeasured(std::move(sweep), TSweepOrigin::File, commentPanel);
}

void TFileCommands::exportS1PClick()
{
    exportTouchstone(QStringLiteral("S1P"), 1);
}

void TFileCommands::exportS2PClick()
{
    exportTouchstone(QStringLiteral("S2P"), 2);
}

// Shared by both export commands. The number of ports comes from the command, not from the chosen
// name as in TExchangeCommands::exportTouchstoneClick(), and the numbers are written with the
// locale's decimal separator.
void TFileCommands::exportTouchstone(const QString& ext, int ports)
{
    PrepareFileDialogs(ext);
    const QString name = chooseFile(SaveDialog1, m_lastSaved);
    if (name.isEmpty() || !MayWrite(name))
        return;
    std::string error;
    if (!WriteTouchstone(ports, fileSystemName(name), m_document.Sweep(), LocaleDecimalSeparator(), &error))
        showError(QString::fromLocal8Bit(error));
}
