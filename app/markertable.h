#pragma once
// The markers window: every marker's readouts (and differences from the delta
// base) as the marker model gives them, the search markers, a frequency typed
// in moves a marker, Ctrl+C copies the tables as text, "save as CSV…", and the
// named marker sets. It remembers in the settings file whether it was open and where.
#include "app/windowplace.h"

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class TMarkerModel;
class TMarkers;

class TMarkerTable : public TPlacedWindow {
    Q_OBJECT
public:
    // model is the markers' table (the sweep document's); without one the window makes its own.
    explicit TMarkerTable(TMarkers& markers, QWidget* parent = nullptr, TMarkerModel* model = nullptr);

    // Whether the settings file says it was left open: the start makes it only then.
    static bool StoredOpen();

    // Both tables as aligned text, as Ctrl+C copies them.
    std::string Text() const;
    // Both tables as CSV into path; false after saying why in error.
    bool SaveCsv(const QString& path, QString* error = nullptr) const;

    // Asks for a file name; tests replace it.
    std::function<QString()> AskCsvName;
    // Asks for a set name; tests replace it.
    std::function<QString()> AskSetName;

    QTableWidget* twMarkers = nullptr;
    QTableWidget* twSearch = nullptr;
    QLabel* laBandNote = nullptr;   // why the search gives no -3 dB band, when it does not
    QComboBox* cbDelta = nullptr;
    QComboBox* cbSets = nullptr;
    QPushButton* btSaveCsv = nullptr;
    QPushButton* btSaveSet = nullptr;
    QPushButton* btLoadSet = nullptr;
    QPushButton* btDeleteSet = nullptr;

protected:
    void Opened() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void fillSearch();
    // Sets a cell's text, making the item where there is none; true when the text is wider than its column.
    bool setCell(int row, int column, const std::string& text, bool editable);
    void fillSets();
    void cellEdited(int row, int column);
    void saveCsvClick();
    void saveSetClick();
    void loadSetClick();
    void deleteSetClick();
    void report(const QString& text);

    TMarkers& m_markers;
    TMarkerModel* m_model;
    bool m_filling = false;
    bool m_dirty = true;
    int m_searchSweep = -1;   // the sweep the search table shows
};
