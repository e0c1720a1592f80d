// Every channel, stream, disk and list number that arrives from a client is checked here
// before anything computes with it: a hostile peer may send any 32-bit value.
#ifndef SIM_WIREINDEX_H
#define SIM_WIREINDEX_H

#include <cstdint>

namespace sim {

class WireIndex
{
public:
    // value - first when first <= value < first + count, else -1. Computed in 64 bits, so
    // no value (INT_MIN, INT_MAX) can overflow on the way.
    static int offset(int32_t value, int first, int count);
    // value itself when 0 <= value < count, else -1.
    static int index(int32_t value, int count) { return offset(value, 0, count); }
    // The main (0) or sub (1) stream, else -1.
    static int stream(int32_t value) { return index(value, 2); }
};

}

#endif
