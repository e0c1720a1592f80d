// The network a client address belongs to, for the limits that count addresses not seen
// before: whoever holds one address of an IPv4 /24 or an IPv6 /64 usually holds them all, so
// counting such addresses one by one would let a flood from ever new ones pass as newcomers.
#ifndef SIM_PEERPREFIX_H
#define SIM_PEERPREFIX_H

#include <QString>

namespace sim {

class PeerPrefix
{
public:
    static constexpr int V4Bits = 24;
    static constexpr int V6Bits = 64;

    // "192.0.2.0/24", "2001:db8:1:2::/64"; text that is no address comes back as it is.
    static QString of(const QString& peer);
};

}

#endif
