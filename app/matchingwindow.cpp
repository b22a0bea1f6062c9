/*
 * Works out matching networks for the load at one marker and draws the effect of the chosen one on
 * the chart. Each change of the markers, the marker choice or the target leads to refresh(), which
 * reads the load from the current sweep, solves for the networks, fills the list and draws the
 * trace. m_marker, m_target and m_chosen hold the user's choices between refreshes, and
 * m_solutions holds the last result that the list and the trace both index. While the window is
 * hidden it calculates nothing and shows no trace.
 */
#include "app/matchingwindow.h"

#include "analysis/numtext.h"
#include "data/numfmt.h"
#include "data/settings.h"
#include "session/markers.h"
#include "session/sweepdocument.h"
#include "smith/smithchart.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>

#include <cmath>

namespace {

QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

// Ohms on the screen, with its decimal separator.
QString ohmsText(double ohms)
{
    return text(shortestText(ohms, LocaleDecimalSeparator()));
}

// A target as the user typed it, with either separator; false for anything but ohms above 0.
bool parseOhms(QString typed, double& ohms)
{
    // A comma is read as the decimal separator, not as grouping: "50,5" is 50.5 and "1,000" is 1.
    typed = typed.trimmed();
    typed.replace(QLatin1Char(','), QLatin1Char('.'));
    return ParseDecimal(typed.toStdString(), '.', ohms) && ohms > 0.0 && std::isfinite(ohms);
}

constexpr const char* kSection = "matching";

}   // namespace

TMatchingWindow::TMatchingWindow(TSweepDocument& document, QWidget* parent)
    : TPlacedWindow(kSection, QSize(320, 220), parent), m_document(document)
{
    // a target typed in an earlier run; the file holds one only once the user typed it
    double kept = 0.0;
    // Text that does not parse leaves m_target at its initial value, so the window starts with a
    // usable target either way.
    if (parseOhms(QString::fromStdString(ReadIniString(kSection, "target", "")), kept))
        m_target = kept;
    setObjectName(QStringLiteral("frmMatching"));
    setWindowTitle(QStringLiteral("matching network"));
    resize(520, 300);
    cbMarker = new QComboBox(this);
    cbMarker->setObjectName(QStringLiteral("cbMarker"));
    edTarget = new QLineEdit(ohmsText(m_target), this);
    edTarget->setObjectName(QStringLiteral("edTarget"));
    edTarget->setMaximumWidth(90);
    laLoad = new QLabel(this);
    laLoad->setObjectName(QStringLiteral("laLoad"));
    lbNetworks = new QListWidget(this);
    lbNetworks->setObjectName(QStringLiteral("lbNetworks"));
    // Row 0 is "none" for the whole life of the list, so network n is shown in row n + 1. The
    // connection is made further down, so selecting the row here does not call Choose().
    lbNetworks->addItem(QStringLiteral("none"));
    lbNetworks->setCurrentRow(0);
    laNote = new QLabel(this);
    laNote->setObjectName(QStringLiteral("laNote"));
    laNote->setWordWrap(true);
    laNote->hide();
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("at marker"), this), 0, 0);
    grid->addWidget(cbMarker, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("to (Ω)"), this), 0, 2);
    grid->addWidget(edTarget, 0, 3);
    grid->setColumnStretch(4, 1);
    grid->addWidget(laLoad, 1, 0, 1, 5);
    grid->addWidget(lbNetworks, 2, 0, 1, 5);
    grid->addWidget(laNote, 3, 0, 1, 5);

    connect(cbMarker, &QComboBox::activated, this, [this](int row) { ChooseMarker(cbMarker->itemData(row).toInt()); });
    connect(edTarget, &QLineEdit::editingFinished, this, &TMatchingWindow::targetTyped);
    // Row 0 becomes -1, no network, and row 2 becomes network 1. Rows set by the program are
    // skipped through m_filling.
    connect(lbNetworks, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_filling)
            Choose(row - 1);
    });
    // A closed window computes nothing; it catches up when it opens. The markers take each shown sweep
    // (a new one, or the display's choices) and say so after: one refresh, on the sweep they stand on.
    connect(&document.Markers(), &TMarkers::changed, this, &TMatchingWindow::refresh);
}

void TMatchingWindow::Install(QMenu* view1)
{
    entry = view1->addAction(QStringLiteral("matching network…"));
    entry->setObjectName(QStringLiteral("matchingNetwork1"));
    connect(entry, &QAction::triggered, this, [this] {
        show();
        raise();
        activateWindow();
    });
    Restore();
}

// The number is not checked here: fillMarkers() replaces one that is not in use. In a hidden
// window it is only stored until the next opening.
void TMatchingWindow::ChooseMarker(int m)
{
    m_marker = m;
    refresh();
}

// A number outside the current solutions counts as no choice. The guard keeps setCurrentRow() from
// calling this method again, so the trace is drawn once.
void TMatchingWindow::Choose(int network)
{
    m_chosen = network >= 0 && network < int(m_solutions.networks.size()) ? network : -1;
    if (lbNetworks->currentRow() != m_chosen + 1) {
        m_filling = true;
        lbNetworks->setCurrentRow(m_chosen + 1);
        m_filling = false;
    }
    drawTrace();
}

void TMatchingWindow::Opened()
{
    refresh();
}

void TMatchingWindow::hideEvent(QHideEvent* event)
{
    TPlacedWindow::hideEvent(event);
    // Takes the trace off the chart and drops the choice, so the window opens again with "none".
    Choose(-1);
}

void TMatchingWindow::refresh()
{
    if (!isVisible())
        return;
    // Comes first because it settles m_marker, which everything below reads.
    fillMarkers();
    const TMarkers& markers = m_document.Markers();
    const char sep = LocaleDecimalSeparator();
    const int index = markers.Index(m_marker);
    const SweepSpans spans = markers.Spans();
    QString note;
    if (index < 0 || index >= spans.points()) {
        // Without a load the old solutions must go, or the list and the trace would still show
        // them.
        m_solutions = {};
        laLoad->setText(QStringLiteral("no marker: place one on the panes or the chart"));
    } else {
        const TVNASample& g = spans.s11[size_t(index)];
        const Impedance z = impedanceFromReflection(g.re, g.im);
        m_loadHz = spans.hz[size_t(index)];
        // The networks are solved for this one frequency; drawTrace() then applies the chosen one
        // across the whole sweep.
        m_solutions = lNetworks({z.r, z.x}, m_loadHz, m_target);
        laLoad->setText(
            QStringLiteral("%1 at %2 MHz: %3")
                .arg(TMarkers::Label(m_marker), text(mhzText(m_loadHz, sep)), text(loadText({z.r, z.x}, sep))));
        if (m_solutions.need != MatchNeed::Networks)
            note = text(matchNeedText(m_solutions.need));
    }
    // A rejected target is reported above the note on the load and stays through later refreshes
    // until a valid one is typed.
    if (!m_typedError.isEmpty())
        note = note.isEmpty() ? m_typedError : m_typedError + QLatin1Char('\n') + note;
    laNote->setText(note);
    laNote->setVisible(!note.isEmpty());
    // The list has to be filled before the trace is drawn: it drops a choice past the end of the
    // new solutions, which drawTrace() would use as an index.
    fillList();
    drawTrace();
}

void TMatchingWindow::fillMarkers()
{
    const TMarkers& markers = m_document.Markers();
    // The marker chosen earlier is kept while it is in use; after that comes the selected one,
    // then the first in use. With none in use m_marker stays -1 and the combo is empty.
    if (!markers.Used(m_marker))
        m_marker = markers.Used(markers.Selected()) ? markers.Selected() : -1;
    for (int m = 0; m < TMarkers::kCount && m_marker < 0; ++m)
        if (markers.Used(m))
            m_marker = m;
    cbMarker->clear();
    for (int m = 0; m < TMarkers::kCount; ++m)
        if (markers.Used(m)) {
            // The marker number travels as item data, since rows skip unused markers: with 1 and 4
            // in use, row 1 stands for marker 4.
            cbMarker->addItem(TMarkers::Label(m), m);
            if (m == m_marker)
                cbMarker->setCurrentIndex(cbMarker->count() - 1);
        }
}

// Reuses the rows it has: going from 4 networks to 2, the last two rows are removed and deleted,
// since takeItem() gives up ownership, and the others get new texts. The choice is kept by
// position, so it may stand for a different network after a change.
void TMatchingWindow::fillList()
{
    const char sep = LocaleDecimalSeparator();
    const std::vector<LNetwork>& list = m_solutions.networks;
    if (m_chosen >= int(list.size()))
        m_chosen = -1;
    m_filling = true;
    // the rows stay while their number does, so the choice and the scroll stand through each sweep
    while (lbNetworks->count() > int(list.size()) + 1)
        delete lbNetworks->takeItem(lbNetworks->count() - 1);
    for (size_t i = 0; i < list.size(); ++i) {
        const QString row = text(networkRow(i, list[i], sep));
        if (int(i) + 1 < lbNetworks->count())
            lbNetworks->item(int(i) + 1)->setText(row);
        else
            lbNetworks->addItem(row);
    }
    lbNetworks->setCurrentRow(m_chosen + 1);
    m_filling = false;
}

void TMatchingWindow::drawTrace()
{
    TSmithChart* chart = Chart ? Chart() : nullptr;
    if (!chart)
        return;
    // An empty list removes a trace drawn earlier, so this path is also the way to clear the
    // chart.
    if (m_chosen < 0 || !isVisible()) {
        chart->SetMatchedTraces({});
        return;
    }
    const SweepSpans spans = m_document.Markers().Spans();
    // The samples are sized to the number of points beforehand, and both inputs are cut to the
    // same length, so the three match entry by entry.
    TSmithTrace trace{TVNADataFld(size_t(spans.points())), kTraceColor, Qt::SolidLine};
    matchedTrace(m_solutions.networks[size_t(m_chosen)], spans.s11.first(size_t(spans.points())),
                 spans.hz.first(size_t(spans.points())), trace.samples);
    chart->SetMatchedTraces({std::move(trace)});
}

void TMatchingWindow::targetTyped()
{
    double ohms = 0.0;
    if (!parseOhms(edTarget->text(), ohms)) {
        // The typed text stays in the field for correction while the calculation goes on with the
        // old target.
        m_typedError =
            QStringLiteral("the target is a resistance in ohms above 0; %1 Ω still holds").arg(ohmsText(m_target));
    } else {
        m_typedError.clear();
        // Editing also finishes when the field merely loses focus, so an unchanged value is not
        // written. The comparison has to come before m_target takes the new value.
        if (ohms != m_target)
            WriteIniString(kSection, "target", shortestText(ohms));
        m_target = ohms;
    }
    // Needed after a rejected entry too, because refresh() is what shows or removes the message.
    refresh();
}
