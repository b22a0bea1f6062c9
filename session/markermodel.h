#pragma once
// The markers as a table for item views: each marker's readouts, then with a
// delta base each other marker's difference from it, and a last row "new"
// whose frequency places the next marker. A frequency typed into a marker's
// own row moves it. Filled again, when asked, after each change of the markers.
#include "session/markers.h"

#include <QAbstractTableModel>

#include <functional>
#include <string>
#include <vector>

class TMarkerModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The MHz column, the one a frequency is typed into.
    static constexpr int kFrequencyColumn = 1;

    explicit TMarkerModel(TMarkers& markers, QObject* parent = nullptr);

    // The separator of the numbers shown; the locale's, where the window says so.
    std::function<char()> DecimalSeparator;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A frequency typed into the MHz column; false, with the reason in LastError, when it is refused.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Fills the cells from the markers now (a view about to show them all).
    void Update();
    // A cell's text as the readouts give it; the row count less one is the "new" row.
    const std::string& Text(int row, int column) const;
    bool Editable(int row, int column) const;
    // The marker a row belongs to; -1 for the "new" row.
    int RowMarker(int row) const;
    // The row of the selected marker's own readouts; -1 when none is selected.
    int SelectedRow() const;
    // What a frequency cell of row is called in a message ("M2 frequency").
    QString FieldName(int row) const;
    // A typed frequency a marker can take: one parseFrequency reads, within the
    // sweep when there is one; false after saying why in why.
    bool TakeFrequency(const QString& typed, double& hz, QString* why) const;
    // Row's marker to hz, or a new one from the "new" row; false when all are in use.
    bool Put(int row, double hz);
    const QString& LastError() const { return m_error; }

private:
    void fill() const;
    void ensure() const
    {
        if (m_stale)
            fill();
    }
    char separator() const { return DecimalSeparator ? DecimalSeparator() : '.'; }

    TMarkers& m_markers;
    // the cells as last filled, with the markers they belong to; filled on demand
    mutable bool m_stale = true;
    mutable std::vector<std::vector<std::string>> m_cells;
    mutable std::vector<int> m_owners;
    mutable std::vector<bool> m_own;
    mutable bool m_room = true;
    std::vector<std::string> m_titles;
    QString m_error;
};
