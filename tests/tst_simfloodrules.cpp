// The rules behind the simulator's pre-login room: the early drop of addresses that keep
// reconnecting (start:rate:full), the newcomer's way in at the cap, and the bounded, aging
// list of addresses that logged in, as the state file keeps it.
#include "recorder-sim/DeviceModel.h"
#include "recorder-sim/PendingBudget.h"
#include "recorder-sim/PeerPrefix.h"
#include "recorder-sim/RecentPeers.h"
#include "recorder-sim/StartupGate.h"
#include "support/SimSession.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using sim::RecentPeers;
using sim::StartupGate;
using Verdict = StartupGate::Verdict;

// Lets a Verdict travel through the test table as a QVariant. It must stand at global scope, ahead
// of the first addColumn or QFETCH with this type.
Q_DECLARE_METATYPE(StartupGate::Verdict)

namespace {

constexpr int64_t Day = 24 * 3600;
// A fixed clock makes the age limits exact to the second. stateFileCarriesLoginPeers uses the real
// time instead, since the model's calls take no time argument.
const int64_t Now = 1700000000;

// Takes raw JSON values rather than a string and a number, so that rows can also build entries of
// the wrong type.
QJsonObject peerEntry(const QJsonValue& address, const QJsonValue& at)
{
    return QJsonObject{{QStringLiteral("address"), address}, {QStringLiteral("at"), at}};
}

}

class TestSimFloodRules : public QObject
{
    Q_OBJECT

private slots:
    void dropPercent_data();
    void dropPercent();
    void gateVerdict_data();
    void gateVerdict();
    void gateForgetsWithinItsBound();
    void recentPeersAgeAndGiveWay();
    void recentPeersPerAccount();
    void prefixOfPeer_data();
    void prefixOfPeer();
    void recentPeersFromState_data();
    void recentPeersFromState();
    void stateFileCarriesLoginPeers();
    void budgetUnderOpenFileLimit_data();
    void budgetUnderOpenFileLimit();
    void budgetPoolIsShared();
};

// From start to full the percentage climbs in a straight line from rate to 100. At 30 pending it
// is 30 + 70 * 10 / 20 = 65; at 39 it would be 96.5, and the fraction is dropped.
void TestSimFloodRules::dropPercent_data()
{
    QTest::addColumn<int>("pending");
    QTest::addColumn<int>("percent");
    // start 20, rate 30, full 40
    QTest::newRow("below start") << 19 << 0;
    QTest::newRow("at start") << 20 << 30;
    QTest::newRow("half way") << 30 << 65;
    QTest::newRow("just below full") << 39 << 96;
    QTest::newRow("full") << 40 << 100;
    QTest::newRow("beyond full") << 400 << 100;
}

void TestSimFloodRules::dropPercent()
{
    QFETCH(int, pending);
    QFETCH(int, percent);
    QCOMPARE(StartupGate::dropPercent(pending, 20, 30, 40), percent);
}

void TestSimFloodRules::gateVerdict_data()
{
    QTest::addColumn<bool>("repeating");   // its last pre-login connection ended just now
    QTest::addColumn<int>("pending");
    QTest::addColumn<int>("roll");         // the dice, 0-99
    QTest::addColumn<StartupGate::Verdict>("verdict");
    const sim::SimLimits l;
    // The cap lies below maxPending by the reserved places. Computed from the limits, so the rows
    // follow when the defaults change.
    const int cap = l.maxPending - l.reservedPending;
    // Newcomers get roll 0, the unluckiest, to show that the dice do not count for them; at the
    // cap they push another connection out instead of being refused.
    QTest::newRow("newcomer, empty") << false << 0 << 0 << Verdict::Admit;
    QTest::newRow("newcomer, near the cap") << false << cap - 1 << 0 << Verdict::Admit;
    QTest::newRow("newcomer, at the cap") << false << cap << 0 << Verdict::Displace;
    QTest::newRow("repeat, below start") << true << l.dropStart - 1 << 0 << Verdict::Admit;
    // A roll below the percentage refuses. At dropStart the percentage is dropRate itself, so a
    // roll of dropRate just passes and one less does not.
    QTest::newRow("repeat, at start, lucky") << true << l.dropStart << l.dropRate << Verdict::Admit;
    QTest::newRow("repeat, at start, unlucky") << true << l.dropStart << l.dropRate - 1 << Verdict::Refuse;
    QTest::newRow("repeat, near the cap, lucky") << true << cap - 1 << 99 << Verdict::Admit;
    // At the cap even the best roll does not help a repeating address.
    QTest::newRow("repeat, at the cap") << true << cap << 99 << Verdict::Refuse;
}

void TestSimFloodRules::gateVerdict()
{
    QFETCH(bool, repeating);
    QFETCH(int, pending);
    QFETCH(int, roll);
    QFETCH(StartupGate::Verdict, verdict);
    const sim::SimLimits limits;
    StartupGate gate(limits);
    // Replaces the random dice, so that the verdict depends on the row alone.
    gate.setRoll([roll] { return roll; });
    const QString peer = QStringLiteral("127.0.0.9");
    if (repeating)
        gate.ended(peer, 1000);
    QCOMPARE(gate.decide(peer, pending, 1000), verdict);
    // A refusal keeps the address repeating; a cooldown later it is a newcomer again.
    QCOMPARE(gate.repeating(peer, 1000), repeating || verdict == Verdict::Refuse);
    // The cooldown's end is exclusive: after exactly repeatCooldownMs the address is free again.
    QVERIFY(!gate.repeating(peer, 1000 + limits.repeatCooldownMs));
    QVERIFY(!gate.repeating(QStringLiteral("127.0.0.10"), 1000));
}

void TestSimFloodRules::gateForgetsWithinItsBound()
{
    StartupGate gate{sim::SimLimits()};
    // More addresses than the table holds, all within the cooldown: the earliest give way.
    for (int i = 0; i < StartupGate::MaxEntries + 10; ++i)
        gate.ended(QStringLiteral("10.0.%1.%2").arg(i / 256).arg(i % 256), 1000 + i);
    // The first address entered, at 1000, is the first to be pushed out. At 2000 it is only 1000
    // ms old, so its absence comes from the bound and not from age.
    QVERIFY(!gate.repeating(QStringLiteral("10.0.0.0"), 2000));
    // This is i = 16 * 256 + 9 = 4105, entered at 5105. When MaxEntries changes, the address must
    // still be one that the loop reaches and the table keeps.
    QVERIFY(gate.repeating(QStringLiteral("10.0.16.9"), 6000));
}

void TestSimFloodRules::recentPeersAgeAndGiveWay()
{
    const QString owner = QStringLiteral("owner");
    RecentPeers peers;
    QVERIFY(!peers.note(QString(), owner, Now));
    QVERIFY(peers.note(QStringLiteral("127.0.0.5"), owner, Now));
    QVERIFY(peers.contains(QStringLiteral("127.0.0.5"), Now + RecentPeers::KeepSeconds));
    QVERIFY(!peers.contains(QStringLiteral("127.0.0.5"), Now + RecentPeers::KeepSeconds + 1));
    QVERIFY(!peers.contains(QStringLiteral("127.0.0.6"), Now));
    // A login soon after the last one is not worth a save; a stale one is.
    QVERIFY(!peers.note(QStringLiteral("127.0.0.5"), owner, Now + 60));
    QVERIFY(peers.note(QStringLiteral("127.0.0.5"), owner, Now + 60 + RecentPeers::RefreshSeconds));
    // Full: the least recent gives way, the others stay.
    for (int i = 1; i < RecentPeers::MaxEntries; ++i)
        QVERIFY(peers.note(QStringLiteral("10.1.0.%1").arg(i), owner, Now + i));
    QCOMPARE(peers.size(), RecentPeers::MaxEntries);
    QVERIFY(peers.note(QStringLiteral("10.2.0.1"), owner, Now + 7200));
    QCOMPARE(peers.size(), RecentPeers::MaxEntries);
    QVERIFY(!peers.contains(QStringLiteral("10.1.0.1"), Now + 7200));
    QVERIFY(peers.contains(QStringLiteral("10.1.0.2"), Now + 7200));
    QVERIFY(peers.contains(QStringLiteral("127.0.0.5"), Now + 7200));
    QVERIFY(peers.contains(QStringLiteral("10.2.0.1"), Now + 7200));
}

void TestSimFloodRules::recentPeersPerAccount()
{
    // The owner's one address is not pushed out by a viewer who logs in from many.
    RecentPeers peers;
    QVERIFY(peers.note(QStringLiteral("192.0.2.1"), QStringLiteral("owner"), Now));
    for (int i = 0; i < 3 * RecentPeers::MaxEntries; ++i)
        peers.note(QStringLiteral("10.3.%1.%2").arg(i / 200).arg(i % 200 + 1), QStringLiteral("viewer"), Now + 1 + i);
    QVERIFY(peers.containsFor(QStringLiteral("192.0.2.1"), QStringLiteral("owner"), Now + 1000));
    QVERIFY(!peers.containsFor(QStringLiteral("192.0.2.1"), QStringLiteral("viewer"), Now + 1000));
    QCOMPARE(peers.size(), 1 + RecentPeers::MaxEntries);
    QCOMPARE(peers.accountsOf(QStringLiteral("192.0.2.1"), Now + 1000), QStringList{QStringLiteral("owner")});
    // One address for two accounts: an entry for each.
    QVERIFY(peers.note(QStringLiteral("192.0.2.1"), QStringLiteral("viewer"), Now + 2000));
    QCOMPARE(peers.accountsOf(QStringLiteral("192.0.2.1"), Now + 2000).size(), 2);
    // In all the list stays bounded: many accounts give way by the one holding the most.
    RecentPeers many;
    for (int a = 0; a < 2 * RecentPeers::MaxTotal / RecentPeers::MaxEntries; ++a)
        for (int i = 0; i < RecentPeers::MaxEntries; ++i)
            many.note(QStringLiteral("10.4.%1.%2").arg(a).arg(i + 1), QStringLiteral("user%1").arg(a), Now + a * 100 + i);
    QCOMPARE(many.size(), RecentPeers::MaxTotal);
    QVERIFY(many.note(QStringLiteral("192.0.2.9"), QStringLiteral("owner"), Now + 9000));
    QCOMPARE(many.size(), RecentPeers::MaxTotal);
    QVERIFY(many.containsFor(QStringLiteral("192.0.2.9"), QStringLiteral("owner"), Now + 9000));
}

void TestSimFloodRules::prefixOfPeer_data()
{
    QTest::addColumn<QString>("peer");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("IPv4") << "192.0.2.77" << "192.0.2.0/24";
    QTest::newRow("IPv4 network itself") << "10.1.2.0" << "10.1.2.0/24";
    QTest::newRow("IPv4 broadcast") << "10.1.2.255" << "10.1.2.0/24";
    QTest::newRow("IPv6") << "2001:db8:1:2:3:4:5:6" << "2001:db8:1:2::/64";
    QTest::newRow("IPv6 in the next /64") << "2001:db8:1:3::1" << "2001:db8:1:3::/64";
    QTest::newRow("IPv6 loopback") << "::1" << "::/64";
    QTest::newRow("IPv4-mapped") << "::ffff:192.0.2.77" << "192.0.2.0/24";
    QTest::newRow("not an address") << "recorder" << "recorder";
}

void TestSimFloodRules::prefixOfPeer()
{
    QFETCH(QString, peer);
    QFETCH(QString, prefix);
    QCOMPARE(sim::PeerPrefix::of(peer), prefix);
}

void TestSimFloodRules::recentPeersFromState_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<int>("kept");   // -1: refused
    QJsonArray tooMany;
    for (int i = 0; i <= RecentPeers::MaxEntries; ++i)
        tooMany.append(peerEntry(QStringLiteral("10.0.0.%1").arg(i), double(Now)));
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << 0;
    QTest::newRow("two") << QJsonValue(QJsonArray{peerEntry("127.0.0.2", double(Now)), peerEntry("::1", double(Now - Day))}) << 2;
    QTest::newRow("aged out") << QJsonValue(QJsonArray{peerEntry("127.0.0.2", double(Now - RecentPeers::KeepSeconds - 1))}) << 0;
    QTest::newRow("ahead of the clock") << QJsonValue(QJsonArray{peerEntry("127.0.0.2", double(Now + Day))}) << 0;
    QTest::newRow("twice") << QJsonValue(QJsonArray{peerEntry("127.0.0.2", double(Now)), peerEntry("127.0.0.2", double(Now))}) << 1;
    QTest::newRow("not a list") << QJsonValue(QStringLiteral("127.0.0.2")) << -1;
    QTest::newRow("not an address") << QJsonValue(QJsonArray{peerEntry("recorder", double(Now))}) << -1;
    QTest::newRow("time as text") << QJsonValue(QJsonArray{peerEntry("127.0.0.2", QString::number(Now))}) << -1;
    QTest::newRow("fractional time") << QJsonValue(QJsonArray{peerEntry("127.0.0.2", Now + 0.5)}) << -1;
    QTest::newRow("negative time") << QJsonValue(QJsonArray{peerEntry("127.0.0.2", -5.0)}) << -1;
    QTest::newRow("huge time") << QJsonValue(QJsonArray{peerEntry("127.0.0.2", 1e300)}) << -1;
    QTest::newRow("entry not an object") << QJsonValue(QJsonArray{5}) << -1;
    QTest::newRow("too many") << QJsonValue(tooMany) << -1;
    QJsonArray spread, crowded;
    for (int i = 0; i < RecentPeers::MaxEntries; ++i)
        for (const char* account : {"owner", "viewer"}) {
            QJsonObject e = peerEntry(QStringLiteral("10.0.0.%1").arg(i), double(Now));
            e.insert("account", account);
            spread.append(e);
        }
    QTest::newRow("full lists of two accounts") << QJsonValue(spread) << 2 * RecentPeers::MaxEntries;
    for (int i = 0; i <= RecentPeers::MaxTotal; ++i) {
        QJsonObject e = peerEntry(QStringLiteral("10.0.%1.1").arg(i % 250), double(Now));
        e.insert("account", QStringLiteral("user%1").arg(i / 8));
        crowded.append(e);
    }
    QTest::newRow("too many in all") << QJsonValue(crowded) << -1;
    QJsonObject named = peerEntry("127.0.0.2", double(Now));
    named.insert("account", 7);
    QTest::newRow("account not a name") << QJsonValue(QJsonArray{named}) << -1;
}

void TestSimFloodRules::recentPeersFromState()
{
    QFETCH(QJsonValue, value);
    QFETCH(int, kept);
    RecentPeers peers;
    peers.note(QStringLiteral("192.0.2.1"), QStringLiteral("owner"), Now);
    QString error;
    QCOMPARE(RecentPeers::fromJson(value, Now, &peers, &error), kept >= 0);
    if (kept < 0) {
        QVERIFY2(error.startsWith(QStringLiteral("loginPeers: ")), qPrintable(error));
        QVERIFY(peers.contains(QStringLiteral("192.0.2.1"), Now)); // left as it was
        return;
    }
    QCOMPARE(peers.size(), kept);
}

void TestSimFloodRules::stateFileCarriesLoginPeers()
{
    // Through the model's own state loading, so a state file that grew this list is read
    // and a broken one refused whole.
    const QByteArray profile = QJsonDocument(SimSession::profileJson(QStringLiteral("local8"))).toJson();
    sim::DeviceModel model;
    QString error;
    QVERIFY2(model.loadProfileData(profile, &error), qPrintable(error));
    // The smallest state used here; both variants below differ from it by the list alone, so a
    // refusal can be put down to that list.
    QJsonObject state{{"format", 1}, {"profile", "local8"}};
    QJsonObject withPeers = state;
    withPeers.insert("loginPeers", QJsonArray{peerEntry("127.0.0.44", double(QDateTime::currentSecsSinceEpoch()))});
    QVERIFY(!model.isRecentPeer(QStringLiteral("127.0.0.44")));
    QVERIFY2(model.loadStateData(QJsonDocument(withPeers).toJson(), &error), qPrintable(error));
    QVERIFY(model.isRecentPeer(QStringLiteral("127.0.0.44")));
    QJsonObject broken = state;
    broken.insert("loginPeers", QJsonArray{peerEntry("127.0.0.45", "yesterday")});
    QVERIFY(!model.loadStateData(QJsonDocument(broken).toJson(), &error));
    QVERIFY2(error.contains(QStringLiteral("loginPeers")), qPrintable(error));
    // The address from the earlier load is still known, so a refused state has not cleared the
    // list.
    QVERIFY(model.isRecentPeer(QStringLiteral("127.0.0.44")));
}

void TestSimFloodRules::budgetUnderOpenFileLimit_data()
{
    QTest::addColumn<qlonglong>("openFiles");   // -1: no limit
    QTest::addColumn<int>("recorders");
    QTest::addColumn<qlonglong>("connections");
    QTest::addColumn<qlonglong>("preLogin");
    QTest::addColumn<int>("share");
    QTest::addColumn<int>("pool");
    const int per = sim::SimLimits().maxPending;
    // Descriptors left after the listeners and the process's own 64; half of them, at most
    // 48 a recorder, for connections not logged in yet; half of those shared out for good.
    QTest::newRow("one recorder, roomy") << 1048576LL << 1 << 1048511LL << 48LL << 24 << 24;
    QTest::newRow("20 under 200") << 200LL << 20 << 116LL << 58LL << 1 << 38;
    QTest::newRow("1000 under 20000") << 20000LL << 1000 << 18936LL << 9468LL << 4 << 5468;
    QTest::newRow("150 under 256") << 256LL << 150 << 42LL << 21LL << 0 << 21;
    QTest::newRow("no room at all") << 100LL << 50 << 0LL << 0LL << 0 << 0;
    QTest::newRow("no limit") << -1LL << 3 << sim::PendingBudget::connectionsFor(-1, 3) << qlonglong(3 * per) << 24 << 72;
}

void TestSimFloodRules::budgetUnderOpenFileLimit()
{
    QFETCH(qlonglong, openFiles);
    QFETCH(int, recorders);
    QFETCH(qlonglong, connections);
    QFETCH(qlonglong, preLogin);
    QFETCH(int, share);
    QFETCH(int, pool);
    const auto made = sim::PendingBudget::forOpenFiles(openFiles, recorders, sim::SimLimits().maxPending);
    const sim::PendingBudget& budget = *made;
    QCOMPARE(qlonglong(budget.connections()), connections);
    QCOMPARE(qlonglong(budget.total()), preLogin);
    QCOMPARE(budget.share(), share);
    QCOMPARE(budget.poolLeft(), pool);
    // Shares and pool together never exceed the pre-login places, nor those the connections.
    QVERIFY((long long)budget.share() * recorders + budget.poolLeft() <= budget.total());
    QVERIFY(budget.total() <= budget.connections());
}

void TestSimFloodRules::budgetPoolIsShared()
{
    sim::PendingBudget budget(5, 4, 2, 48);
    QCOMPARE(budget.share(), 1);
    QCOMPARE(budget.poolLeft(), 2);
    QVERIFY(budget.take() && budget.take());
    QVERIFY(!budget.take());
    budget.giveBack(1);
    QVERIFY(budget.take());
    for (int i = 0; i < 5; ++i)
        QVERIFY(budget.takeConnection());
    QVERIFY(!budget.takeConnection());
    budget.giveBackConnections(2);
    QVERIFY(budget.takeConnection() && budget.takeConnection());
    QVERIFY(!budget.takeConnection());
}

QTEST_GUILESS_MAIN(TestSimFloodRules)
#include "tst_simfloodrules.moc"
