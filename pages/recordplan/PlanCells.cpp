/*
 * Holds the three rows in one block, row after row, so minute m of row r is at r * Minutes + m.
 * Painting overwrites, so the last period added wins where two overlap.
 */
#include "pages/recordplan/PlanCells.h"

#include <algorithm>

PlanCells::PlanCells()
    : m_cells(new uint32_t[Rows * Minutes])
{
    std::fill(m_cells.get(), m_cells.get() + Rows * Minutes, Background);
}

bool PlanCells::clear(int row)
{
    if (row < -1 || row >= Rows)
        return false;
    const int first = row < 0 ? 0 : row;
    const int last = row < 0 ? Rows - 1 : row;
    for (int r = first; r <= last; ++r)
        std::fill(m_cells.get() + r * Minutes, m_cells.get() + (r + 1) * Minutes, Background);
    return true;
}

bool PlanCells::add(int start, int end, uint32_t color, int row)
{
    if (start < 0 || start > Minutes || end < 0 || end > Minutes || row < -1 || row >= Rows || color == Background)
        return false;
    // First and last minute painted, both included.
    int from = start;
    int to = end - 1;
    // A pair 540, 600 paints 540..599, but the reversed 600, 540 paints 540..600 with both ends
    // included, and 600, 600 paints the single minute 600.
    if (start >= end) {
        from = end;
        to = start;
    }
    // The limits matter only for a start of 1440: 1440, 1440 paints minute 1439 instead of running
    // past the row.
    from = std::min(from, Minutes - 1);
    to = std::min(to, Minutes - 1);
    const int firstRow = row < 0 ? 0 : row;
    const int lastRow = row < 0 ? Rows - 1 : row;
    for (int r = firstRow; r <= lastRow; ++r)
        std::fill(m_cells.get() + r * Minutes + from, m_cells.get() + r * Minutes + to + 1, color);
    return true;
}

uint32_t PlanCells::cell(int row, int minute) const
{
    if (row < 0 || row >= Rows || minute < 0 || minute >= Minutes)
        return Background;
    return m_cells[row * Minutes + minute];
}

const uint32_t* PlanCells::row(int r) const
{
    return (r < 0 || r >= Rows) ? nullptr : m_cells.get() + r * Minutes;
}
