#pragma once
// Averaging on the PC: the complex mean, point by point, of the last N sweeps.
#include <vector>

#include "data/sweep.h"

inline constexpr int kMaxAverageDepth = 100;

class SweepAverager {
public:
    // depth 1 passes every sweep through unchanged.
    explicit SweepAverager(int depth = 1);

    // Clamped to 1..kMaxAverageDepth; a smaller depth keeps the newest sweeps.
    void setDepth(int depth);
    int depth() const { return m_depth; }
    // How many sweeps the last mean took: 1 up to depth, counting while it fills.
    int count() const { return static_cast<int>(m_sweeps.size()); }
    void clear();

    // Adds a sweep and returns the mean of the newest depth() sweeps. A sweep of
    // another range, point count or frequencies (or without S21 when the others
    // had it) starts the average afresh.
    TSweepRecord add(const TSweepRecord& sweep);

private:
    bool sameShape(const TSweepRecord& sweep) const;

    int m_depth = 1;
    std::vector<TSweepRecord> m_sweeps;   // oldest first
};
