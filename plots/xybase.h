#pragma once
// The two frequency plot panes (S11 = pane 1, S21 = pane 2). Their state lives
// in TfrmXYBase, a window that is never shown; its paint boxes are moved into
// the main window's panels. Pane numbers: 1 is pane 1, any other value pane 2.
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QString>
#include <QWidget>

#include "plots/panemarkers.h"

#include "plots/panetraces.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class QPainter;
class TfrmXYBase;

inline constexpr int kPlotValueRoom = 200;   // room of each curve DrawCurves stores

// What a display choice puts in place of a pane's usual dB axis and phase
// scale; unset, the pane is drawn as always. Curves are drawn after the pane's
// own on the left axis in pen width 2 and named with it in a legend.
struct TPaneView {
    bool set = false;
    QString title;                            // left axis
    double min = 0.0, max = 1.0;              // left axis
    double phiMin = -270.0, phiMax = 270.0;   // right axis while the phase is shown
    QString ownName;                          // the pane's own curve in the legend
    std::vector<TPlotTrace> curves;
};

struct TPlotState {
    float FreqMin = 10.0f, FreqMax = 200.0f;   // MHz, both panes
    float MagMin = -60.0f, MagMax = 0.0f;      // dB, both panes
    float PhiMin = -180.0f, PhiMax = 180.0f;   // degrees, both panes
    std::array<QString, 2> PaneCaption;
    std::array<bool, 2> ShowPhi{true, true};
    std::int32_t PointCount = 0;   // both panes
    // Each pane's last curve: at least PointCount values where it has one,
    // none where its sweep carried no such trace.
    std::array<std::vector<float>, 2> MagValues{std::vector<float>(kPlotValueRoom), std::vector<float>(kPlotValueRoom)};
    std::array<std::vector<float>, 2> PhiValues{std::vector<float>(kPlotValueRoom), std::vector<float>(kPlotValueRoom)};
    // Each point's frequency in MHz; empty: the points are spread evenly over FreqMin..FreqMax.
    std::array<std::vector<double>, 2> FreqValues;
    QColor BackColor{255, 255, 255};
    QColor MagColor{0, 0, 255};
    QColor PhiColor{255, 0, 0};
    QColor AxisColor{0, 0, 0};
    // Each pane's further curves, drawn under its own; none in the usual picture.
    std::array<std::vector<TPlotTrace>, 2> ExtraTraces;
    // Each pane's limit lines on its left axis, drawn over its curves; none in the usual picture.
    std::array<std::vector<TPlotTrace>, 2> LimitLines;
    std::array<TPaneView, 2> View;
    // Both panes' frequency axis over ZoomMin..ZoomMax MHz instead of the sweep's range.
    bool Zoomed = false;
    double ZoomMin = 0.0, ZoomMax = 0.0;
    // Both panes' frequency axis on a log scale (where the range is above 0 Hz).
    bool LogFreq = false;
};

// The scales a pane is drawn with: the stored ranges, or those of its view and the zoom.
struct TPaneScale {
    double freqMin, freqMax, magMin, magMax, phiMin, phiMax;
    bool viewed;   // a view is set: the phase maps linearly onto the left axis
};
TPaneScale PaneScale(const TPlotState& state, int pane);
// Where a phase value is drawn on the pane's left scale.
double PhaseOnLeftScale(const TPaneScale& scale, double phi);

inline int PaneIndex(int pane)
{
    return pane == 1 ? 0 : 1;
}

// Where a phase value is drawn on the magnitude scale, so that it reads right
// against the phase axis on the right edge (all ranges contain 0).
double PhaseOnMagnitudeScale(double phi, double magMin, double magMax, double phiMin, double phiMax);

// The plot area of a pane drawn on a surface of this size, in pixels: left,
// right, top and bottom are the pixel columns and rows of its edges. A pane
// too narrow for its axis labels at the usual insets gives them more room.
QRect PanePlotArea(QSize size, const TPlotState& state = TPlotState(), int pane = 1);

// Draws one pane from the state: axes and caption, then, when count is not 0,
// the pane's stored curves with count points in the given colours. Returns
// where the tick labels went.
std::vector<QRect> DrawPlotPane(QPainter& painter, QSize size, const TPlotState& state, int pane,
                                const QColor& magColor, const QColor& phiColor, int count);
// The pane as its paint event shows it (stored colours and curves), without any window.
QImage RenderPlotPane(const TPlotState& state, int pane, QSize size, qreal devicePixelRatio = 1.0);

// Lets the window system process pending events once. A call made while an
// earlier one is still processing does nothing, so drawing that is triggered
// from inside the event processing cannot recurse into it.
void ProcessPendingEventsOnce();

// The paint surface of one pane: shows the picture the last drawing made, and
// draws the pane again from its stored state whenever the window system asks.
class TPaintBox : public QWidget {
    Q_OBJECT
public:
    TPaintBox(TfrmXYBase* owner, int pane, QWidget* parent);
    const QImage& Image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend class TfrmXYBase;
    QPointer<TfrmXYBase> m_owner;
    int m_pane;
    QImage m_image;
    bool m_fresh = false;   // m_image was drawn by an operation and not shown yet
    QRegion m_markerArea;   // asked to be painted for markers only: m_image stays as it is there
};

class TfrmXYBase : public QWidget {
    Q_OBJECT
public:
    // Sets the initial state and draws the axes of both panes once.
    explicit TfrmXYBase(QWidget* parent = nullptr);
    ~TfrmXYBase() override;

    // Moves the pane's paint box into the panel, filling it, and remembers the panel.
    void AttachPane(int pane, QWidget* panel);
    // Stores the ranges and the caption and draws the pane's axes and caption (no curves).
    void SetAxes(int pane, const QString& caption, float freqMin, float freqMax, float magMin, float magMax,
                 float phiMin, float phiMax);
    // The same, without drawing: for a caller that draws the pane's curves next.
    void StoreAxes(int pane, const QString& caption, float freqMin, float freqMax, float magMin, float magMax,
                   float phiMin, float phiMax);
    // Draws the axes; then, if count is not 0, stores count and the first count
    // values of both arrays and draws the curves. A count below 0, above the
    // room of 200 or above either array's length is refused: returns false and
    // changes and draws nothing.
    bool DrawCurves(int pane, const QColor& magColor, const QColor& phiColor, int count,
                    std::span<const float> magValues, std::span<const float> phiValues);
    // Draws the axes and the pane's new curve in the stored colours: any number
    // of points, each at its frequency in MHz (none given: evenly spread). The
    // pane keeps exactly these points; none leaves it without a curve. Values
    // of unequal lengths are refused: returns false and changes nothing.
    bool DrawSweepCurves(int pane, std::span<const double> freqMHz, std::span<const float> magValues,
                         std::span<const float> phiValues);
    // Switches the pane's phase curve and axis; repaints both panes on a change only.
    void ShowPhase(int pane, bool visible);
    // Stores the colours; draws nothing.
    void SetColors(const QColor& background, const QColor& magnitude, const QColor& phase, const QColor& axis);
    void RepaintPanes();
    // While held, the drawing operations only note what each pane is to show;
    // the release draws each pane so noted once, as its last operation asked.
    // For a run of operations before a first paint.
    void HoldDrawing(bool on);
    // Stores the pane's further curves and draws the pane again when they change.
    void SetExtraTraces(int pane, std::vector<TPlotTrace> traces);
    float MagnitudeFloor() const { return m_state.MagMin; }
    // Stores the pane's limit lines and draws the pane again when they change.
    void SetLimitLines(int pane, std::vector<TPlotTrace> lines);
    // Stores the pane's view (axes and further curves of a display choice); draws nothing.
    void SetPaneView(int pane, TPaneView view);
    // Zooms both panes' frequency axis to minMHz..maxMHz (in either order), or
    // back to the sweep's range when on is false, and draws them again.
    void SetZoom(bool on, double minMHz = 0.0, double maxMHz = 0.0);
    // Both panes' frequency axis on a log scale, or linear again; drawn at once.
    void SetLogFrequency(bool on);

    const TPlotState& State() const { return m_state; }
    TPaintBox* PaintBox(int pane) const { return m_box[PaneIndex(pane)]; }
    QWidget* HostPanel(int pane) const { return m_host[PaneIndex(pane)]; }
    // The pane as a paint event would draw it, at any size, without a window.
    QImage RenderPane(int pane, QSize size) const { return RenderPlotPane(m_state, pane, size); }
    // The picture the last drawing of the pane made (what its paint box shows next).
    QImage PaneImage(int pane) const;
    // How often the pane has been drawn by the operations above.
    int DrawCount(int pane) const { return m_drawCount[PaneIndex(pane)]; }
    // Markers over the pane's picture: only the pixels around the old and the new ones are painted again.
    void SetMarkers(int pane, std::vector<TPaneMarker> markers);
    const std::vector<TPaneMarker>& Markers(int pane) const { return m_markers[PaneIndex(pane)]; }

private:
    friend class TPaintBox;
    void DrawPane(int pane, const QColor& magColor, const QColor& phiColor, int count);
    // A pane's further curves or lines replaced; drawn again unless none were there and none come.
    void StoreCurves(int pane, std::vector<TPlotTrace>& stored, std::vector<TPlotTrace> curves);

    TPlotState m_state;
    std::array<QPointer<TPaintBox>, 2> m_box;
    std::array<QPointer<QWidget>, 2> m_host;
    std::array<int, 2> m_drawCount{0, 0};
    struct THeldDraw {
        bool pending = false;
        QColor mag, phi;
        int count = 0;
    };
    bool m_held = false;
    std::array<THeldDraw, 2> m_heldDraw;
    std::array<std::vector<TPaneMarker>, 2> m_markers;
};
