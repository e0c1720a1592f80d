// The minute cells behind one week plan view: three rows (regular, motion, alarm) of 1440
// ARGB colours, and the rules for painting periods into them. Widget-free.
#ifndef PLANCELLS_H
#define PLANCELLS_H

#include <cstdint>
#include <memory>

class PlanCells
{
public:
    static constexpr int Rows = 3;
    static constexpr int Minutes = 1440;
    static constexpr uint32_t Background = 0xFFD8E8F9u;

    PlanCells();

    // Row -1 resets all three rows, 0..2 that row; false (nothing done) for any other row.
    bool clear(int row);
    // Paints minutes start..end-1, or end..start for a reversed or empty pair, in the row
    // (all rows for -1). False, nothing painted, for a start or end outside 0..1440, a row
    // outside -1..2 or the background colour. Minute 1440 does not exist: a start of 1440
    // paints up to minute 1439.
    bool add(int start, int end, uint32_t color, int row);

    // The colour of a minute; the background for anything outside the rows.
    uint32_t cell(int row, int minute) const;
    // Row r's 1440 cells; null for a row outside 0..2.
    const uint32_t* row(int r) const;

private:
    std::unique_ptr<uint32_t[]> m_cells;
};

#endif
