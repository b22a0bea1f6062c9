#pragma once
// A curve of many points reduced to the pixel grid: for each pixel column the
// rows a pen of square section covers there, from the lowest to the highest
// point the curve reaches in that column (the joins to its neighbours
// included), so no peak or dip is lost however many points share a column.
#include <span>
#include <vector>

// Columns first..last (inclusive) all covered over rows top..bottom.
struct TColumnSpan {
    int first = 0;
    int last = 0;
    int top = 0;
    int bottom = 0;
};

// x and y are pixel positions of the points (pixel i covers i..i+1); a point
// with a non-finite coordinate breaks the curve. half is half the pen's width
// in pixels. Only columns left..right and rows top..bottom (inclusive) are
// reported; neighbouring columns with equal rows are merged into one span.
std::vector<TColumnSpan> CurveSpans(std::span<const double> x, std::span<const double> y, double half, int left,
                                    int right, int top, int bottom);
