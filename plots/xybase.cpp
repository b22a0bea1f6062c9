/*
 * Renders two frequency plot panes from one shared state into images and shows them through two
 * paint boxes that can be hosted in other panels. Operations write the state and mostly go through
 * DrawPane, which renders the axes and curves into a box's image and asks Qt for a paint; the
 * paint event copies that image to the screen and lays the markers over it. Axes come before
 * curves, because drawing an axis sets the scale the curves are mapped with. A later paint renders
 * again from the state, so what is to last has to be stored there.
 */
#include "plots/xybase.h"

#include "plots/xygraph.h"

#include <QCoreApplication>
#include <QLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Graph region and plot-area insets of a pane.
constexpr double kRegionLeft = 0.05, kRegionRight = 1.0, kRegionTop = 0.10, kRegionBottom = 1.0;
// At 400 by 300 pixels the region runs from (20, 30) to (399, 299), so these insets give columns
// 30..344 and rows 55..249 before label widths are considered.
constexpr int kInsetLeft = 10, kInsetRight = 55, kInsetTop = 25, kInsetBottom = 50;
// The graph multiplies its base of 8 points by this: 10.4, rounded to a 10 point font. Drawing and
// PanePlotArea have to use the same value, since label widths can move the plot's edges.
constexpr double kTextScale = 1.3;

// The plot area: the fixed insets, narrowed where a pane is too narrow for the labels.
void LayOut(TXYGraph& g, const TPlotState& s, const TPaneScale& sc, int index)
{
    // This sets the plot area afresh, so it has to run before KeepLabelsInside, which narrows what
    // it finds.
    g.GraphRegion(kRegionLeft, kRegionRight, kRegionTop, kRegionBottom, kInsetLeft, kInsetRight, kInsetTop,
                  kInsetBottom);
    g.KeepLabelsInside(TXYGraph::Side::Left, sc.magMin, sc.magMax);
    // With the phase hidden the right axis repeats the magnitude scale, so those labels decide how
    // much room the right side needs.
    if (s.ShowPhi[index])
        g.KeepLabelsInside(TXYGraph::Side::Right, sc.phiMin, sc.phiMax);
    else
        g.KeepLabelsInside(TXYGraph::Side::Right, sc.magMin, sc.magMax);
}

void DrawAxes(TXYGraph& g, QPainter& painter, QSize size, const TPlotState& s, const TPaneScale& sc, int index)
{
    g.BeginDraw(painter, size.width(), size.height(), s.BackColor, Qt::black, kTextScale, true);
    LayOut(g, s, sc, index);
    // The setting has to fall between BeginDraw, which resets the graph, and FrequencyAxis, which
    // decides between the log and the linear scale.
    g.SetLogFrequency(s.LogFreq);
    g.FrequencyAxis(s.AxisColor, QStringLiteral("f [MHz]"), sc.freqMin, sc.freqMax);
    // The phase axis brings no grid of its own; a second grid with other steps would cross that of
    // the left axis.
    if (s.ShowPhi[index])
        g.VerticalAxis(s.PhiColor, QStringLiteral("phi [\u00B0]"), TXYGraph::Side::Right, sc.phiMin, sc.phiMax, false);
    else
        g.VerticalAxis(s.MagColor, QString(), TXYGraph::Side::Right, sc.magMin, sc.magMax, true);
    // The left axis has to be the last vertical axis: each one replaces the graph's vertical
    // scale, and the curves that follow, phase included, are placed in left axis units.
    const TPaneView& view = s.View[index];
    g.VerticalAxis(s.MagColor, view.set ? view.title : QStringLiteral("mag [dB]"), TXYGraph::Side::Left, sc.magMin,
                   sc.magMax, true);
    // The caption goes before the legend, which starts to the right of where the caption ended.
    g.Caption(s.AxisColor, s.PaneCaption[index]);
    if (view.set && !view.curves.empty()) {
        std::vector<std::pair<QColor, QString>> legend{{s.MagColor, view.ownName}};
        for (const TPlotTrace& t : view.curves)
            legend.emplace_back(t.color, t.name);
        g.Legend(legend);
    }
}

// Draws one stored curve of the pane, magnitude or phase. The caller must keep count within the
// stored values, because they are indexed without a check; DrawPlotPane clamps it.
void DrawCurve(TXYGraph& g, const QColor& color, int count, const TPlotState& s, const TPaneScale& sc, int index,
               bool phase)
{
    g.SetPenWidth(2);
    g.SetPenColor(color);
    const std::vector<float>& values = phase ? s.PhiValues[index] : s.MagValues[index];
    const std::vector<double>& freqs = s.FreqValues[index];
    // Stored frequencies are used when there is one for each point; with fewer, or none, the
    // points are spread evenly.
    const bool spread = freqs.size() < static_cast<std::size_t>(count);
    // evenly spread points lie over the sweep's range, whatever the axis shows
    const double freqMin = s.FreqMin, freqMax = s.FreqMax;
    // For 10..200 MHz and 20 points the step is 190 / 19 = 10 MHz, so point 3 lies at 40 MHz. A
    // single point gets step 0 and sits at the lower end.
    const double dx = count > 1 ? (freqMax - freqMin) / (count - 1) : 0.0;
    std::vector<double> x(static_cast<std::size_t>(count)), y(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < x.size(); ++i) {
        x[i] = spread ? freqMin + static_cast<double>(i) * dx : freqs[i];
        y[i] = phase ? PhaseOnLeftScale(sc, values[i]) : values[i];
    }
    g.Polyline(x, y);
}

void DrawExtraTraces(TXYGraph& g, const TPlotState& s, const TPaneScale& sc, int index)
{
    g.SetPenWidth(1);
    for (const TPlotTrace& t : s.ExtraTraces[index]) {
        g.SetPenColor(t.color);
        g.SetPenStyle(t.style);
        std::vector<double> y(t.mag.begin(), t.mag.end());
        g.Polyline(t.freqMHz, y);
        // A trace without phase values, or a pane with its phase hidden, ends with its magnitude
        // curve.
        if (!s.ShowPhi[index] || t.phi.empty())
            continue;
        // The buffer is reused for the phase. If there are fewer phase values than magnitudes, its
        // tail still holds magnitudes, so the call below passes on just the overwritten part.
        for (std::size_t i = 0; i < y.size() && i < t.phi.size(); ++i)
            y[i] = PhaseOnLeftScale(sc, t.phi[i]);
        g.Polyline(t.freqMHz, std::span<const double>(y).first(std::min(y.size(), t.phi.size())));
    }
    // DrawCurve sets width and colour but no style, so a dashed style left here would carry over
    // to the pane's own curves.
    g.SetPenStyle(Qt::SolidLine);
}

// A view's further curves on the left axis, in the pane's own pen.
void DrawViewCurves(TXYGraph& g, const TPaneView& view)
{
    g.SetPenWidth(2);
    for (const TPlotTrace& t : view.curves) {
        g.SetPenColor(t.color);
        g.SetPenStyle(Qt::SolidLine);
        const std::vector<double> y(t.mag.begin(), t.mag.end());
        g.Polyline(std::span<const double>(t.freqMHz).first(std::min(t.freqMHz.size(), y.size())),
                   std::span<const double>(y).first(std::min(t.freqMHz.size(), y.size())));
    }
}

// Over the curves: a limit is read against what crosses it.
void DrawLimitLines(TXYGraph& g, const std::vector<TPlotTrace>& lines)
{
    g.SetPenWidth(2);
    for (const TPlotTrace& t : lines) {
        g.SetPenColor(t.color);
        g.SetPenStyle(t.style);
        const std::vector<double> y(t.mag.begin(), t.mag.end());
        // An empty line gives n = 0. The test below has to check that first, as n - 1 would wrap
        // to a huge index.
        const size_t n = std::min(t.freqMHz.size(), y.size());
        // a limit at one frequency: a short stroke there, not a line of no length
        if (n >= 1 && t.freqMHz.front() == t.freqMHz[n - 1]) {
            g.Stroke(t.freqMHz.front(), y.front(), 6);
            continue;
        }
        g.Polyline(std::span<const double>(t.freqMHz).first(n), std::span<const double>(y).first(n));
    }
    g.SetPenStyle(Qt::SolidLine);
}

// One flag for the whole program, so a nested call is stopped whichever object it comes from.
bool g_pumping = false;

}   // namespace

// Scales phase linearly into magnitude units. With -60..0 dB and -180..180 degrees, 90 degrees
// gives -60 + 270 * 60 / 360 = -15 dB, level with 90 on the right axis.
double PhaseOnMagnitudeScale(double phi, double magMin, double magMax, double phiMin, double phiMax)
{
    // The sum of the absolute ends equals the width of the range as long as the range contains 0,
    // which callers have to ensure.
    const double phiSpan = std::fabs(phiMax) + std::fabs(phiMin);
    if (phiSpan == 0.0)
        return magMin;   // no phase scale: keep the curve on the bottom edge
    return magMin + (phi - phiMin) * (std::fabs(magMax) + std::fabs(magMin)) / phiSpan;
}

// Builds the scale in layers: the shared ranges first, then the view's vertical ranges, then the
// zoom's frequency range. View and zoom touch different fields and can be combined.
TPaneScale PaneScale(const TPlotState& s, int pane)
{
    const TPaneView& view = s.View[static_cast<std::size_t>(PaneIndex(pane))];
    TPaneScale sc{s.FreqMin, s.FreqMax, s.MagMin, s.MagMax, s.PhiMin, s.PhiMax, view.set};
    if (view.set) {
        sc.magMin = view.min;
        sc.magMax = view.max;
        sc.phiMin = view.phiMin;
        sc.phiMax = view.phiMax;
    }
    // The zoom changes the axis and not the data: evenly spread points keep their places over
    // FreqMin..FreqMax, and those outside the zoom are cut off at the plot's edges.
    if (s.Zoomed) {
        sc.freqMin = s.ZoomMin;
        sc.freqMax = s.ZoomMax;
    }
    return sc;
}

double PhaseOnLeftScale(const TPaneScale& sc, double phi)
{
    if (!sc.viewed)
        return PhaseOnMagnitudeScale(phi, sc.magMin, sc.magMax, sc.phiMin, sc.phiMax);
    // a view's ranges need not hold 0
    const double span = sc.phiMax - sc.phiMin;
    // With a left axis of -30..-10 and a phase of -270..270, phase 0 lands at -30 + 270 * 20 / 540
    // = -20, the middle. The formula for ranges around 0 would give -10 here.
    return span == 0.0 ? sc.magMin : sc.magMin + (phi - sc.phiMin) * (sc.magMax - sc.magMin) / span;
}

// Repeats the layout steps of DrawAxes with an inactive painter: the graph still takes its size
// and font for measuring labels but draws nothing. A change to the layout in one place has to be
// made in the other, or markers drift off the curves.
QRect PanePlotArea(QSize size, const TPlotState& state, int pane)
{
    QPainter nothing;   // not drawing: only the layout
    TXYGraph g;
    g.BeginDraw(nothing, size.width(), size.height(), state.BackColor, Qt::black, kTextScale, false);
    LayOut(g, state, PaneScale(state, pane), PaneIndex(pane));
    return g.PlotArea();
}

// The order of drawing is the stacking order: extra traces at the bottom, then the pane's
// magnitude, the view's curves, the phase, and the limit lines on top.
std::vector<QRect> DrawPlotPane(QPainter& painter, QSize size, const TPlotState& state, int pane,
                                const QColor& magColor, const QColor& phiColor, int count)
{
    const int index = PaneIndex(pane);
    const TPaneScale sc = PaneScale(state, pane);
    TXYGraph g;
    DrawAxes(g, painter, size, state, sc, index);
    if (!state.ExtraTraces[index].empty())
        DrawExtraTraces(g, state, sc, index);
    // The shorter of the two arrays sets the limit, so both curves can be read with one count. A
    // count of 500 over 200 stored values draws 200.
    const std::size_t stored = std::min(state.MagValues[index].size(), state.PhiValues[index].size());
    // A negative count has to become 0 before the cast, which would turn it into a huge unsigned
    // number.
    count = static_cast<int>(std::clamp<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), 0, stored));
    // Without points of its own the pane leaves out its view's curves too, while extra traces and
    // limit lines are drawn regardless.
    if (count != 0) {
        DrawCurve(g, magColor, count, state, sc, index, false);
        if (state.View[index].set)
            DrawViewCurves(g, state.View[index]);
        if (state.ShowPhi[index])
            DrawCurve(g, phiColor, count, state, sc, index, true);
    }
    if (!state.LimitLines[index].empty())
        DrawLimitLines(g, state.LimitLines[index]);
    return g.TickLabelRects();
}

namespace {
// Draws into image, reusing its pixels when the size is unchanged.
void RenderInto(QImage& image, const TPlotState& state, int pane, QSize size, qreal dpr, const QColor& magColor,
                const QColor& phiColor, int count)
{
    // Size is in widget units and the image in device pixels: 400 by 300 at a ratio of 1.5 becomes
    // 600 by 450.
    const QSize pixels = (QSizeF(size) * dpr).toSize();
    // A collapsed pane gives a null image, which the paint event tests for before drawing.
    if (pixels.isEmpty()) {
        image = QImage();
        return;
    }
    if (image.size() != pixels || image.devicePixelRatio() != dpr) {
        image = QImage(pixels, QImage::Format_RGB32);
        // With the ratio set on the image, the painter keeps working in widget units, which is why
        // DrawPlotPane gets size and not pixels.
        image.setDevicePixelRatio(dpr);
    }
    QPainter painter(&image);
    DrawPlotPane(painter, size, state, pane, magColor, phiColor, count);
}
}   // namespace

QImage RenderPlotPane(const TPlotState& state, int pane, QSize size, qreal devicePixelRatio)
{
    QImage image;
    RenderInto(image, state, pane, size, devicePixelRatio, state.MagColor, state.PhiColor, state.PointCount);
    return image;
}

void ProcessPendingEventsOnce()
{
    // Without an application object, as when a tool renders an image, there is no event queue to
    // process.
    if (g_pumping || !QCoreApplication::instance())
        return;
    // Raised before processing, because a handler may end in another drawing operation that calls
    // this function again.
    g_pumping = true;
    QCoreApplication::processEvents();
    g_pumping = false;
}

// ---- TPaintBox ----

TPaintBox::TPaintBox(TfrmXYBase* owner, int pane, QWidget* parent) : QWidget(parent), m_owner(owner), m_pane(pane)
{
    setObjectName(pane == 1 ? QStringLiteral("PaintBox1") : QStringLiteral("PaintBox2"));
    // Qt then leaves out erasing the background before a paint, so the pane's image has to cover
    // the widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPaintBox::paintEvent(QPaintEvent* event)
{
    const qreal dpr = devicePixelRatioF();
    // Computed just as in RenderInto, so that a difference means the widget or the screen's ratio
    // has changed since the image was made.
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    // A picture an operation has just drawn is shown as it is; any later paint
    // draws the pane again from the stored state. Never processes events here.
    const bool markersOnly = !m_markerArea.isEmpty() && event->region().subtracted(m_markerArea).isEmpty();
    // The marker area counts for one paint. Left in place, it could make a later request for a
    // full redraw look like a marker update.
    m_markerArea = QRegion();
    if (m_owner && (!m_fresh || m_image.size() != pixels) && !(markersOnly && m_image.size() == pixels)) {
        const TPlotState& s = m_owner->m_state;
        RenderInto(m_image, s, m_pane, size(), dpr, s.MagColor, s.PhiColor, s.PointCount);
    }
    // An operation's own colours and count last for one paint. After SetAxes, which draws with
    // count 0, the next full paint brings back the stored curves.
    m_fresh = false;
    if (m_image.isNull())
        return;
    QPainter painter(this);
    // Markers are painted over the widget and not into the image, so moving one needs no new
    // rendering of the curves.
    painter.drawImage(0, 0, m_image);
    if (m_owner)
        DrawPaneMarkers(painter, m_owner->m_state, m_pane, size(), m_owner->Markers(m_pane));
}

// ---- TfrmXYBase ----

TfrmXYBase::TfrmXYBase(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmXYBase"));
    for (int pane : {1, 2}) {
        m_box[PaneIndex(pane)] = new TPaintBox(this, pane, this);
        m_host[PaneIndex(pane)] = this;
    }
    // Both panes once while still inside this hidden window; no event processing
    // while the program's windows are being created.
    DrawPane(1, m_state.MagColor, m_state.PhiColor, 0);
    DrawPane(2, m_state.MagColor, m_state.PhiColor, 0);
}

// The boxes are held by QPointer: one already destroyed together with its panel reads as null, and
// deleting null does nothing.
TfrmXYBase::~TfrmXYBase()
{
    // A paint box living in another window's panel must not outlive its state.
    for (auto& box : m_box)
        delete box.data();
}

void TfrmXYBase::AttachPane(int pane, QWidget* panel)
{
    TPaintBox* box = PaintBox(pane);
    if (!panel || !box)
        return;
    if (box->parentWidget() != panel)
        box->setParent(panel);   // leaves any layout of the old parent
    QLayout* layout = panel->layout();
    if (!layout) {
        layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    // Attaching the same pane to the same panel twice must not add the box to the layout again.
    if (layout->indexOf(box) < 0)
        layout->addWidget(box);
    // Qt hides a widget when its parent changes, so the box has to be shown explicitly.
    box->show();
    m_host[PaneIndex(pane)] = panel;
}

void TfrmXYBase::DrawPane(int pane, const QColor& magColor, const QColor& phiColor, int count)
{
    const int index = PaneIndex(pane);
    if (m_held) {
        // A later request overwrites an earlier one, so several operations during a hold cost one
        // drawing per pane at the release.
        m_heldDraw[index] = {true, magColor, phiColor, count};
        if (m_box[index])
            m_box[index]->m_fresh = false;   // a paint meanwhile draws from the state
        return;
    }
    // Counts drawings, not requests: a held call has returned above, and its drawing is counted at
    // the release.
    ++m_drawCount[index];
    TPaintBox* box = m_box[index];
    if (!box)
        return;
    RenderInto(box->m_image, m_state, pane, box->size(), box->devicePixelRatioF(), magColor, phiColor, count);
    box->m_fresh = true;
    // This queues a paint; the picture appears once events are processed, which many callers do
    // right afterwards.
    box->update();
}

// The ranges are shared and just the caption belongs to the pane, so storing axes for one pane
// also changes the other at its next rendering.
void TfrmXYBase::StoreAxes(int pane, const QString& caption, float freqMin, float freqMax, float magMin, float magMax,
                           float phiMin, float phiMax)
{
    m_state.FreqMin = freqMin;
    m_state.FreqMax = freqMax;
    m_state.MagMin = magMin;
    m_state.MagMax = magMax;
    m_state.PhiMin = phiMin;
    m_state.PhiMax = phiMax;
    m_state.PaneCaption[PaneIndex(pane)] = caption;
}

void TfrmXYBase::SetAxes(int pane, const QString& caption, float freqMin, float freqMax, float magMin, float magMax,
                         float phiMin, float phiMax)
{
    StoreAxes(pane, caption, freqMin, freqMax, magMin, magMax, phiMin, phiMax);
    DrawPane(pane, m_state.MagColor, m_state.PhiColor, 0);
    ProcessPendingEventsOnce();
}

bool TfrmXYBase::DrawCurves(int pane, const QColor& magColor, const QColor& phiColor, int count,
                            std::span<const float> magValues, std::span<const float> phiValues)
{
    // The negative test has to come first, since the casts after it would turn -1 into a huge
    // length.
    if (count < 0 || count > kPlotValueRoom || static_cast<std::size_t>(count) > magValues.size()
        || static_cast<std::size_t>(count) > phiValues.size())
        return false;
    const int index = PaneIndex(pane);
    if (count != 0) {
        m_state.PointCount = count;
        // DrawSweepCurves may have left these vectors shorter than the room, and copy_n does not
        // grow its target.
        for (std::vector<float>* values : {&m_state.MagValues[index], &m_state.PhiValues[index]})
            if (values->size() < static_cast<std::size_t>(kPlotValueRoom))
                values->resize(kPlotValueRoom);
        std::copy_n(magValues.begin(), count, m_state.MagValues[index].begin());
        std::copy_n(phiValues.begin(), count, m_state.PhiValues[index].begin());
        // Frequencies left from a sweep would place the new points wrongly; cleared, the points
        // spread evenly over the range.
        m_state.FreqValues[index].clear();
    }
    // Axes and curves in one picture; events are processed once afterwards.
    DrawPane(pane, magColor, phiColor, count);
    ProcessPendingEventsOnce();
    return true;
}

bool TfrmXYBase::DrawSweepCurves(int pane, std::span<const double> freqMHz, std::span<const float> magValues,
                                 std::span<const float> phiValues)
{
    const std::size_t n = magValues.size();
    // The count is stored as a 32-bit integer, which sets the upper limit on the number of points.
    if (phiValues.size() != n || (!freqMHz.empty() && freqMHz.size() != n)
        || n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return false;
    const int index = PaneIndex(pane);
    m_state.MagValues[index].assign(magValues.begin(), magValues.end());
    m_state.PhiValues[index].assign(phiValues.begin(), phiValues.end());
    m_state.FreqValues[index].assign(freqMHz.begin(), freqMHz.end());
    // PointCount serves both panes. If pane 1 shows 101 points and pane 2 receives none, it stays
    // 101 for pane 1, and pane 2 draws nothing because its empty arrays clamp the count to 0.
    if (n != 0)
        m_state.PointCount = static_cast<std::int32_t>(n);
    DrawPane(pane, m_state.MagColor, m_state.PhiColor, m_state.PointCount);
    ProcessPendingEventsOnce();
    return true;
}

void TfrmXYBase::ShowPhase(int pane, bool visible)
{
    bool& show = m_state.ShowPhi[PaneIndex(pane)];
    if (show == visible)
        return;
    show = visible;
    RepaintPanes();
}

void TfrmXYBase::SetColors(const QColor& background, const QColor& magnitude, const QColor& phase, const QColor& axis)
{
    m_state.BackColor = background;
    m_state.MagColor = magnitude;
    m_state.PhiColor = phase;
    m_state.AxisColor = axis;
}

void TfrmXYBase::SetExtraTraces(int pane, std::vector<TPlotTrace> traces)
{
    StoreCurves(pane, m_state.ExtraTraces[PaneIndex(pane)], std::move(traces));
}

// Receives the list to replace by reference, so extra traces and limit lines share the code. It
// does not compare contents: storing equal curves draws the pane again.
void TfrmXYBase::StoreCurves(int pane, std::vector<TPlotTrace>& stored, std::vector<TPlotTrace> curves)
{
    if (curves.empty() && stored.empty())
        return;
    stored = std::move(curves);
    DrawPane(pane, m_state.MagColor, m_state.PhiColor, m_state.PointCount);
}

void TfrmXYBase::SetLimitLines(int pane, std::vector<TPlotTrace> lines)
{
    // set again at every sweep: the sweep's own drawing has already drawn them
    if (lines == m_state.LimitLines[PaneIndex(pane)])
        return;
    StoreCurves(pane, m_state.LimitLines[PaneIndex(pane)], std::move(lines));
}

void TfrmXYBase::SetPaneView(int pane, TPaneView view)
{
    m_state.View[PaneIndex(pane)] = std::move(view);
}

void TfrmXYBase::SetZoom(bool on, double minMHz, double maxMHz)
{
    // Equal or non-finite ends cannot form an axis; such a call leaves the current zoom and
    // picture as they are.
    if (on && !(std::isfinite(minMHz) && std::isfinite(maxMHz) && minMHz != maxMHz))
        return;
    m_state.Zoomed = on;
    // Sorted on storing: 150 and 50 become a zoom of 50..150 MHz.
    m_state.ZoomMin = on ? std::min(minMHz, maxMHz) : 0.0;
    m_state.ZoomMax = on ? std::max(minMHz, maxMHz) : 0.0;
    RepaintPanes();
}

void TfrmXYBase::SetLogFrequency(bool on)
{
    // This is a request; an axis range that does not fit a log scale is still drawn linearly.
    m_state.LogFreq = on;
    RepaintPanes();
}

void TfrmXYBase::RepaintPanes()
{
    // What DrawCurves with the stored curves does, for curves of any length.
    for (int pane : {1, 2}) {
        DrawPane(pane, m_state.MagColor, m_state.PhiColor, m_state.PointCount);
        // Handlers run between the two panes and may change the state; the next pass reads colours
        // and count from it again.
        ProcessPendingEventsOnce();
    }
}

void TfrmXYBase::HoldDrawing(bool on)
{
    // The flag has to be lowered before the loop, or DrawPane would just note the requests again.
    // Holds do not nest: one release ends them.
    m_held = on;
    if (on)
        return;
    for (int pane : {1, 2}) {
        THeldDraw& held = m_heldDraw[PaneIndex(pane)];
        if (held.pending) {
            held.pending = false;
            DrawPane(pane, held.mag, held.phi, held.count);
        }
    }
}

void TfrmXYBase::SetMarkers(int pane, std::vector<TPaneMarker> markers)
{
    TPaintBox* box = PaintBox(pane);
    std::vector<TPaneMarker>& stored = m_markers[PaneIndex(pane)];
    QRegion changed;
    if (box) {
        // Markers are placed with the same plot area the curves are drawn in.
        const QRect area = PanePlotArea(box->size(), m_state, pane);
        QPointF at;
        // Both lists count: pixels under old markers have to be restored and those under new ones
        // painted. A marker without a point on the pane adds nothing.
        for (const std::vector<TPaneMarker>* list : {&stored, &markers})
            for (const TPaneMarker& m : *list)
                if (PaneMarkerPoint(m_state, pane, area, m.index, at))
                    changed += PaneMarkerBounds(at);
    }
    stored = std::move(markers);
    if (box && !changed.isEmpty()) {
        // Several calls before one paint add up here. If the paint covers anything beyond this
        // area, the pane is rendered in full.
        box->m_markerArea += changed;
        box->update(changed);
    }
}

QImage TfrmXYBase::PaneImage(int pane) const
{
    const TPaintBox* box = PaintBox(pane);
    return box ? box->Image() : QImage();
}
