// A point in monotonic time by which a blocking step must be over.
#ifndef KVNETSDK_DEADLINE_H
#define KVNETSDK_DEADLINE_H

#include <chrono>

namespace kvsdk {

class Deadline
{
public:
    using Clock = std::chrono::steady_clock;

    static Deadline in(int milliseconds) { return Deadline(Clock::now() + std::chrono::milliseconds(milliseconds)); }
    explicit Deadline(Clock::time_point at) : m_at(at) {}

    bool passed() const { return Clock::now() >= m_at; }
    // Milliseconds left, rounded up so that a wait never ends before the deadline; 0 once passed.
    int remainingMs() const
    {
        const auto left = m_at - Clock::now();
        if (left <= Clock::duration::zero())
            return 0;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count() + 1;
        return ms > 0x7fffffff ? 0x7fffffff : int(ms);
    }

private:
    Clock::time_point m_at;
};

}

#endif
