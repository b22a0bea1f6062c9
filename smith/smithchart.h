#pragma once
// The Smith chart of a reflection sweep, with a mouse cursor that reads out the
// sample nearest the pointer. The chart draws into an off-screen image; when it
// is attached to a widget, the widget shows that image and feeds it mouse moves.
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QRgb>
#include <QStaticText>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

#include "data/sweep.h"
#include "smith/pointindex.h"
#include "smith/smithtraces.h"

class QPainter;
class QRegion;

// Reflection samples (re, im), and also screen positions (x, y) of samples.
using TDataFld = TVNADataFld;

// Receives the sample under the cursor and its frequency in hertz.
using TCursorMoveFn = void (*)(void* context, float re, float im, float freq);

struct TCursorMoveHandler {
    TCursorMoveFn fn = nullptr;
    void* context = nullptr;
    explicit operator bool() const { return fn != nullptr; }
};

// The on-screen decimal separator: the locale's when it is one ASCII character, else '.'.
char LocaleDecimalSeparator();

struct TCirclePoint {
    double x = 0.0;
    double y = 0.0;
};

// Where two circles meet, for centres at different heights (y1 != y2). Returns
// false when they do not meet; left picks the solution with the smaller x.
bool CircleIntersection(double x1, double y1, double r1, double x2, double y2, double r2, bool left, TCirclePoint& out);

// A text the last paint placed: its opaque cell, top-left at the label position.
struct TChartLabel {
    QString text;
    QRect cell;
};

// A marker at a sample of the curve, drawn over the finished picture.
struct TChartMarker {
    int index = -1;
    QColor color;
    QString label;
    bool selected = false;
};

struct TNearestPoint {
    int index = -1;
    int x = -1;
    int y = -1;
};

class TSmithChart {
public:
    // Attaches to the widget's paint, resize and mouse-move events, turns its
    // mouse tracking on and paints (held: see HoldPainting).
    TSmithChart(QWidget* paintBox, int pointCount, bool held = false);
    // No window: paints into an image of the given size (tests, picture export),
    // devicePixelRatio image pixels to one pixel of the size.
    TSmithChart(QSize surfaceSize, int pointCount, qreal devicePixelRatio = 1.0);
    ~TSmithChart();
    TSmithChart(const TSmithChart&) = delete;
    TSmithChart& operator=(const TSmithChart&) = delete;

    void SetData(const TDataFld& list);
    void SetCurveColor(QRgb c);
    void SetBackColor(QRgb c);
    void SetGridColor(QRgb c);
    void SetCursorColor(QRgb c);
    void SetTextColor(QRgb c);   // takes effect at the next paint
    // All five as the setters above would set them one after the other, with
    // one repaint instead of four.
    void SetColors(QRgb curve, QRgb back, QRgb text, QRgb grid, QRgb cursor);
    void SetShowCaption(bool on);
    void SetShowCircles(bool on);
    bool ShowCircles() const { return fShowCircles; }
    void SetShowText(bool on);
    void SetStartFreq(float hz) { fStartFreq = hz; }
    void SetStopFreq(float hz) { fStopFreq = hz; }
    void SetPointCount(int n);
    // Each sample's frequency in hertz, for the cursor. Empty (and after
    // SetPointCount): the cursor computes it from the range and the point count.
    void SetFrequencies(std::vector<double> hz);
    void ForgetCursor() { fCursorSaved = false; }
    // The separator of the value labels; the locale's at construction.
    void SetDecimalSeparator(char sep);
    // Curves drawn under the sweep's own (none: the chart as always); repaints.
    void SetExtraTraces(std::vector<TSmithTrace> traces);
    const std::vector<TSmithTrace>& ExtraTraces() const { return fExtraTraces; }
    // A matching network's trace, over the extra traces and under the sweep's
    // curve, set apart from them so the references' refreshes leave it be; repaints.
    void SetMatchedTraces(std::vector<TSmithTrace> traces);
    const std::vector<TSmithTrace>& MatchedTraces() const { return fMatchedTraces; }

    // The admittance grid (circles of equal G and B) over the impedance grid, in its own colour.
    void SetShowAdmittance(bool on, QRgb colour = qRgb(90, 140, 220));
    bool ShowAdmittance() const { return fShowAdmittance; }
    // A zoom by factor (1 to kMostZoom) with the reflection re + j im at the
    // surface's centre; 1 (and any centre) shows the whole chart as always.
    void SetZoom(double factor, double re, double im);
    // The zoom multiplied by factor, keeping the reflection under (X, Y) where it is.
    void ZoomAbout(int X, int Y, double factor);
    double Zoom() const { return fZoom; }
    static constexpr double kMostZoom = 32.0;
    // The markers as the widget's paint draws them over the picture, for a painter of another surface.
    void DrawMarkersOver(QPainter& p) const { DrawMarkers(p); }

    // Series R, X and parallel Rp, Xp in ohms against 50 ohms.
    static void ImpedanceFromReflection(double re, double im, double& R, double& X, double& Rp, double& Xp);

    TNearestPoint FindNearestPoint(int X, int Y) const;
    // The mouse-move handler; the widget's events arrive here too.
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int X, int Y);
    void DrawCursor(int x, int y);

    // Markers over the chart; only the pixels around the old and the new ones are shown again.
    void SetMarkers(std::vector<TChartMarker> markers);
    const std::vector<TChartMarker>& Markers() const { return fMarkers; }
    // The position in Markers() of the one under (X, Y); -1 for none.
    int MarkerAt(int X, int Y) const;

    // Redraws the whole chart into the surface (and shows it on the widget).
    void Repaint();
    // While held the chart is drawn no more; the release, or the widget's next
    // paint, draws it once as it then stands. For a run of changes before a first paint.
    void HoldPainting(bool on);
    // Without a widget: a new surface of this size, painted at once.
    void SetSurfaceSize(QSize size, qreal devicePixelRatio = 1.0);

    // The picture in the screen's pixels; positions, sizes and labels here are
    // in the widget's pixels (Image().devicePixelRatio() of those to one).
    const QImage& Image() const { return fImage; }
    QSize SurfaceSize() const { return fSize; }
    QWidget* PaintBox() const { return fPaintBox; }
    const TDataFld& Data() const { return fData; }
    const TDataFld& Points() const { return fPoints; }
    const std::vector<double>& Frequencies() const { return fFrequencies; }
    // Caption and value labels of the last paint, in drawing order.
    const std::vector<TChartLabel>& Labels() const { return fLabels; }
    float Radius() const { return fRadius; }
    int PointCount() const { return fPointCount; }
    float StartFreq() const { return fStartFreq; }
    float StopFreq() const { return fStopFreq; }
    bool CursorSaved() const { return fCursorSaved; }
    int CursorX() const { return fCursorX; }
    int CursorY() const { return fCursorY; }
    QRgb CurveColor() const { return fCurveColor; }
    QRgb BackColor() const { return fBackColor; }
    QRgb GridColor() const { return fGridColor; }
    QRgb TextColor() const { return fTextColor; }
    QRgb CursorColor() const { return fCursorColor; }

    // The owner assigns the cursor callback directly.
    TCursorMoveHandler fOnCursorMove;

private:
    QPointer<QWidget> fPaintBox;
    QString fCaption = QStringLiteral("smith chart");
    QRgb fBackColor = qRgb(255, 255, 255);
    QRgb fGridColor = qRgb(0, 0, 0);
    QRgb fCurveColor = qRgb(0, 0, 0);
    QRgb fTextColor = qRgb(0, 0, 0);
    QRgb fCursorColor = qRgb(255, 0, 0);
    bool fHeld = false;
    bool fHeldStale = false;   // a drawing was asked for while held
    bool fShowCaption = true;
    bool fShowCircles = true;
    bool fShowText = true;
    bool fShowAdmittance = false;
    QRgb fAdmittanceColor = qRgb(90, 140, 220);
    double fZoom = 1.0;
    double fViewRe = 0.0, fViewIm = 0.0;   // the reflection at the centre while zoomed
    int fShiftX = 0, fShiftY = 0;          // pixels the chart's centre moved by the zoom, as last painted
    TDataFld fData;
    TDataFld fPoints;
    bool fCursorSaved = false;
    qint32 fCursorX = 0;
    qint32 fCursorY = 0;
    float fStartFreq = 0.0f;
    float fStopFreq = 0.0f;
    float fRadius = 0.0f;
    qint32 fPointCount = 0;
    std::vector<double> fFrequencies;
    std::vector<TSmithTrace> fExtraTraces;
    std::vector<TSmithTrace> fMatchedTraces;
    QImage fSavePicture1;   // its top-left holds the pixels under the marker (10 by 10 at a ratio of 1)

    class TSurfaceHook;
    friend class TSurfaceHook;

    void Init(int pointCount);
    void Paint();
    void DrawCurve(QRgb colour, float radius);
    void ReplaceTraces(std::vector<TSmithTrace>& held, std::vector<TSmithTrace> traces);
    void DrawLabel(QPainter& p, const QFont& base, int size, QPoint at, const QString& text);
    void ShowArea(const QRegion& r);
    void EnsureSurfaceSize(QSize size, qreal devicePixelRatio);
    void MakePixelStore();
    // The image pixels under a rectangle of widget pixels, and one widget pixel read and written.
    QRect DeviceRect(const QRect& r) const;
    bool ValidPixel(int x, int y) const { return x >= 0 && y >= 0 && x < fSize.width() && y < fSize.height(); }
    QRgb PixelAt(int x, int y) const;
    void FillPixel(int x, int y, QRgb colour);
    void DrawMarker();
    void SavePixels(int x, int y);
    void RestorePixels(int x, int y);
    int NearestIndex(int X, int Y) const;
    void RebuildIndex() const;
    bool MarkerBounds(const TChartMarker& m, QRect& out) const;
    void DrawMarkers(QPainter& p) const;
    std::vector<TChartMarker> fMarkers;

    QImage fImage;
    QSize fSize;        // in widget pixels
    qreal fDpr = 1.0;   // image pixels per widget pixel
    std::vector<TChartLabel> fLabels;
    // Laid-out label texts: the labels hardly ever change, and laying text out
    // is most of a paint's cost.
    struct TCachedText {
        QStaticText text;
        QSize cell;
        int ascent = 0;
    };
    QFont fTextFont;
    QHash<QString, TCachedText> fTextCache;
    std::unique_ptr<TSurfaceHook> fHook;
    // fPoints sorted by place, rebuilt on the first search after they change.
    mutable TPointIndex fIndex;
    mutable bool fIndexStale = true;
    char fDecimalSep = '.';
};
