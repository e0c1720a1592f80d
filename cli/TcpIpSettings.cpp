#include "cli/TcpIpSettings.h"

#include "cli/JsonCheck.h"
#include "records/RecordBytes.h"
#include "records/TcpIpRecord.h"

namespace T = TcpIpRecord;
namespace RB = RecordBytes;

namespace {

bool parseQuad(const QString& text, quint32* value)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    quint32 v = 0;
    for (const QString& part : parts) {
        bool ok = false;
        const int octet = part.toInt(&ok);
        if (!ok || part.isEmpty() || part.size() > 3 || octet < 0 || octet > 255 || part.startsWith(QLatin1Char('+')))
            return false;
        v = (v << 8) | quint32(octet);
    }
    *value = v;
    return true;
}

int cardCount(const QByteArray& record)
{
    return qBound(0, RB::i32(record.constData(), record.size(), T::CardCount), int(T::MaxCards));
}

QString addressAt(const QByteArray& record, int offset)
{
    return RB::utf8Text(record.constData(), record.size(), offset, T::AddressSize);
}

// Only a changed text is rewritten, so bytes after an unchanged text's NUL stay as read.
void setAddress(QByteArray* record, int offset, const QString& text)
{
    if (addressAt(*record, offset) != text)
        RB::setText(record->data(), record->size(), offset, T::AddressSize, text.toUtf8());
}

enum class AddressKind { Address, Mask };

QString address(const QJsonValue& v, const QString& path, AddressKind kind, JsonCheck& check)
{
    const QString text = check.string(v, path, T::AddressSize - 1);
    if (check.failed() || text.isEmpty())
        return text;
    if (kind == AddressKind::Mask ? !TcpIpSettings::isMask(text) : !TcpIpSettings::isAddress(text))
        check.fail(path, QStringLiteral("'%1' is not %2").arg(text, kind == AddressKind::Mask ? QStringLiteral("a subnet mask")
                                                                                                : QStringLiteral("a dotted quad")));
    return text;
}

} // namespace

bool TcpIpSettings::isAddress(const QString& text)
{
    quint32 v = 0;
    return parseQuad(text, &v);
}

bool TcpIpSettings::isMask(const QString& text)
{
    quint32 v = 0;
    if (!parseQuad(text, &v))
        return false;
    const quint32 inv = ~v;
    return (inv & (inv + 1)) == 0;
}

namespace {

// A text the document could not hold (not an address) is left out, so every export reads
// back; its bytes still travel in the raw record.
void insertAddress(QJsonObject* o, const char* key, const QString& text, AddressKind kind)
{
    if (text.isEmpty() || (kind == AddressKind::Mask ? TcpIpSettings::isMask(text) : TcpIpSettings::isAddress(text)))
        o->insert(QLatin1String(key), text);
}

} // namespace

QJsonObject TcpIpSettings::decode(const QByteArray& record)
{
    QJsonObject cards;
    const char* r = record.constData();
    for (int c = 0; c < cardCount(record); ++c) {
        QJsonObject card{{QStringLiteral("dhcp"), (RB::u8(r, record.size(), T::cardFlags(c)) & T::FlagDhcp) != 0}};
        insertAddress(&card, "ip", addressAt(record, T::cardIp(c)), AddressKind::Address);
        insertAddress(&card, "mask", addressAt(record, T::cardMask(c)), AddressKind::Mask);
        insertAddress(&card, "gateway", addressAt(record, T::cardGateway(c)), AddressKind::Address);
        cards.insert(QString::number(c + 1), card);
    }
    QJsonObject dns;
    insertAddress(&dns, "first", addressAt(record, T::dnsFirst()), AddressKind::Address);
    insertAddress(&dns, "alternate", addressAt(record, T::dnsAlternate()), AddressKind::Address);
    return QJsonObject{{QStringLiteral("cards"), cards}, {QStringLiteral("dns"), dns}};
}

void TcpIpSettings::apply(const QJsonObject& settings, const QString& path, QByteArray* record, JsonCheck& check)
{
    check.keys(settings, path, {"cards", "dns"});
    if (settings.contains(QLatin1String("cards"))) {
        const QString cpath = JsonCheck::at(path, QStringLiteral("cards"));
        const QJsonObject cards = check.object(settings.value(QLatin1String("cards")), cpath);
        for (auto it = cards.begin(); it != cards.end() && !check.failed(); ++it) {
            const QString p = JsonCheck::at(cpath, it.key());
            const int c = check.number(it.key(), cpath, T::MaxCards);
            const QJsonObject card = check.object(it.value(), p);
            check.keys(card, p, {"dhcp", "ip", "mask", "gateway"});
            if (check.failed())
                return;
            if (record && c >= cardCount(*record)) {
                check.fail(p, QStringLiteral("the recorder has %1 network card(s)").arg(cardCount(*record)));
                return;
            }
            if (card.contains(QLatin1String("dhcp"))) {
                const bool dhcp = check.boolean(card.value(QLatin1String("dhcp")), JsonCheck::at(p, QStringLiteral("dhcp")));
                if (record && !check.failed()) {
                    uint8_t flags = RB::u8(record->constData(), record->size(), T::cardFlags(c));
                    flags = dhcp ? uint8_t(flags | T::FlagDhcp) : uint8_t(flags & ~T::FlagDhcp);
                    RB::setU8(record->data(), record->size(), T::cardFlags(c), flags);
                }
            }
            const struct {
                const char* key;
                AddressKind kind;
                int offset;
            } fields[] = {{"ip", AddressKind::Address, T::cardIp(c)},
                          {"mask", AddressKind::Mask, T::cardMask(c)},
                          {"gateway", AddressKind::Address, T::cardGateway(c)}};
            for (const auto& f : fields) {
                if (!card.contains(QLatin1String(f.key)))
                    continue;
                const QString text = address(card.value(QLatin1String(f.key)), JsonCheck::at(p, QLatin1String(f.key)), f.kind, check);
                if (record && !check.failed())
                    setAddress(record, f.offset, text);
            }
        }
    }
    if (settings.contains(QLatin1String("dns")) && !check.failed()) {
        const QString dpath = JsonCheck::at(path, QStringLiteral("dns"));
        const QJsonObject dns = check.object(settings.value(QLatin1String("dns")), dpath);
        check.keys(dns, dpath, {"first", "alternate"});
        const struct {
            const char* key;
            int offset;
        } fields[] = {{"first", T::dnsFirst()}, {"alternate", T::dnsAlternate()}};
        for (const auto& f : fields) {
            if (!dns.contains(QLatin1String(f.key)) || check.failed())
                continue;
            const QString text = address(dns.value(QLatin1String(f.key)), JsonCheck::at(dpath, QLatin1String(f.key)),
                                         AddressKind::Address, check);
            if (record && !check.failed())
                setAddress(record, f.offset, text);
        }
    }
}

void TcpIpSettings::restoreRaw(const QByteArray& raw, QByteArray* record)
{
    if (raw.size() != T::Size || record->size() != T::Size)
        return;
    QByteArray macs(T::MaxCards * T::MacSize, '\0');
    for (int c = 0; c < T::MaxCards; ++c)
        RB::copyIn(macs.data(), macs.size(), c * T::MacSize, record->constData() + T::cardMac(c), T::MacSize);
    RB::copyIn(record->data(), record->size(), T::NetworkBlock, raw.constData() + T::NetworkBlock, T::NetworkBlockSize);
    RB::copyIn(record->data(), record->size(), T::DnsBlock, raw.constData() + T::DnsBlock, T::DnsBlockSize);
    for (int c = 0; c < T::MaxCards; ++c)
        RB::copyIn(record->data(), record->size(), T::cardMac(c), macs.constData() + c * T::MacSize, T::MacSize);
}
