#pragma once
// What the view menu's analysis windows share (filter analysis, resonances): a
// table of what the shown sweep says, read anew at each sweep while the window
// is open (a closed one costs the cycle nothing and reads the sweep when it
// opens), "copy as text", a line for what was refused or not found, and its
// checkable entry in the view menu. Nothing goes into the settings file before
// the window is used.
#include "app/windowplace.h"

#include <string>
#include <vector>

class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class TSweepDocument;
struct TSweepRecord;

class TAnalysisWindow : public TPlacedWindow {
    Q_OBJECT
public:
    // section names the settings file's section and outlives the window.
    TAnalysisWindow(TSweepDocument& document, const char* section, const QString& title, QWidget* parent);
    // Makes the controls on first showing.
    void setVisible(bool visible) override;

    // Appends the checkable entry (object name menuName) to the view menu and
    // opens the window where it was left open.
    void Install(QMenu* view1, const QString& text, const char* menuName);

    // What "copy as text" puts on the clipboard.
    virtual std::string Text() const = 0;

    // These exist once the window has been shown.
    QTableWidget* twTable = nullptr;
    QPushButton* btCopy = nullptr;
    QLabel* laMessage = nullptr;   // why the table is empty
    QLabel* laError = nullptr;     // what was refused, until something is taken
    QAction* entry = nullptr;

protected:
    // Its own controls, into the row above the table (before "copy as text").
    virtual void BuildControls(QHBoxLayout* row) = 0;
    // Reads the sweep and fills the table; null before the first sweep.
    virtual void Analyse(const TSweepRecord* shown) = 0;
    // Reads the document's shown sweep again: at once while open, else when it opens.
    void Update();
    // The table as rows of cells, the first one the header; the first column
    // (and with unitLast the last) to the left, the numbers to the right.
    void FillTable(const std::vector<std::vector<std::string>>& rows, bool unitLast = false);
    // The line under the table; hidden when empty.
    void Say(const QString& text);
    // A refusal in red under it, until Taken().
    void Refuse(const QString& text);
    void Taken();
    TSweepDocument& Document() const { return m_document; }

    void Opened() override;

private:
    TSweepDocument& m_document;
    bool m_dirty = true;
};
