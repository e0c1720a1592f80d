/*
 * Maps a number to its zero-based place in a range, or to -1.
 */
#include "recorder-sim/WireIndex.h"

namespace sim {

int WireIndex::offset(int32_t value, int first, int count)
{
    if (count <= 0)
        return -1;
    const int64_t off = int64_t(value) - int64_t(first);
    if (off < 0 || off >= int64_t(count))
        return -1;
    return int(off);
}

}
