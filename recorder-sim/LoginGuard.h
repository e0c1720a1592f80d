// Slows and locks password guessing without letting a guesser lock the owner out.
//
// - Each peer (client address) and each account has a count of wrong proofs in a row. A
//   proof is not checked before FirstDelayMs * 2^(n-1) (at most MaxDelayMs) have passed since
//   the last failure, n being the larger of the two counts; a success clears both counts.
// - lockAfter wrong proofs in a row for one account from one peer lock that account for that
//   peer only (login code 5), for lockSeconds; each further lock of the same pair lasts twice
//   as long, up to MaxLockMs. The lock expires on its own; a success clears the pair.
// Times are milliseconds of a monotonic clock, passed in by the caller.
#ifndef SIM_LOGINGUARD_H
#define SIM_LOGINGUARD_H

#include <QHash>
#include <QString>
#include <cstdint>

namespace sim {

class LoginGuard
{
public:
    static constexpr int FirstDelayMs = 100;
    static constexpr int MaxDelayMs = 2000;
    static constexpr int64_t MaxLockMs = 3600 * 1000;
    // Counts older than this are forgotten.
    static constexpr int64_t ForgetMs = 15 * 60 * 1000;
    // A peer changing addresses cannot make the tables grow without bound.
    static constexpr int MaxEntries = 4096;

    // lockAfter 0: never lock.
    void configure(int lockAfter, int lockSeconds);
    // Forgets every count and lock (the recorder restarted).
    void clear();

    // Milliseconds to wait before a proof for account (empty: an unknown one) from peer may
    // be checked.
    int64_t waitMs(const QString& account, const QString& peer, int64_t now) const;
    bool locked(const QString& account, const QString& peer, int64_t now) const;
    // A wrong proof, a proof for an unknown account (empty name) or a try while locked.
    void failed(const QString& account, const QString& peer, int64_t now, bool whileLocked = false);
    void succeeded(const QString& account, const QString& peer);

    // The wait after n failures in a row.
    static int64_t delayAfter(int failures);

private:
    struct Streak {
        int failures = 0;
        int64_t last = 0;
    };
    struct Lock {
        int failures = 0;
        int level = 0;          // locks so far
        int64_t until = 0;      // locked while now < until
        int64_t last = 0;
    };

    static QString pairKey(const QString& account, const QString& peer);
    static int current(const Streak& s, int64_t now);
    static void bump(Streak* s, int64_t now);
    template <typename Table> static void prune(Table* table, int64_t now);

    int m_lockAfter = 0;
    int64_t m_lockMs = 60000;
    QHash<QString, Streak> m_peers;
    QHash<QString, Streak> m_accounts;
    QHash<QString, Lock> m_locks;
};

}

#endif
