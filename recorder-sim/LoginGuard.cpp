/*
 * Counts wrong proofs in two tables: per source, which sets the wait before the next check, and
 * per account and source, which sets the locks. failed() feeds both, and succeeded() removes the
 * source's entry and the pair's. An old count is read as zero but stays stored until its table is
 * full and a new key arrives. The caller's times are compared with stored ones, so they must come
 * from one clock.
 */
#include "recorder-sim/LoginGuard.h"

#include <algorithm>

namespace sim {

void LoginGuard::configure(int lockAfter, int lockSeconds)
{
    m_lockAfter = std::max(0, lockAfter);
    m_lockMs = std::min<int64_t>(std::max(1, lockSeconds) * int64_t(1000), MaxLockMs);
}

void LoginGuard::clear()
{
    m_sources.clear();
    m_locks.clear();
}

int64_t LoginGuard::delayAfter(int failures)
{
    if (failures <= 0)
        return 0;
    // 100, 200, 400 ... ms; the shift stops long before it could overflow.
    const int shift = std::min(failures - 1, 16);
    return std::min<int64_t>(int64_t(FirstDelayMs) << shift, MaxDelayMs);
}

QString LoginGuard::pairKey(const QString& account, const QString& source)
{
    return account + QLatin1Char('\n') + source;
}

int LoginGuard::current(const Streak& s, int64_t now)
{
    return now - s.last > ForgetMs ? 0 : s.failures;
}

void LoginGuard::bump(Streak* s, int64_t now)
{
    // The cap stops the count at 1001, long after the delay has reached its maximum at the sixth
    // failure.
    s->failures = std::min(current(*s, now), 1000) + 1;
    s->last = now;
}

template <typename Table> void LoginGuard::prune(Table* table, int64_t now)
{
    if (table->size() < MaxEntries)
        return;
    for (auto it = table->begin(); it != table->end();) {
        if (now - it->last > ForgetMs)
            it = table->erase(it);
        else
            ++it;
    }
    // Still full: the oldest entries go.
    while (table->size() >= MaxEntries) {
        auto oldest = table->begin();
        for (auto it = table->begin(); it != table->end(); ++it)
            if (it->last < oldest->last)
                oldest = it;
        table->erase(oldest);
    }
}

int64_t LoginGuard::waitMs(const QString& source, int64_t now) const
{
    const auto s = m_sources.constFind(source);
    if (s == m_sources.constEnd())
        return 0;
    // Three failures, the last at 10000, mean a delay of 400 ms, so at 10150 the wait is 250.
    return std::max<int64_t>(0, s->last + delayAfter(current(*s, now)) - now);
}

bool LoginGuard::locked(const QString& account, const QString& source, int64_t now) const
{
    const auto l = m_locks.constFind(pairKey(account, source));
    return l != m_locks.constEnd() && now < l->until;
}

void LoginGuard::failed(const QString& account, const QString& source, int64_t now, bool whileLocked)
{
    if (!m_sources.contains(source))
        prune(&m_sources, now);
    bump(&m_sources[source], now);
    // A try during a lock slows its source but does not lengthen the lock.
    if (account.isEmpty() || whileLocked || m_lockAfter <= 0)
        return;
    const QString key = pairKey(account, source);
    if (!m_locks.contains(key))
        prune(&m_locks, now);
    Lock& l = m_locks[key];
    if (now - l.last > ForgetMs && now >= l.until)
        l = Lock();
    l.last = now;
    if (++l.failures < m_lockAfter)
        return;
    // With m_lockMs at 60000, levels 0, 1 and 2 last 1, 2 and 4 minutes; level 6 would last 64 and
    // is held to 60.
    const int64_t length = std::min(m_lockMs << std::min(l.level, 20), MaxLockMs);
    l.until = now + length;
    l.level = std::min(l.level + 1, 20);
    l.failures = 0;
    // The lock must outlive its own expiry in the table, or its length would not grow.
    l.last = l.until;
}

void LoginGuard::succeeded(const QString& account, const QString& source)
{
    m_sources.remove(source);
    m_locks.remove(pairKey(account, source));
}

}
