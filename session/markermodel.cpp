/*
 * Presents the markers to Qt views as a table of text cells, filled only when somebody asks for
 * them. A change of the markers resets the model and marks the cells stale; the next reader calls
 * ensure(), which fills them all at once. Edits never touch the cells: setData() checks the typed
 * text with TakeFrequency() and hands the frequency to the markers through Put(), and their
 * changed() signal brings the new text back by the same reset.
 */
#include "session/markermodel.h"

#include "analysis/limit.h"
#include "analysis/numtext.h"
#include "analysis/table.h"
#include "data/numfmt.h"

#include <algorithm>

namespace {

// Text() returns a reference, so a cell out of range needs a string that outlives the call.
const std::string kNothing;

}   // namespace

// The markers are held by reference and must outlive the model. The titles are read once, so the
// number of columns stays fixed.
TMarkerModel::TMarkerModel(TMarkers& markers, QObject* parent)
    : QAbstractTableModel(parent), m_markers(markers), m_titles(markerColumnTitles(TableFormat::Text))
{
    setObjectName(QStringLiteral("markerModel"));
    connect(&m_markers, &TMarkers::changed, this, [this] {
        beginResetModel();
        // Set before endResetModel(), because views ask for rows and cells as soon as the reset
        // ends and must not get the old ones.
        m_stale = true;
        endResetModel();
    });
}

// Fills even when the cells are not stale, and sends no model signal.
void TMarkerModel::Update()
{
    fill();
}

void TMarkerModel::fill() const
{
    m_stale = false;
    const char sep = separator();
    const std::vector<MarkerRow> rows = m_markers.Rows();
    // Row r here must be row r of Rows(): both list the markers' own rows first, then the
    // differences, in marker order.
    m_owners = m_markers.RowMarkers();
    int used = 0;
    for (int m = 0; m < TMarkers::kCount; ++m)
        used += m_markers.Used(m) ? 1 : 0;
    m_room = used < TMarkers::kCount;
    m_cells.resize(rows.size() + 1);
    m_own.assign(rows.size() + 1, false);
    for (size_t r = 0; r < rows.size(); ++r) {
        m_cells[r] = markerCells(rows[r], TableFormat::Text, sep);
        // A difference row is labelled like "M2-M1", a marker's own row like "M2", so the hyphen
        // tells them apart. The extra last row stays false from the assign above.
        m_own[r] = rows[r].label.find('-') == std::string::npos;
    }
    // the last row places a new marker at the frequency typed into it
    std::vector<std::string>& last = m_cells.back();
    last.assign(m_titles.size(), std::string());
    last[0] = "new";
}

int TMarkerModel::rowCount(const QModelIndex& parent) const
{
    // A table has no rows below a cell, and Qt asks for them with a valid parent.
    if (parent.isValid())
        return 0;
    ensure();
    return int(m_cells.size());
}

int TMarkerModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_titles.size());
}

// The reference holds only until the next fill.
const std::string& TMarkerModel::Text(int row, int column) const
{
    ensure();
    if (row < 0 || size_t(row) >= m_cells.size() || column < 0 || size_t(column) >= m_cells[size_t(row)].size())
        return kNothing;
    return m_cells[size_t(row)][size_t(column)];
}

// With M1 as delta base and M2 placed, the rows are M1, M2, M2-M1 and new: rows 0, 1 and 3 take a
// frequency, row 2 does not. With all markers in use the last row is closed as well.
bool TMarkerModel::Editable(int row, int column) const
{
    ensure();
    if (column != kFrequencyColumn || row < 0 || size_t(row) >= m_cells.size())
        return false;
    return size_t(row) + 1 == m_cells.size() ? m_room : bool(m_own[size_t(row)]);
}

// m_owners is one shorter than m_cells, which gives the "new" row its -1. A difference row returns
// the marker it is taken for, not the base.
int TMarkerModel::RowMarker(int row) const
{
    ensure();
    return row >= 0 && size_t(row) < m_owners.size() ? m_owners[size_t(row)] : -1;
}

int TMarkerModel::SelectedRow() const
{
    ensure();
    // A difference row has the same owner as the marker's own row, so m_own has to be tested too.
    // The selection is read from the markers each time, since a mere change of selection does not
    // make the cells stale.
    for (size_t r = 0; r < m_owners.size(); ++r)
        if (m_own[r] && m_owners[r] == m_markers.Selected())
            return int(r);
    return -1;
}

QVariant TMarkerModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return QString::fromStdString(Text(index.row(), index.column()));
    case Qt::TextAlignmentRole:
        return int(index.column() > 0 ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignLeft | Qt::AlignVCenter));
    default: return {};
    }
}

QVariant TMarkerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || size_t(section) >= m_titles.size())
        return {};
    return QString::fromStdString(m_titles[size_t(section)]);
}

Qt::ItemFlags TMarkerModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (Editable(index.row(), index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

QString TMarkerModel::FieldName(int row) const
{
    const int m = RowMarker(row);
    return m >= 0 ? TMarkers::Label(m) + QStringLiteral(" frequency") : QStringLiteral("new marker frequency");
}

bool TMarkerModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !Editable(index.row(), index.column()))
        return false;
    const QString typed = value.toString().trimmed();
    double hz = 0.0;
    QString why;
    if (!TakeFrequency(typed, hz, &why)) {
        m_error = FieldName(index.row()) + QLatin1Char(' ') + why;
        return false;
    }
    // A successful Put() has already reset the model through changed(), so no dataChanged() is
    // sent and index is out of date from here on.
    if (!Put(index.row(), hz)) {
        m_error = QStringLiteral("All %1 markers are in use.").arg(TMarkers::kCount);
        return false;
    }
    // A call turned away for its role or cell leaves the previous error standing.
    m_error.clear();
    return true;
}

// A row without a marker places a new one, and a difference row would move its marker: only
// Editable() in setData() keeps such rows out.
bool TMarkerModel::Put(int row, double hz)
{
    const int m = RowMarker(row);
    if (m >= 0) {
        m_markers.Move(m, hz);
        return true;
    }
    return m_markers.Place(hz) >= 0;
}

// why must not be null, as it is written without a test. hz is set only on success.
bool TMarkerModel::TakeFrequency(const QString& typed, double& hz, QString* why) const
{
    std::string error;
    double f = 0.0;
    if (!parseFrequency(typed.toStdString(), f, &error)) {
        *why = QString::fromStdString(error);
        return false;
    }
    const std::vector<double>& grid = m_markers.Frequencies();
    if (!grid.empty()) {
        // half a step of slack: the end points of a grid in single precision
        const double lo = std::min(grid.front(), grid.back()), hi = std::max(grid.front(), grid.back());
        // A grid of 201 points from 1 to 3 MHz has steps of 10 kHz, hence 5 kHz of slack: 3.004
        // MHz passes, 3.006 MHz is refused. A single point allows none.
        const double slack = grid.size() > 1 ? 0.5 * (hi - lo) / double(grid.size() - 1) : 0.0;
        if (f < lo - slack || f > hi + slack) {
            const char sep = separator();
            // to the hertz, without the zeros after it
            const auto mhz = [sep](double v) {
                QString t = QString::fromStdString(mhzText(v, sep));
                // Looking for the separator protects whole numbers: "10.500" becomes "10.5", while
                // "100.000" becomes "100" and stops there.
                while (t.contains(QChar(sep)) && (t.endsWith('0') || t.endsWith(QChar(sep))))
                    t.chop(1);
                return t;
            };
            *why = QStringLiteral("\"%1\" (%2 MHz) lies outside the sweep, %3 to %4 MHz: a marker stands within it")
                       .arg(typed, mhz(f), mhz(lo), mhz(hi));
            // a number alone is MHz: hertz typed without their unit land far above any sweep
            double number = 0.0;
            // The comma is replaced in a copy, so the message still quotes the text as typed.
            if (ParseDecimal(QString(typed).replace(QLatin1Char(','), QLatin1Char('.')).toStdString(), '.', number))
                *why += QStringLiteral("; a number alone is MHz, hertz need their unit: %1Hz").arg(typed);
            return false;
        }
    }
    hz = f;
    return true;
}
