/*
 * Draws the limit lines of the set in use, checks the shown sweep against them and puts the
 * verdict in the status bar. Changes of the sets, of the document and the restored settings all
 * end in refresh(), which redoes lines and verdict together. Its argument separates a new sweep,
 * whose failure may beep and stop automatic mode, from a mere redraw, which stays silent. The
 * status bar label exists only after Install(), so the code allows for its absence.
 */
#include "app/limitlines.h"

#include "app/limitwindow.h"
#include "app/mainwindow.h"
#include "device/measurementcontrol.h"
#include "plots/panelimits.h"
#include "plots/xybase.h"
#include "session/limitsets.h"
#include "session/references.h"
#include "session/sweepdocument.h"
#include "smith/smithchart.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>

TLimitLines::TLimitLines(TfrmMain& window, TSweepDocument& document)
    : QObject(&window), m_window(window), m_document(document), m_sets(new TLimitSets(this))
{
    setObjectName(QStringLiteral("limitLines"));
    limitLines1 = new QAction(QStringLiteral("limit lines…"), this);
    limitLines1->setObjectName(QStringLiteral("limitLines1"));
    connect(limitLines1, &QAction::triggered, this, [this] {
        Window()->show();
        Window()->raise();
    });
    // An edited set judges the sweep already shown again, but without a beep or a stop, since no
    // new measurement has come in.
    connect(m_sets, &TLimitSets::changed, this, [this] { refresh(false); });
    Beep = [] { QApplication::beep(); };
}

void TLimitLines::Install(QMenu* viewMenu, QStatusBar* bar)
{
    // The label starts hidden, and Verdict() takes hidden to mean that there is no verdict; the
    // status bar becomes its owner when it is added.
    viewMenu->addAction(limitLines1);
    laLimits = new QLabel;
    laLimits->setObjectName(QStringLiteral("laLimits"));
    laLimits->hide();
    bar->addPermanentWidget(laLimits);
}

QStringList TLimitLines::Restore()
{
    // The problems are returned at once, while the first drawing waits for the event loop. With no
    // set in use there is nothing to draw.
    const QStringList problems = m_sets->Restore();
    // the panes are there once the window is first shown
    if (m_sets->InUse())
        QTimer::singleShot(0, this, [this] { refresh(false); });
    return problems;
}

TfrmLimits* TLimitLines::Window()
{
    // Made on first use and kept afterwards, with the main window as its parent.
    if (!m_dialog) {
        m_dialog = new TfrmLimits(*m_sets, &m_window);
        m_dialog->ShowError = [this](const QString& text) { m_window.ShowError(text); };
        // Reads the document at each call, so the range follows later sweeps; without points it is
        // 0 to 0.
        m_dialog->SweepRange = [this] {
            const TSweepRecord& s = m_document.Sweep();
            return s.Points() > 0 ? std::pair{SweepPointHz(s, 0), SweepPointHz(s, s.Points() - 1)}
                                  : std::pair{0.0, 0.0};
        };
    }
    return m_dialog;
}

QString TLimitLines::Verdict() const
{
    // isHidden() tells only whether the label itself was hidden. isVisible() would also be false
    // while the main window is not shown, and a valid verdict would be lost.
    return laLimits && !laLimits->isHidden() ? laLimits->text() : QString();
}

void TLimitLines::DocumentChanged(unsigned what)
{
    // Display and reference changes can alter the lines, so they redraw as well, but only the
    // sweep bit makes a failure count as new.
    if (what & (TSweepDocument::SweepChanged | TSweepDocument::DisplayChanged | TSweepDocument::ReferencesChanged))
        refresh((what & TSweepDocument::SweepChanged) != 0);
}

void TLimitLines::refresh(bool newSweep)
{
    const bool inUse = m_sets->InUse();
    const std::vector<Limit>& limits = m_sets->Current().limits;
    if (TfrmXYBase* xy = m_window.frmXYBase) {
        std::array<std::vector<TPlotTrace>, 2> lines;
        if (inUse)
            lines = LimitPaneLines(limits, m_document.Display(), m_document.References().DifferenceFrom() >= 0);
        // Panes are numbered from 1 and the array from 0. With no set in use the vectors are
        // empty, and passing them on takes the old lines away.
        for (int pane : {1, 2})
            xy->SetLimitLines(pane, std::move(lines[size_t(pane - 1)]));
    }
    const TSweepRecord& shown = m_document.Shown();
    if (!inUse || shown.Points() == 0) {
        // Clears the result along with the label, so LastResult() does not keep the verdict of an
        // earlier sweep. The lines were handled above and stay drawn for a set in use even without
        // a sweep.
        m_result = {};
        if (laLimits)
            laLimits->hide();
        return;
    }
    const std::vector<double> hz = SweepFrequencies(shown);
    m_result = checkLimitSet(limits, sweepSpans(shown, hz));
    if (laLimits) {
        // the line holds numbers and no sentence: every point is a decimal one, shown as the screen writes it
        laLimits->setText(QString::fromStdString(limitSetSummary(limits, m_result))
                              .replace(QLatin1Char('.'), QChar(LocaleDecimalSeparator())));
        // a narrow window cuts the line at the status bar's end
        laLimits->setToolTip(laLimits->text());
        laLimits->setStyleSheet(m_result.passed ? QStringLiteral("color: #008000") : QStringLiteral("color: #c00000"));
        laLimits->show();
    }
    if (!newSweep || m_result.passed)
        return;
    // Reached only by a new sweep that failed. Beep and stop are separate settings, and the stop
    // applies only while automatic mode is running.
    if (m_sets->BeepOnFail() && Beep)
        Beep();
    // the user's own stop, as the button and F4 give it
    if (m_sets->StopOnFail() && m_window.Controls && m_window.Controls->AutoMode())
        m_window.Controls->btStopAutoClick();
}
