/*
 * Shows the limit set in use as an editable table and turns edits back into a set. Fill carries
 * the state of TLimitSets to the widgets, and readTable carries the table back as rule text that
 * parseLimit has to accept row by row. Two flags keep these directions apart: m_filling mutes the
 * widgets' signals while the program writes to them, and m_applying keeps the rows standing when
 * changed() arrives during an edit's own hand-over. The buttons work on the same set, so a table
 * with an unreadable row shows more than the set holds.
 */
#include "app/limitwindow.h"

#include "analysis/numtext.h"
#include "data/fileio.h"
#include "session/limitsets.h"
#include "smith/smithchart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <array>

namespace {

// The order is that of the header labels given in the constructor. kColumns is the count, so a new
// column goes before it.
enum Column { kQuantity, kRelation, kFrom, kTo, kStart, kStop, kColumns };

struct QuantityChoice {
    LimitQuantity q;
    const char* text;
};
// A row's combo box index is an index into this array, in addRow as in readTable, so entries can
// be reordered but both must go on using the same array. The texts are for display; the rule text
// takes its word from limitQuantityWord.
constexpr std::array<QuantityChoice, 5> kQuantityChoices{{{LimitQuantity::Vswr, "VSWR"},
                                                          {LimitQuantity::ReturnLoss, "return loss dB"},
                                                          {LimitQuantity::S11, "S11 dB"},
                                                          {LimitQuantity::S21, "S21 dB"},
                                                          {LimitQuantity::GroupDelay, "S21 group delay ns"}}};
// The order is fixed by relationIndex: the upper limits first, and in each pair the strict one
// first. readTable also puts these strings into the rule text as they are, so parseLimit has to
// know them.
constexpr std::array<const char*, 4> kRelations{"<", "<=", ">", ">="};

// Index into kRelations. A lower limit that allows equality gives 2 + 1 = 3, which is ">=".
int relationIndex(const Limit& l)
{
    return (l.below ? 0 : 2) + (l.orEqual ? 1 : 0);
}

// as the screen writes numbers; the rules read either separator
QString numberCell(double v)
{
    return QString::fromStdString(shortestText(v, LocaleDecimalSeparator()));
}

}   // namespace

// The sets are kept by reference and must outlive the window. Signals are connected before the
// closing Fill, which is why Fill has to mute them itself.
TfrmLimits::TfrmLimits(TLimitSets& sets, QWidget* parent) : QDialog(parent), m_sets(sets)
{
    setObjectName(QStringLiteral("frmLimits"));
    setWindowTitle(QStringLiteral("limit lines"));
    const auto button = [this](const char* text, const char* name) {
        // Captions such as "&import…" hold a character outside ASCII, so they are read as UTF-8.
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QLatin1String(name));
        // Return in the table must not press anything
        b->setAutoDefault(false);
        return b;
    };
    cbSet = new QComboBox(this);
    cbSet->setObjectName(QStringLiteral("cbSet"));
    cbSet->setEditable(true);
    // Return on a typed name must not add it to the list, which holds the saved names and is
    // rebuilt by Fill.
    cbSet->setInsertPolicy(QComboBox::NoInsert);
    btSave = button("&save", "btSave");
    btDelete = button("&delete", "btDelete");
    twLimits = new QTableWidget(0, kColumns, this);
    twLimits->setObjectName(QStringLiteral("twLimits"));
    twLimits->setHorizontalHeaderLabels({QStringLiteral("quantity"), QStringLiteral("limit"), QStringLiteral("value"),
                                         QStringLiteral("sloped to"), QStringLiteral("from MHz"),
                                         QStringLiteral("to MHz")});
    twLimits->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    twLimits->verticalHeader()->setVisible(false);
    btAdd = button("&add", "btAdd");
    btRemove = button("&remove", "btRemove");
    btImport = button("&import…", "btImport");
    btExport = button("e&xport…", "btExport");
    cbCheck = new QCheckBox(QStringLiteral("&check each sweep"), this);
    cbCheck->setObjectName(QStringLiteral("cbCheck"));
    cbBeep = new QCheckBox(QStringLiteral("&beep on fail"), this);
    cbBeep->setObjectName(QStringLiteral("cbBeep"));
    cbStop = new QCheckBox(QStringLiteral("s&top automatic on fail"), this);
    cbStop->setObjectName(QStringLiteral("cbStop"));
    laProblem = new QLabel(this);
    laProblem->setObjectName(QStringLiteral("laProblem"));
    laProblem->setWordWrap(true);

    auto* grid = new QGridLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("set"), this));
    top->addWidget(cbSet, 1);
    top->addWidget(btSave);
    top->addWidget(btDelete);
    grid->addLayout(top, 0, 0);
    grid->addWidget(twLimits, 1, 0);
    auto* rows = new QHBoxLayout;
    for (QPushButton* b : {btAdd, btRemove, btImport, btExport})
        rows->addWidget(b);
    rows->addStretch(1);
    grid->addLayout(rows, 2, 0);
    auto* choices = new QHBoxLayout;
    for (QCheckBox* c : {cbCheck, cbBeep, cbStop})
        choices->addWidget(c);
    choices->addStretch(1);
    grid->addLayout(choices, 3, 0);
    grid->addWidget(laProblem, 4, 0);
    resize(620, 320);

    connect(btAdd, &QPushButton::clicked, this, &TfrmLimits::addClick);
    connect(btRemove, &QPushButton::clicked, this, &TfrmLimits::removeClick);
    connect(btSave, &QPushButton::clicked, this, &TfrmLimits::saveClick);
    connect(btDelete, &QPushButton::clicked, this, &TfrmLimits::deleteClick);
    connect(btImport, &QPushButton::clicked, this, &TfrmLimits::importClick);
    connect(btExport, &QPushButton::clicked, this, &TfrmLimits::exportClick);
    connect(cbSet, &QComboBox::activated, this, [this](int i) {
        if (!m_filling)
            m_sets.Choose(cbSet->itemText(i));
    });
    // itemChanged also comes for items the program puts in; readTable drops those by looking at
    // m_filling.
    connect(twLimits, &QTableWidget::itemChanged, this, [this] { readTable(); });
    connect(cbCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_filling)
            m_sets.SetChecking(on);
    });
    connect(cbBeep, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_filling)
            m_sets.SetBeepOnFail(on);
    });
    connect(cbStop, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_filling)
            m_sets.SetStopOnFail(on);
    });
    // Changes made to the sets elsewhere reach the window this way too, not just its own.
    connect(&m_sets, &TLimitSets::changed, this, &TfrmLimits::Fill);
    // The default way to run a file dialog; a caller may put another function here. An empty
    // string means cancelled, and both importClick and exportClick then stop without a message.
    ExecuteDialog = [](QFileDialog* dialog) {
        if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
            return QString();
        return dialog->selectedFiles().constFirst();
    };
    Fill();
}

void TfrmLimits::Fill()
{
    // setChecked below emits toggled when the state changes; without the flag those signals would
    // write the values back into the sets while they are being shown.
    m_filling = true;
    const LimitSet& set = m_sets.Current();
    // the table's own edit stays as typed: its cells are in the middle of their signals
    if (!m_applying) {
        laProblem->clear();
        const int row = twLimits->currentRow();
        twLimits->setRowCount(0);
        for (const Limit& l : set.limits)
            addRow(l);
        // The selection stays on its row number, or moves to the last row when the set got
        // shorter: row 4 with two rows left becomes min(4, 1) = 1. An empty table gives -1, no
        // current cell.
        twLimits->setCurrentCell(std::min(row, twLimits->rowCount() - 1), 0);
    }
    cbSet->clear();
    cbSet->addItems(m_sets.SavedNames());
    // This has to follow addItems: filling an empty combo box selects its first item, whose name
    // would otherwise stand in the field.
    cbSet->setEditText(QString::fromStdString(set.name));
    cbCheck->setChecked(m_sets.Checking());
    cbBeep->setChecked(m_sets.BeepOnFail());
    cbStop->setChecked(m_sets.StopOnFail());
    btRemove->setEnabled(twLimits->rowCount() > 0);
    btDelete->setEnabled(!m_sets.Saved().empty());
    m_filling = false;
}

void TfrmLimits::addRow(const Limit& l)
{
    // The former value is put back at the end instead of false, because Fill calls this in a loop
    // and must stay muted between rows.
    const bool filling = m_filling;
    m_filling = true;
    const int row = twLimits->rowCount();
    twLimits->insertRow(row);
    auto* quantity = new QComboBox(twLimits);
    for (const QuantityChoice& c : kQuantityChoices) {
        quantity->addItem(QString::fromLatin1(c.text));
        if (c.q == l.quantity)
            quantity->setCurrentIndex(quantity->count() - 1);
    }
    auto* relation = new QComboBox(twLimits);
    for (const char* r : kRelations)
        relation->addItem(QString::fromLatin1(r));
    relation->setCurrentIndex(relationIndex(l));
    twLimits->setCellWidget(row, kQuantity, quantity);
    twLimits->setCellWidget(row, kRelation, relation);
    twLimits->setItem(row, kFrom, new QTableWidgetItem(numberCell(l.value)));
    // No end value gives an empty cell, which readTable takes as a flat limit.
    twLimits->setItem(row, kTo, new QTableWidgetItem(l.endValue ? numberCell(*l.endValue) : QString()));
    // The table shows MHz and the set holds hertz: 144e6 becomes 144.
    twLimits->setItem(row, kStart, new QTableWidgetItem(numberCell(l.lowHz / 1e6)));
    twLimits->setItem(row, kStop, new QTableWidgetItem(numberCell(l.highHz / 1e6)));
    // Connected after the first selections are made. The handler reads the whole table and
    // captures no row number, so it stays right when rows above are removed.
    for (QComboBox* box : {quantity, relation})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { readTable(); });
    m_filling = filling;
}

// Takes all rows or none: the first one that does not parse is named in laProblem and the sets
// keep what they had. Correcting that row, or removing it, lets the other pending edits through as
// well.
void TfrmLimits::readTable()
{
    if (m_filling)
        return;
    LimitSet set;
    // The name comes from the set in use, so a name half typed in cbSet does not rename it.
    set.name = m_sets.Current().name;
    for (int row = 0; row < twLimits->rowCount(); ++row) {
        const auto* quantity = qobject_cast<QComboBox*>(twLimits->cellWidget(row, kQuantity));
        const auto* relation = qobject_cast<QComboBox*>(twLimits->cellWidget(row, kRelation));
        const auto cell = [this, row](int column) {
            const QTableWidgetItem* item = twLimits->item(row, column);
            return item ? item->text().trimmed().toStdString() : std::string();
        };
        if (!quantity || !relation)
            continue;
        const std::string to = cell(kTo);
        // Each row is written as a rule and parsed, so the table and limit text obey one grammar.
        // A row "<", 2, 144, 146 gives the quantity's word followed by "<2@144-146"; with 3 in the
        // sloped column it is "<2..3@144-146". An index of -1, nothing selected, is raised to 0 to
        // stay inside the arrays.
        const std::string rule = std::string(limitQuantityWord(
                                     kQuantityChoices[size_t(std::max(quantity->currentIndex(), 0))].q))
                                 + kRelations[size_t(std::max(relation->currentIndex(), 0))] + cell(kFrom)
                                 + (to.empty() ? "" : ".." + to) + "@" + cell(kStart) + "-" + cell(kStop);
        Limit l;
        std::string why;
        if (!parseLimit(rule, l, &why)) {
            laProblem->setText(QStringLiteral("row %1: %2").arg(row + 1).arg(QString::fromStdString(why)));
            return;
        }
        set.limits.push_back(l);
    }
    laProblem->clear();
    btRemove->setEnabled(twLimits->rowCount() > 0);
    // A Fill set off by SetCurrent must not rebuild the rows here, since this call may come from a
    // signal of one of their cells or combo boxes.
    m_applying = true;
    m_sets.SetCurrent(set);
    m_applying = false;
}

void TfrmLimits::addClick()
{
    Limit l;
    l.value = 2.0;
    // Without SweepRange, or with a range starting at zero, the row starts at 144 MHz. A stop not
    // above the start collapses to it, so (0, 0) gives 144 to 144 MHz.
    const std::pair<double, double> band = SweepRange ? SweepRange() : std::pair{0.0, 0.0};
    l.lowHz = band.first > 0.0 ? band.first : 144e6;
    l.highHz = band.second > l.lowHz ? band.second : l.lowHz;
    addRow(l);
    twLimits->setCurrentCell(twLimits->rowCount() - 1, kFrom);
    // addRow muted its own signals, so the new row reaches the sets through this call.
    readTable();
}

void TfrmLimits::removeClick()
{
    const int row = twLimits->currentRow();
    // The current row is -1 when no cell is selected.
    if (row < 0 || row >= twLimits->rowCount())
        return;
    twLimits->removeRow(row);
    // Removing a row sends no itemChanged, so the table is read here.
    readTable();
}

void TfrmLimits::saveClick()
{
    QString error;
    // Save is given just a name, so rows that did not read are not part of what it can store.
    if (!m_sets.Save(cbSet->currentText(), &error) && ShowError)
        ShowError(error);
}

void TfrmLimits::deleteClick()
{
    // The name is taken from the field, with outer spaces dropped and inner runs reduced to one.
    m_sets.Remove(cbSet->currentText().simplified());
}

// One dialog serves both directions and is made at first use. What differs between import and
// export is therefore set again on every call, while the start folder is set once and a folder
// chosen later is not reset.
QFileDialog* TfrmLimits::fileDialog(bool save)
{
    if (!m_dialog) {
        m_dialog = new QFileDialog(this);
        m_dialog->setObjectName(QStringLiteral("LimitsDialog"));
        m_dialog->setNameFilters({QStringLiteral("limit sets (*.limits *.txt)"), QStringLiteral("all Files (*)")});
        m_dialog->setDirectory(QCoreApplication::applicationDirPath());
    }
    m_dialog->setWindowTitle(save ? QStringLiteral("export limit set") : QStringLiteral("import limit set"));
    m_dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    m_dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    m_dialog->setDefaultSuffix(save ? QStringLiteral("limits") : QString());
    return m_dialog;
}

void TfrmLimits::importClick()
{
    const QString name = ExecuteDialog ? ExecuteDialog(fileDialog(false)) : QString();
    if (name.isEmpty())
        return;
    std::string text, why;
    LimitSet set;
    // The file is read into a local set, so a failure leaves the one in use alone. Parsing is
    // skipped when reading fails, and why then tells of the read.
    if (!ReadTextFile(name.toStdString(), text, &why) || !parseLimitLines(text, set.limits, &why)) {
        if (ShowError)
            ShowError(QStringLiteral("%1: %2").arg(name, QString::fromStdString(why)));
        return;
    }
    // Just the last suffix is dropped: "vhf.2m.limits" gives the name "vhf.2m".
    set.name = QFileInfo(name).completeBaseName().toStdString();
    m_sets.SetCurrent(set);
    Fill();   // also when it is the set already in use, over rows that did not read
}

void TfrmLimits::exportClick()
{
    const QString name = ExecuteDialog ? ExecuteDialog(fileDialog(true)) : QString();
    if (name.isEmpty())
        return;
    // A copy, so exporting under the name in the field does not rename the set in use. An empty
    // field keeps the set's own name.
    LimitSet set = m_sets.Current();
    if (!cbSet->currentText().simplified().isEmpty())
        set.name = cbSet->currentText().simplified().toStdString();
    std::string why;
    if (!WriteFileAtomically(name.toStdString(), limitSetText(set), &why) && ShowError)
        ShowError(QString::fromStdString(why));
}
