/*
 * Exercises the TCP/IP page from outside: a raw record goes in through SetConfig, the widgets are
 * read or changed as a user would, and GetConfig must give back exactly the expected bytes. Record
 * builds the input and Page wraps the dialog with widget lookups. Most checks turn on three rules:
 * bits 0x02 and 0x04 of a card's flag byte decide what is shown and stored, the DNS servers belong
 * to the whole device, and bytes the user did not change return as read. The last tests cover
 * saves refused for an incomplete address, where ModalAnswer has to be armed before GetConfig
 * opens its message box.
 */
#include "pages/CIPLineEdit.h"
#include "pages/COneIPLineEdit.h"
#include "pages/PageStyles.h"
#include "pages/TcpIpDlg.h"
#include "records/RecordBytes.h"
#include "records/TcpIpRecord.h"
#include "support/ModalAnswer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QtTest>

namespace {

// Stands in for the console window that the page's constructor takes. The slots do nothing because
// the tests call SetConfig and GetConfig directly and need no reaction to a button.
class ConsoleStub : public QWidget
{
    Q_OBJECT
public slots:
    void get_config() {}
    void save_config() {}
};

namespace TR = TcpIpRecord;
namespace RB = RecordBytes;

// A TCP/IP record built field by field; everything not set stays as filled.
struct Record
{
    QByteArray bytes;
    // The fill shows up in each byte that no setter overwrites, so a test can tell a byte handed
    // back as read from one that was rewritten.
    explicit Record(char fill = '\0') : bytes(TR::Size, fill)
    {
        // The address sets start out absent whatever the fill is. With a fill of 0x5a the flag
        // would otherwise be nonzero and the block would hold text that looks like addresses, so
        // sets() has to switch both on deliberately.
        RB::setI32(d(), TR::Size, TR::AddressSetFlag, 0);
        std::memset(d() + TR::AddressSetBlock, 0, TR::AddressSetBlockSize);
    }
    // The pointer is valid only until bytes is resized or copied and changed, so fetch it anew for
    // each use instead of keeping it.
    char* d() { return bytes.data(); }
    // The count is stored unchecked, which lets a test write -3 or 1000000. Like the other setters
    // it returns the record itself, so calls can be chained.
    Record& cards(int n) { RB::setI32(d(), TR::Size, TR::CardCount, n); return *this; }
    Record& text(int offset, int len, const char* t) { RB::setText(d(), TR::Size, offset, len, t); return *this; }
    Record& addr(int offset, const char* t) { return text(offset, TR::AddressSize, t); }
    // Replaces the whole flag byte, so a caller has to pass each bit it wants to be set, not just
    // the one it is changing.
    Record& flags(int c, unsigned char f) { RB::setU8(d(), TR::Size, TR::cardFlags(c), f); return *this; }
    // Fills one card's own entry. The DNS servers and the address sets are stored elsewhere and
    // keep their values.
    Record& card(int c, const char* ip, const char* mask, const char* gw, const char* mac, unsigned char f)
    {
        return addr(TR::cardIp(c), ip).addr(TR::cardMask(c), mask).addr(TR::cardGateway(c), gw)
            .text(TR::cardMac(c), TR::MacSize, mac).flags(c, f);
    }
    // The offsets take no card index: a record has a single pair of DNS servers, shared by its
    // cards.
    Record& dns(const char* first, const char* alternate)
    {
        return addr(TR::dnsFirst(), first).addr(TR::dnsAlternate(), alternate);
    }
    // Gives card c a manual set and a DHCP set and raises the flag that covers the whole record. A
    // card for which this is not called keeps zeros in its sets even though the flag is now on, a
    // case cardSwitchShowsAddressSets relies on.
    Record& sets(int c, const char* mIp, const char* mMask, const char* mGw, const char* dIp,
                 const char* dMask, const char* dGw)
    {
        RB::setI32(d(), TR::Size, TR::AddressSetFlag, 1);
        return addr(TR::manualIp(c), mIp).addr(TR::manualMask(c), mMask).addr(TR::manualGateway(c), mGw)
            .addr(TR::dhcpIp(c), dIp).addr(TR::dhcpMask(c), dMask).addr(TR::dhcpGateway(c), dGw);
    }
};

// Two cards with distinct entries, DNS servers and a byte pattern in every unused byte.
Record standard(unsigned char flags0)
{
    // 0x5a is neither zero nor an address character, so a stray write or a cleared gap shows up
    // when whole records are compared.
    Record r('\x5a');
    r.cards(2)
        .card(0, "192.168.1.10", "255.255.255.0", "192.168.1.1", "00:11:22:33:44:55", flags0)
        .card(1, "10.1.1.10", "255.0.0.0", "10.1.1.1", "66:77:88:99:AA:BB", 0)
        .dns("8.8.8.8", "1.1.1.1");
    return r;
}

// One dialog with shortcuts to its widgets. The widgets are found by object name, so renaming one
// in the page makes findChild return null and the test crash at the first use.
struct Page
{
    // Declared before page because members are initialised in declaration order and the page's
    // constructor is given this object's address.
    ConsoleStub console;
    TcpIpDlg* page = new TcpIpDlg(&console, 3, false);
    QComboBox* cardBox() const { return page->findChild<QComboBox*>("cardBox"); }
    QCheckBox* dhcp() const { return page->findChild<QCheckBox*>("dhcpBox"); }
    CIPLineEdit* edit(const char* name) const { return page->findChild<CIPLineEdit*>(name); }
    QString mac() const { return page->findChild<QLabel*>("macValue")->text(); }
    // IP, mask, gateway, first DNS, alternate DNS.
    QStringList addresses() const
    {
        // This order (IP, mask, gateway, first DNS, alternate DNS) is shared by enabled(),
        // setAll() and the expected lists in the tests. Change it in one place and the rest must
        // follow.
        return {edit("ipEdit")->address(), edit("maskEdit")->address(), edit("gatewayEdit")->address(),
                edit("firstDnsEdit")->address(), edit("alternateDnsEdit")->address()};
    }
    QList<bool> enabled() const
    {
        return {edit("ipEdit")->isEnabled(), edit("maskEdit")->isEnabled(), edit("gatewayEdit")->isEnabled(),
                edit("firstDnsEdit")->isEnabled(), edit("alternateDnsEdit")->isEnabled()};
    }
    QStringList items() const
    {
        QStringList out;
        for (int i = 0; i < cardBox()->count(); ++i)
            out << cardBox()->itemText(i);
        return out;
    }
    // Takes a non-const reference because d() needs write access to the bytes.
    void set(Record& r) { page->SetConfig(r.d(), r.bytes.size()); }
    // Gives an empty array unless GetConfig returns 1, so a refused save fails the caller's
    // comparison instead of passing as a record of zeros. The buffer starts as zeros, which means
    // that any other byte in the result was put there by the page.
    QByteArray get()
    {
        QByteArray out(TR::Size, '\0');
        const int rc = page->GetConfig(out.data(), out.size());
        return rc == 1 ? out : QByteArray();
    }
    // Expects five entries in the order of addresses(). It sets the text from code, so it also
    // reaches editors that the DHCP box has disabled.
    void setAll(const QStringList& a)
    {
        const char* names[] = {"ipEdit", "maskEdit", "gatewayEdit", "firstDnsEdit", "alternateDnsEdit"};
        for (int i = 0; i < 5; ++i)
            edit(names[i])->setAddress(a.at(i));
    }
};

QByteArray field(const QByteArray& rec, int offset) { return rec.mid(offset, TR::AddressSize); }
QByteArray padded(const char* t)
{
    QByteArray b(t);
    b.append(QByteArray(TR::AddressSize - b.size(), '\0'));
    return b;
}

// DHCP switches the five editors together, DNS included, so two constants cover the enabled states
// these tests expect.
const QList<bool> AllEnabled{true, true, true, true, true};
const QList<bool> AllDisabled{false, false, false, false, false};

} // namespace

// Qt Test runs the private slots in order of declaration and calls a test once for each row that
// its _data partner adds. Each run builds its own Page, so no state passes between rows, except in
// ModalAnswer, which the tests using it reset themselves.
class TestTcpIpDlg : public QObject
{
    Q_OBJECT
private slots:
    void construction();
    void cardBoxItems_data();
    void cardBoxItems();
    void display_data();
    void display();
    void uncheckingShowsManualSet();
    void secondSetConfigSameState();
    void getConfigFlagByte_data();
    void getConfigFlagByte();
    void storedTextsFitTheirField();
    void fieldsNeverReadPastTheirEnd();
    void wrongSizesIgnored_data();
    void wrongSizesIgnored();
    void cardSwitchEditsThatCard();
    void cardSwitchShowsAddressSets();
    void lookingAtAnEmptyCardChangesNothing();
    void editsSurviveARoundTripWithAddressSets();
    void dnsEditReachesTheRecordFromAnyCard_data();
    void dnsEditReachesTheRecordFromAnyCard();
    void lookingAtOtherCardsChangesNothing_data();
    void lookingAtOtherCardsChangesNothing();
    void setConfigReturnsToFirstCard();
    void incompleteAddressIsRefused_data();
    void incompleteAddressIsRefused();
    void incompleteAddressOnAnotherCardIsShown();
};

void TestTcpIpDlg::construction()
{
    Page p;
    // The size is written as a number on purpose: comparing it with TR::Size would let a changed
    // layout constant go unnoticed.
    QCOMPARE(p.page->RecordSize(), 2424);
    QCOMPARE(p.page->cardIndex(), 0);
    QCOMPARE(p.cardBox()->count(), 0);
    QVERIFY(!p.dhcp()->isChecked());
    // An editor with four empty boxes still reports its three dots, so "..." is what an empty
    // address looks like throughout these tests.
    QCOMPARE(p.addresses(), (QStringList{"...", "...", "...", "...", "..."}));
    QCOMPARE(p.enabled(), AllEnabled);
    QVERIFY(p.page->refreshButton() && p.page->saveButton() && !p.page->controlButton());

    QCOMPARE(p.cardBox()->styleSheet(),
             QString::fromLatin1("QComboBox{border-style:solid;border-width:1px;border-color:#dce4eb;border-radius:1px;;}"
                                 "QComboBox::down-arrow{background:transparent;border:none;margin-right:5px;"
                                 "image:url(:/OrvConfig/combox_down);}QComboBox::down-arrow:hover,pressed{"
                                 "background:transparent;border:none;margin-right:5px;\t\timage:url(:/OrvConfig/"
                                 "combox_hover);}QComboBox::drop-down{background:transparent;border:none;"
                                 "margin-right:5px;border:0px;}"));
    QCOMPARE(p.dhcp()->styleSheet(),
             QString::fromLatin1("QCheckBox::indicator:unchecked {image: url(:/OrvConfig/checkbox);}"
                                 "QCheckBox::indicator:checked {image: url(:/OrvConfig/checkbox_checked);}"));
    // The two tabs and the doubled semicolon are part of the expected text. Tidying the style
    // string in the page breaks these checks.
    QVERIFY(p.cardBox()->styleSheet().contains(";\t\timage:url(:/OrvConfig/combox_hover);"));
    QVERIFY(p.cardBox()->styleSheet().contains("border-radius:1px;;}"));
    QCOMPARE(p.cardBox()->contentsMargins(), QMargins(0, 0, 10, 10));
    QCOMPARE(p.dhcp()->styleSheet(),
             QStringLiteral("QCheckBox::indicator:unchecked {image: url(:/OrvConfig/checkbox);}"
                            "QCheckBox::indicator:checked {image: url(:/OrvConfig/checkbox_checked);}"));

    // The grid is the first item of the first layout nested in the page's own layout. Putting
    // anything in front of either one makes the cast give null, and the next line reports it.
    auto* grid = qobject_cast<QGridLayout*>(p.page->layout()->itemAt(0)->layout()->itemAt(0)->layout());
    QVERIFY(grid);
    QCOMPARE(grid->contentsMargins(), QMargins(80, 40, 200, 0));
    QCOMPARE(grid->spacing(), 20);
    QStringList captions;
    // Column 0 must hold a label in each row, because the cast result is used unchecked. The row
    // order tested here is also what the fixed positions 2 and 7 below depend on.
    for (int row = 0; row < grid->rowCount(); ++row)
        captions << qobject_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget())->text();
    QCOMPARE(captions, (QStringList{"Network Card Type", "DHCP", "IP Address", "Subnet Mask", "Gateway",
                                    "First DNS Server", "Alternate DNS Server", "Physical Address"}));
    QCOMPARE(grid->itemAtPosition(2, 1)->widget(), p.edit("ipEdit"));
    QCOMPARE(grid->itemAtPosition(7, 1)->widget(), p.page->findChild<QLabel*>("macValue"));
}

// The count alone decides how many items appear: standard() fills two cards, yet a count of 1
// gives one item and a count of 0 none. Counts outside 0 to 20 are clamped, so -3 gives none and
// 1000000 gives twenty.
void TestTcpIpDlg::cardBoxItems_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("two") << 2 << QStringList{"Port 1", "Port 2"};
    QTest::newRow("one") << 1 << QStringList{"Port 1"};
    QTest::newRow("none") << 0 << QStringList();
    QTest::newRow("negative") << -3 << QStringList();
    // The network block has room for 20 entries; a larger count adds no phantom cards.
    QStringList twenty;
    for (int i = 1; i <= 20; ++i)
        twenty << QStringLiteral("Port %1").arg(i);
    QTest::newRow("more than the block holds") << 1000000 << twenty;
}

void TestTcpIpDlg::cardBoxItems()
{
    QFETCH(int, count);
    QFETCH(QStringList, items);
    Page p;
    Record r = standard(0);
    r.cards(count);
    p.set(r);
    QCOMPARE(p.items(), items);
    // An empty combo box has current index -1, so there is no selected card when the record holds
    // none.
    QCOMPARE(p.cardBox()->currentIndex(), items.isEmpty() ? -1 : 0);
    // A second record rebuilds the list instead of appending.
    p.set(r);
    QCOMPARE(p.items(), items);
}

void TestTcpIpDlg::display_data()
{
    QTest::addColumn<bool>("withSets");
    QTest::addColumn<unsigned char>("flags");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QList<bool>>("enabled");

    // Both expected lists end in the same DNS servers, since an address set replaces only IP, mask
    // and gateway.
    const QStringList entry{"192.168.1.10", "255.255.255.0", "192.168.1.1", "8.8.8.8", "1.1.1.1"};
    const QStringList dhcpSet{"172.16.0.9", "255.255.0.0", "172.16.0.1", "8.8.8.8", "1.1.1.1"};
    // Bit 0x02 is the DHCP state and the other bits must not affect it: 0xf6 is 1111 0110 and has
    // it set, 0xfd is 1111 1101 and has it clear.
    QTest::newRow("off, no sets") << false << uchar(0x00) << false << entry << AllEnabled;
    QTest::newRow("on, no sets") << false << uchar(0x02) << true << entry << AllDisabled;
    QTest::newRow("on, sets: dhcp set") << true << uchar(0x02) << true << dhcpSet << AllDisabled;
    QTest::newRow("on among other bits") << true << uchar(0xf6) << true << dhcpSet << AllDisabled;
    // The box starts unchecked, so no state change: the entry stays shown.
    QTest::newRow("off, sets: no change, entry") << true << uchar(0xfd) << false << entry << AllEnabled;
}

void TestTcpIpDlg::display()
{
    QFETCH(bool, withSets);
    QFETCH(unsigned char, flags);
    QFETCH(bool, checked);
    QFETCH(QStringList, shown);
    QFETCH(QList<bool>, enabled);
    Page p;
    Record r = standard(flags);
    if (withSets)
        r.sets(0, "192.168.5.5", "255.255.255.128", "192.168.5.1", "172.16.0.9", "255.255.0.0", "172.16.0.1");
    p.set(r);
    QCOMPARE(p.dhcp()->isChecked(), checked);
    QCOMPARE(p.addresses(), shown);
    QCOMPARE(p.enabled(), enabled);
    QCOMPARE(p.mac(), QStringLiteral("00:11:22:33:44:55"));
}

// Toggling the box by hand swaps the card's addresses between its two sets. The DNS text typed
// beforehand has to survive both toggles because DNS is not part of a set.
void TestTcpIpDlg::uncheckingShowsManualSet()
{
    Page p;
    Record r = standard(0x02);
    r.sets(0, "192.168.5.5", "255.255.255.128", "192.168.5.1", "172.16.0.9", "255.255.0.0", "172.16.0.1");
    p.set(r);
    p.edit("firstDnsEdit")->setAddress("9.9.9.9");

    p.dhcp()->setChecked(false);
    QCOMPARE(p.addresses(),
             (QStringList{"192.168.5.5", "255.255.255.128", "192.168.5.1", "9.9.9.9", "1.1.1.1"}));
    QCOMPARE(p.enabled(), AllEnabled);

    p.dhcp()->setChecked(true);
    QCOMPARE(p.addresses(), (QStringList{"172.16.0.9", "255.255.0.0", "172.16.0.1", "9.9.9.9", "1.1.1.1"}));
    QCOMPARE(p.enabled(), AllDisabled);
}

void TestTcpIpDlg::secondSetConfigSameState()
{
    Page p;
    Record r = standard(0x02);
    r.sets(0, "192.168.5.5", "255.255.255.128", "192.168.5.1", "172.16.0.9", "255.255.0.0", "172.16.0.1");
    p.set(r);
    QCOMPARE(p.addresses().first(), QStringLiteral("172.16.0.9"));

    // Same DHCP state: the slot does not run, the entry's own addresses stay shown.
    r.addr(TR::cardIp(0), "192.168.1.77");
    p.set(r);
    QVERIFY(p.dhcp()->isChecked());
    QCOMPARE(p.addresses(),
             (QStringList{"192.168.1.77", "255.255.255.0", "192.168.1.1", "8.8.8.8", "1.1.1.1"}));
    QCOMPARE(p.enabled(), AllDisabled);
}

// The byte handed back is bit 0x02 taken from the box plus bit 0x04 taken from the record, with
// the rest cleared. For 0xfe with the box left on that gives 0x06; for 0xf9 with the box off it
// gives 0x00. The card's addresses are held back only when both bits end up set, because the
// device then keeps its own.
void TestTcpIpDlg::getConfigFlagByte_data()
{
    QTest::addColumn<unsigned char>("flagsIn");
    QTest::addColumn<int>("userDhcp"); // -1 leave the box as shown, else 0/1
    QTest::addColumn<unsigned char>("flagsOut");
    QTest::addColumn<bool>("stored"); // the card's addresses; the device-wide DNS edits always are

    QTest::newRow("on + keep, other bits") << uchar(0xfe) << -1 << uchar(0x06) << false;
    QTest::newRow("checked by user + keep") << uchar(0x04) << 1 << uchar(0x06) << false;
    QTest::newRow("on, keep clear, other bits") << uchar(0xfb) << -1 << uchar(0x02) << true;
    QTest::newRow("checked by user, keep clear") << uchar(0x00) << 1 << uchar(0x02) << true;
    QTest::newRow("off + keep, other bits") << uchar(0xfd) << -1 << uchar(0x04) << true;
    QTest::newRow("off, keep clear, other bits") << uchar(0xf9) << -1 << uchar(0x00) << true;
    QTest::newRow("unchecked by user + keep") << uchar(0x06) << 0 << uchar(0x04) << true;
}

void TestTcpIpDlg::getConfigFlagByte()
{
    QFETCH(unsigned char, flagsIn);
    QFETCH(int, userDhcp);
    QFETCH(unsigned char, flagsOut);
    QFETCH(bool, stored);
    Page p;
    Record r = standard(flagsIn);
    p.set(r);
    // The box is changed before the addresses are typed, so nothing a toggle might display can
    // replace the edited texts.
    if (userDhcp >= 0)
        p.dhcp()->setChecked(userDhcp == 1);
    const QStringList edited{"10.9.8.7", "255.255.252.0", "10.9.8.1", "4.4.4.4", "4.2.2.2"};
    p.setAll(edited);

    const QByteArray out = p.get();
    // get() returns an empty array on failure, so this check also guards the at() on the next line
    // against reading out of range.
    QCOMPARE(out.size(), TR::Size);
    QCOMPARE(uchar(out.at(TR::cardFlags(0))), flagsOut);

    // Starting from the input record and changing only the expected fields tests the whole output
    // at once, including the 0x5a filler that the page has to carry through.
    QByteArray expected = r.bytes;
    expected[TR::cardFlags(0)] = char(flagsOut);
    const int at[] = {TR::cardIp(0), TR::cardMask(0), TR::cardGateway(0), TR::dnsFirst(), TR::dnsAlternate()};
    // Indexes 3 and 4 are the DNS fields. When the card's addresses are not stored the loop starts
    // there, so IP, mask and gateway are expected to be the old ones.
    for (int i = stored ? 0 : 3; i < 5; ++i)
        expected.replace(at[i], TR::AddressSize, padded(edited.at(i).toLatin1().constData()));
    // Card count, MAC, unused bytes, the second card and the address sets are never written.
    QCOMPARE(out, expected);
}

void TestTcpIpDlg::storedTextsFitTheirField()
{
    Page p;
    Record r = standard(0);
    // Fields without any NUL: each must come back zero-filled and terminated.
    std::memset(r.d() + TR::cardIp(0), 'X', TR::AddressSize);
    std::memset(r.d() + TR::dnsFirst(), 'Y', TR::AddressSize);
    p.set(r);
    p.edit("ipEdit")->setAddress("255.255.255.255"); // the longest text the editor can give
    p.edit("firstDnsEdit")->setAddress("1.2.3.4");

    const QByteArray out = p.get();
    // The explicit length 16 takes in the literal's terminating NUL. The longest address has 15
    // characters, so it just fits with its terminator.
    QCOMPARE(field(out, TR::cardIp(0)), QByteArray("255.255.255.255", 16)); // 15 bytes + NUL
    QCOMPARE(field(out, TR::dnsFirst()), padded("1.2.3.4"));
    QCOMPARE(out.at(TR::cardMask(0)), '2'); // the neighbour is untouched by the fill
}

// A field that is full to its last byte has no NUL to stop at, so the reader must stop at the
// field size.
void TestTcpIpDlg::fieldsNeverReadPastTheirEnd()
{
    Page p;
    Record r = standard(0);
    std::memset(r.d() + TR::cardMac(0), 'M', TR::MacSize); // runs straight into card 1's entry
    r.addr(TR::cardIp(0), "1.2.3.4");
    // These 16 characters fill the mask field with no terminator. The page shows the first 15 of
    // them, so the Z is dropped and nothing of the gateway that was set by standard() appears.
    std::memcpy(r.d() + TR::cardMask(0), "255.255.255.0XYZ", TR::AddressSize);
    p.set(r);
    QCOMPARE(p.mac(), QString(TR::MacSize, 'M'));
    QCOMPARE(p.addresses().at(1), QStringLiteral("255.255.255.0XY"));
}

// The null row uses the correct size, so that only the pointer can be the reason for ignoring the
// call. The sizes 2423 and 2425 lie one byte either side of the record and show that the match has
// to be exact.
void TestTcpIpDlg::wrongSizesIgnored_data()
{
    QTest::addColumn<bool>("null");
    QTest::addColumn<int>("size");
    QTest::newRow("null") << true << 2424;
    QTest::newRow("short") << false << 2423;
    QTest::newRow("long") << false << 2425;
    QTest::newRow("version size") << false << 1296;
}

void TestTcpIpDlg::wrongSizesIgnored()
{
    QFETCH(bool, null);
    QFETCH(int, size);
    Page p;
    Record r = standard(0x02);
    p.set(r);
    const QStringList shown = p.addresses();

    // Differs from the shown record in card count, DHCP state, addresses and MAC, so a partly
    // applied record would be noticed by one of the checks below.
    Record other = standard(0x00);
    other.cards(5).card(0, "1.1.1.1", "2.2.2.2", "3.3.3.3", "mac", 0).dns("4.4.4.4", "5.5.5.5");
    // Large enough for the biggest size in the table, so the call stays inside the buffer even if
    // the page were to use the size it is given.
    other.bytes.resize(2425);
    p.page->SetConfig(null ? nullptr : other.d(), size);
    QCOMPARE(p.items(), (QStringList{"Port 1", "Port 2"}));
    QCOMPARE(p.addresses(), shown);
    QVERIFY(p.dhcp()->isChecked());
    QCOMPARE(p.mac(), QStringLiteral("00:11:22:33:44:55"));

    // A refused GetConfig must return 0 and leave the caller's buffer alone; the 0x11 pattern
    // reveals a write.
    QByteArray out(2425, '\x11');
    QCOMPARE(p.page->GetConfig(null ? nullptr : out.data(), size), 0);
    QCOMPARE(out, QByteArray(2425, '\x11'));
}

// The page holds edits per card and merges them at save. Cards 0 and 2 are edited and card 1 is
// only looked at, so the result shows which entries are rewritten.
void TestTcpIpDlg::cardSwitchEditsThatCard()
{
    Page p;
    Record r = standard(0x00);
    r.cards(3)
        .card(1, "10.1.1.10", "255.0.0.0", "10.1.1.1", "66:77:88:99:AA:BB", 0xf6) // DHCP on, keep
        .card(2, "10.2.2.10", "255.255.0.0", "10.2.2.1", "CC:DD:EE:FF:00:11", 0x80);
    p.set(r);
    p.edit("ipEdit")->setAddress("192.168.1.99");
    p.edit("firstDnsEdit")->setAddress("9.9.9.9");

    p.cardBox()->setCurrentIndex(1);
    QCOMPARE(p.page->cardIndex(), 1);
    QVERIFY(p.dhcp()->isChecked());
    QCOMPARE(p.mac(), QStringLiteral("66:77:88:99:AA:BB"));
    QCOMPARE(p.addresses(), (QStringList{"10.1.1.10", "255.0.0.0", "10.1.1.1", "9.9.9.9", "1.1.1.1"}));
    QCOMPARE(p.enabled(), AllDisabled);

    p.cardBox()->setCurrentIndex(2);
    QVERIFY(!p.dhcp()->isChecked());
    QCOMPARE(p.mac(), QStringLiteral("CC:DD:EE:FF:00:11"));
    QCOMPARE(p.addresses().mid(0, 3), (QStringList{"10.2.2.10", "255.255.0.0", "10.2.2.1"}));
    QCOMPARE(p.enabled(), AllEnabled);
    p.edit("maskEdit")->setAddress("255.255.255.0");

    // Back on card 0 the edit made there is still there.
    p.cardBox()->setCurrentIndex(0);
    QCOMPARE(p.addresses(), (QStringList{"192.168.1.99", "255.255.255.0", "192.168.1.1", "9.9.9.9", "1.1.1.1"}));

    const QByteArray out = p.get();
    QByteArray expected = r.bytes;
    expected.replace(TR::cardIp(0), 16, padded("192.168.1.99"));
    // Card 1 was only looked at: its entry goes back as read.
    expected.replace(TR::cardMask(2), 16, padded("255.255.255.0"));
    // Editing card 2 makes its flag byte subject to the save rule: 0x80 has neither 0x02 nor 0x04
    // set and becomes 0x00. Card 1 keeps its 0xf6, extra bits included, because it was not edited.
    expected[TR::cardFlags(2)] = 0x00;
    expected.replace(TR::dnsFirst(), 16, padded("9.9.9.9"));
    QCOMPARE(out, expected);
}

void TestTcpIpDlg::lookingAtAnEmptyCardChangesNothing()
{
    Page p;
    Record r = standard(0x00);
    r.cards(2);
    // Empty fields are shown as "...", so writing the editors back would turn NULs into dots. The
    // comparison at the end catches that.
    std::memset(r.d() + TR::card(1), 0, TR::CardSize); // an unconfigured second port
    // Set after the clearing so that it remains. A rewritten flag byte would lose this bit, which
    // makes even a rewrite with equal addresses visible.
    r.flags(1, 0x80);
    p.set(r);
    p.cardBox()->setCurrentIndex(1);
    QCOMPARE(p.addresses().mid(0, 3), (QStringList{"...", "...", "..."}));
    p.cardBox()->setCurrentIndex(0);
    QCOMPARE(p.addresses().first(), QStringLiteral("192.168.1.10"));
    const QByteArray out = p.get();
    QCOMPARE(out.mid(TR::card(1), TR::CardSize), r.bytes.mid(TR::card(1), TR::CardSize));
}

void TestTcpIpDlg::editsSurviveARoundTripWithAddressSets()
{
    Page p;
    Record r = standard(0x00);
    r.sets(0, "192.168.5.5", "255.255.255.128", "192.168.5.1", "172.16.0.9", "255.255.0.0", "172.16.0.1");
    p.set(r);
    p.edit("ipEdit")->setAddress("192.168.1.99");
    p.cardBox()->setCurrentIndex(1);
    p.cardBox()->setCurrentIndex(0);
    QCOMPARE(p.addresses().first(), QStringLiteral("192.168.1.99"));
    QCOMPARE(field(p.get(), TR::cardIp(0)), padded("192.168.1.99"));
}

void TestTcpIpDlg::dnsEditReachesTheRecordFromAnyCard_data()
{
    QTest::addColumn<unsigned char>("secondCardFlags");
    QTest::newRow("second card DHCP") << uchar(0x02);
    // With 0x06 the shown card's own addresses are not stored, so this row proves that DNS is
    // saved independently of that rule.
    QTest::newRow("second card DHCP, device keeps its addresses") << uchar(0x06);
    QTest::newRow("second card manual") << uchar(0x00);
}

// The DNS servers belong to the device, not to the card that happens to be shown at Save.
void TestTcpIpDlg::dnsEditReachesTheRecordFromAnyCard()
{
    QFETCH(unsigned char, secondCardFlags);
    Page p;
    Record r = standard(0x00);
    r.flags(1, secondCardFlags);
    p.set(r);
    p.edit("firstDnsEdit")->setAddress("9.9.9.9");
    p.cardBox()->setCurrentIndex(1);
    QCOMPARE(p.addresses().at(3), QStringLiteral("9.9.9.9"));

    QByteArray out = p.get();
    QCOMPARE(field(out, TR::dnsFirst()), padded("9.9.9.9"));
    QCOMPARE(field(out, TR::dnsAlternate()), padded("1.1.1.1"));
    // Neither card was changed: both entries go back as read, apart from card 0's flag rule.
    QCOMPARE(out.mid(TR::card(1), TR::CardSize), r.bytes.mid(TR::card(1), TR::CardSize));
    QCOMPARE(field(out, TR::cardIp(0)), padded("192.168.1.10"));

    // And back on the first card the edit is still shown and still saved.
    p.cardBox()->setCurrentIndex(0);
    QCOMPARE(p.addresses().at(3), QStringLiteral("9.9.9.9"));
    out = p.get();
    QCOMPARE(field(out, TR::dnsFirst()), padded("9.9.9.9"));
}

void TestTcpIpDlg::lookingAtOtherCardsChangesNothing_data()
{
    QTest::addColumn<unsigned char>("flags0");
    QTest::addColumn<bool>("twice"); // a second record with the same DHCP state
    QTest::addColumn<QString>("shownIp");
    QTest::newRow("manual card with address sets") << uchar(0x00) << false << "192.168.1.10";
    QTest::newRow("DHCP card, second record of the same state") << uchar(0x02) << true << "192.168.1.10";
    QTest::newRow("DHCP card with address sets") << uchar(0x02) << false << "172.16.0.9";
}

// Port 1 -> Port 2 -> Port 1 with no typing shows and saves what staying on Port 1 would.
void TestTcpIpDlg::lookingAtOtherCardsChangesNothing()
{
    QFETCH(unsigned char, flags0);
    QFETCH(bool, twice);
    QFETCH(QString, shownIp);
    Record r = standard(flags0);
    r.sets(0, "192.168.5.5", "255.255.255.128", "192.168.5.1", "172.16.0.9", "255.255.0.0", "172.16.0.1");
    r.sets(1, "10.5.5.5", "255.255.255.0", "10.5.5.1", "10.6.6.6", "255.255.0.0", "10.6.6.1");

    // The control: it gets the same records but no card switch, so the final comparisons need no
    // hand-written record and hold for each row.
    Page stayed;
    stayed.set(r);
    if (twice)
        stayed.set(r);
    Page looked;
    looked.set(r);
    if (twice)
        looked.set(r);
    const QStringList before = looked.addresses();
    const bool dhcpBefore = looked.dhcp()->isChecked();
    QCOMPARE(before.first(), shownIp);

    looked.cardBox()->setCurrentIndex(1);
    looked.cardBox()->setCurrentIndex(0);
    QCOMPARE(looked.addresses(), before);
    QCOMPARE(looked.dhcp()->isChecked(), dhcpBefore);
    QCOMPARE(looked.enabled(), stayed.enabled());
    QCOMPARE(looked.get(), stayed.get());
}

void TestTcpIpDlg::cardSwitchShowsAddressSets()
{
    Page p;
    Record r = standard(0x02);
    r.cards(3)
        .card(1, "10.1.1.10", "255.0.0.0", "10.1.1.1", "mac1", 0x02)
        .card(2, "10.2.2.10", "255.255.0.0", "10.2.2.1", "mac2", 0x02)
        .sets(0, "192.168.5.5", "255.255.255.128", "192.168.5.1", "172.16.0.9", "255.255.0.0", "172.16.0.1")
        .sets(1, "10.5.5.5", "255.255.255.0", "10.5.5.1", "10.6.6.6", "255.255.0.0", "10.6.6.1");
    p.set(r);

    // Same DHCP state as the card left: the set pair is still shown.
    p.cardBox()->setCurrentIndex(1);
    QCOMPARE(p.addresses().mid(0, 3), (QStringList{"10.6.6.6", "255.255.0.0", "10.6.6.1"}));
    // Unchecking counts as an edit of card 1: it changes the flag and loads the manual set, and
    // both are expected in the saved record below although card 2 is the one shown by then.
    p.dhcp()->setChecked(false);
    QCOMPARE(p.addresses().mid(0, 3), (QStringList{"10.5.5.5", "255.255.255.0", "10.5.5.1"}));

    // Card 2 has no set pair: its own entry, even with the address-set flag on.
    p.cardBox()->setCurrentIndex(2);
    // The box goes from off back to on here, which is the change that brings up a DHCP set. Card
    // 2's sets are still zeros from Record's constructor, so its own entry is shown instead of
    // blank fields.
    QVERIFY(p.dhcp()->isChecked());
    QCOMPARE(p.addresses().mid(0, 3), (QStringList{"10.2.2.10", "255.255.0.0", "10.2.2.1"}));
    QCOMPARE(p.mac(), QStringLiteral("mac2"));
    QCOMPARE(p.enabled(), AllDisabled);

    const QByteArray out = p.get();
    // Card 1 was switched to manual while shown and keeps the manual set it showed.
    QCOMPARE(uchar(out.at(TR::cardFlags(1))), uchar(0x00));
    QCOMPARE(field(out, TR::cardIp(1)), padded("10.5.5.5"));
    // The address-set block itself is never written.
    QCOMPARE(out.mid(TR::AddressSetFlag), r.bytes.mid(TR::AddressSetFlag));
}

void TestTcpIpDlg::setConfigReturnsToFirstCard()
{
    Page p;
    Record r = standard(0x00);
    p.set(r);
    p.cardBox()->setCurrentIndex(1);
    p.edit("ipEdit")->setAddress("10.1.1.99");

    // The new record is shown from card 0, and the unsaved edit is not carried into it.
    p.set(r);
    QCOMPARE(p.page->cardIndex(), 0);
    QCOMPARE(p.cardBox()->currentIndex(), 0);
    QCOMPARE(p.addresses().first(), QStringLiteral("192.168.1.10"));
    QCOMPARE(p.mac(), QStringLiteral("00:11:22:33:44:55"));
    const QByteArray out = p.get();
    QCOMPARE(field(out, TR::cardIp(1)), padded("10.1.1.10"));
}

void TestTcpIpDlg::incompleteAddressIsRefused_data()
{
    QTest::addColumn<unsigned char>("flags");
    QTest::addColumn<QString>("editor");  // empty: nothing typed
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: the record is handed over
    QTest::addColumn<int>("emptyBox");    // where typing resumes after the message

    // emptyBox is the zero-based index of the first box without a number: "192.168..1" gives 2,
    // "255.255.255." gives 3 and "..." gives 0. The value -1 marks rows in which no message is
    // expected.
    QTest::newRow("gateway box left empty") << uchar(0x00) << "gatewayEdit" << "192.168..1"
                                            << "Gateway: enter all four numbers" << 2;
    QTest::newRow("address cleared") << uchar(0x00) << "ipEdit" << "..." << "IP Address: enter all four numbers" << 0;
    // Bit 0x04 without 0x02 still means a manual card whose addresses are stored, so they are
    // checked as usual.
    QTest::newRow("mask") << uchar(0x04) << "maskEdit" << "255.255.255." << "Subnet Mask: enter all four numbers" << 3;
    QTest::newRow("first DNS") << uchar(0x00) << "firstDnsEdit" << "8.8..8" << "First DNS Server: enter all four numbers"
                               << 2;
    QTest::newRow("alternate DNS") << uchar(0x00) << "alternateDnsEdit" << ".1.1.1"
                                   << "Alternate DNS Server: enter all four numbers" << 0;
    // The DHCP box disables the fields: what they hold is not the user's to complete.
    QTest::newRow("DHCP on") << uchar(0x02) << "gatewayEdit" << "192.168..1" << "" << -1;
    QTest::newRow("DHCP on, device keeps addresses") << uchar(0x06) << "firstDnsEdit" << "8.8..8" << "" << -1;
    // Empty as the recorder sent it and untouched.
    QTest::newRow("untouched empty addresses") << uchar(0x00) << "" << "" << "" << -1;
    QTest::newRow("complete") << uchar(0x00) << "gatewayEdit" << "192.168.0.1" << "" << -1;
}

void TestTcpIpDlg::incompleteAddressIsRefused()
{
    QFETCH(unsigned char, flags);
    QFETCH(QString, editor);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(int, emptyBox);
    ModalAnswer::reset();
    Page p;
    Record r = standard(flags);
    // Two addresses are empty from the start in each row. The message must name the editor that
    // was typed into, which shows that untouched empty addresses do not cause a refusal.
    r.addr(TR::cardGateway(0), "").dns("8.8.8.8", ""); // no gateway, no alternate DNS server
    p.set(r);
    if (!editor.isEmpty())
        QVERIFY(p.edit(qPrintable(editor))->setAddress(typed));

    ModalAnswer::setTimeout(60000);
    // Armed before the call because the message box blocks inside GetConfig until a button is
    // pressed; afterwards would be too late.
    ModalAnswer::clickButtonLater("Ok");
    QByteArray out(TR::Size, '\x11');
    const int rc = p.page->GetConfig(out.data(), out.size());
    if (message.isEmpty()) {
        QCOMPARE(ModalAnswer::shownCount(), 0);
        ModalAnswer::reset();
        QCOMPARE(rc, 1);
        // Two kinds of row are left out because the gateway field stays empty in the record while
        // the editor shows "...": the one with nothing typed, and the one with 0x04 set, where
        // DHCP is on and the card's addresses are not stored. With 0x02 alone the incomplete
        // "192.168..1" is stored as it stands.
        if (!editor.isEmpty() && !(flags & 0x04))
            QCOMPARE(RB::utf8Text(out.constData(), TR::Size, TR::cardGateway(0), TR::AddressSize),
                     p.edit("gatewayEdit")->address());
        return;
    }
    QCOMPARE(rc, OrvDlg::RefusedExplained);
    QCOMPARE(ModalAnswer::shownCount(), 1);
    QCOMPARE(ModalAnswer::lastShown().title, QStringLiteral("Error"));
    QCOMPARE(ModalAnswer::lastShown().text, message);
    QCOMPARE(ModalAnswer::lastShown().buttonTexts(), QStringList{"Ok"});
    // A refusal must leave the caller's buffer as it was, so no half-merged record can be sent on.
    QCOMPARE(out, QByteArray(TR::Size, '\x11'));
    CIPLineEdit* named = p.edit(qPrintable(editor));
    // Asks the window for its focus widget and not the application, since that answer does not
    // depend on the window being active during the test.
    QCOMPARE(p.page->window()->focusWidget(), static_cast<QWidget*>(named->field(emptyBox)));

    // Nothing of the refused save stays behind: completing the address hands over exactly it.
    QVERIFY(named->setAddress("10.0.0.1"));
    ModalAnswer::clickButtonLater("Ok"); // a wrong second box must not hang the test
    QCOMPARE(p.page->GetConfig(out.data(), out.size()), 1);
    // Maps the editor's name to its field in the record. The gateway is the fallback, so a new row
    // with another editor needs its own branch here.
    const int at = editor == "firstDnsEdit"       ? TR::dnsFirst()
                   : editor == "alternateDnsEdit" ? TR::dnsAlternate()
                   : editor == "ipEdit"           ? TR::cardIp(0)
                   : editor == "maskEdit"         ? TR::cardMask(0)
                                                  : TR::cardGateway(0);
    QCOMPARE(field(out, at), padded("10.0.0.1"));
    // Still 1, the box from the refused save: the completed address went through without a second
    // message.
    QCOMPARE(ModalAnswer::shownCount(), 1);
    ModalAnswer::reset();
}

// A card left with an incomplete address is shown again, so the named field is on screen.
void TestTcpIpDlg::incompleteAddressOnAnotherCardIsShown()
{
    ModalAnswer::reset();
    Page p;
    Record r = standard(0x00);
    // standard() fills only two cards, so card 2 consists of 0x5a filler. That flag byte has bit
    // 0x02 set, so the card counts as DHCP, and its odd contents must come back unchanged at the
    // end.
    r.cards(3);
    p.set(r);
    p.cardBox()->setCurrentIndex(1);
    // Leaving a card with an incomplete address is allowed; the check waits until the save. The
    // text is kept for the card and found there although card 0 is shown when GetConfig is called.
    p.edit("gatewayEdit")->setAddress("10.1..1");
    p.cardBox()->setCurrentIndex(2); // looked at only: its entry stays as read
    p.cardBox()->setCurrentIndex(0);
    p.edit("ipEdit")->setAddress("192.168.1.99");

    ModalAnswer::setTimeout(60000);
    ModalAnswer::clickButtonLater("Ok");
    QByteArray out(TR::Size, '\x11');
    QCOMPARE(p.page->GetConfig(out.data(), out.size()), OrvDlg::RefusedExplained);
    QCOMPARE(ModalAnswer::lastShown().text, QStringLiteral("Gateway: enter all four numbers"));
    QCOMPARE(out, QByteArray(TR::Size, '\x11'));
    // The refused save itself has moved the page from card 0 to card 1, with the combo box in step
    // and the incomplete text back in its editor.
    QCOMPARE(p.page->cardIndex(), 1);
    QCOMPARE(p.cardBox()->currentIndex(), 1);
    QCOMPARE(p.addresses().at(2), QStringLiteral("10.1..1"));

    p.edit("gatewayEdit")->setAddress("10.1.1.254");
    ModalAnswer::clickButtonLater("Ok"); // a wrong second box must not hang the test
    // One save must deliver both edits, the gateway completed on card 1 and the IP typed on card
    // 0, so the refusal in between may not drop what was held for the other card.
    out = p.get();
    QCOMPARE(field(out, TR::cardGateway(1)), padded("10.1.1.254"));
    QCOMPARE(field(out, TR::cardIp(0)), padded("192.168.1.99"));
    QCOMPARE(out.mid(TR::card(2), TR::CardSize), r.bytes.mid(TR::card(2), TR::CardSize));
    QCOMPARE(ModalAnswer::shownCount(), 1);
    ModalAnswer::reset();
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT classes are defined in this source file and not in a header.
QTEST_MAIN(TestTcpIpDlg)
#include "tst_tcpipdlg.moc"
