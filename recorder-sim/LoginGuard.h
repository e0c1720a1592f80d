// Slows and locks password guessing without letting a guesser lock the owner out.
//
// - Each source has a count of wrong proofs in a row. A proof from it is not checked before
//   FirstDelayMs * 2^(n-1) (at most MaxDelayMs) have passed since its last failure; a success
//   clears the count. The wait falls on the guessing source alone, as OpenSSH's per-source
//   penalties do: a right proof from elsewhere is answered as fast as without guessers.
// - lockAfter wrong proofs in a row for one account from one source lock that account for
//   that source only (login code 5), for lockSeconds; each further lock of the same pair lasts
//   twice as long, up to MaxLockMs. The lock expires on its own; a success clears the pair.
// A source is what the caller makes of the client's address: the address itself where the
// account logged in from lately, else its network (PeerPrefix), so that ever new addresses
// of one network count as one. Times are milliseconds of a monotonic clock, passed in.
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

    // Milliseconds to wait before a proof from source may be checked.
    int64_t waitMs(const QString& source, int64_t now) const;
    bool locked(const QString& account, const QString& source, int64_t now) const;
    // A wrong proof, a proof for an unknown account (empty name) or a try while locked.
    void failed(const QString& account, const QString& source, int64_t now, bool whileLocked = false);
    void succeeded(const QString& account, const QString& source);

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

    static QString pairKey(const QString& account, const QString& source);
    static int current(const Streak& s, int64_t now);
    static void bump(Streak* s, int64_t now);
    template <typename Table> static void prune(Table* table, int64_t now);

    int m_lockAfter = 0;
    int64_t m_lockMs = 60000;
    QHash<QString, Streak> m_sources;
    QHash<QString, Lock> m_locks;
};

}

#endif
