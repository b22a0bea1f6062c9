#pragma once
// The file menu's commands: save and open the native data file, export
// Touchstone. The main window owns one object of this class and supplies, as
// hooks, what happens on its screen after a file was opened.
#include "data/sweep.h"

#include <QObject>
#include <QString>

#include <functional>

class QFileDialog;
class QWidget;
class TfrmComment;

// What the main window does for the file commands. An empty hook is skipped.
struct TFileCommandHooks {
    // The plot pane holder: axes of pane 1 (S11) or 2 (S21), curves of a pane, repaint both.
    std::function<void(int pane, const QString& name, double minX, double maxX, double minMagnitude,
                       double maxMagnitude, double minPhase, double maxPhase)>
        SetAxes;
    std::function<void(int pane, int count, const TVNADataFld& data)> PlotPane;
    std::function<void()> RepaintPanes;
    // The third panel of StatusBar1; the whole text, "file comment: ..." included.
    std::function<void(const QString& text)> SetCommentPanel;
    // edStartF and edStopF, already formatted.
    std::function<void(const QString& start, const QString& stop)> SetFrequencyFields;
    // The Smith chart: its range in hertz and point count, then SetSmithData with S11.
    std::function<void(float startFreq, float stopFreq, int pointCount)> SetSmithRange;
    std::function<void(const TVNADataFld& s11)> SetSmithData;
    // A failed open or save: the message box with a title and the text.
    std::function<void(const QString& title, const QString& text)> ShowError;
    // Something the user should know about a command that succeeded.
    std::function<void(const QString& text)> ShowNote;
    // After an opened sweep is on the screen.
    std::function<void()> SweepShown;
    // A question with yes and cancel, asked before a file the user named is
    // replaced; true goes on. Without it the file is replaced.
    std::function<bool(const QString& question)> Confirm;
};

// The question before name is replaced; empty when there is no such file.
QString ReplaceQuestion(const QString& name);

class TFileCommands : public QObject {
    Q_OBJECT
public:
    // sweep is the main window's record; the dialogs are children of dialogParent.
    // commentWindow may be null, which saves with an empty comment.
    TFileCommands(TSweepRecord& sweep, TfrmComment* commentWindow, TFileCommandHooks hooks, QWidget* dialogParent);

    // Filter "nanoVNA Data(*.EXT)" (any letter case) and "all Files (*.*)", default
    // extension, the program's directory, titles "open" and "save", and in each
    // dialog the name last chosen in it.
    void PrepareFileDialogs(const QString& ext);

    void save1Click();
    void open1Click();
    void exportS1PClick();
    void exportS2PClick();
    // Shows the sweep record as it is now, as after an open: axes, curves,
    // the comment panel's whole text, frequency fields and Smith chart.
    void ShowOpenedSweep(const QString& commentPanel);

    QFileDialog* OpenDialog1;
    QFileDialog* SaveDialog1;

    // True when name may be written: it does not exist, or the user agreed to replace it.
    bool MayWrite(const QString& name);

    // Shows a prepared dialog and returns the chosen file, or an empty name when
    // the user cancels. Tests put their own step here.
    std::function<QString(QFileDialog* dialog)> ExecuteDialog;
    TFileCommandHooks Hooks;

private:
    QString chooseFile(QFileDialog* dialog, QString& lastChosen);
    void exportTouchstone(const QString& ext, int ports);
    void showError(const QString& text);

    TSweepRecord& m_sweep;
    TfrmComment* m_commentWindow;
    QString m_lastOpened;
    QString m_lastSaved;
};

