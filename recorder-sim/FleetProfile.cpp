/*
 * Derives one recorder's profile from a shared one by changing a copy: the serial number and the
 * IP and MAC addresses of the cards and address sets move by the recorder's index. Nothing is
 * stored between calls, so the same profile, index and count give the same device again.
 */
#include "recorder-sim/FleetProfile.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QStringList>

namespace sim {

QString FleetProfile::serial(const QString& serial, int index, int count)
{
    // At least four digits, more if count needs them, so serials made for one fleet get equally
    // wide numbers. Index 6 of 20 turns ABC1234567 into ABC1230007; a serial shorter than the
    // width is replaced by the number alone.
    const int width = qMax(4, int(QString::number(count).size()));
    return serial.left(qMax(0, int(serial.size()) - width)) + QString::number(index + 1).rightJustified(width, QLatin1Char('0'));
}

QString FleetProfile::shiftAddress(const QString& address, const QString& mask, int by)
{
    bool ok = false, maskOk = false;
    const quint32 ip = QHostAddress(address).toIPv4Address(&ok);
    // An empty mask counts as a 24-bit subnet.
    const quint32 m = QHostAddress(mask.isEmpty() ? QStringLiteral("255.255.255.0") : mask).toIPv4Address(&maskOk);
    const quint32 hostMask = ~m;
    // A subnet without two host addresses (or not IPv4) is left alone.
    if (!ok || !maskOk || hostMask < 3)
        return address;
    const quint32 hosts = hostMask - 1; // 1 .. hostMask - 1, neither the network nor the broadcast
    const quint32 host = ip & hostMask;
    // Counted from zero for the modulo below; a host part that is the network or broadcast address
    // starts at the first host.
    const quint32 from = host >= 1 && host <= hosts ? host - 1 : 0;
    // With 254 hosts, host 250 moved by 10 gives (249 + 10) % 254 + 1 = 6. The sum is 64-bit so
    // that it cannot wrap, and addresses repeat once by reaches the number of hosts.
    const quint32 moved = quint32((quint64(from) + quint64(by)) % hosts) + 1;
    return QHostAddress((ip & m) | moved).toString();
}

// Only the last three bytes move; the first three, the vendor's part, stay. 00:00:ff moved by 1
// becomes 00:01:00, and ff:ff:ff wraps to zero. Text that does not parse comes back unchanged.
QString FleetProfile::shiftMac(const QString& mac, int by)
{
    QStringList parts = mac.split(QLatin1Char(':'));
    bool ok = parts.size() == 6;
    quint32 low = 0;
    for (int i = 3; ok && i < 6; ++i)
        low = low << 8 | parts[i].toUInt(&ok, 16);
    if (!ok)
        return mac;
    low = (low + quint32(by)) & 0xFFFFFF;
    for (int i = 5; i >= 3; --i, low >>= 8)
        parts[i] = QStringLiteral("%1").arg(low & 0xFF, 2, 16, QLatin1Char('0'));
    return parts.join(QLatin1Char(':'));
}

QJsonObject FleetProfile::device(const QJsonObject& profile, int index, int count)
{
    QJsonObject p = profile;
    QJsonObject identity = p.value(QStringLiteral("identity")).toObject();
    if (p.value(QStringLiteral("identity")).isObject() && identity.value(QStringLiteral("serial")).isString()) {
        identity.insert(QStringLiteral("serial"), serial(identity.value(QStringLiteral("serial")).toString(), index, count));
        p.insert(QStringLiteral("identity"), identity);
    }
    const auto shiftIn = [index](QJsonObject o) {
        const QString mask = o.value(QStringLiteral("mask")).toString();
        if (o.value(QStringLiteral("ip")).isString())
            o.insert(QStringLiteral("ip"), shiftAddress(o.value(QStringLiteral("ip")).toString(), mask, index));
        if (o.value(QStringLiteral("mac")).isString())
            o.insert(QStringLiteral("mac"), shiftMac(o.value(QStringLiteral("mac")).toString(), index));
        return o;
    };
    QJsonObject network = p.value(QStringLiteral("network")).toObject();
    QJsonArray cards = network.value(QStringLiteral("cards")).toArray();
    for (int c = 0; c < cards.size(); ++c)
        cards[c] = shiftIn(cards[c].toObject());
    QJsonArray sets = network.value(QStringLiteral("addressSets")).toArray();
    for (int s = 0; s < sets.size(); ++s) {
        QJsonObject pair = sets[s].toObject();
        // Each of the two is shifted within its own mask.
        for (const QString& key : {QStringLiteral("manual"), QStringLiteral("dhcp")})
            if (pair.value(key).isObject())
                pair.insert(key, shiftIn(pair.value(key).toObject()));
        sets[s] = pair;
    }
    // Qt's JSON values are copies, so the changed arrays must be put back into network, and
    // network into p. The type tests keep keys the profile lacks from being created.
    if (network.value(QStringLiteral("cards")).isArray())
        network.insert(QStringLiteral("cards"), cards);
    if (network.value(QStringLiteral("addressSets")).isArray())
        network.insert(QStringLiteral("addressSets"), sets);
    if (p.value(QStringLiteral("network")).isObject())
        p.insert(QStringLiteral("network"), network);
    return p;
}

}
