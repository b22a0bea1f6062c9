#pragma once
// Everything a marker reads out at one point of a sweep (or between two), and
// its difference from a base marker.
#include "analysis/grid.h"

struct MarkerReadout {
    int index = -1;   // the point it stands on (the nearest when between points)
    double hz = 0.0;
    Complex s11;
    double s11Db = 0.0;
    double s11Mag = 0.0;
    double s11Deg = 0.0;
    double returnLossDb = 0.0;
    double vswr = 0.0;
    Impedance z;   // series R + jX, parallel Rp, Xp
    double zMag = 0.0;
    Element series;     // the series reactance as L or C
    Element parallel;   // the parallel reactance as L or C
    double q = 0.0;
    bool hasS21 = false;
    Complex s21;
    double s21Db = 0.0;
    double s21Deg = 0.0;
    double groupDelay = 0.0;   // seconds, S21
};

// The readout of point index; a default record (index -1) outside the sweep.
MarkerReadout markerReadout(const SweepSpans& sweep, int index);
// The readout at any frequency within the sweep, interpolated between the two
// points around it (the search markers sit there); clamped to the ends.
MarkerReadout markerReadoutAt(const SweepSpans& sweep, double hz);
// The readout of the point nearest hz: where a marker typed or given in hertz lands.
MarkerReadout markerReadoutNearest(const SweepSpans& sweep, double hz);

// marker minus base, quantity by quantity; angles wrapped to (-180, 180]. An
// element only where both are of the same kind; index is the marker's own.
MarkerReadout markerDelta(const MarkerReadout& marker, const MarkerReadout& base);
