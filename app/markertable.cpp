/*
 * Shows the markers and the results of the marker search in two tables and turns typing, keys and
 * buttons into calls on the shared TMarkers object. Data flows one way: the markers announce a
 * change, refresh() lets the model update and copies its texts into the cells, and user input goes
 * back to the markers instead of straight into the tables. Two flags steer this. m_filling marks
 * cell changes made by the program, so that they are not taken for typing, and m_dirty remembers a
 * refresh that was put off, which Opened() makes up for. Copying and CSV saving format the
 * markers' data anew and do not read the cells.
 */
#include "app/markertable.h"

#include "analysis/limit.h"
#include "analysis/numtext.h"
#include "analysis/table.h"
#include "session/markermodel.h"
#include "session/markers.h"
#include "data/fileio.h"
#include "data/numfmt.h"
#include "data/settings.h"
#include "smith/smithchart.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Passed both to the base window and to StoredOpen(), so the place and the open state are looked
// up under the same section.
const char* const kSection = "markers";

// Makes an item whose flags are built from nothing, because a new QTableWidgetItem is editable by
// default. The table it is put into takes ownership.
QTableWidgetItem* cell(const std::string& text, bool editable, bool right)
{
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable)
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    item->setTextAlignment(right ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignLeft | Qt::AlignVCenter));
    return item;
}

// A table that says when one of its cells is being typed in.
class TMarkerGrid : public QTableWidget {
public:
    using QTableWidget::QTableWidget;
    // state() is protected in the item view, which is the reason for having this subclass.
    bool Editing() const { return state() == EditingState; }
};

bool editing(const QTableWidget* table)
{
    // The cast is unchecked: it holds only for twMarkers, which the constructor makes as a
    // TMarkerGrid. twSearch is a plain QTableWidget and must not be passed here.
    return static_cast<const TMarkerGrid*>(table)->Editing();
}

}   // namespace

// A model made here is a child of the window and is deleted with it; one handed in is only pointed
// to and must outlive the window, as must the markers.
TMarkerTable::TMarkerTable(TMarkers& markers, QWidget* parent, TMarkerModel* model)
    : TPlacedWindow(kSection, QSize(200, 120), parent), m_markers(markers),
      m_model(model ? model : new TMarkerModel(markers, this))
{
    // A separator already set on a shared model is left alone, since others may be using that
    // model.
    if (!m_model->DecimalSeparator)
        m_model->DecimalSeparator = [] { return LocaleDecimalSeparator(); };
    setObjectName("frmMarkers");
    setWindowTitle(QStringLiteral("markers"));

    twMarkers = new TMarkerGrid(this);
    twMarkers->setObjectName("twMarkers");
    twMarkers->setColumnCount(m_model->columnCount());
    QStringList headers;
    for (int c = 0; c < m_model->columnCount(); ++c)
        headers << m_model->headerData(c, Qt::Horizontal).toString();
    twMarkers->setHorizontalHeaderLabels(headers);
    twMarkers->verticalHeader()->hide();
    twMarkers->setSelectionBehavior(QAbstractItemView::SelectRows);
    twMarkers->setSelectionMode(QAbstractItemView::SingleSelection);
    twMarkers->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                               | QAbstractItemView::AnyKeyPressed);
    // The filter sees key presses before the table does, which lets eventFilter() take over
    // copying and the marker keys.
    twMarkers->installEventFilter(this);

    twSearch = new QTableWidget(this);
    twSearch->setObjectName("twSearch");
    twSearch->setColumnCount(3);
    twSearch->setHorizontalHeaderLabels({QStringLiteral("search"), QStringLiteral("MHz"), QStringLiteral("value")});
    twSearch->verticalHeader()->hide();
    twSearch->setEditTriggers(QAbstractItemView::NoEditTriggers);
    twSearch->installEventFilter(this);

    cbDelta = new QComboBox(this);
    cbDelta->setObjectName("cbDelta");
    // Each entry carries its marker number as data, with -1 for no base. Entry 0 is taken by that
    // choice, so marker 2 sits at index 3; read the data, not the index.
    cbDelta->addItem(QStringLiteral("no delta base"), -1);
    for (int m = 0; m < TMarkers::kCount; ++m)
        cbDelta->addItem(QStringLiteral("delta to %1").arg(TMarkers::Label(m)), m);
    cbSets = new QComboBox(this);
    cbSets->setObjectName("cbSets");
    cbSets->setMinimumContentsLength(12);
    btSaveCsv = new QPushButton(QStringLiteral("save as CSV…"), this);
    btSaveSet = new QPushButton(QStringLiteral("save set…"), this);
    btLoadSet = new QPushButton(QStringLiteral("load set"), this);
    btDeleteSet = new QPushButton(QStringLiteral("delete set"), this);
    laBandNote = new QLabel(this);
    laBandNote->setObjectName("laBandNote");
    laBandNote->setWordWrap(true);
    laBandNote->hide();
    auto* laMessage = new QLabel(this);
    laMessage->setObjectName("laMessage");
    laMessage->setWordWrap(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cbDelta);
    buttons->addWidget(btSaveCsv);
    buttons->addStretch();
    buttons->addWidget(new QLabel(QStringLiteral("marker sets:"), this));
    for (QWidget* w : {static_cast<QWidget*>(cbSets), static_cast<QWidget*>(btLoadSet),
                       static_cast<QWidget*>(btSaveSet), static_cast<QWidget*>(btDeleteSet)})
        buttons->addWidget(w);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(twMarkers, 3);
    layout->addWidget(twSearch, 2);
    layout->addWidget(laBandNote);
    layout->addWidget(laMessage);
    resize(1000, 420);

    AskCsvName = [this] {
        return QFileDialog::getSaveFileName(this, QStringLiteral("save markers as CSV"), QString(),
                                            QStringLiteral("CSV (*.csv)"));
    };
    // The chosen set's name is offered as the default. Cancelling gives a null string, which
    // saveSetClick() treats like a blank name.
    AskSetName = [this] {
        return QInputDialog::getText(this, QStringLiteral("save marker set"), QStringLiteral("name:"),
                                     QLineEdit::Normal, cbSets->currentText());
    };

    connect(&m_markers, &TMarkers::changed, this, &TMarkerTable::refresh);
    connect(twMarkers, &QTableWidget::cellChanged, this, &TMarkerTable::cellEdited);
    // Moving to another row selects its marker. During a refresh the current cell is moved by the
    // program, and the guard keeps that from being sent back as a selection. A row without a
    // marker gives a negative number and selects nothing.
    connect(twMarkers, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (m_filling)
            return;
        const int m = m_model->RowMarker(row);
        if (m >= 0)
            m_markers.Select(m);
    });
    // activated comes only from the user's choice, not from setCurrentIndex(), so refresh() can
    // set the combo without coming back here.
    connect(cbDelta, &QComboBox::activated, this,
            [this](int i) { m_markers.SetDeltaBase(cbDelta->itemData(i).toInt()); });
    connect(btSaveCsv, &QPushButton::clicked, this, &TMarkerTable::saveCsvClick);
    connect(btSaveSet, &QPushButton::clicked, this, &TMarkerTable::saveSetClick);
    connect(btLoadSet, &QPushButton::clicked, this, &TMarkerTable::loadSetClick);
    connect(btDeleteSet, &QPushButton::clicked, this, &TMarkerTable::deleteSetClick);
    fillSets();
}

bool TMarkerTable::StoredOpen()
{
    return TPlacedWindow::StoredOpen(kSection);
}

void TMarkerTable::Opened()
{
    // m_dirty starts as true, so the first opening fills the tables even when no marker has
    // changed.
    if (m_dirty)
        refresh();
}

void TMarkerTable::refresh()
{
    // a hidden table is filled when it is shown; one being typed in after the typing
    if (!isVisible() || editing(twMarkers)) {
        // Changes are not queued up: one flag is enough, because a later refresh reads the whole
        // current state.
        m_dirty = true;
        return;
    }
    m_dirty = false;
    // Must be set before the first cell is touched and cleared after the last: setText() and
    // setCurrentCell() raise the same signals as the user's typing and clicking.
    m_filling = true;
    m_model->Update();
    const int rows = m_model->rowCount();
    // a marker dragged changes a few texts: the items stay, and the columns are
    // measured again only when a text no longer fits its column
    bool wider = twMarkers->rowCount() != rows;
    twMarkers->setRowCount(rows);
    // The |= does not short-circuit, so setCell() runs for every cell even after one has been
    // found too wide. Replacing it with || would leave the remaining cells unfilled.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < twMarkers->columnCount(); ++c)
            wider |= setCell(r, c, m_model->Text(r, c), m_model->Editable(r, c));
    const int selectedRow = m_model->SelectedRow();
    // The current cell is moved only when its row is wrong; otherwise each refresh would pull the
    // user back to the frequency column.
    if (selectedRow >= 0 && twMarkers->currentRow() != selectedRow)
        twMarkers->setCurrentCell(selectedRow, TMarkerModel::kFrequencyColumn);
    if (wider)
        twMarkers->resizeColumnsToContents();
    const int base = m_markers.DeltaBase();
    cbDelta->setCurrentIndex(cbDelta->findData(base));
    // The search table depends on the sweep count alone here, so dragging a marker does not
    // rebuild it. The remembered count starts at -1 to force the first fill.
    if (m_searchSweep != m_markers.SweepCount()) {
        m_searchSweep = m_markers.SweepCount();
        fillSearch();
    }
    m_filling = false;
}

bool TMarkerTable::setCell(int row, int column, const std::string& text, bool editable)
{
    QTableWidgetItem* item = twMarkers->item(row, column);
    if (!item) {
        twMarkers->setItem(row, column, cell(text, editable, column > 0));
    } else {
        const QString t = QString::fromStdString(text);
        if (item->text() != t)
            item->setText(t);
        // Only the editable bit is changed, the item's other flags stay. A row can gain or lose
        // editability between refreshes, so the item cannot simply keep what it was made with.
        const Qt::ItemFlags flags = editable ? (item->flags() | Qt::ItemIsEditable)
                                             : (item->flags() & ~Qt::ItemIsEditable);
        if (flags != item->flags())
            item->setFlags(flags);
    }
    // the item view's text margins, one frame margin and a pixel on each side
    const int margins = 2 * (twMarkers->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, twMarkers) + 1);
    // With a focus margin of 2, margins is 2 * (2 + 1) = 6, so a text 60 pixels wide needs 66 and
    // reports true for a column of 64.
    return twMarkers->fontMetrics().horizontalAdvance(QString::fromStdString(text)) + margins
           > twMarkers->columnWidth(column);
}

// Parses the aligned text instead of the search results themselves, so it depends on the layout of
// formatSearchTable(): a header line first, "MHz" in it, and names parted from the numbers by at
// least two spaces. A change to that layout has to be matched here.
void TMarkerTable::fillSearch()
{
    // the search markers as the copied text shows them, split back into its cells
    const char sep = LocaleDecimalSeparator();
    const std::string aligned = formatSearchTable(m_markers.Search(), TableFormat::Text, sep);
    QStringList lines = QString::fromStdString(aligned).split('\n', Qt::SkipEmptyParts);
    // the reason for a band not given is said below the table
    const QString note = QString::fromStdString(bandNote(m_markers.Search().band));
    // The note has to leave the list before the rows are counted, or it would appear as a search
    // row of its own.
    if (!note.isEmpty())
        lines.removeAll(note);
    laBandNote->setText(note);
    laBandNote->setVisible(!note.isEmpty());
    twSearch->setRowCount(int(lines.size()) - 1);
    // the text lines hold name, MHz and value at fixed places: the header's column ends
    const QString head = lines.value(0);
    // The position just past "MHz" in the header, where the right-aligned frequencies end. With
    // "MHz" starting at 14 this is 17.
    const int mhzEnd = int(head.indexOf(QStringLiteral("MHz"))) + 3;
    for (int r = 1; r < lines.size(); ++r) {
        // Short lines are padded to the header's length, so that cutting at mhzEnd works on them
        // too.
        const QString line = lines[r].leftJustified(head.size());
        // A name may hold single spaces; the first double space ends it. With mhzEnd 17, "peak
        // gain  144.50" gives the name "peak gain" of 9 characters, and the next 8, trimmed, give
        // "144.50".
        const QString name = line.left(mhzEnd).section(QStringLiteral("  "), 0, 0).trimmed();
        const QString mhz = line.mid(name.size(), mhzEnd - name.size()).trimmed();
        const QString value = line.mid(mhzEnd).trimmed();
        // setItem() takes ownership and deletes the item that was there, so fresh items can be put
        // in at each fill.
        twSearch->setItem(r - 1, 0, cell(name.toStdString(), false, false));
        twSearch->setItem(r - 1, 1, cell(mhz.toStdString(), false, true));
        twSearch->setItem(r - 1, 2, cell(value.toStdString(), false, true));
    }
    twSearch->resizeColumnsToContents();
}

void TMarkerTable::fillSets()
{
    // Kept before clear() loses it, so the user's choice survives the refill. If that name is
    // gone, the combo stays on its first entry.
    const QString current = cbSets->currentText();
    cbSets->clear();
    cbSets->addItems(TMarkers::SetNames());
    const int at = cbSets->findText(current);
    if (at >= 0)
        cbSets->setCurrentIndex(at);
    btLoadSet->setEnabled(cbSets->count() > 0);
    btDeleteSet->setEnabled(cbSets->count() > 0);
}

// Handles a typed frequency in two steps: it checks the text now and changes the markers later
// from the event loop. Changing them at once would start a refresh while the cell's editor is
// still open, and refresh() puts itself off in that state.
void TMarkerTable::cellEdited(int row, int column)
{
    if (m_filling || column != TMarkerModel::kFrequencyColumn)
        return;
    const QString typed = twMarkers->item(row, column)->text().trimmed();
    double hz = 0.0;
    QString why;
    if (!typed.isEmpty() && !m_model->TakeFrequency(typed, hz, &why)) {
        report(m_model->FieldName(row) + QLatin1Char(' ') + why);
        // the cell shows the marker's own frequency again
        QMetaObject::invokeMethod(this, &TMarkerTable::refresh, Qt::QueuedConnection);
        return;
    }
    report(QString());
    // Row and text are resolved now and captured by value, because the rows may differ by the time
    // the queued call runs.
    const int m = m_model->RowMarker(row);
    // the edit ends after this signal: the table is filled again once it has
    QMetaObject::invokeMethod(
        this,
        [this, m, typed, hz] {
            // An emptied cell removes no marker; the refill brings the old frequency back. It is
            // called directly because nothing was changed that the markers could announce.
            if (typed.isEmpty()) {
                refresh();
            } else if (m >= 0) {
                m_markers.Move(m, hz);
            } else if (m_markers.Place(hz) < 0) {
                // With no marker free, the typed text would stay in a row that has no marker, so
                // the table is filled again.
                report(QStringLiteral("All %1 markers are in use.").arg(TMarkers::kCount));
                refresh();
            }
        },
        Qt::QueuedConnection);
}

bool TMarkerTable::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || (watched != twMarkers && watched != twSearch))
        return TPlacedWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Either table copies both. Returning true keeps the item view from handling the key itself
    // and replacing the clipboard with the current cell's text.
    if (key->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(QString::fromStdString(Text()));
        return true;
    }
    // While a cell is being edited, the arrows and Delete belong to the text being typed.
    if (watched != twMarkers || editing(twMarkers))
        return false;
    const int m = m_markers.Selected();
    // With nothing selected the key is passed on, so the table's own navigation still works.
    switch (key->key()) {
    case Qt::Key_Delete: m_markers.Remove(m); return m >= 0;
    case Qt::Key_Left:
    case Qt::Key_Right: m_markers.Step(m, key->key() == Qt::Key_Left ? -1 : 1); return m >= 0;
    default: return false;
    }
}

// Reads the markers directly, so the text is current even while the tables wait for a refresh.
std::string TMarkerTable::Text() const
{
    const char sep = LocaleDecimalSeparator();
    const std::vector<MarkerRow> rows = m_markers.Rows();
    return formatMarkerTable(rows, TableFormat::Text, sep) + "\n"
           + formatSearchTable(m_markers.Search(), TableFormat::Text, sep);
}

bool TMarkerTable::SaveCsv(const QString& path, QString* error) const
{
    const std::vector<MarkerRow> rows = m_markers.Rows();
    // No separator is passed, unlike in Text(): the formatters' own default applies to the file,
    // not the one chosen here for the screen.
    const std::string csv = formatMarkerTable(rows, TableFormat::Csv) + "\n"
                            + formatSearchTable(m_markers.Search(), TableFormat::Csv);
    std::string why;
    if (WriteFileAtomically(path.toStdString(), csv, &why))
        return true;
    if (error)
        *error = QString::fromStdString(why);
    return false;
}

void TMarkerTable::saveCsvClick()
{
    const QString path = AskCsvName();
    // An empty path means the dialog was cancelled; the last message stays as it is.
    if (path.isEmpty())
        return;
    QString why;
    report(SaveCsv(path, &why) ? QStringLiteral("saved %1").arg(path) : why);
}

void TMarkerTable::saveSetClick()
{
    const QString name = AskSetName();
    if (name.trimmed().isEmpty())
        return;
    QString why;
    if (!m_markers.SaveSet(name, &why)) {
        report(why);
        return;
    }
    // The list has to be read again first, since a new name can be found in the combo only after
    // that.
    fillSets();
    cbSets->setCurrentIndex(cbSets->findText(name.trimmed()));
    report(QStringLiteral("marker set \"%1\" saved").arg(name.trimmed()));
}

void TMarkerTable::loadSetClick()
{
    QString why;
    // Success clears the message line. The tables are left to the markers' changed signal.
    report(m_markers.LoadSet(cbSets->currentText(), &why) ? QString() : why);
}

void TMarkerTable::deleteSetClick()
{
    m_markers.DeleteSet(cbSets->currentText());
    fillSets();
}

void TMarkerTable::report(const QString& text)
{
    // The label is no member and is found by its object name, so this string must match the one
    // set in the constructor. An empty text clears the message.
    if (auto* label = findChild<QLabel*>("laMessage"))
        label->setText(text);
}
