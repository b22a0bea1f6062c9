#include "plots/curvespans.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A pixel index for a position, kept within lo - 1 .. hi + 1 so that positions
// far outside (or huge) never overflow an int.
int ClampedIndex(double v, int lo, int hi)
{
    return static_cast<int>(std::clamp(v, static_cast<double>(lo) - 1.0, static_cast<double>(hi) + 1.0));
}

}   // namespace

std::vector<TColumnSpan> CurveSpans(std::span<const double> x, std::span<const double> y, double half, int left,
                                    int right, int top, int bottom)
{
    std::vector<TColumnSpan> spans;
    const std::size_t n = std::min(x.size(), y.size());
    if (right < left || bottom < top || n < 2 || !(half > 0.0))
        return spans;
    const std::size_t columns = static_cast<std::size_t>(right - left + 1);
    constexpr double kInf = std::numeric_limits<double>::infinity();
    std::vector<double> lo(columns, kInf), hi(columns, -kInf);

    // A column is covered where its centre lies within half of the curve; it
    // takes the curve's height over that reach.
    auto cover = [&](double xa, double ya, double xb, double yb) {
        if (xa > xb) {
            std::swap(xa, xb);
            std::swap(ya, yb);
        }
        const int c0 = std::max(left, ClampedIndex(std::ceil(xa - half - 0.5), left, right));
        const int c1 = std::min(right, ClampedIndex(std::ceil(xb + half - 0.5) - 1.0, left, right));
        const double slope = xb > xa ? (yb - ya) / (xb - xa) : 0.0;
        for (int c = c0; c <= c1; ++c) {
            double y0 = ya, y1 = yb;
            if (xb > xa) {
                const double from = std::max(xa, c + 0.5 - half), to = std::min(xb, c + 0.5 + half);
                y0 = ya + slope * (from - xa);
                y1 = ya + slope * (to - xa);
            }
            const std::size_t k = static_cast<std::size_t>(c - left);
            lo[k] = std::min({lo[k], y0, y1});
            hi[k] = std::max({hi[k], y0, y1});
        }
    };
    // Like a polyline: each finite point is joined to the one before it, if that is finite too.
    for (std::size_t i = 1; i < n; ++i) {
        if (std::isfinite(x[i - 1]) && std::isfinite(y[i - 1]) && std::isfinite(x[i]) && std::isfinite(y[i]))
            cover(x[i - 1], y[i - 1], x[i], y[i]);
    }

    for (std::size_t k = 0; k < columns; ++k) {
        if (!(lo[k] <= hi[k]))   // no segment reaches this column
            continue;
        // Rows whose centres lie within half of the column's height range.
        const int r0 = std::max(top, ClampedIndex(std::ceil(lo[k] - half - 0.5), top, bottom));
        const int r1 = std::min(bottom, ClampedIndex(std::ceil(hi[k] + half - 0.5) - 1.0, top, bottom));
        if (r0 > r1)
            continue;
        const int c = left + static_cast<int>(k);
        if (!spans.empty() && spans.back().last == c - 1 && spans.back().top == r0 && spans.back().bottom == r1)
            spans.back().last = c;
        else
            spans.push_back({c, c, r0, r1});
    }
    return spans;
}
