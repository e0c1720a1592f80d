// What one simulated recorder grants its clients, so that connections that never log in
// cannot crowd out those that do.
#ifndef SIM_SIMLIMITS_H
#define SIM_SIMLIMITS_H

namespace sim {

struct SimLimits {
    // Connections at once, logged in or not; beyond it a new one is refused.
    int maxConnections = 64;
    // Connections that have not logged in yet may hold this many of them; the rest are
    // kept for sessions. When they are all taken, a new connection ends the oldest one of
    // the peer holding the most.
    int maxPending = 48;
    // Not-yet-logged-in connections from one source; a new one ends that source's oldest. A
    // source is an address that logged in lately, else the network of an address not seen
    // before (IPv4 /24, IPv6 /64, see PeerPrefix), so that ever new addresses of one network
    // count as one.
    int maxPendingPerPeer = 8;
    // Of maxPending, this many are kept for addresses that logged in successfully lately
    // (RecentPeers): the others together hold at most maxPending - reservedPending.
    int reservedPending = 8;
    // Of reservedPending, this many are kept for addresses an administrator logged in from
    // lately: other accounts' addresses together hold at most maxPending - adminReserved.
    int adminReservedPending = 4;
    // Early drop, the way sshd's MaxStartups start:rate:full works, for addresses whose
    // last pre-login connection ended without a login less than repeatCooldownMs ago: from
    // dropStart pending connections on they are refused with a chance that rises from
    // dropRate percent to all at the cap. A newcomer is not dropped, and at the cap it ends
    // a pending connection of the address holding the most, so a flood that reconnects in a
    // loop cannot keep it out.
    int dropStart = 20;
    int dropRate = 30;
    int repeatCooldownMs = 30000;
    // From accept to the end of a successful login, whatever the client sends meanwhile.
    int loginWindowMs = 10000;
    // A logged-in connection silent this long is closed. Clients ping every 2 s when idle;
    // the limit stays above the longest request timeout (50 s disk commands).
    int idleLimitMs = 90000;
};

}

#endif
