#pragma once
// The limits window: the set in use as a table (quantity, side, a value or a
// slope, band), saved sets by name, a set's text file in and out, and what a
// failed sweep does.
#include <QDialog>
#include <QString>

#include <functional>
#include <utility>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QPushButton;
class QTableWidget;
class TLimitSets;
struct Limit;

class TfrmLimits : public QDialog {
    Q_OBJECT
public:
    TfrmLimits(TLimitSets& sets, QWidget* parent);
    // The window as the sets are now: table, names, choices.
    void Fill();

    void addClick();
    void removeClick();
    void saveClick();
    void deleteClick();
    void importClick();
    void exportClick();

    QComboBox* cbSet;
    QPushButton* btSave;
    QPushButton* btDelete;
    QTableWidget* twLimits;
    QPushButton* btAdd;
    QPushButton* btRemove;
    QPushButton* btImport;
    QPushButton* btExport;
    QCheckBox* cbCheck;
    QCheckBox* cbBeep;
    QCheckBox* cbStop;
    QLabel* laProblem;   // the first row that does not read, and why

    // The band a new row starts with, in hertz: the sweep's.
    std::function<std::pair<double, double>()> SweepRange;
    std::function<QString(QFileDialog* dialog)> ExecuteDialog;
    std::function<void(const QString& text)> ShowError;

private:
    void addRow(const Limit& limit);
    // The table read as a set; applied only when every row reads.
    void readTable();
    QFileDialog* fileDialog(bool save);

    TLimitSets& m_sets;
    QFileDialog* m_dialog = nullptr;
    bool m_filling = false;
    bool m_applying = false;   // the table's own rows going to the sets
};
