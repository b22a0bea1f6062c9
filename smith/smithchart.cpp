#include "smith/smithchart.h"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygon>
#include <QTransform>
#include <QRegion>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "data/numfmt.h"
#include "smith/densecurve.h"

namespace {

constexpr int kCursorReach = 10;                  // pixels from a sample that still select it
constexpr std::size_t kPlainCurveSamples = 200;   // up to this many, QPainter strokes the curve
constexpr int kCurveWidth = 3;
constexpr double kMaxCoordinate = 1e6;

// Nearest integer, halves to the even neighbour (the default rounding mode).
int Round(double v)
{
    const double r = std::nearbyint(v);
    if (!(r > -kMaxCoordinate))
        return static_cast<int>(-kMaxCoordinate);
    if (!(r < kMaxCoordinate))
        return static_cast<int>(kMaxCoordinate);
    return static_cast<int>(r);
}

// One pixel of the widget: two screen pixels at a pixel ratio of 2.
QPen GridPen(QRgb c)
{
    QPen pen{QColor(c)};
    pen.setWidth(1);
    return pen;
}

QRectF CircleBox(double cx, double cy, double r)
{
    const int x1 = Round(cx - r);
    const int y1 = Round(cy - r);
    const int x2 = Round(cx + r);
    const int y2 = Round(cy + r);
    return QRectF(x1, y1, x2 - x1, y2 - y1);
}

double ScreenAngle(const QRectF& box, QPoint p)
{
    const QPointF c = box.center();
    return std::atan2(-(p.y() - c.y()), p.x() - c.x()) * 180.0 / std::numbers::pi;
}

// The arc of the circle in box, counterclockwise on screen from the direction
// of start to the direction of end (seen from the centre).
void DrawArc(QPainter& p, const QRectF& box, QPoint start, QPoint end)
{
    const double a0 = ScreenAngle(box, start);
    double sweep = ScreenAngle(box, end) - a0;
    while (sweep <= 0.0)
        sweep += 360.0;
    while (sweep > 360.0)
        sweep -= 360.0;
    QPainterPath path;
    path.arcMoveTo(box, a0);
    path.arcTo(box, a0, sweep);
    p.drawPath(path);
}

// The impedance grid's circles and arcs mirrored about the chart's vertical
// axis: equal conductance through the short end, equal susceptance. No labels;
// the chart's rim where the impedance grid does not draw it.
void DrawAdmittanceGrid(QPainter& p, double Cx, double Cy, double r, QRgb colour, bool rim)
{
    p.save();
    p.setTransform(QTransform(-1.0, 0.0, 0.0, 1.0, 2.0 * Cx, 0.0), true);
    p.setPen(GridPen(colour));
    p.setBrush(Qt::NoBrush);
    for (double a : {5.0 * r, 2.0 * r, r, r / 2.0, r / 3.0, r / 5.0})
        for (bool upper : {true, false}) {
            const double Ax = Cx + r;
            const double Ay = upper ? Cy - a : Cy + a;
            TCirclePoint pl, pr;
            if (CircleIntersection(Cx, Cy, r, Ax, Ay, a, true, pl)
                && CircleIntersection(Cx, Cy, r, Ax, Ay, a, false, pr)) {
                const QPoint left(Round(pl.x), Round(pl.y));
                const QPoint right(Round(pr.x), Round(pr.y));
                DrawArc(p, CircleBox(Ax, Ay, a), upper ? left : right, upper ? right : left);
            }
        }
    for (double k : {1.0, 4.0 / 3.0, 5.0 / 3.0, 1.0 / 3.0, 2.0 / 3.0}) {
        const double c = r / 2.0 * k;
        p.drawEllipse(CircleBox(Cx + r - c, Cy, c));
    }
    if (rim)
        p.drawEllipse(CircleBox(Cx, Cy, r));
    p.restore();
}

void DrawFrame(QPainter& p, int W, int H)
{
    // two pixels of black along every edge, whatever the colours
    const QColor black(0, 0, 0);
    p.fillRect(0, 0, W, 2, black);
    p.fillRect(0, H - 2, W, 2, black);
    p.fillRect(0, 0, 2, H, black);
    p.fillRect(W - 2, 0, 2, H, black);
}

}   // namespace

char LocaleDecimalSeparator()
{
    const QString sep = QLocale().decimalPoint();
    if (sep.size() == 1 && sep.at(0).unicode() < 0x80)
        return static_cast<char>(sep.at(0).unicode());
    return '.';
}

bool CircleIntersection(double x1, double y1, double r1, double x2, double y2, double r2, bool left, TCirclePoint& out)
{
    if (y1 == y2)
        return false;
    const double m = (x1 - x2) / (y2 - y1);
    const double c = (x1 * x1 + y1 * y1 - r1 * r1 - x2 * x2 - y2 * y2 + r2 * r2) / 2.0 / (y1 - y2);
    const double B = (m * c - x1 - m * y1) / (m * m + 1.0);
    const double D = B * B - (x1 * x1 + y1 * y1 - r1 * r1 + c * c - 2.0 * y1 * c) / (m * m + 1.0);
    if (!(D >= 0.0))
        return false;
    out.x = left ? -B - std::sqrt(D) : -B + std::sqrt(D);
    out.y = m * out.x + c;
    return std::isfinite(out.x) && std::isfinite(out.y);
}

// Forwards the widget's events to the chart; the chart itself is no QObject.
class TSmithChart::TSurfaceHook : public QObject {
public:
    explicit TSurfaceHook(TSmithChart& chart) : m_chart(chart) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_chart.fPaintBox)
            return false;
        switch (event->type()) {
        case QEvent::Paint: {
            m_chart.HoldPainting(false);
            m_chart.EnsureSurfaceSize(m_chart.fPaintBox->size(), m_chart.fPaintBox->devicePixelRatioF());
            QPainter p(m_chart.fPaintBox);
            const QRect r = static_cast<QPaintEvent*>(event)->rect();
            p.drawImage(r, m_chart.fImage, m_chart.DeviceRect(r));
            m_chart.DrawMarkers(p);
            return true;
        }
        case QEvent::Resize:
            m_chart.EnsureSurfaceSize(m_chart.fPaintBox->size(), m_chart.fPaintBox->devicePixelRatioF());
            return false;
        case QEvent::MouseMove: {
            const auto* me = static_cast<QMouseEvent*>(event);
            const QPoint pos = me->position().toPoint();
            m_chart.MouseMove(me->buttons(), me->modifiers(), pos.x(), pos.y());
            return true;
        }
        default: return false;
        }
    }

private:
    TSmithChart& m_chart;
};

TSmithChart::TSmithChart(QWidget* paintBox, int pointCount, bool held)
{
    fHeld = held;
    Init(pointCount);
    fPaintBox = paintBox;
    if (paintBox) {
        fHook = std::make_unique<TSurfaceHook>(*this);
        paintBox->installEventFilter(fHook.get());
        paintBox->setMouseTracking(true);
        paintBox->setAttribute(Qt::WA_OpaquePaintEvent);
    }
    Repaint();
}

TSmithChart::TSmithChart(QSize surfaceSize, int pointCount, qreal devicePixelRatio)
{
    Init(pointCount);
    SetSurfaceSize(surfaceSize, devicePixelRatio);
}

TSmithChart::~TSmithChart()
{
    if (fPaintBox && fHook)
        fPaintBox->removeEventFilter(fHook.get());
}

void TSmithChart::Init(int pointCount)
{
    MakePixelStore();
    fDecimalSep = LocaleDecimalSeparator();
    SetPointCount(pointCount);
}

void TSmithChart::SetPointCount(int n)
{
    fPointCount = n;
    const size_t count = n > 0 ? static_cast<size_t>(n) : 0;
    fData.assign(count, TVNASample{});
    fPoints.assign(count, TVNASample{});
    fFrequencies.clear();
    fIndexStale = true;
}

void TSmithChart::SetFrequencies(std::vector<double> hz)
{
    fFrequencies = std::move(hz);
}

void TSmithChart::SetData(const TDataFld& list)
{
    // Drawn off screen: a cleared picture with only the curve would never be
    // seen before the full repaint, so paint once.
    fData = list;
    fPoints.assign(fData.size(), TVNASample{});
    fIndexStale = true;
    Repaint();
}

void TSmithChart::SetCurveColor(QRgb c)
{
    fCurveColor = c;
    Repaint();
}
void TSmithChart::SetBackColor(QRgb c)
{
    fBackColor = c;
    Repaint();
}
void TSmithChart::SetGridColor(QRgb c)
{
    fGridColor = c;
    Repaint();
}
void TSmithChart::SetCursorColor(QRgb c)
{
    fCursorColor = c;
    Repaint();
}
void TSmithChart::SetTextColor(QRgb c)
{
    fTextColor = c;
}

void TSmithChart::SetColors(QRgb curve, QRgb back, QRgb text, QRgb grid, QRgb cursor)
{
    fCurveColor = curve;
    fBackColor = back;
    fTextColor = text;
    fGridColor = grid;
    fCursorColor = cursor;
    Repaint();
}
void TSmithChart::SetShowCaption(bool on)
{
    fShowCaption = on;
    Repaint();
}
void TSmithChart::SetShowCircles(bool on)
{
    fShowCircles = on;
    Repaint();
}
void TSmithChart::SetShowText(bool on)
{
    fShowText = on;
    Repaint();
}
void TSmithChart::SetDecimalSeparator(char sep)
{
    fDecimalSep = sep;
    Repaint();
}

void TSmithChart::Repaint()
{
    if (fPaintBox && (fPaintBox->size() != fSize || fPaintBox->devicePixelRatioF() != fDpr))
        EnsureSurfaceSize(fPaintBox->size(), fPaintBox->devicePixelRatioF());
    else
        Paint();
    if (fPaintBox)
        fPaintBox->update();
}

void TSmithChart::HoldPainting(bool on)
{
    fHeld = on;
    if (!on && fHeldStale) {
        fHeldStale = false;
        Paint();
    }
}

void TSmithChart::SetSurfaceSize(QSize size, qreal devicePixelRatio)
{
    EnsureSurfaceSize(size, devicePixelRatio);
}

void TSmithChart::EnsureSurfaceSize(QSize size, qreal devicePixelRatio)
{
    if (!(devicePixelRatio > 0.0))
        devicePixelRatio = 1.0;
    if (size == fSize && devicePixelRatio == fDpr && !fImage.isNull())
        return;
    fSize = size;
    if (devicePixelRatio != fDpr) {
        // Text is laid out and pixels are stored for one pixel ratio.
        fDpr = devicePixelRatio;
        fTextCache.clear();
        MakePixelStore();
    }
    // The picture has the screen's own pixels; everything is drawn in the
    // widget's coordinates and only pixel reads and writes look at the ratio.
    const QSize pixels = (QSizeF(size) * fDpr).toSize();
    if (pixels.isEmpty()) {
        fImage = QImage();
    } else {
        fImage = QImage(pixels, QImage::Format_RGB32);
        fImage.setDevicePixelRatio(fDpr);
    }
    Paint();
}

void TSmithChart::Paint()
{
    if (fHeld) {
        fHeldStale = true;
        return;
    }
    if (fImage.isNull())
        return;
    const int W = fSize.width();
    const int H = fSize.height();
    const float R0 = static_cast<float>(W - 80) / 2.0f;
    const float R = fZoom == 1.0 ? R0 : static_cast<float>(R0 * fZoom);
    fShiftX = fZoom == 1.0 ? 0 : Round(-double(R) * fViewRe);
    fShiftY = fZoom == 1.0 ? 0 : Round(double(R) * fViewIm);
    const double Cx = W / 2.0 + fShiftX;
    const double Cy = H / 2.0 + fShiftY;
    const QFont font = fPaintBox ? fPaintBox->font() : QFont();
    fLabels.clear();
    {
        QPainter p(&fImage);
        p.setRenderHint(QPainter::Antialiasing, false);

        p.fillRect(0, 0, W, H, QColor(fBackColor));
        DrawFrame(p, W, H);

        p.setPen(GridPen(fGridColor));
        if (fZoom == 1.0)
            p.drawLine(40, H / 2, W - 40, H / 2);
        else
            p.drawLine(Round(Cx - R), H / 2 + fShiftY, Round(Cx + R), H / 2 + fShiftY);

        if (fShowCaption)
            DrawLabel(p, font, 12, QPoint(W / 50, H / 100), fCaption);

        if (R > 0.0f) {
            const double r = R;
            for (double a : {5.0 * r, 2.0 * r, r, r / 2.0, r / 3.0, r / 5.0}) {
                for (bool upper : {true, false}) {
                    const double Ax = Cx + r;
                    const double Ay = upper ? Cy - a : Cy + a;
                    TCirclePoint pl, pr;
                    if (fShowCircles && CircleIntersection(Cx, Cy, r, Ax, Ay, a, true, pl)
                        && CircleIntersection(Cx, Cy, r, Ax, Ay, a, false, pr)) {
                        const QPoint left(Round(pl.x), Round(pl.y));
                        const QPoint right(Round(pr.x), Round(pr.y));
                        p.setPen(GridPen(fGridColor));
                        DrawArc(p, CircleBox(Ax, Ay, a), upper ? left : right, upper ? right : left);
                    }
                    // The label sits 20 pixels outside the chart on the arc's
                    // continuation; small charts have no room for it.
                    TCirclePoint L;
                    if (!CircleIntersection(Cx, Cy, r + 20.0, Ax, Ay, a, true, L))
                        continue;
                    const double value = Cy > L.y ? r / a : -r / a;
                    if (fShowText)
                        DrawLabel(p, font, 11, QPoint(Round(L.x) - 14, Round(L.y) - 7),
                                  QString::fromStdString(FormatFixed(value, 2, 3, fDecimalSep)));
                }
            }
        }
        fRadius = R;
        if (R > 0.0f) {
            if (fShowCircles) {
                p.setPen(GridPen(fGridColor));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(CircleBox(Cx, Cy, R));
            }
            for (double k : {1.0, 4.0 / 3.0, 5.0 / 3.0, 1.0 / 3.0, 2.0 / 3.0}) {
                const float c = static_cast<float>(R / 2.0 * k);
                const double Qx = Cx + R - c;
                if (fShowCircles) {
                    p.setPen(GridPen(fGridColor));
                    p.setBrush(Qt::NoBrush);
                    p.drawEllipse(CircleBox(Qx, Cy, c));
                }
                const float ratio = c / R;
                const float value = (1.0f - ratio) / ratio;
                if (fShowText)
                    DrawLabel(p, font, 11, QPoint(Round(Qx - c), Round(Cy + 2.0)),
                              QString::fromStdString(FormatFixed(value, 3, 3, fDecimalSep)));
            }
        }
        if (fShowAdmittance && R > 0.0f)
            DrawAdmittanceGrid(p, Cx, Cy, R, fAdmittanceColor, !fShowCircles);
        for (const auto* traces : {&fExtraTraces, &fMatchedTraces})
            if (!traces->empty())
                DrawSmithTraces(p, QPoint(W / 2 + fShiftX, H / 2 + fShiftY), R, *traces);
    }
    DrawCurve(fCurveColor, R);
    if (fZoom != 1.0) {   // the zoomed grid runs over the edges
        QPainter p(&fImage);
        DrawFrame(p, W, H);
    }

    // A repaint wipes the marker, and the pixels stored under it belong to the
    // old picture: take the new picture's pixels so the next marker step pastes
    // back what is now on screen instead of a stale patch.
    if (fCursorSaved)
        SavePixels(fCursorX, fCursorY);
}

void TSmithChart::SetExtraTraces(std::vector<TSmithTrace> traces)
{
    ReplaceTraces(fExtraTraces, std::move(traces));
}

void TSmithChart::SetMatchedTraces(std::vector<TSmithTrace> traces)
{
    ReplaceTraces(fMatchedTraces, std::move(traces));
}

void TSmithChart::ReplaceTraces(std::vector<TSmithTrace>& held, std::vector<TSmithTrace> traces)
{
    // none before and none now: the picture stands as it is
    if (traces.empty() && held.empty())
        return;
    held = std::move(traces);
    Repaint();
}

void TSmithChart::DrawCurve(QRgb colour, float radius)
{
    if (fImage.isNull())
        return;
    const int cx = fSize.width() / 2 + fShiftX;
    const int cy = fSize.height() / 2 + fShiftY;
    fPoints.resize(fData.size());
    fIndexStale = true;
    QPolygon line;
    line.reserve(static_cast<int>(fData.size()));
    const double limit = 1.02 * radius;
    // A long sweep puts many samples on one pixel; one corner there is enough.
    const bool dense = fData.size() > kPlainCurveSamples;
    for (size_t i = 0; i < fData.size(); ++i) {
        // Rounded in double: a wild sample (huge, infinite, NaN) keeps its
        // value in the position list and is never drawn.
        const double dx = std::nearbyint(static_cast<double>(radius) * fData[i].re);
        const double dy = -std::nearbyint(static_cast<double>(radius) * fData[i].im);
        fPoints[i].re = static_cast<float>(cx + dx);
        fPoints[i].im = static_cast<float>(cy + dy);
        if (std::sqrt(dx * dx + dy * dy) <= limit) {
            const QPoint pt(cx + static_cast<int>(dx), cy + static_cast<int>(dy));
            if (!dense || line.isEmpty() || line.constLast() != pt)
                line << pt;
        }
    }
    // Sorted now rather than on the first mouse step after the paint: a long
    // sweep's sort would make that one step slower than the rest.
    if (dense)
        RebuildIndex();
    if (line.isEmpty())
        return;
    if (dense && line.size() > 1) {
        StrokeDensePolyline(fImage, line, fDpr, kCurveWidth, colour);
    } else {
        QPainter p(&fImage);
        p.setRenderHint(QPainter::Antialiasing, false);
        QPen pen{QColor(colour)};
        pen.setWidth(kCurveWidth);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        if (line.size() > 1)
            p.drawPolyline(line);
    }
    // Every drawn sample's own pixel holds exactly the curve colour: the cursor
    // recognises a sample by it.
    const QRect bounds(QPoint(0, 0), fSize);
    for (const QPoint& pt : line)
        if (bounds.contains(pt))
            FillPixel(pt.x(), pt.y(), colour);
}

// Opaque text: its cell is filled with the background, hiding grid lines under it.
void TSmithChart::DrawLabel(QPainter& p, const QFont& base, int size, QPoint at, const QString& text)
{
    if (base != fTextFont) {
        fTextFont = base;
        fTextCache.clear();
    }
    QFont font = base;
    font.setPointSize(size);
    if (p.font() != font)
        p.setFont(font);
    const QString key = QString::number(size) + QLatin1Char('|') + text;
    auto it = fTextCache.find(key);
    if (it == fTextCache.end()) {
        const QFontMetrics fm(font, p.device());
        TCachedText entry;
        entry.text = QStaticText(text);
        entry.text.setTextFormat(Qt::PlainText);
        entry.text.setPerformanceHint(QStaticText::AggressiveCaching);
        entry.text.prepare(QTransform(), font);
        entry.cell = QSize(fm.horizontalAdvance(text), fm.height());
        entry.ascent = fm.ascent();
        it = fTextCache.insert(key, entry);
    }
    const QRect cell(at, it->cell);
    p.fillRect(cell, QColor(fBackColor));
    p.setPen(QColor(fTextColor));
    p.drawStaticText(at, it->text);
    fLabels.push_back({text, cell});
}

void TSmithChart::RebuildIndex() const
{
    fIndex.Build(fPoints, QRect(QPoint(0, 0), fSize), kCursorReach);
    fIndexStale = false;
}

int TSmithChart::NearestIndex(int X, int Y) const
{
    if (fIndexStale)
        RebuildIndex();
    if (fIndex.Covers(X, Y))
        return fIndex.Nearest(X, Y);
    // Outside the picture (no mouse gets there, a caller may): every sample is measured.
    float best = 99999.0f;
    int index = -1;
    for (size_t i = 0; i < fPoints.size(); ++i) {
        const float dx = static_cast<float>(X) - fPoints[i].re;
        const float dy = static_cast<float>(Y) - fPoints[i].im;
        const float d = std::sqrt(dx * dx + dy * dy);
        if (d <= best) {
            best = d;
            index = static_cast<int>(i);
        }
    }
    return best > static_cast<float>(kCursorReach) ? -1 : index;
}

TNearestPoint TSmithChart::FindNearestPoint(int X, int Y) const
{
    TNearestPoint result;
    const int index = NearestIndex(X, Y);
    if (index < 0)
        return result;
    result.index = index;
    result.x = Round(fPoints[static_cast<size_t>(index)].re);
    result.y = Round(fPoints[static_cast<size_t>(index)].im);
    return result;
}

void TSmithChart::ShowArea(const QRegion& r)
{
    if (fPaintBox)
        fPaintBox->update(r);
}
