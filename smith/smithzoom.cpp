// The Smith chart's view beyond the usual picture: the admittance grid and a
// zoom about a reflection; and the impedance a reflection stands for.
#include "smith/smithchart.h"

#include "data/impedance.h"

#include <algorithm>
#include <cmath>

void TSmithChart::SetShowAdmittance(bool on, QRgb colour)
{
    fShowAdmittance = on;
    fAdmittanceColor = colour;
    Repaint();
}

void TSmithChart::SetZoom(double factor, double re, double im)
{
    fZoom = std::isfinite(factor) ? std::clamp(factor, 1.0, kMostZoom) : 1.0;
    // the centre stays on the chart, so that some of it is always in view
    fViewRe = fZoom == 1.0 || !std::isfinite(re) ? 0.0 : std::clamp(re, -1.0, 1.0);
    fViewIm = fZoom == 1.0 || !std::isfinite(im) ? 0.0 : std::clamp(im, -1.0, 1.0);
    Repaint();
}

void TSmithChart::ZoomAbout(int X, int Y, double factor)
{
    const double R0 = (fSize.width() - 80) / 2.0;
    if (!(R0 > 0.0))
        return;
    const int W2 = fSize.width() / 2, H2 = fSize.height() / 2;
    const double R = R0 * fZoom;
    const double re = (X - W2 - fShiftX) / R;
    const double im = -(Y - H2 - fShiftY) / R;
    const double to = std::clamp(fZoom * factor, 1.0, kMostZoom);
    SetZoom(to, re - (X - W2) / (R0 * to), im + (Y - H2) / (R0 * to));
}

void TSmithChart::ImpedanceFromReflection(double re, double im, double& R, double& X, double& Rp, double& Xp)
{
    // An exact open reads 1e99 (scaled) here, where the marker readouts say infinite.
    const Impedance z = impedanceFromReflection(re, im, 1e99);
    R = z.r;
    X = z.x;
    Rp = z.rp;
    Xp = z.xp;
}
