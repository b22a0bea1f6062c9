#pragma once
// Sample positions sorted into square cells, so that the cursor finds the
// samples near the pointer without measuring the distance to every sample.
#include <QRect>

#include <cstdint>
#include <vector>

#include "data/sweep.h"

class TPointIndex {
public:
    // Indexes the positions (x, y in pixels) for pointers inside `inner`; the
    // cells cover inner grown by reach, and positions beyond that, or not
    // finite, are left out: no pointer inside inner finds them within reach.
    void Build(const TVNADataFld& positions, const QRect& inner, int reach);
    void Clear();

    // Whether Nearest answers for this pointer.
    bool Covers(int x, int y) const { return m_inner.contains(x, y); }
    // The index of the position nearest to (x, y) within reach (the later index
    // among equally near ones), or -1 when there is none.
    int Nearest(int x, int y) const;

private:
    struct TEntry {
        std::int32_t x, y, index;
    };
    QRect m_inner;
    int m_reach = 0;
    int m_left = 0, m_top = 0, m_columns = 0, m_rows = 0;
    std::vector<std::int32_t> m_cellStart;   // entries of cell c: m_cellStart[c] .. m_cellStart[c + 1]
    std::vector<TEntry> m_entries;           // by cell, ascending index within a cell
};
