/*
 * Turns menu entries and mouse gestures into changes of one TDisplaySettings object, which belongs
 * to the caller and is held by reference. Quantity, unwrapped phase, delay and scale follow one
 * path: a copy is changed, then Apply stores it, writes it, updates the check marks and calls
 * Redraw. Zoom and log frequency skip Redraw and go straight to the attached panes. Install and
 * AttachPanes may come in either order, because menu entries and panes are tested for null before
 * use.
 */
#include "app/displaymenu.h"

#include "app/displaywindows.h"
#include "plots/xybase.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMouseEvent>
#include <QRubberBand>

#include <cmath>

namespace {

constexpr int kMinZoomPixels = 3;   // a shorter drag is a slip, not a span

}   // namespace

// ---- TDisplayMenu ----

TDisplayMenu::TDisplayMenu(QWidget* window, TDisplaySettings& settings)
    : QObject(window), m_window(window), m_settings(settings)
{
    // Replaces whatever the caller's object held with what the settings file says.
    m_settings = TDisplaySettings::Read(&m_unreadable);
    setObjectName(QStringLiteral("displayMenu"));
    // ask calls Execute without testing it, so a replacement must be callable too.
    Execute = [](QDialog* dialog) { return dialog->exec(); };
}

void TDisplayMenu::Install(QMenu* view1)
{
    view1->addSeparator();
    for (int pane : {1, 2}) {
        QMenu* menu = view1->addMenu(pane == 1 ? QStringLiteral("S11 pane shows") : QStringLiteral("S21 pane shows"));
        menu->setObjectName(pane == 1 ? QStringLiteral("s11Menu") : QStringLiteral("s21Menu"));
        (pane == 1 ? s11Menu : s21Menu) = menu;
        // A QActionGroup is exclusive by default, so checking one quantity unchecks the pane's
        // others. The menu owns the group.
        auto* group = new QActionGroup(menu);
        m_group[pane - 1] = group;
        for (const TQuantity* row : quantitiesOnPane(pane)) {
            QAction* a = menu->addAction(QString::fromUtf8(row->menuText));
            a->setObjectName(QString::fromLatin1(paneWord(pane)) + QLatin1String(row->word));
            a->setCheckable(true);
            // check compares this number with the current quantity to find the entry to mark.
            a->setData(int(row->q));
            group->addAction(a);
            // triggered comes from the user's choice and not from setChecked, so check can set the
            // marks without ending up here again. The quantity is captured by value, so the row
            // isn't needed later.
            connect(a, &QAction::triggered, this, [this, pane, q = row->q] { setQuantity(pane, q); });
        }
    }
    unwrapPhase = view1->addAction(QStringLiteral("unwrapped phase"));
    unwrapPhase->setObjectName(QStringLiteral("unwrapPhase"));
    unwrapPhase->setCheckable(true);
    connect(unwrapPhase, &QAction::triggered, this, [this](bool on) {
        TDisplaySettings d = m_settings;
        d.unwrapPhase = on;
        Apply(d);
    });
    electricalDelay = view1->addAction(QStringLiteral("electrical delay…"));
    electricalDelay->setObjectName(QStringLiteral("electricalDelay"));
    connect(electricalDelay, &QAction::triggered, this, &TDisplayMenu::delayClick);
    verticalScale = view1->addAction(QStringLiteral("vertical scale…"));
    verticalScale->setObjectName(QStringLiteral("verticalScale"));
    connect(verticalScale, &QAction::triggered, this, &TDisplayMenu::scaleClick);
    resetZoom = view1->addAction(QStringLiteral("whole sweep (reset zoom)"));
    resetZoom->setObjectName(QStringLiteral("resetZoom"));
    connect(resetZoom, &QAction::triggered, this, &TDisplayMenu::ResetZoom);
    logFrequency = view1->addAction(QStringLiteral("log frequency"));
    logFrequency->setObjectName(QStringLiteral("logFrequency"));
    logFrequency->setCheckable(true);
    // setLog takes both choices, so each entry passes the other's current value along unchanged.
    connect(logFrequency, &QAction::triggered, this, [this](bool on) { setLog(on, m_settings.logSweep); });
    logSweep = view1->addAction(QStringLiteral("log sweep"));
    logSweep->setObjectName(QStringLiteral("logSweep"));
    logSweep->setCheckable(true);
    connect(logSweep, &QAction::triggered, this, [this](bool on) { setLog(m_settings.logFrequency, on); });
    check();
}

// Brings the marks in line with the settings after a change from any side, also one made without
// the menu, such as a zoom by mouse. Before Install there are no entries, hence the null tests.
void TDisplayMenu::check()
{
    for (int i = 0; i < 2; ++i)
        if (m_group[i])
            for (QAction* a : m_group[i]->actions())
                a->setChecked(a->data().toInt() == int(m_settings.quantity[size_t(i)]));
    if (unwrapPhase)
        unwrapPhase->setChecked(m_settings.unwrapPhase);
    if (resetZoom)
        resetZoom->setEnabled(m_settings.zoomed);
    if (logFrequency)
        logFrequency->setChecked(m_settings.logFrequency);
    if (logSweep)
        logSweep->setChecked(m_settings.logSweep);
}

void TDisplayMenu::setLog(bool frequency, bool sweep)
{
    // Has to be compared before the assignment below, after which the two would always be equal.
    const bool sweepChanged = sweep != m_settings.logSweep;
    m_settings.logFrequency = frequency;
    m_settings.logSweep = sweep;
    m_settings.WriteLog();
    check();
    if (sweepChanged && LogSweepChanged)
        LogSweepChanged(sweep);
    // Sent also when just the log sweep changed; the pane then gets the value it already had.
    if (m_xy)
        m_xy->SetLogFrequency(frequency);
}

void TDisplayMenu::setQuantity(int pane, PaneQuantity q)
{
    TDisplaySettings d = m_settings;
    d.quantity[size_t(pane - 1)] = q;
    Apply(d);
}

// The settings are stored before Redraw runs, because what it draws is read from the same object.
void TDisplayMenu::Apply(const TDisplaySettings& d)
{
    m_settings = d;
    m_settings.Write();
    check();
    if (Redraw)
        Redraw();
}

// Made at first use and kept. The main window is its parent and deletes it; later calls return the
// same dialog, which ask fills afresh.
TfrmDelay* TDisplayMenu::DelayWindow()
{
    if (!m_delay)
        m_delay = new TfrmDelay(m_window);
    return m_delay;
}

TfrmScale* TDisplayMenu::ScaleWindow()
{
    if (!m_scale)
        m_scale = new TfrmScale(m_window);
    return m_scale;
}

template <typename Window>
void TDisplayMenu::ask(Window* w)
{
    // Filled before each run, so edits from a cancelled run don't come back.
    w->Fill(m_settings);
    if (Execute(w) != QDialog::Accepted)
        return;
    // The fields go into a copy, and a Take that fails leaves the settings, the file and the
    // picture as they were.
    TDisplaySettings d = m_settings;
    if (w->Take(d))
        Apply(d);
}

void TDisplayMenu::delayClick()
{
    ask(DelayWindow());
}
void TDisplayMenu::scaleClick()
{
    ask(ScaleWindow());
}

void TDisplayMenu::AttachPanes(TfrmXYBase* xy)
{
    // Attaching the same panes again does nothing.
    if (!xy || m_xy == xy)
        return;
    m_xy = xy;
    for (int pane : {1, 2})
        if (QWidget* box = xy->PaintBox(pane)) {
            m_box[pane - 1] = box;
            box->installEventFilter(this);
        }
    // Just a stored zoom or log axis is passed on; when neither is set the panes are left as they
    // are.
    if (m_settings.zoomed)
        xy->SetZoom(true, m_settings.zoomMinMHz, m_settings.zoomMaxMHz);
    if (m_settings.logFrequency)
        xy->SetLogFrequency(true);
}

void TDisplayMenu::ZoomTo(double minMHz, double maxMHz)
{
    // A drag end without a usable frequency, or a span of no width, would leave nothing to show,
    // so the present zoom stays.
    if (!(std::isfinite(minMHz) && std::isfinite(maxMHz)) || minMHz == maxMHz)
        return;
    m_settings.zoomed = true;
    // The ends may come in either order: a leftward drag from 300 to 100 MHz gives 100 to 300.
    m_settings.zoomMinMHz = std::min(minMHz, maxMHz);
    m_settings.zoomMaxMHz = std::max(minMHz, maxMHz);
    m_settings.Write();
    check();
    if (m_xy)
        m_xy->SetZoom(true, m_settings.zoomMinMHz, m_settings.zoomMaxMHz);
}

void TDisplayMenu::ResetZoom()
{
    // Callers needn't ask first: without a zoom, neither the file nor the panes are touched.
    if (!m_settings.zoomed)
        return;
    m_settings.zoomed = false;
    m_settings.Write();
    check();
    if (m_xy)
        m_xy->SetZoom(false);
}

void TDisplayMenu::KeepZoomWithin(double startMHz, double stopMHz)
{
    const double lo = std::min(startMHz, stopMHz), hi = std::max(startMHz, stopMHz);
    // Touching ends count as sharing nothing. For a sweep of 200 to 500 MHz a zoom of 100 to 200
    // is dropped, while 150 to 250 overlaps in part and stays.
    if (m_settings.zoomed && (m_settings.zoomMaxMHz <= lo || m_settings.zoomMinMHz >= hi))
        ResetZoom();
}

// Gives 0 for an object that is no attached paint box; eventFilter lets such events through.
int TDisplayMenu::paneOf(QObject* box) const
{
    for (int pane : {1, 2})
        if (box == m_box[pane - 1])
            return pane;
    return 0;
}

// Returning true keeps the event from the pane, false lets the pane handle it as usual.
bool TDisplayMenu::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    // The cast to QMouseEvent further down is valid because just these four types get past this
    // test.
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove && t != QEvent::MouseButtonRelease
        && t != QEvent::MouseButtonDblClick)
        return false;
    const int pane = paneOf(watched);
    if (pane == 0 || !m_xy)
        return false;
    auto* box = static_cast<QWidget*>(watched);
    const auto* me = static_cast<QMouseEvent*>(event);
    const QPoint pos = me->position().toPoint();
    const QRect area = PanePlotArea(box->size(), m_xy->State(), pane);
    if (t == QEvent::MouseButtonDblClick && me->button() == Qt::LeftButton) {
        // Without a zoom there is nothing to reset, and the double click belongs to the pane.
        if (!m_settings.zoomed)
            return false;
        ResetZoom();
        if (ZoomReset)
            ZoomReset();
        return true;
    }
    if (t == QEvent::MouseButtonPress) {
        // A press without Shift, or with another button, starts no drag and stays with the pane.
        if (me->button() != Qt::LeftButton || !(me->modifiers() & Qt::ShiftModifier))
            return false;
        m_dragBox = watched;
        m_dragFrom = pos;
        // The band is a child of the box it is drawn in, so a drag that starts in the other pane
        // needs a new one.
        if (!m_band || m_band->parentWidget() != box) {
            delete m_band;
            m_band = new QRubberBand(QRubberBand::Rectangle, box);
        }
        // Starts as a line at the pointer, over the full height of the plot area: the drag chooses
        // frequencies, never a vertical range.
        m_band->setGeometry(QRect(QPoint(pos.x(), area.top()), QPoint(pos.x(), area.bottom())));
        m_band->show();
        return true;
    }
    // Moves and releases count just while a drag that began in this box is running.
    if (m_dragBox != watched)
        return false;
    if (t == QEvent::MouseMove) {
        // The pointer may be on either side of the start, so left and right are sorted.
        m_band->setGeometry(QRect(QPoint(std::min(pos.x(), m_dragFrom.x()), area.top()),
                                  QPoint(std::max(pos.x(), m_dragFrom.x()), area.bottom())));
        return true;
    }
    // the release ends the drag
    m_dragBox = nullptr;
    if (m_band)
        m_band->hide();
    // Pressed at x = 200, a release at 202 changes nothing, while one at 203 or 197 zooms.
    if (std::abs(pos.x() - m_dragFrom.x()) >= kMinZoomPixels) {
        const TPlotState& s = m_xy->State();
        ZoomTo(PaneFrequencyAt(s, pane, box->size(), m_dragFrom.x()), PaneFrequencyAt(s, pane, box->size(), pos.x()));
    }
    return true;
}
