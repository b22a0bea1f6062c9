#pragma once
// Small helpers shared by the Smith chart tests.
#include <QImage>
#include <QRect>
#include <QWidget>

#include <cmath>
#include <vector>

#include "smith/smithchart.h"

inline constexpr QRgb kGreen = 0xFF008000;
inline constexpr QRgb kBlue = 0xFF0000FF;
inline constexpr QRgb kWhite = 0xFFFFFFFF;
inline constexpr QRgb kBlack = 0xFF000000;
inline constexpr QRgb kRed = 0xFFFF0000;

inline QRgb PixelAt(const QImage& img, int x, int y)
{
    return img.pixel(x, y) | 0xFF000000;
}

// Whether any pixel within `reach` of (x, y) has the colour.
inline bool ColourNear(const QImage& img, int x, int y, QRgb colour, int reach = 1)
{
    for (int j = y - reach; j <= y + reach; ++j)
        for (int i = x - reach; i <= x + reach; ++i)
            if (img.valid(i, j) && PixelAt(img, i, j) == (colour | 0xFF000000))
                return true;
    return false;
}

// The pixels the cursor's store keeps around p.
inline QRect StoreBox(QPoint p)
{
    return QRect(p.x() - 5, p.y() - 5, 10, 10);
}

// Bounding box of the pixels where two images of one size differ.
inline QRect DiffBox(const QImage& a, const QImage& b)
{
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (PixelAt(a, x, y) != PixelAt(b, x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Receives the chart's cursor callback.
struct CursorSpy {
    int calls = 0;
    float re = 0, im = 0, freq = 0;
    static void Record(void* ctx, float re, float im, float f)
    {
        auto* s = static_cast<CursorSpy*>(ctx);
        ++s->calls;
        s->re = re;
        s->im = im;
        s->freq = f;
    }
    void Attach(TSmithChart& chart) { chart.fOnCursorMove = {&CursorSpy::Record, this}; }
};

// The chart the geometry tests look at: 300 by 500, green curve, '.' labels.
inline void PrepareChart(TSmithChart& chart)
{
    chart.SetDecimalSeparator('.');
    chart.SetCurveColor(kGreen);
}

// n samples evenly spaced on a circle of radius r around the chart centre.
inline TDataFld Ring(int n, float r)
{
    TDataFld d(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double a = 6.283185307179586 * i / n;
        d[static_cast<size_t>(i)] = {static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a))};
    }
    return d;
}

// 101 samples on a ring of |G| = radius, over 1 to 101 MHz: the cursor tests' curve.
inline void PrepareRing(TSmithChart& chart, float radius = 0.5f)
{
    PrepareChart(chart);
    chart.SetData(Ring(101, radius));
    chart.SetStartFreq(1e6f);
    chart.SetStopFreq(101e6f);
}

// A paint box of the given size 10 pixels inside a shown window.
struct ShownPaintBox {
    QWidget top;
    QWidget* box = new QWidget(&top);
    explicit ShownPaintBox(QSize size = QSize(400, 400))
    {
        top.resize(size + QSize(20, 20));
        box->setGeometry(QRect(QPoint(10, 10), size));
        top.show();
    }
};
