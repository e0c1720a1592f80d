/*
 * Maps the address and DHCP part of a TCP/IP record to JSON and back. The field list in
 * TcpIpFields drives both directions: decode and apply walk it by scope, card or DNS, and each
 * entry supplies the name, type, offset and flag bit. Incoming values pass through the shared
 * JsonCheck first and reach the record only while it has not failed. restoreRaw goes round the
 * fields and copies whole blocks, keeping the record's own physical addresses.
 */
#include "cli/TcpIpSettings.h"

#include "cli/JsonCheck.h"
#include "records/RecordBytes.h"
#include "records/TcpIpFields.h"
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
        // toInt would take "+1", so the plus is refused by hand, and the length limit stops
        // "0001". Parts are read as decimal, so "010" is 10.
        if (!ok || part.isEmpty() || part.size() > 3 || octet < 0 || octet > 255 || part.startsWith(QLatin1Char('+')))
            return false;
        v = (v << 8) | quint32(octet);
    }
    *value = v;
    return true;
}

// The count comes from the record itself and is clamped to 0..MaxCards, so a damaged count cannot
// send the card loops past the last card slot.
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
    // One byte of the slot is kept for the closing NUL. An empty text is accepted as it is and,
    // with a record, clears the address.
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

using TcpIpFields::Field;
using TcpIpFields::Scope;

AddressKind kindOf(const Field& f)
{
    return f.type == TcpIpFields::Type::Mask ? AddressKind::Mask : AddressKind::Address;
}

QStringList names(Scope scope)
{
    QStringList out;
    for (const Field& f : TcpIpFields::all())
        if (f.scope == scope)
            out << QLatin1String(f.name);
    return out;
}

// A text the document could not hold (not an address) is left out, so every export reads
// back; its bytes still travel in the raw record.
void insertAddress(QJsonObject* o, const char* key, const QString& text, AddressKind kind)
{
    if (text.isEmpty() || (kind == AddressKind::Mask ? TcpIpSettings::isMask(text) : TcpIpSettings::isAddress(text)))
        o->insert(QLatin1String(key), text);
}

void insertField(QJsonObject* o, const Field& f, const QByteArray& record, int card)
{
    const int offset = f.offset(card);
    if (f.type == TcpIpFields::Type::Flag)
        o->insert(QLatin1String(f.name), (RB::u8(record.constData(), record.size(), offset) & f.bit) != 0);
    else
        insertAddress(o, f.name, addressAt(record, offset), kindOf(f));
}

// The field F of OBJECT, when there, checked and (with a record) written.
void applyField(const QJsonObject& object, const Field& f, const QString& path, QByteArray* record, int card,
                JsonCheck& check)
{
    if (!object.contains(QLatin1String(f.name)))
        return;
    const QString fpath = JsonCheck::at(path, QLatin1String(f.name));
    const int offset = f.offset(card);
    if (f.type == TcpIpFields::Type::Flag) {
        const bool on = check.boolean(object.value(QLatin1String(f.name)), fpath);
        if (record && !check.failed()) {
            uint8_t flags = RB::u8(record->constData(), record->size(), offset);
            // Only the field's own bit changes, since the byte may hold other flags. With bit 0x04
            // and a stored 0x03, true gives 0x07 and false leaves 0x03.
            flags = on ? uint8_t(flags | f.bit) : uint8_t(flags & ~f.bit);
            RB::setU8(record->data(), record->size(), offset, flags);
        }
        return;
    }
    const QString text = address(object.value(QLatin1String(f.name)), fpath, kindOf(f), check);
    if (record && !check.failed())
        setAddress(record, offset, text);
}

} // namespace

QJsonObject TcpIpSettings::decode(const QByteArray& record)
{
    QJsonObject cards;
    // Cards are numbered from 0 in the record and from 1 in the document, so card 0 is written
    // under "1".
    for (int c = 0; c < cardCount(record); ++c) {
        QJsonObject card;
        for (const Field& f : TcpIpFields::all())
            if (f.scope == Scope::Card)
                insertField(&card, f, record, c);
        cards.insert(QString::number(c + 1), card);
    }
    QJsonObject dns;
    for (const Field& f : TcpIpFields::all())
        if (f.scope == Scope::Dns)
            insertField(&dns, f, record, 0);
    return QJsonObject{{QStringLiteral("cards"), cards}, {QStringLiteral("dns"), dns}};
}

// Fields are written one after another, so a failure part way leaves earlier ones in the record;
// check.failed() tells the caller whether all went in. Fields absent from settings keep their
// stored value.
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
            check.keys(card, p, names(Scope::Card));
            if (check.failed())
                return;
            // The index counts from 0: on a recorder with one card, "2" arrives as 1 and is
            // refused. Without a record only the limit of MaxCards can be applied.
            if (record && c >= cardCount(*record)) {
                check.fail(p, QStringLiteral("the recorder has %1 network card(s)").arg(cardCount(*record)));
                return;
            }
            for (const Field& f : TcpIpFields::all())
                if (f.scope == Scope::Card)
                    applyField(card, f, p, record, c, check);
        }
    }
    if (settings.contains(QLatin1String("dns")) && !check.failed()) {
        const QString dpath = JsonCheck::at(path, QStringLiteral("dns"));
        const QJsonObject dns = check.object(settings.value(QLatin1String("dns")), dpath);
        check.keys(dns, dpath, names(Scope::Dns));
        // DNS fields exist once per record, so the card argument is a plain 0, as in decode.
        for (const Field& f : TcpIpFields::all())
            if (f.scope == Scope::Dns && !check.failed())
                applyField(dns, f, dpath, record, 0, check);
    }
}

void TcpIpSettings::restoreRaw(const QByteArray& raw, QByteArray* record)
{
    // Offsets are fixed for a record of exactly this size; with another size on either side
    // nothing is copied and nothing is reported.
    if (raw.size() != T::Size || record->size() != T::Size)
        return;
    // The order matters: the record's physical addresses are saved, the blocks are copied over,
    // and then the addresses are put back. Otherwise restoring one recorder's backup to another
    // would carry over the hardware addresses. All card slots are handled, whatever the card count
    // says.
    QByteArray macs(T::MaxCards * T::MacSize, '\0');
    for (int c = 0; c < T::MaxCards; ++c)
        RB::copyIn(macs.data(), macs.size(), c * T::MacSize, record->constData() + T::cardMac(c), T::MacSize);
    RB::copyIn(record->data(), record->size(), T::NetworkBlock, raw.constData() + T::NetworkBlock, T::NetworkBlockSize);
    RB::copyIn(record->data(), record->size(), T::DnsBlock, raw.constData() + T::DnsBlock, T::DnsBlockSize);
    for (int c = 0; c < T::MaxCards; ++c)
        RB::copyIn(record->data(), record->size(), T::cardMac(c), macs.constData() + c * T::MacSize, T::MacSize);
}
