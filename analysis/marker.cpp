/*
 * Turns a place on a sweep into a full set of readings, and subtracts one set from another. Every
 * reading of a sweep ends in fromSamples, which derives the S11 values from one complex reflection
 * so that they agree with each other. Between two points the complex samples are interpolated
 * first and the readings derived afterwards; group delay alone is worked out at both points and
 * then blended.
 */
#include "analysis/marker.h"

#include "analysis/phase.h"

#include <cmath>

namespace {

// remainder can return either end of -180 to 180, so -180 is folded onto 180. A difference of 340
// becomes -20.
double wrapDeg(double d)
{
    d = std::remainder(d, 360.0);
    return d == -180.0 ? 180.0 : d;
}

MarkerReadout fromSamples(int index, double hz, Complex s11, bool hasS21, Complex s21, double groupDelay)
{
    MarkerReadout m;
    m.index = index;
    m.hz = hz;
    m.s11 = s11;
    m.s11Db = magnitudeDb(s11);
    m.s11Mag = std::abs(s11);
    m.s11Deg = phaseDeg(s11);
    m.returnLossDb = returnLossDb(s11);
    m.vswr = vswr(s11);
    m.z = impedanceFromReflection(s11.real(), s11.imag());
    m.zMag = std::hypot(m.z.r, m.z.x);
    m.series = elementFromReactance(m.z.x, hz);
    // A lossless reactance is an open in parallel, and without series reactance
    // there is no parallel one, however the conversion's angle rounds.
    if (m.z.r == 0.0 && m.z.x != 0.0)
        m.z.rp = kInfinity;
    if (m.z.x != 0.0)
        m.parallel = elementFromReactance(m.z.xp, hz);
    m.q = seriesQ(m.z);
    m.hasS21 = hasS21;
    // Without S21 these fields keep their zero defaults, so hasS21 has to be tested before they
    // are read.
    if (hasS21) {
        m.s21 = s21;
        m.s21Db = magnitudeDb(s21);
        m.s21Deg = phaseDeg(s21);
        m.groupDelay = groupDelay;
    }
    return m;
}

}   // namespace

MarkerReadout markerReadout(const SweepSpans& sweep, int index)
{
    if (index < 0 || index >= sweep.points())
        return {};
    const auto i = static_cast<size_t>(index);
    const bool s21 = sweep.hasS21;
    return fromSamples(index, sweep.hz[i], toComplex(sweep.s11[i]), s21, s21 ? toComplex(sweep.s21[i]) : Complex(),
                       s21 ? groupDelayAt(sweep.s21, sweep.hz, index) : 0.0);
}

MarkerReadout markerReadoutAt(const SweepSpans& sweep, double hz)
{
    const int n = sweep.points();
    if (n == 0)
        return {};
    const std::span<const double> grid = sweep.hz.first(static_cast<size_t>(n));
    const GridPosition p = gridPosition(grid, hz);
    // Exactly on a point there is nothing to interpolate, and point index + 1, which the code
    // below reads, is not touched.
    if (p.t == 0.0)
        return markerReadout(sweep, p.index);
    // Halfway counts for the lower point: from index 7, t = 0.5 gives 7 and t = 0.6 gives 8.
    const int nearest = p.t <= 0.5 ? p.index : p.index + 1;
    const double at = valueAt(grid, p);
    Complex s21;
    double delay = 0.0;
    if (sweep.hasS21) {
        s21 = sampleAt(sweep.s21, p);
        const double d0 = groupDelayAt(sweep.s21, grid, p.index);
        const double d1 = groupDelayAt(sweep.s21, grid, p.index + 1);
        // With 10 ns and 14 ns at the two points, t = 0.25 gives 11 ns; a NaN at either one
        // carries through.
        delay = d0 + p.t * (d1 - d0);
    }
    return fromSamples(nearest, at, sampleAt(sweep.s11, p), sweep.hasS21, s21, delay);
}

MarkerReadout markerReadoutNearest(const SweepSpans& sweep, double hz)
{
    return markerReadout(sweep, nearestPoint(sweep.hz.first(static_cast<size_t>(sweep.points())), hz));
}

MarkerReadout markerDelta(const MarkerReadout& marker, const MarkerReadout& base)
{
    // The copy keeps the marker's index. A field added to the record must also be subtracted
    // below, or the delta would show the marker's absolute value.
    MarkerReadout d = marker;
    d.hz = marker.hz - base.hz;
    d.s11 = marker.s11 - base.s11;
    d.s11Db = marker.s11Db - base.s11Db;
    d.s11Mag = marker.s11Mag - base.s11Mag;
    d.s11Deg = wrapDeg(marker.s11Deg - base.s11Deg);
    d.returnLossDb = marker.returnLossDb - base.returnLossDb;
    d.vswr = marker.vswr - base.vswr;
    // Two infinite Rp values subtract to NaN, not to zero.
    d.z = {marker.z.r - base.z.r, marker.z.x - base.z.x, marker.z.rp - base.z.rp, marker.z.xp - base.z.xp};
    d.zMag = marker.zMag - base.zMag;
    auto elementDelta = [](const Element& a, const Element& b) {
        // Testing one side for None is enough, since the kinds must also be equal.
        if (a.kind == ElementKind::None || a.kind != b.kind)
            return Element{};
        return Element{a.kind, a.value - b.value};
    };
    d.series = elementDelta(marker.series, base.series);
    d.parallel = elementDelta(marker.parallel, base.parallel);
    d.q = marker.q - base.q;
    d.hasS21 = marker.hasS21 && base.hasS21;
    d.s21 = marker.s21 - base.s21;
    d.s21Db = marker.s21Db - base.s21Db;
    d.s21Deg = wrapDeg(marker.s21Deg - base.s21Deg);
    d.groupDelay = marker.groupDelay - base.groupDelay;
    return d;
}
