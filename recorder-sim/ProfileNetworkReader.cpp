#include "recorder-sim/ProfileNetworkReader.h"

#include "kvnetsdk/kvnetsdk.h"
#include "recorder-sim/DeviceImage.h"
#include "recorder-sim/ProfileParser.h"
#include "records/DeviceBlocks.h"
#include "records/RecordBytes.h"

#include <QJsonArray>

namespace sim {

namespace B = DeviceBlocks;
using namespace RecordBytes;

void ProfileNetworkReader::read(const QJsonObject& root)
{
    namespace N = B::Network;
    // The path serves messages only: ProfileParser adds keys and indexes to it, so a fault in the
    // second card's mask reads "network.cards[1].mask: ...".
    const QString path = QStringLiteral("network");
    const QJsonObject net = p.object(root, "network", QString(), true);
    p.keys(net, path, {"cards", "dns", "addressSets"});
    const QString cpath = ProfileParser::at(path, "cards");
    const QJsonArray cards = p.array(net, "cards", path, N::MaxCards);
    // p.array() returns an empty array for a missing "cards" without a fault, so the need for one
    // card has to be checked here.
    if (cards.isEmpty())
        p.fail(cpath, QStringLiteral("at least one card is needed"));
    // The count is kept twice, in the image and as one byte of the configuration block, and both
    // must agree. An oversized array has already made the parser fail, so its count never reaches
    // a finished image.
    d.cardCount = cards.size();
    setU8(d.deviceConfig.data(), d.deviceConfig.size(), B::DeviceConfig::NetworkCards, uint8_t(d.cardCount));

    d.network = QByteArray(B::NetworkSize, '\0');
    char* nb = d.network.data();
    // The second bound is needed because p.array() reports too many entries but still returns them
    // all; without it the offsets would run past the card table.
    for (int c = 0; c < cards.size() && c < N::MaxCards; ++c) {
        const QString cp = ProfileParser::item(cpath, c);
        const QJsonObject card = p.objectAt(cards, c, cpath);
        p.keys(card, cp, {"ip", "mask", "gateway", "dhcp", "keepFlag", "port", "mac"});
        // Card c starts c whole records after the first, so card 2 lies at CardsOffset + 2 *
        // CardSize; the field offsets below are relative to that start.
        const int base = N::CardsOffset + c * N::CardSize;
        // A null default makes "ip" and "mask" required, while "" makes the gateway optional.
        setText(nb, B::NetworkSize, base + N::CardIp, N::AddressSize, p.address(card, "ip", cp, nullptr));
        setText(nb, B::NetworkSize, base + N::CardMask, N::AddressSize, p.address(card, "mask", cp, nullptr));
        setText(nb, B::NetworkSize, base + N::CardGateway, N::AddressSize, p.address(card, "gateway", cp, ""));
        setU16(nb, B::NetworkSize, base + N::CardPort, uint16_t(p.integer(card, "port", cp, KV_DEFAULT_PORT, 0, 65535)));
        uint8_t flags = 0;
        if (p.boolean(card, "dhcp", cp, false))
            flags |= N::FlagDhcp;
        if (p.boolean(card, "keepFlag", cp, false))
            flags |= N::FlagKeep;
        setU8(nb, B::NetworkSize, base + N::CardFlags, flags);
        // Only the length of the MAC is checked, at most MacSize - 1 bytes, not its form.
        setText(nb, B::NetworkSize, base + N::CardMac, N::MacSize, p.text(card, "mac", cp, nullptr, N::MacSize));
    }

    const QString dpath = ProfileParser::at(path, "dns");
    const QJsonObject dns = p.object(net, "dns", path, true);
    p.keys(dns, dpath, {"first", "alternate"});
    d.dns = QByteArray(B::DnsSize, '\0');
    setText(d.dns.data(), B::DnsSize, B::Dns::First, B::Dns::AddressSize, p.address(dns, "first", dpath, ""));
    setText(d.dns.data(), B::DnsSize, B::Dns::Alternate, B::Dns::AddressSize, p.address(dns, "alternate", dpath, ""));

    // Without "addressSets" the recorder does not answer the address-set query.
    namespace S = B::AddressSets;
    const QString spath = ProfileParser::at(path, "addressSets");
    // A null is treated like a missing key here, since p.array() would report it as a fault. An
    // empty array does create the block, zero-filled.
    if (net.contains(QStringLiteral("addressSets")) && !net.value(QStringLiteral("addressSets")).isNull()) {
        const QJsonArray sets = p.array(net, "addressSets", path, S::Pairs);
        d.addressSets = QByteArray(B::AddressSetsSize, '\0');
        char* ab = d.addressSets.data();
        for (int c = 0; c < sets.size() && c < S::Pairs; ++c) {
            const QString sp = ProfileParser::item(spath, c);
            const QJsonObject pair = p.objectAt(sets, c, spath);
            p.keys(pair, sp, {"manual", "dhcp"});
            const int base = S::PairsOffset + c * S::PairSize;
            // Each pair must hold both objects, though every address inside them may be left out
            // and then stays empty.
            const QJsonObject manual = p.object(pair, "manual", sp, true);
            const QJsonObject dhcp = p.object(pair, "dhcp", sp, true);
            const QString mp = ProfileParser::at(sp, "manual"), hp = ProfileParser::at(sp, "dhcp");
            p.keys(manual, mp, {"ip", "mask", "gateway"});
            p.keys(dhcp, hp, {"ip", "mask", "gateway"});
            setText(ab, B::AddressSetsSize, base + S::ManualIp, N::AddressSize, p.address(manual, "ip", mp, ""));
            setText(ab, B::AddressSetsSize, base + S::ManualMask, N::AddressSize, p.address(manual, "mask", mp, ""));
            setText(ab, B::AddressSetsSize, base + S::ManualGateway, N::AddressSize, p.address(manual, "gateway", mp, ""));
            setText(ab, B::AddressSetsSize, base + S::DhcpIp, N::AddressSize, p.address(dhcp, "ip", hp, ""));
            setText(ab, B::AddressSetsSize, base + S::DhcpMask, N::AddressSize, p.address(dhcp, "mask", hp, ""));
            setText(ab, B::AddressSetsSize, base + S::DhcpGateway, N::AddressSize, p.address(dhcp, "gateway", hp, ""));
        }
    }
}

}
