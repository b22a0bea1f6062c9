/*
 * Finds the sample nearest to a pixel without searching the whole list. Build sorts the positions
 * into square cells, stored as one flat array of entries with a start offset per cell, and Nearest
 * compares only the entries in cells that the reach can touch. The entries are copies, so Build
 * has to run again whenever the positions, the rectangle or the reach change.
 */
#include "smith/pointindex.h"

#include <algorithm>

namespace {
constexpr int kCell = 16;   // pixels; a cursor reach of 10 spans at most 3 by 3 cells
}   // namespace

void TPointIndex::Clear()
{
    m_inner = QRect();
    m_columns = m_rows = 0;
    m_cellStart.clear();
    m_entries.clear();
}

void TPointIndex::Build(const TVNADataFld& positions, const QRect& inner, int reach)
{
    Clear();
    if (inner.isEmpty() || reach < 0)
        return;
    // Widened by the reach so that a point just outside inner is still found from a cursor inside
    // it.
    const QRect area = inner.adjusted(-reach, -reach, reach, reach);
    m_reach = reach;
    m_left = area.left();
    m_top = area.top();
    m_columns = (area.width() + kCell - 1) / kCell;
    m_rows = (area.height() + kCell - 1) / kCell;
    bool wholePixels = true;
    auto cellOf = [&](const TVNASample& p) {
        // Written as a negated range test so that NaN fails it too and the sample is left out.
        if (!(p.re >= static_cast<float>(area.left()) && p.re <= static_cast<float>(area.right())
              && p.im >= static_cast<float>(area.top()) && p.im <= static_cast<float>(area.bottom())))
            return -1;
        const int x = static_cast<int>(p.re), y = static_cast<int>(p.im);
        if (static_cast<float>(x) != p.re || static_cast<float>(y) != p.im)
            wholePixels = false;
        return (y - m_top) / kCell * m_columns + (x - m_left) / kCell;
    };
    // Counting sort by cell keeps the ascending sample order inside each cell.
    m_cellStart.assign(static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows) + 1, 0);
    for (const TVNASample& p : positions)
        if (const int c = cellOf(p); c >= 0)
            ++m_cellStart[static_cast<std::size_t>(c) + 1];
    if (!wholePixels) {
        // Distances to fractional positions are not whole numbers; leave such
        // a list to the caller's own search rather than answer approximately.
        Clear();
        return;
    }
    // Turns counts into start offsets: cells holding 2, 0 and 3 points give 0, 2, 2, 5.
    for (std::size_t c = 1; c < m_cellStart.size(); ++c)
        m_cellStart[c] += m_cellStart[c - 1];
    m_entries.resize(static_cast<std::size_t>(m_cellStart.back()));
    // Separate write positions, because Nearest needs the offsets in m_cellStart unchanged.
    std::vector<std::int32_t> next(m_cellStart.begin(), m_cellStart.end() - 1);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const TVNASample& p = positions[i];
        if (const int c = cellOf(p); c >= 0)
            m_entries[static_cast<std::size_t>(next[static_cast<std::size_t>(c)]++)] = {
                static_cast<std::int32_t>(p.re), static_cast<std::int32_t>(p.im), static_cast<std::int32_t>(i)};
    }
    m_inner = inner;
}

int TPointIndex::Nearest(int x, int y) const
{
    if (!Covers(x, y))
        return -1;
    // Only the upper ends are limited; the lower ones rely on the cursor lying at least the reach
    // inside the area.
    const int c0 = (x - m_reach - m_left) / kCell, c1 = std::min(m_columns - 1, (x + m_reach - m_left) / kCell);
    const int r0 = (y - m_reach - m_top) / kCell, r1 = std::min(m_rows - 1, (y + m_reach - m_top) / kCell);
    long long best = static_cast<long long>(m_reach) * m_reach;
    int bestIndex = -1;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            const std::size_t cell = static_cast<std::size_t>(r) * static_cast<std::size_t>(m_columns)
                                     + static_cast<std::size_t>(c);
            for (std::int32_t k = m_cellStart[cell]; k < m_cellStart[cell + 1]; ++k) {
                const TEntry& e = m_entries[static_cast<std::size_t>(k)];
                const long long dx = x - e.x, dy = y - e.y;
                const long long d2 = dx * dx + dy * dy;
                // A point exactly at the reach counts: with 10, an offset of (6, 8) gives 100 and
                // is accepted. Ties go to the highest sample index, compared explicitly because
                // cells aren't visited in sample order.
                if (d2 < best || (d2 == best && e.index > bestIndex)) {
                    best = d2;
                    bestIndex = e.index;
                }
            }
        }
    return bestIndex;
}
