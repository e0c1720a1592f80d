// Decides whether a connection that has not logged in yet may start, for addresses outside the
// reserve of recent logins: addresses that reconnect after a connection ended without a
// login are dropped early as the pre-login slots fill up, newcomers are let in. Not
// thread-safe: the server calls it on its thread.
#ifndef SIM_STARTUPGATE_H
#define SIM_STARTUPGATE_H

#include "recorder-sim/SimLimits.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>

namespace sim {

class StartupGate
{
public:
    // A flood from ever new addresses cannot make the table grow without bound.
    static constexpr int MaxEntries = 4096;

    enum class Verdict {
        Admit,     // there is room
        Displace,  // at the cap: admit once a pending connection of another address ended
        Refuse,
    };

    explicit StartupGate(const SimLimits& limits);

    // pending: the pre-login connections of addresses outside the reserve. now: monotonic
    // milliseconds. A refusal counts as a connection of peer that ended without a login.
    Verdict decide(const QString& peer, int pending, int64_t now);
    // A pre-login connection of peer ended without a login.
    void ended(const QString& peer, int64_t now);
    bool repeating(const QString& peer, int64_t now) const;
    // Pending connections at which a repeating address is always refused.
    int cap() const;

    // The chance, in percent, that a repeating address is refused with this many pending.
    static int dropPercent(int pending, int start, int rate, int full);
    // Percent dice (0 to 99) for tests; the default is random.
    void setRoll(std::function<int()> roll) { m_roll = std::move(roll); }

private:
    void prune(int64_t now);

    const SimLimits m_limits;
    QHash<QString, int64_t> m_ended; // per address, when its last pre-login connection ended
    std::function<int()> m_roll;
};

}

#endif
