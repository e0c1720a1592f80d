/*
 * Answers admit, displace or refuse from the pending count and a table of when each peer last had
 * a connection end without a login. Below the start count the table is not consulted; from there
 * on a repeating peer must beat a roll that gets harder towards the cap, while a newcomer is let
 * in or displaces another. Callers must pass times from one clock, because ages are plain
 * differences.
 */
#include "recorder-sim/StartupGate.h"

#include <QRandomGenerator>
#include <algorithm>

namespace sim {

StartupGate::StartupGate(const SimLimits& limits)
    : m_limits(limits), m_roll([] { return int(QRandomGenerator::global()->bounded(100)); })
{
}

int StartupGate::cap() const
{
    return std::max(1, m_limits.maxPending - std::max(0, m_limits.reservedPending));
}

int StartupGate::dropPercent(int pending, int start, int rate, int full)
{
    if (pending < start)
        return 0;
    if (pending >= full || full <= start)
        return 100;
    rate = std::min(std::max(rate, 0), 100);
    // With start 20, rate 30 and full 40, 30 pending give 30 + 70 * 10 / 20 = 65, so rolls 0 to 64
    // refuse.
    return rate + (100 - rate) * (pending - start) / (full - start);
}

bool StartupGate::repeating(const QString& peer, int64_t now) const
{
    const auto it = m_ended.constFind(peer);
    return it != m_ended.constEnd() && now - *it < m_limits.repeatCooldownMs;
}

StartupGate::Verdict StartupGate::decide(const QString& peer, int pending, int64_t now)
{
    const int full = cap();
    const int start = std::min(m_limits.dropStart, full);
    if (pending < start)
        return Verdict::Admit;
    const bool repeat = repeating(peer, now);
    if (!repeat)
        return pending >= full ? Verdict::Displace : Verdict::Admit;
    if (pending < full && m_roll() >= dropPercent(pending, start, m_limits.dropRate, full))
        return Verdict::Admit;
    // Restarts the cooldown, so a peer that keeps retrying stays a repeating one.
    ended(peer, now);
    return Verdict::Refuse;
}

void StartupGate::ended(const QString& peer, int64_t now)
{
    if (!m_ended.contains(peer))
        prune(now);
    m_ended.insert(peer, now);
}

void StartupGate::prune(int64_t now)
{
    if (m_ended.size() < MaxEntries)
        return;
    for (auto it = m_ended.begin(); it != m_ended.end();) {
        if (now - *it >= m_limits.repeatCooldownMs)
            it = m_ended.erase(it);
        else
            ++it;
    }
    // Still full: the one that ended longest ago goes.
    if (m_ended.size() >= MaxEntries)
        m_ended.erase(std::min_element(m_ended.begin(), m_ended.end()));
}

}
