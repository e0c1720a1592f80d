// The connection places of one process, shared by every recorder it serves. Each connection
// holds a descriptor; without a bound over the whole process, a fleet's recorders together
// could take every descriptor, and then an accept fails (over and over, for as long as the
// connection waits) and no recorder takes a right password any more. So connections of all
// recorders together stay below the open-file limit, and those not logged in yet take at
// most half of them: each recorder always has its share of those; beyond it, it borrows
// from a pool common to all. Thread-safe: the recorders of a fleet run on several threads.
#ifndef SIM_PENDINGBUDGET_H
#define SIM_PENDINGBUDGET_H

#include <atomic>
#include <memory>

namespace sim {

class PendingBudget
{
public:
    // Descriptors a process needs besides its listening sockets and connections: standard
    // streams, the signal pipe, Qt's wake-ups per thread, a state file being saved.
    static constexpr int BaseDescriptors = 64;

    // connections: places of the process for connections, logged in or not; total: of
    // those, the places for connections not logged in yet; members: recorders sharing them;
    // perMember: the most pre-login places any one recorder holds.
    PendingBudget(long long connections, long long total, int members, int perMember);
    // For listeners recorders under the process's open-file limit: the descriptors left
    // after the listening sockets and BaseDescriptors, half of them for pre-login places.
    static std::shared_ptr<PendingBudget> forOpenFileLimit(int listeners, int perMember);
    // The same for a process that may open openFiles descriptors (< 0: no limit).
    static std::shared_ptr<PendingBudget> forOpenFiles(long long openFiles, int listeners, int perMember);
    // Connection places for a process that may open openFiles descriptors (< 0: no limit).
    static long long connectionsFor(long long openFiles, int listeners);

    PendingBudget(const PendingBudget&) = delete;
    PendingBudget& operator=(const PendingBudget&) = delete;

    long long total() const { return m_total; }
    long long connections() const { return m_connections; }
    // A place for one more connection of any kind; false when the process has none left.
    bool takeConnection();
    void giveBackConnections(int places);
    // Places a recorder always has.
    int share() const { return m_share; }
    // One place beyond the share, from the common pool; false when none is left.
    bool take();
    void giveBack(int places);
    int poolLeft() const { return m_left.load(); }

private:
    const long long m_connections;
    const long long m_total;
    int m_share = 0;
    std::atomic<long long> m_connectionsLeft{0};
    std::atomic<int> m_left{0};
};

}

#endif
