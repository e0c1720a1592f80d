/*
 * Splits the places for connections not logged in yet into a fixed share per recorder and a common
 * pool, and counts down the pool and the connections of the whole process separately. The factory
 * functions derive the sizes from the open-file limit, and the constructor does the split. Giving
 * back is not checked against what was taken, so callers must return each place exactly once.
 */
#include "recorder-sim/PendingBudget.h"

#include <algorithm>
#include <climits>
#include <sys/resource.h>

namespace sim {

PendingBudget::PendingBudget(long long connections, long long total, int members, int perMember)
    : m_connections(std::max(0LL, connections)), m_total(std::max(0LL, std::min(total, connections)))
{
    m_connectionsLeft = m_connections;
    members = std::max(1, members);
    // Half of the places are shared out for good, the other half is borrowed by whichever
    // recorder is busy.
    const long long each = std::min<long long>(m_total / (2LL * members), std::max(0, perMember));
    m_share = int(each);
    const long long pool = std::min<long long>(m_total - each * members, INT_MAX);
    m_left = int(std::max(0LL, pool));
}

long long PendingBudget::connectionsFor(long long openFiles, int listeners)
{
    if (openFiles < 0)
        return LLONG_MAX / 4;
    return std::max(0LL, openFiles - std::max(0, listeners) - BaseDescriptors);
}

std::shared_ptr<PendingBudget> PendingBudget::forOpenFileLimit(int listeners, int perMember)
{
    rlimit limit{};
    long long openFiles = -1;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        openFiles = (long long)std::min<rlim_t>(limit.rlim_cur, rlim_t(LLONG_MAX));
    return forOpenFiles(openFiles, listeners, perMember);
}

std::shared_ptr<PendingBudget> PendingBudget::forOpenFiles(long long openFiles, int listeners, int perMember)
{
    const long long connections = connectionsFor(openFiles, listeners);
    // Ten listeners at perMember 64 can use 640 places at most, so the total stays at 640 even if
    // half the connections would be more.
    const long long most = (long long)std::max(1, listeners) * std::max(0, perMember);
    return std::make_shared<PendingBudget>(connections, std::min(most, connections / 2), listeners, perMember);
}

namespace {

// One from counter, unless it is spent; other threads may take at the same time.
template <typename T> bool takeOne(std::atomic<T>& counter)
{
    T left = counter.load();
    // A failed exchange reloads left, so the test sees the current count and the counter never
    // drops below zero.
    while (left > 0)
        if (counter.compare_exchange_weak(left, left - 1))
            return true;
    return false;
}

}

bool PendingBudget::take()
{
    return takeOne(m_left);
}

void PendingBudget::giveBack(int places)
{
    if (places > 0)
        m_left += places;
}

bool PendingBudget::takeConnection()
{
    return takeOne(m_connectionsLeft);
}

void PendingBudget::giveBackConnections(int places)
{
    if (places > 0)
        m_connectionsLeft += places;
}

}
