// The TCP/IP record's field table against the record, the document codec and the simulated
// recorder's checks that follow it, and the settings document's manual page.
#include "cli/JsonCheck.h"
#include "cli/TcpIpSettings.h"
#include "recorder-sim/BlockValidator.h"
#include "records/RecordBytes.h"
#include "records/TcpIpFields.h"
#include "records/TcpIpRecord.h"
#include "support/ManualPage.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

namespace T = TcpIpRecord;
namespace RB = RecordBytes;
using TcpIpFields::Field;
using TcpIpFields::Scope;
using TcpIpFields::Type;

namespace {

// More than one, so the codec rows can try a first and a last card that differ: c = 0 and c = 2.
constexpr int Cards = 3;

// A record with CARDS cards, every address field set to a dotted quad of its own.
QByteArray record()
{
    QByteArray r(T::Size, '\0');
    RB::setI32(r.data(), r.size(), T::CardCount, Cards);
    int n = 1;
    for (const Field& f : TcpIpFields::all()) {
        // Flags stay zero, so DHCP is off in every card, and a test that sets a flag to true
        // really changes the byte.
        if (f.type == Type::Flag)
            continue;
        for (int c = 0; c < (f.scope == Scope::Card ? Cards : 1); ++c, ++n)
            RB::setText(r.data(), r.size(), f.offset(c), f.width,
                        f.type == Type::Mask ? QByteArray("255.255.255.0") : QByteArray("10.0.0.") + QByteArray::number(n));
    }
    return r;
}

// The network block of a recorder with two cards: card 0 as given, card 1 well set up.
QByteArray networkBlock(const QByteArray& ip, const QByteArray& mask, const QByteArray& gateway, bool dhcp)
{
    QByteArray r = record();
    // Offsets here count from the start of the record, not of the block, so the block can be cut
    // out only after the last write.
    const auto put = [&r](int offset, const QByteArray& text) { RB::setText(r.data(), r.size(), offset, T::AddressSize, text); };
    put(T::cardIp(0), ip);
    put(T::cardMask(0), mask);
    put(T::cardGateway(0), gateway);
    // Writes the whole flags byte, so any other flag of card 0 is cleared along with DHCP.
    RB::setU8(r.data(), r.size(), T::cardFlags(0), dhcp ? T::FlagDhcp : 0);
    return r.mid(T::NetworkBlock, T::NetworkBlockSize);
}

// The settings holding FIELD of card C (or of the DNS servers) set to VALUE.
QJsonObject settingsWith(const Field& f, int c, const QJsonValue& value)
{
    const QJsonObject leaf{{QLatin1String(f.name), value}};
    if (f.scope == Scope::Dns)
        return QJsonObject{{QStringLiteral("dns"), leaf}};
    // Cards are keyed by their one-based number as text: c = 2 gives {"cards": {"3": {name:
    // value}}}. For a DNS field c plays no part.
    return QJsonObject{{QStringLiteral("cards"), QJsonObject{{QString::number(c + 1), leaf}}}};
}

// Follows the path settingsWith() builds. A missing group or field comes back as an undefined
// value, which compares unequal to the one expected.
QJsonValue decoded(const QJsonObject& settings, const Field& f, int c)
{
    const QJsonObject group = f.scope == Scope::Dns
        ? settings.value(QLatin1String("dns")).toObject()
        : settings.value(QLatin1String("cards")).toObject().value(QString::number(c + 1)).toObject();
    return group.value(QLatin1String(f.name));
}

} // namespace

// The slots share no state: each builds its own record or block, so they can run alone or in any
// order. A slot ending in _data supplies the rows for the slot of the same name.
class TestTcpIpFields : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyFieldLiesInTheRecordApartFromTheOthers()
    {
        // One mark for each byte of the record. A field claims its bytes for every card up to
        // MaxCards, and a byte claimed twice fails the test. Flags claim their byte whole, so two
        // flags sharing one byte would fail even with different bits.
        QByteArray owner(T::Size, '\0');
        for (const Field& f : TcpIpFields::all()) {
            for (int c = 0; c < (f.scope == Scope::Card ? int(T::MaxCards) : 1); ++c) {
                const int at = f.offset(c);
                // Has to come before the marking loop, which indexes owner with these bounds.
                QVERIFY2(at >= 0 && f.width > 0 && at + f.width <= T::Size, f.name);
                for (int i = at; i < at + f.width; ++i) {
                    QVERIFY2(owner.at(i) == '\0', f.name);
                    owner[i] = 1;
                }
            }
            if (f.type == Type::Flag)
                QVERIFY2(f.width == 1 && f.bit != 0, f.name);
            else
                QVERIFY2(f.width == T::AddressSize && f.bit == 0, f.name);
        }
    }

    void eachFieldTravelsThroughTheCodecAtItsPlaceAlone_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("card");
        for (int i = 0; i < TcpIpFields::Count; ++i) {
            const Field& f = TcpIpFields::all()[i];
            // The first and last cards that record() fills; a wrong step between cards would show
            // at the last one. DNS fields have no card and run once.
            for (int c : f.scope == Scope::Card ? QList<int>{0, Cards - 1} : QList<int>{0})
                QTest::newRow(qPrintable(QStringLiteral("%1 of %2").arg(QLatin1String(f.name)).arg(c + 1))) << i << c;
        }
    }

    void eachFieldTravelsThroughTheCodecAtItsPlaceAlone()
    {
        QFETCH(int, field);
        QFETCH(int, card);
        const Field& f = TcpIpFields::all()[field];
        const QByteArray before = record();
        const QJsonValue value = f.type == Type::Flag ? QJsonValue(true)
                               : f.type == Type::Mask ? QJsonValue(QStringLiteral("255.255.0.0"))
                                                      : QJsonValue(QStringLiteral("192.0.2.77"));
        QByteArray after = before;
        JsonCheck check;
        TcpIpSettings::apply(settingsWith(f, card, value), QStringLiteral("settings.tcpip"), &after, check);
        QVERIFY2(!check.failed(), qPrintable(check.error()));
        const int at = f.offset(card);
        // Only bytes from at up to at + width may differ. With the check after the loop that
        // something did change, this pins the write to the field itself.
        for (int i = 0; i < T::Size; ++i)
            if (i < at || i >= at + f.width)
                QVERIFY2(after.at(i) == before.at(i), qPrintable(QStringLiteral("byte %1 changed").arg(i)));
        QVERIFY(after != before);
        QCOMPARE(decoded(TcpIpSettings::decode(after), f, card), value);
        // Shows that the value came from apply() and was not already in the starting record.
        QVERIFY(decoded(TcpIpSettings::decode(before), f, card) != value);
    }

    void aFieldTheTableDoesNotNameIsRefused()
    {
        for (const Field& f : TcpIpFields::all()) {
            // A copy of a real field with nothing but the name changed, so the name alone can
            // cause the refusal. Flags get a text value here too, and the error must still be
            // about the unknown field.
            const Field stray{f.scope, "stray", f.type, f.offset, f.width, f.bit, f.empty, f.deviceName, f.label};
            QByteArray r = record();
            JsonCheck check;
            TcpIpSettings::apply(settingsWith(stray, 0, QStringLiteral("1.2.3.4")), QStringLiteral("settings.tcpip"), &r, check);
            QVERIFY2(check.failed(), f.name);
            QVERIFY2(check.error().contains(QLatin1String("stray")) && check.error().contains(QLatin1String("unknown field")),
                     qPrintable(check.error()));
            // record() builds the same bytes each time, so a fresh one shows that the refused
            // settings wrote nothing.
            QCOMPARE(r, record());
        }
    }

    // The recorder's refusals name the field as the table does and follow its empty rules.
    void theRecorderChecksEachAddressByTheTable_data()
    {
        // An empty refusal means the block is accepted. The rows vary card 0 only.
        QTest::addColumn<QByteArray>("ip");
        QTest::addColumn<QByteArray>("mask");
        QTest::addColumn<QByteArray>("gateway");
        QTest::addColumn<bool>("dhcp");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("set up") << QByteArray("10.0.0.2") << QByteArray("255.255.255.0") << QByteArray("10.0.0.1") << false << QString();
        QTest::newRow("ip of three parts") << QByteArray("10.0.0") << QByteArray("255.255.255.0") << QByteArray("") << false
                                           << "card 0: IP address '10.0.0' is not a dotted quad";
        QTest::newRow("ip empty") << QByteArray("") << QByteArray("255.255.255.0") << QByteArray("") << false
                                  << "card 0: IP address '' is not a dotted quad";
        // Both "" and "...", the text an address editor gives when blank, count as empty. DHCP
        // excuses an empty IP address or mask; an empty gateway passes without it.
        QTest::newRow("ip and mask empty with DHCP") << QByteArray("") << QByteArray("...") << QByteArray("") << true << QString();
        QTest::newRow("mask with holes") << QByteArray("10.0.0.2") << QByteArray("255.0.255.0") << QByteArray("") << false
                                         << "card 0: subnet mask '255.0.255.0' is not a mask";
        QTest::newRow("mask empty") << QByteArray("10.0.0.2") << QByteArray("") << QByteArray("") << false
                                    << "card 0: subnet mask '' is not a mask";
        // DHCP is on here to show that it does not excuse text that is no address.
        QTest::newRow("gateway text") << QByteArray("10.0.0.2") << QByteArray("255.255.255.0") << QByteArray("router") << true
                                      << "card 0: gateway 'router' is not a dotted quad";
        QTest::newRow("no address") << QByteArray("0.0.0.0") << QByteArray("255.255.255.0") << QByteArray("") << false
                                    << "card 0: no IP address";
        QTest::newRow("no address with DHCP") << QByteArray("0.0.0.0") << QByteArray("255.255.255.0") << QByteArray("") << true
                                              << QString();
    }

    void theRecorderChecksEachAddressByTheTable()
    {
        QFETCH(QByteArray, ip);
        QFETCH(QByteArray, mask);
        QFETCH(QByteArray, gateway);
        QFETCH(bool, dhcp);
        QFETCH(QString, refusal);
        QCOMPARE(sim::BlockValidator::network(networkBlock(ip, mask, gateway, dhcp), 2), refusal);
        // The second card is checked as the first.
        QByteArray two = networkBlock("10.0.0.2", "255.255.255.0", "", false);
        const QByteArray one = networkBlock(ip, mask, gateway, dhcp);
        const int second = T::CardSize;
        // Copies one card's length of bytes, starting at card 0's IP address, to the same place
        // one card further on. Equal lengths are swapped, so nothing behind them moves.
        two.replace(T::cardIp(0) - T::NetworkBlock + second, T::CardSize, one.mid(T::cardIp(0) - T::NetworkBlock, T::CardSize));
        // Refusals count cards from zero, unlike the keys in the settings: "card 0: no IP address"
        // becomes "card 1: no IP address". An accepted row stays an empty string.
        QCOMPARE(sim::BlockValidator::network(two, 2), QString(refusal).replace(QLatin1String("card 0"), QLatin1String("card 1")));
        // With a count of one, the second card is not looked at, whatever it holds.
        QCOMPARE(sim::BlockValidator::network(two, 1), QString());
    }

    void theRecorderChecksTheDnsServers_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("alternate");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("both") << QByteArray("192.0.2.1") << QByteArray("192.0.2.2") << QString();
        QTest::newRow("none") << QByteArray("") << QByteArray("...") << QString();
        // The refusal does not say which server is wrong, so each bad row leaves the other one
        // empty.
        QTest::newRow("first bad") << QByteArray("192.0.2") << QByteArray("") << "DNS server '192.0.2' is not a dotted quad";
        QTest::newRow("alternate bad") << QByteArray("") << QByteArray("dns") << "DNS server 'dns' is not a dotted quad";
    }

    void theRecorderChecksTheDnsServers()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, alternate);
        QFETCH(QString, refusal);
        QByteArray r = record();
        RB::setText(r.data(), r.size(), T::dnsFirst(), T::AddressSize, first);
        RB::setText(r.data(), r.size(), T::dnsAlternate(), T::AddressSize, alternate);
        // Unlike the network check, this one takes no card count: the two servers belong to the
        // whole recorder.
        QCOMPARE(sim::BlockValidator::dns(r.mid(T::DnsBlock, T::DnsBlockSize)), refusal);
    }

    void theManualPageNamesEveryField()
    {
        // An absent section fails by itself first, not as a missing field name. Each name must
        // stand alone between the bold marks, so a longer word containing it does not count.
        const QString section = ManualPage::section(QStringLiteral("orvconfig-settings.5"), QStringLiteral("settings.tcpip"));
        QVERIFY(!section.isEmpty());
        for (const Field& field : TcpIpFields::all())
            QVERIFY2(section.contains(QStringLiteral("\\fB%1\\fR").arg(QLatin1String(field.name))), field.name);
    }
};

QTEST_MAIN(TestTcpIpFields)
#include "tst_tcpipfields.moc"
