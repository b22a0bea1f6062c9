#pragma once
// The file menu's commands: save and open the native data file, export
// Touchstone. A save writes the document's sweep; an opened file becomes its
// measured sweep, and the windows follow the document.
#include "data/sweep.h"

#include <QObject>
#include <QString>

#include <functional>

class QFileDialog;
class QWidget;
class TfrmComment;
class TSweepDocument;

// What the user is told and asked by the file commands. An empty hook is skipped.
struct TFileCommandHooks {
    // A failed open or save: the message box with a title and the text.
    std::function<void(const QString& title, const QString& text)> ShowError;
    // Something the user should know about a command that succeeded.
    std::function<void(const QString& text)> ShowNote;
    // A question with yes and cancel, asked before a file the user named is
    // replaced; true goes on. Without it the file is replaced.
    std::function<bool(const QString& question)> Confirm;
    // A short typed answer to a question, starting from initial; empty when
    // the user cancels. Without it initial is the answer.
    std::function<QString(const QString& question, const QString& initial)> Ask;
};

// The question before name is replaced; empty when there is no such file.
QString ReplaceQuestion(const QString& name);

class TFileCommands : public QObject {
    Q_OBJECT
public:
    // The dialogs are children of dialogParent. commentWindow may be null,
    // which saves with an empty comment.
    TFileCommands(TSweepDocument& document, TfrmComment* commentWindow, TFileCommandHooks hooks, QWidget* dialogParent);

    // Filter "nanoVNA Data(*.EXT)" (any letter case) and "all Files (*.*)", default
    // extension, the program's directory, titles "open" and "save", and in each
    // dialog the name last chosen in it.
    void PrepareFileDialogs(const QString& ext);

    void save1Click();
    void open1Click();
    // open without the dialog: a recent file
    void OpenFile(const QString& name);
    void exportS1PClick();
    void exportS2PClick();
    // A sweep read from a file into the document; commentPanel is the status
    // bar's whole text for it ("file comment: …").
    void TakeOpenedSweep(TSweepRecord sweep, const QString& commentPanel);

    QFileDialog* OpenDialog1;
    QFileDialog* SaveDialog1;

    // True when name may be written: it does not exist, or the user agreed to replace it.
    bool MayWrite(const QString& name);

    // Shows a prepared dialog and returns the chosen file, or an empty name when
    // the user cancels. Tests put their own step here.
    std::function<QString(QFileDialog* dialog)> ExecuteDialog;
    TFileCommandHooks Hooks;

signals:
    // A data file (or a table taken back) opened: the recent files list follows.
    void fileUsed(const QString& name);

private:
    QString chooseFile(QFileDialog* dialog, QString& lastChosen);
    void exportTouchstone(const QString& ext, int ports);
    void showError(const QString& text);

    TSweepDocument& m_document;
    TfrmComment* m_commentWindow;
    QString m_lastOpened;
    QString m_lastSaved;
};
