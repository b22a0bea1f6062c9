// The Smith chart's cursor: the mouse handler, and the marker drawn over the
// finished picture and wiped by pasting back the pixels it covered.
#include "smith/smithchart.h"

#include <QRegion>

#include <cmath>
#include <vector>

namespace {

constexpr int kStoreSize = 10;   // side of the square saved under the marker, in widget pixels

// Pixel offsets of a one-pixel circle outline (midpoint rasterisation): it
// stays within [-r, r], so a marker of radius 4 fits the 10 by 10 store.
std::vector<QPoint> CircleOutline(int r)
{
    std::vector<QPoint> pts;
    int x = r;
    int y = 0;
    int err = 1 - r;
    while (x >= y) {
        for (const QPoint& p : {QPoint(x, y), QPoint(y, x), QPoint(-y, x), QPoint(-x, y), QPoint(-x, -y),
                                QPoint(-y, -x), QPoint(y, -x), QPoint(x, -y)})
            pts.push_back(p);
        ++y;
        if (err < 0) {
            err += 2 * y + 1;
        } else {
            --x;
            err += 2 * (y - x) + 1;
        }
    }
    return pts;
}

const std::vector<QPoint>& MarkerPixels()
{
    static const std::vector<QPoint> pixels = [] {
        std::vector<QPoint> all{QPoint(0, 0)};
        for (int r : {3, 4})
            for (const QPoint& p : CircleOutline(r))
                all.push_back(p);
        return all;
    }();
    return pixels;
}

QRect StoreBox(int x, int y)
{
    return QRect(x - kStoreSize / 2, y - kStoreSize / 2, kStoreSize, kStoreSize);
}

}   // namespace

void TSmithChart::MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int X, int Y)
{
    const Qt::KeyboardModifiers keys = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (buttons != Qt::NoButton || (modifiers & keys))
        return;
    const TNearestPoint found = FindNearestPoint(X, Y);
    if (!(found.x > 0 && found.y > 0 && fStopFreq > 0.0f && fStartFreq > 0.0f))
        return;
    if (static_cast<size_t>(found.index) >= fData.size())
        return;
    DrawCursor(found.x, found.y);
    // A sweep's own frequencies where it brought them; else the range divided
    // by the point count, and with fewer than two points there is no step.
    float f = fStartFreq;
    if (!fFrequencies.empty() && fFrequencies.size() == fData.size())
        f = static_cast<float>(fFrequencies[static_cast<size_t>(found.index)]);
    else if (fPointCount >= 2)
        f = static_cast<float>((static_cast<double>(fStopFreq) - fStartFreq) * found.index / (fPointCount - 1)
                               + fStartFreq);
    const TVNASample sample = fData[static_cast<size_t>(found.index)];
    if (fOnCursorMove)
        fOnCursorMove.fn(fOnCursorMove.context, sample.re, sample.im, f);
}

void TSmithChart::MakePixelStore()
{
    const int side = 2 * static_cast<int>(std::ceil(kStoreSize * fDpr)) + 2 * (fDpr != 1.0);
    fSavePicture1 = QImage(side, side, QImage::Format_RGB32);
    fSavePicture1.fill(fBackColor);
}

QRect TSmithChart::DeviceRect(const QRect& r) const
{
    if (fDpr == 1.0)
        return r;
    const int left = static_cast<int>(std::floor(r.left() * fDpr));
    const int top = static_cast<int>(std::floor(r.top() * fDpr));
    const int right = static_cast<int>(std::ceil((r.right() + 1) * fDpr));
    const int bottom = static_cast<int>(std::ceil((r.bottom() + 1) * fDpr));
    return QRect(left, top, right - left, bottom - top);
}

QRgb TSmithChart::PixelAt(int x, int y) const
{
    const QPoint p = DeviceRect(QRect(x, y, 1, 1)).topLeft();
    return fImage.valid(p) ? fImage.pixel(p) : 0;
}

void TSmithChart::FillPixel(int x, int y, QRgb colour)
{
    const QRect d = DeviceRect(QRect(x, y, 1, 1)) & fImage.rect();
    for (int py = d.top(); py <= d.bottom(); ++py)
        for (int px = d.left(); px <= d.right(); ++px)
            fImage.setPixel(px, py, colour);
}

void TSmithChart::SavePixels(int x, int y)
{
    const QRect d = DeviceRect(StoreBox(x, y));
    for (int j = 0; j < d.height(); ++j)
        for (int i = 0; i < d.width(); ++i)
            if (fImage.valid(d.left() + i, d.top() + j))
                fSavePicture1.setPixel(i, j, fImage.pixel(d.left() + i, d.top() + j));
}

void TSmithChart::RestorePixels(int x, int y)
{
    const QRect d = DeviceRect(StoreBox(x, y));
    for (int j = 0; j < d.height(); ++j)
        for (int i = 0; i < d.width(); ++i)
            if (fImage.valid(d.left() + i, d.top() + j))
                fImage.setPixel(d.left() + i, d.top() + j, fSavePicture1.pixel(i, j));
}

// The centre pixel and two rings around it, radius 3 and 4. Where the screen
// has finer pixels, the rings are drawn in them (as wide as the two rings
// together) and never leave the stored square.
void TSmithChart::DrawMarker()
{
    if (fDpr == 1.0) {
        for (const QPoint& d : MarkerPixels())
            if (ValidPixel(fCursorX + d.x(), fCursorY + d.y()))
                fImage.setPixel(fCursorX + d.x(), fCursorY + d.y(), fCursorColor);
        return;
    }
    FillPixel(fCursorX, fCursorY, fCursorColor);
    const double cx = (fCursorX + 0.5) * fDpr, cy = (fCursorY + 0.5) * fDpr;
    const QRect d = DeviceRect(StoreBox(fCursorX, fCursorY)) & fImage.rect();
    for (int py = d.top(); py <= d.bottom(); ++py)
        for (int px = d.left(); px <= d.right(); ++px) {
            const double r = std::hypot(px + 0.5 - cx, py + 0.5 - cy) / fDpr;
            if (r >= 2.5 && r <= 4.5)
                fImage.setPixel(px, py, fCursorColor);
        }
}

void TSmithChart::DrawCursor(int x, int y)
{
    QRegion dirty;
    if (fCursorSaved) {
        RestorePixels(fCursorX, fCursorY);
        dirty = StoreBox(fCursorX, fCursorY);
    }
    if (ValidPixel(x, y) && (PixelAt(x, y) & 0xFFFFFF) == (fCurveColor & 0xFFFFFF)) {
        SavePixels(x, y);
        fCursorX = x;
        fCursorY = y;
        fCursorSaved = true;
    }
    DrawMarker();
    dirty += StoreBox(fCursorX, fCursorY);
    ShowArea(dirty);
}
