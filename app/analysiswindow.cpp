/*
 * Keeps a table in step with the document's shown sweep. A change in the document leads to Update,
 * which hands the sweep to the derived window's Analyse; that in turn can use FillTable, Say,
 * Refuse and Taken. While the window is hidden, Update only sets m_dirty, and Opened catches up.
 * The controls are made at the first showing, so nothing may fill or write to them before that.
 */
#include "app/analysiswindow.h"

#include "session/sweepdocument.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TAnalysisWindow::TAnalysisWindow(TSweepDocument& document, const char* section, const QString& title, QWidget* parent)
    : TPlacedWindow(section, QSize(240, 200), parent), m_document(document)
{
    setWindowTitle(title);
    resize(560, 520);
    connect(&document, &TSweepDocument::changed, this, [this](unsigned what) {
        // The document reports its changes as bits; the others do not alter what the table says.
        if (what & (TSweepDocument::SweepChanged | TSweepDocument::DisplayChanged))
            Update();
    });
}

// The controls are made before the base class shows the window, so that they exist when Analyse
// first runs. BuildControls is called here and not in the constructor, where a derived class's
// override could not be reached yet.
void TAnalysisWindow::setVisible(bool visible)
{
    // made when first opened: a program that never opens it starts no later for it
    if (visible && !twTable) {
        twTable = new QTableWidget(this);
        twTable->setObjectName(QStringLiteral("twTable"));
        twTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
        twTable->setSelectionBehavior(QAbstractItemView::SelectRows);
        twTable->setSelectionMode(QAbstractItemView::SingleSelection);
        twTable->verticalHeader()->hide();
        twTable->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
        btCopy = new QPushButton(QStringLiteral("copy as text"), this);
        btCopy->setObjectName(QStringLiteral("btCopy"));
        laMessage = new QLabel(this);
        laMessage->setObjectName(QStringLiteral("laMessage"));
        laMessage->setWordWrap(true);
        laMessage->hide();
        laError = new QLabel(this);
        laError->setObjectName(QStringLiteral("laError"));
        laError->setStyleSheet(QStringLiteral("color: #b00000"));
        laError->setWordWrap(true);
        laError->hide();
        auto* row = new QHBoxLayout;
        BuildControls(row);
        row->addStretch();
        row->addWidget(btCopy);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(row);
        layout->addWidget(twTable, 1);
        layout->addWidget(laMessage);
        layout->addWidget(laError);
        connect(btCopy, &QPushButton::clicked, this,
                [this] { QApplication::clipboard()->setText(QString::fromStdString(Text())); });
        m_dirty = true;
    }
    TPlacedWindow::setVisible(visible);
}

void TAnalysisWindow::Install(QMenu* view1, const QString& text, const char* menuName)
{
    entry = AddMenuEntry(view1, text, menuName);
    // Comes after the entry is made, since it may open the window at once, and with it build the
    // controls.
    Restore();
}

void TAnalysisWindow::Update()
{
    if (!isVisible()) {
        m_dirty = true;
        return;
    }
    m_dirty = false;
    Analyse(m_document.HasSweep() ? &m_document.Shown() : nullptr);
}

void TAnalysisWindow::Opened()
{
    if (m_dirty)
        Update();
}

// Row 0 is the header, so 5 rows of 3 cells give a table of 4 rows and 3 columns. Each row needs
// at least as many cells as the header; no rows at all empty the table.
void TAnalysisWindow::FillTable(const std::vector<std::vector<std::string>>& rows, bool unitLast)
{
    const int columns = rows.empty() ? 0 : int(rows.front().size());
    const int count = rows.empty() ? 0 : int(rows.size()) - 1;
    if (twTable->columnCount() != columns) {
        twTable->setColumnCount(columns);
        if (columns > 0)
            twTable->horizontalHeader()->setSectionResizeMode(columns - 1, QHeaderView::Stretch);
    }
    QStringList header;
    for (int c = 0; c < columns; ++c)
        header << QString::fromStdString(rows.front()[size_t(c)]);
    twTable->setHorizontalHeaderLabels(header);
    // Has to be read before setRowCount, after which the two counts would be equal.
    const bool reshaped = twTable->rowCount() != count;
    twTable->setRowCount(count);
    // a sweep after the other changes the texts only
    for (int r = 0; r < count; ++r)
        for (int c = 0; c < columns; ++c) {
            const QString text = QString::fromStdString(rows[size_t(r) + 1][size_t(c)]);
            if (QTableWidgetItem* item = twTable->item(r, c)) {
                if (item->text() != text)
                    item->setText(text);
                continue;
            }
            auto* item = new QTableWidgetItem(text);
            if (c > 0 && !(unitLast && c == columns - 1))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table owns the item from here on; later calls find it and change its text,
            // leaving its alignment alone.
            twTable->setItem(r, c, item);
        }
    // fitted when the rows change, so that the columns do not jump with each sweep's digits
    if (reshaped)
        for (int c = 0; c + 1 < columns; ++c)
            twTable->resizeColumnToContents(c);
}

void TAnalysisWindow::Say(const QString& text)
{
    laMessage->setText(text);
    laMessage->setVisible(!text.isEmpty());
}

// Update does not clear this line, so a refusal stays readable while new sweeps come in.
void TAnalysisWindow::Refuse(const QString& text)
{
    laError->setText(text);
    laError->show();
}

void TAnalysisWindow::Taken()
{
    laError->hide();
}
