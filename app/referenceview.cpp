/*
 * Shows stored or loaded reference traces beside the sweep, or the sweep minus one of them. The
 * menu actions and the references dialog only change the document's TReferences; drawing follows
 * from the document's changed signal, which runs Refresh. Refresh hands the extra curves to the
 * chart and the panes and, with a difference chosen, draws the panes itself. While the window has
 * no chart or panes yet, Refresh only notes that it is waiting, and an event filter on the window
 * runs it again once they exist.
 */
#include "app/referenceview.h"

#include "analysis/display.h"
#include "plots/displaychoices.h"
#include "app/mainwindow.h"
#include "session/references.h"
#include "plots/plotfeed.h"
#include "plots/xybase.h"
#include "session/sweepdocument.h"
#include "smith/smithchart.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// the difference's dB axis when no value is finite (a zero reference everywhere)
// and the ranges both panes share while it is shown
constexpr double kDifferenceDb = 40.0;
// Half a turn either way, so the phase axis spans the full 360 degrees.
constexpr double kDifferenceDeg = 180.0;

}   // namespace

TfrmReferences::TfrmReferences(TReferences& refs, QWidget* parent) : QDialog(parent), m_refs(refs)
{
    setObjectName(QStringLiteral("frmReferences"));
    setWindowTitle(QStringLiteral("references"));
    lbReferences = new QListWidget;
    lbReferences->setObjectName(QStringLiteral("lbReferences"));
    btRemove = new QPushButton(QStringLiteral("&remove"));
    btRemove->setObjectName(QStringLiteral("btRemove"));
    // Return in the list must not remove anything (a dialog's first button takes Return otherwise)
    btRemove->setAutoDefault(false);
    cbDifference = new QComboBox;
    cbDifference->setObjectName(QStringLiteral("cbDifference"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(lbReferences, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("panes show the sweep minus")), 1, 0);
    grid->addWidget(cbDifference, 1, 1);
    grid->addWidget(btRemove, 2, 1);

    // itemChanged also fires when Fill sets names and ticks; m_filling keeps those from being
    // written back as if the user had made them. The list row is the index of the reference.
    connect(lbReferences, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!m_filling)
            m_refs.SetShown(lbReferences->row(item), item->checkState() == Qt::Checked);
    });
    connect(btRemove, &QPushButton::clicked, this, &TfrmReferences::removeClick);
    // Entry 0 is "nothing", so the index less one is the reference: entry 0 gives -1, no
    // difference, and entry 2 gives reference 1. Fill adds the one again when it selects the
    // entry.
    connect(cbDifference, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_filling)
            m_refs.SetDifferenceFrom(i - 1);
    });
    connect(&m_refs, &TReferences::changed, this, &TfrmReferences::Fill);
    Fill();
}

// Removes the selected reference. The row is -1 when nothing is selected, and then nothing
// happens. The question is put only for a stored sweep, and only if Confirm is set; answering no
// leaves both list and file alone.
void TfrmReferences::removeClick()
{
    const int row = lbReferences->currentRow();
    if (row < 0 || row >= m_refs.Count())
        return;
    // a loaded file stays where it is; only a stored sweep's own file is deleted
    const TReference& r = m_refs.At(row);
    if (r.stored && Confirm
        && !Confirm(QStringLiteral("Remove the reference \"%1\"?\nIts file is deleted: %2").arg(r.name, r.file)))
        return;
    m_refs.Remove(row);
}

// Rebuilds the list and the difference choice from m_refs, which is the only source of both. It
// runs on each changed signal, so also after edits made in this dialog. The early m_filling must
// be taken back at the end, or later clicks would be ignored.
void TfrmReferences::Fill()
{
    m_filling = true;
    // Read before clear(), which drops the selection.
    const int row = lbReferences->currentRow();
    lbReferences->clear();
    cbDifference->clear();
    cbDifference->addItem(QStringLiteral("nothing"));
    for (int i = 0; i < m_refs.Count(); ++i) {
        const TReference& r = m_refs.At(i);
        auto* item = new QListWidgetItem(r.name, lbReferences);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(r.shown ? Qt::Checked : Qt::Unchecked);
        item->setForeground(QColor(TReferences::Color(i)));
        item->setToolTip(r.file);
        cbDifference->addItem(r.name);
    }
    // Kept within the rows that are left: with the last of three removed, row 2 becomes min(2, 1)
    // = 1. With no reference left the result is -1, which selects nothing; with no earlier
    // selection the first row is taken.
    lbReferences->setCurrentRow(std::min(std::max(row, 0), m_refs.Count() - 1));
    cbDifference->setCurrentIndex(m_refs.DifferenceFrom() + 1);
    btRemove->setEnabled(m_refs.Count() > 0);
    m_filling = false;
}

// The window is the parent and deletes this object. The document and its references are held by
// reference, so they must live as long as this does.
TReferenceView::TReferenceView(TfrmMain& window, TSweepDocument& document)
    : QObject(&window), m_window(window), m_document(document), m_refs(document.References())
{
    setObjectName(QStringLiteral("referenceView"));
    storeReference = new QAction(QStringLiteral("store as reference"), this);
    storeReference->setObjectName(QStringLiteral("storeReference"));
    loadReference = new QAction(QStringLiteral("load reference…"), this);
    loadReference->setObjectName(QStringLiteral("loadReference"));
    references = new QAction(QStringLiteral("references…"), this);
    references->setObjectName(QStringLiteral("references"));
    connect(storeReference, &QAction::triggered, this, &TReferenceView::storeReferenceClick);
    connect(loadReference, &QAction::triggered, this, &TReferenceView::loadReferenceClick);
    connect(references, &QAction::triggered, this, [this] {
        Window()->show();
        Window()->raise();
    });
    connect(&m_document, &TSweepDocument::changed, this, &TReferenceView::Refresh);
    // the panes and the chart are made when the window is first shown: a
    // refresh before then is done once they are there
    m_window.installEventFilter(this);
    // The default runs the dialog modally and gives an empty name when it is cancelled, which
    // loadReferenceClick takes as nothing chosen. Being a member, it can be replaced by a function
    // that picks a name without showing anything.
    ExecuteDialog = [](QFileDialog* dialog) {
        if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
            return QString();
        return dialog->selectedFiles().constFirst();
    };
}

// Watches the main window until a first event finds both the chart and the panes in place, then
// takes itself off and has the postponed Refresh done. Events are only observed: each one goes on
// to the base class.
bool TReferenceView::eventFilter(QObject* watched, QEvent* event)
{
    // only events of a shown window: one being destroyed must not be reached into
    const QEvent::Type t = event->type();
    const bool shown = t == QEvent::Show || t == QEvent::Paint || t == QEvent::UpdateRequest
                       || t == QEvent::WindowActivate || t == QEvent::ActivationChange;
    if (m_waiting && shown && watched == &m_window && m_window.Chart() && m_window.frmXYBase) {
        m_waiting = false;
        m_window.removeEventFilter(this);
        // Left to the event loop, so that the window finishes handling the present event before
        // anything is drawn.
        QTimer::singleShot(0, this, &TReferenceView::Refresh);
    }
    return QObject::eventFilter(watched, event);
}

void TReferenceView::Install(QMenu* viewMenu)
{
    viewMenu->addSeparator();
    viewMenu->addActions({storeReference, loadReference, references});
}

// Made on first use and then kept, so the same dialog comes back each time. It belongs to the main
// window, which also asks its confirmation questions.
TfrmReferences* TReferenceView::Window()
{
    if (!m_dialog) {
        m_dialog = new TfrmReferences(m_refs, &m_window);
        m_dialog->Confirm = [this](const QString& question) { return m_window.Confirm(question); };
    }
    return m_dialog;
}

void TReferenceView::storeReferenceClick()
{
    QString error;
    if (!m_refs.Store(m_document.Sweep(), &error) && ShowError)
        ShowError(error);
}

// The file dialog is made once and kept, so the folder and filter last used are still there next
// time.
void TReferenceView::loadReferenceClick()
{
    if (!m_open) {
        m_open = new QFileDialog(&m_window);
        m_open->setObjectName(QStringLiteral("ReferenceDialog"));
        m_open->setWindowTitle(QStringLiteral("load reference"));
        m_open->setAcceptMode(QFileDialog::AcceptOpen);
        // AnyFile also lets through a typed name that does not exist; what becomes of it is left
        // to Load and its error text.
        m_open->setFileMode(QFileDialog::AnyFile);
        m_open->setNameFilters(
            {QStringLiteral("sweeps (*.csv *.CSV *.s1p *.s2p *.S1P *.S2P)"), QStringLiteral("all Files (*)")});
        m_open->setDirectory(QCoreApplication::applicationDirPath());
    }
    m_open->selectFile(m_last);
    const QString name = ExecuteDialog ? ExecuteDialog(m_open) : QString();
    if (name.isEmpty())
        return;
    // Remembered before loading, so a file that fails to load is offered again as well.
    m_last = name;
    QString error;
    if (!m_refs.Load(name, &error) && ShowError)
        ShowError(error);
}

// Brings the chart and the panes in line with the references and the chosen difference. The traces
// are worked out first, but nothing is handed over unless both chart and panes exist. The chart
// gets its references in either case; the panes are drawn here only for a difference.
void TReferenceView::Refresh()
{
    TfrmXYBase* xy = m_window.frmXYBase;
    TSmithChart* chart = m_window.Chart();
    const int base = m_refs.DifferenceFrom();
    const TDisplaySettings& display = m_document.Display();
    // beside a difference the panes have other axes: the references stay on the chart only
    std::vector<TSmithTrace> smith = ReferenceSmithTraces(m_refs, display);
    std::array<std::vector<TPlotTrace>, 2> panes = ReferencePaneTraces(m_refs, display);
    // until the window is first shown there is nothing to draw on
    m_waiting = !chart || !xy;
    if (m_waiting)
        return;
    chart->SetExtraTraces(std::move(smith));
    // Done once, on the first refresh after the difference was switched off; m_differenceShown
    // spares the ordinary refreshes this extra plot.
    if (base < 0 && m_differenceShown) {
        // the sweep itself again, on its usual axes
        m_differenceShown = false;
        for (int pane : {1, 2})
            xy->SetExtraTraces(pane, {});
        m_window.PlotSweep();
    }
    // Panes count from 1, the array from 0.
    for (int pane : {1, 2})
        xy->SetExtraTraces(pane, std::move(panes[size_t(pane - 1)]));
    if (base < 0)
        return;
    m_differenceShown = true;
    // both with the electrical delay taken out, as the panes show them otherwise
    const TSweepRecord& sweep = m_document.Shown();
    const TReference& ref = m_refs.At(base);
    for (int pane : {1, 2}) {
        const QString trace = pane == 1 ? QStringLiteral("S11") : QStringLiteral("S21");
        std::vector<double> mhz, dbValues;
        std::vector<float> db, deg;
        // S21 needs both the sweep and the reference to have it. Otherwise the curves stay empty
        // and pane 2 keeps only its title and axes.
        if (pane == 1 || (sweep.HasS21 && ref.sweep.HasS21)) {
            const std::vector<TraceDifference> d = m_refs.Difference(sweep, base, pane, display.DelaySeconds());
            // Point i of the difference takes the frequency of point i of the sweep. The dB values
            // are kept twice: as double for fitting the range, as float for drawing.
            for (size_t i = 0; i < d.size(); ++i) {
                mhz.push_back(SweepPointHz(sweep, int(i)) / kMHz);
                dbValues.push_back(d[i].db);
                db.push_back(float(d[i].db));
                deg.push_back(float(d[i].deg));
            }
        }
        // the dB axis fitted to the difference: a fraction of a dB stays readable
        TPaneView view;
        view.set = true;
        view.title = QStringLiteral("mag [dB]");
        // fitRange takes a span of curves; this makes a span of one without copying the values.
        if (!fitRange(std::span(&dbValues, 1), view.min, view.max)) {
            view.min = -kDifferenceDb;
            view.max = kDifferenceDb;
        }
        view.phiMin = -kDifferenceDeg;
        view.phiMax = kDifferenceDeg;
        // the ranges both panes share stay those of a difference; each pane's view has its own
        xy->StoreAxes(pane, trace + QStringLiteral(" - ") + ref.name, float(SweepPointHz(sweep, 0) / kMHz),
                      float(SweepPointHz(sweep, sweep.Points() - 1) / kMHz), float(-kDifferenceDb),
                      float(kDifferenceDb), float(-kDifferenceDeg), float(kDifferenceDeg));
        xy->SetPaneView(pane, std::move(view));
        xy->DrawSweepCurves(pane, mhz, db, deg);
    }
}
