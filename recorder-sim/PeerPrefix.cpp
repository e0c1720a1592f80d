/*
 * Turns a client address into the text of its network, so neighbours share one key; an IPv6
 * address that maps an IPv4 one is treated as IPv4.
 */
#include "recorder-sim/PeerPrefix.h"

#include <QHostAddress>

namespace sim {

QString PeerPrefix::of(const QString& peer)
{
    const QHostAddress address(peer);
    if (address.isNull())
        return peer;
    bool v4 = false;
    const quint32 ip = address.toIPv4Address(&v4);
    if (v4)
        return QHostAddress(ip & ~((quint32(1) << (32 - V4Bits)) - 1)).toString() + QStringLiteral("/24");
    Q_IPV6ADDR bytes = address.toIPv6Address();
    for (int i = V6Bits / 8; i < 16; ++i)
        bytes[i] = 0;
    return QHostAddress(bytes).toString() + QStringLiteral("/64");
}

}
