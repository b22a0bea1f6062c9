#pragma once
// The file menu's commands for other tools: standard Touchstone out and in,
// and the spreadsheet table, of the document's sweep. An opened Touchstone file
// becomes its measured sweep through the file commands, as an opened data file does.
#include "data/sweep.h"

#include <QObject>
#include <QString>

#include <functional>
#include <string>

class QAction;
class QFileDialog;
class QMenu;
class QWidget;
class TFileCommands;
class TSweepDocument;

class TExchangeCommands : public QObject {
    Q_OBJECT
public:
    // files is asked for on first use, since the main window makes it late.
    TExchangeCommands(TSweepDocument& document, std::function<TFileCommands&()> files, QWidget* dialogParent);

    // Puts the entries into the menu before `before` (at the end when null).
    void Install(QMenu* fileMenu, QAction* before);

    void exportTouchstoneClick();
    void openTouchstoneClick();
    void exportCsvClick();

    QAction* exportTouchstone = nullptr;
    QAction* openTouchstone = nullptr;
    QAction* exportCsv = nullptr;

    // Made on first use; the same for every command, each keeping its own last name.
    QFileDialog* OpenDialog();
    QFileDialog* SaveDialog();

    // As in the file commands: shows a prepared dialog, returns the chosen name
    // or an empty one for cancel. Tests put their own step here.
    std::function<QString(QFileDialog* dialog)> ExecuteDialog;
    // The moment named in written Touchstone files.
    std::function<std::string()> Now;

private:
    QString choose(QFileDialog* dialog, const QString& title, const QStringList& filters, const QString& suffix,
                   QString& last);
    void showError(const QString& text);
    QString askPair(int ports);

    TSweepDocument& m_document;
    std::function<TFileCommands&()> m_files;
    QWidget* m_dialogParent;
    QFileDialog* m_openDialog = nullptr;
    QFileDialog* m_saveDialog = nullptr;
    QString m_lastTouchstoneOut;
    QString m_lastTouchstoneIn;
    QString m_lastTable;
};
