// The simulator, run as a program, under login floods: one never-finished login from each of
// 49 networks (127.0.2.1 to 127.0.50.1), each reconnecting the moment it is closed; 49
// networks guessing the owner's password; never-finished logins from ever new addresses of
// one network; and a viewer's remembered addresses holding every place they can. The owner
// must still get in, every time from an address that logged in before (kept in the state
// file across a restart) and within a few tries from an address never seen, while the
// simulator's descriptors and memory stay bounded. Loopback only.
#include "kvnetsdk/kvnetsdk.h"
#include "kvnetsdk/proto/Frame.h"
#include "kvnetsdk/proto/LoginMessages.h"
#include "recorder-sim/DeviceModel.h"
#include "recorder-sim/SimLimits.h"
#include "support/HandLogin.h"
#include "support/LoginFlood.h"
#include "support/ProcessUsage.h"
#include "support/SimProcess.h"
#include "support/SimSession.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

const QByteArray OwnerPassword = "Harbour-Lantern-61";
const QByteArray ViewerPassword = "Orchard-Kettle-38";
constexpr int HealthyMs = 60000;
// Tries a newcomer may need.
constexpr int FewTries = 5;
// How long the library waits for each login step: the owner's answer must come within it.
constexpr int LibraryStepMs = 5000;

// One address in each of many networks: 127.0.N.1.
QString loopback(int network)
{
    return QStringLiteral("127.0.%1.1").arg(network);
}

QStringList networks(int first, int last)
{
    QStringList list;
    for (int n = first; n <= last; ++n)
        list << loopback(n);
    return list;
}

// The owner's logins from one address, each step given the library's time; how many opened a
// session, and every code in order in *codes.
int ownerLogins(const QString& from, quint16 port, int count, QString* codes)
{
    QStringList list;
    int ok = 0;
    for (int i = 0; i < count; ++i) {
        const int code = HandLogin::run(from, port, KV_LOGIN_MODE_NORMAL, "owner", OwnerPassword, LibraryStepMs);
        ok += code == KV_LOGIN_OK;
        list << QString::number(code);
    }
    *codes = list.join(QLatin1Char(' '));
    return ok;
}

QByteArray greetingFor(const QByteArray& user)
{
    KvProto::LoginMessages::Hello hello;
    hello.mode = KV_LOGIN_MODE_NORMAL;
    hello.user = user;
    KvProto::Frame greeting;
    greeting.type = KvProto::MsgHello;
    greeting.requestId = 1;
    greeting.payload = KvProto::LoginMessages::encodeHello(hello);
    return greeting.encode();
}

}

class TestSimFlood : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void ownerGetsInDuringSpreadFlood();
    void ownerGetsInWhileNetworksGuess_data();
    void ownerGetsInWhileNetworksGuess();
    void newcomerGetsInDuringEverNewAddresses();
    void ownerKeepsPlaceFromViewersAddresses();

private:
    QStringList simArgs() const;
    // Arguments for a simulator with the owner (administrator) and a viewer, without a state.
    QStringList twoAccountArgs(int lockAfter);
    // Tracks the simulator's descriptors and memory at their highest.
    void sample(qint64 pid);

    QTemporaryDir m_dir;
    QString m_profile;
    int m_maxFds = 0;
    qint64 m_maxRssKiB = 0;
};

void TestSimFlood::initTestCase()
{
    // The crowd needs the rest of 127.0.0.0/8, which Linux routes to the loopback.
    if (!QTcpSocket().bind(QHostAddress(loopback(200)), 0))
        QSKIP("no 127.0.200.1 on this machine");
    QVERIFY(QFileInfo(SimProcess::program()).isExecutable());
    m_profile = m_dir.filePath(QStringLiteral("owner.json"));
    QVERIFY(SimProcess::writeProfile(m_profile, QStringLiteral("local8"), QStringLiteral("owner"), OwnerPassword));
}

QStringList TestSimFlood::simArgs() const
{
    return {QStringLiteral("--profile"), m_profile, QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
            QStringLiteral("--state"), m_dir.filePath(QStringLiteral("state.json"))};
}

void TestSimFlood::sample(qint64 pid)
{
    m_maxFds = std::max(m_maxFds, ProcessUsage::openDescriptors(pid));
    m_maxRssKiB = std::max(m_maxRssKiB, ProcessUsage::residentKiB(pid));
}

void TestSimFlood::ownerGetsInDuringSpreadFlood()
{
    const QString known = loopback(60);
    {
        // The owner's earlier login, remembered by the device across a restart.
        SimProcess first;
        QVERIFY2(first.start(simArgs()), first.errorText().constData());
        QCOMPARE(HandLogin::run(known, first.port(), KV_LOGIN_MODE_NORMAL, "owner", OwnerPassword), int(KV_LOGIN_OK));
        QCOMPARE(first.stop(), 0);
    }
    QFile state(m_dir.filePath(QStringLiteral("state.json")));
    QVERIFY(state.open(QIODevice::ReadOnly));
    QVERIFY(state.readAll().contains(known.toUtf8()));

    SimProcess sim;
    QVERIFY2(sim.start(simArgs()), sim.errorText().constData());
    const int baseFds = ProcessUsage::openDescriptors(sim.pid());
    const qint64 baseRssKiB = ProcessUsage::residentKiB(sim.pid());
    QVERIFY(baseFds > 0 && baseRssKiB > 0);

    const QStringList crowd = networks(2, 50);
    LoginFlood flood(crowd, sim.port(), greetingFor("owner"));
    QElapsedTimer floodTime;
    floodTime.start();
    flood.start();
    // More addresses than the pre-login slots: the ones left out are refused and come again.
    const sim::SimLimits limits;
    QVERIFY(crowd.size() > limits.maxPending);
    QTRY_VERIFY_WITH_TIMEOUT(flood.closed() >= 1000, HealthyMs);

    const quint64 closedBefore = flood.closed();
    int knownOk = 0, knownTries = 0;
    for (int i = 0; i < 10; ++i)
        for (const int mode : {KV_LOGIN_MODE_NORMAL, KV_LOGIN_MODE_ADMIN}) {
            ++knownTries;
            const int code = HandLogin::run(known, sim.port(), mode, "owner", OwnerPassword);
            knownOk += code == KV_LOGIN_OK;
            QCOMPARE(code, int(KV_LOGIN_OK));
            sample(sim.pid());
        }
    QStringList newcomerTries;
    const auto newcomer = [&](int last) {
        int tries = 0, code = -1;
        while (code != KV_LOGIN_OK && tries < FewTries) {
            ++tries;
            code = HandLogin::run(loopback(last), sim.port(), KV_LOGIN_MODE_NORMAL, "owner", OwnerPassword);
            sample(sim.pid());
        }
        newcomerTries << QString::number(tries);
        return code == KV_LOGIN_OK;
    };
    for (int last = 70; last <= 72; ++last)
        QVERIFY2(newcomer(last), qPrintable(loopback(last)));
    // Once the crowd's first logins ran out of time, every address of it is one that
    // reconnects after a failed start; newcomers still get in.
    while (floodTime.elapsed() < limits.loginWindowMs + 2000) {
        QTest::qWait(500);
        sample(sim.pid());
    }
    for (int last = 73; last <= 75; ++last)
        QVERIFY2(newcomer(last), qPrintable(loopback(last)));
    QVERIFY(HandLogin::run(known, sim.port(), KV_LOGIN_MODE_ADMIN, "owner", OwnerPassword) == KV_LOGIN_OK);
    // The flood went on all along.
    QVERIFY(flood.closed() > closedBefore + 100);
    qInfo("flood: %llu connections from %d addresses; owner from a known address %d of %d, from new addresses "
          "after %s tries; simulator descriptors %d at most (%d before), VmRSS %lld KiB at most (%lld before)",
          flood.connects(), int(crowd.size()), knownOk, knownTries, qPrintable(newcomerTries.join(QLatin1Char('/'))),
          m_maxFds, baseFds, m_maxRssKiB, baseRssKiB);
    flood.stop();

    // Every connection the simulator holds is one of its bounded slots.
    QVERIFY2(m_maxFds <= baseFds + limits.maxConnections + 8, qPrintable(QString::number(m_maxFds)));
    QVERIFY2(m_maxRssKiB <= baseRssKiB + 64 * 1024, qPrintable(QString::number(m_maxRssKiB)));
    QCOMPARE(sim.stop(), 0);
}

QStringList TestSimFlood::twoAccountArgs(int lockAfter)
{
    QJsonObject json = SimSession::profileJson(QStringLiteral("local8"));
    QJsonObject login = json.value(QStringLiteral("login")).toObject();
    login.insert(QStringLiteral("lockAfterFailures"), lockAfter);
    login.insert(QStringLiteral("maxSessions"), 0);
    json.insert(QStringLiteral("login"), login);
    json.insert(QStringLiteral("accounts"),
                QJsonArray{sim::DeviceModel::makeAccountEntry("owner", OwnerPassword, sim::AccountRole::Administrator),
                           sim::DeviceModel::makeAccountEntry("viewer", ViewerPassword, sim::AccountRole::Viewer)});
    const QString path = m_dir.filePath(QStringLiteral("two-accounts-%1.json").arg(lockAfter));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(json).toJson()) <= 0 || !f.flush())
        return {};
    return {QStringLiteral("--profile"), path, QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")};
}

void TestSimFlood::ownerGetsInWhileNetworksGuess_data()
{
    QTest::addColumn<int>("lockAfter");
    QTest::newRow("account lock off") << 0;
    QTest::newRow("account lock after 3") << 3;
}

void TestSimFlood::ownerGetsInWhileNetworksGuess()
{
    // Wrong passwords for his account from 49 networks must not slow the owner's right one
    // from the address he logged in from before: the wait falls on the guessers.
    QFETCH(int, lockAfter);
    SimProcess sim;
    QVERIFY2(sim.start(twoAccountArgs(lockAfter)), sim.errorText().constData());
    const QString usual = loopback(60);
    QCOMPARE(HandLogin::run(usual, sim.port(), KV_LOGIN_MODE_NORMAL, "owner", OwnerPassword), int(KV_LOGIN_OK));
    LoginFlood::Options guessing;
    guessing.guess = true;
    LoginFlood flood(networks(2, 50), sim.port(), greetingFor("owner"), guessing);
    flood.start();
    QTRY_VERIFY_WITH_TIMEOUT(flood.answered() >= 20, HealthyMs);
    const quint64 before = flood.answered();
    QString codes;
    const int ok = ownerLogins(usual, sim.port(), 20, &codes);
    qInfo("owner %d of 20 (%s), %llu wrong proofs answered before", ok, qPrintable(codes), before);
    QCOMPARE(ok, 20);
    // The guessing goes on.
    QTRY_VERIFY_WITH_TIMEOUT(flood.answered() > before, HealthyMs);
    flood.stop();
    QCOMPARE(sim.stop(), 0);
}

void TestSimFlood::newcomerGetsInDuringEverNewAddresses()
{
    // Never-finished logins, each from an address never used before (as an IPv6 /64 gives
    // without end), one network after the other: they count by their network, so a newcomer
    // from elsewhere still finds room.
    SimProcess sim;
    QVERIFY2(sim.start(twoAccountArgs(3)), sim.errorText().constData());
    LoginFlood::Options everNew;
    everNew.connections = 64;
    // 127.10.0.1 on, 254 hosts a network: about four million addresses.
    everNew.address = [](quint64 n) {
        const quint64 network = n / 254;
        return QStringLiteral("127.%1.%2.%3").arg(10 + (network / 256) % 200).arg(network % 256).arg(n % 254 + 1);
    };
    LoginFlood flood({loopback(9)}, sim.port(), greetingFor("owner"), everNew);
    flood.start();
    QTRY_VERIFY_WITH_TIMEOUT(flood.closed() >= 2000, HealthyMs);
    QStringList tries;
    for (int network = 80; network < 85; ++network) {
        int n = 0, code = -1;
        while (code != KV_LOGIN_OK && n < 3) {
            ++n;
            code = HandLogin::run(loopback(network), sim.port(), KV_LOGIN_MODE_NORMAL, "owner", OwnerPassword,
                                  LibraryStepMs);
        }
        tries << QString::number(n);
        QVERIFY2(code == KV_LOGIN_OK, qPrintable(QStringLiteral("%1: code %2 after 3 tries").arg(loopback(network)).arg(code)));
    }
    qInfo("newcomers in after %s tries, %llu flood connections", qPrintable(tries.join(QLatin1Char('/'))),
          flood.connects());
    flood.stop();
    QCOMPARE(sim.stop(), 0);
}

void TestSimFlood::ownerKeepsPlaceFromViewersAddresses()
{
    // A viewer who logged in from 32 addresses neither pushes the owner's address off the
    // remembered list nor, holding every place those addresses may take, keeps him out.
    SimProcess sim;
    QVERIFY2(sim.start(twoAccountArgs(3)), sim.errorText().constData());
    const QString usual = loopback(60);
    QCOMPARE(HandLogin::run(usual, sim.port(), KV_LOGIN_MODE_NORMAL, "owner", OwnerPassword), int(KV_LOGIN_OK));
    const QStringList viewers = networks(100, 131);
    for (const QString& from : viewers)
        QCOMPARE(HandLogin::run(from, sim.port(), KV_LOGIN_MODE_NORMAL, "viewer", ViewerPassword), int(KV_LOGIN_OK));
    // More connections than all pre-login places, each reconnecting from the next address.
    // Under the sanitizers the simulator cannot keep up with that crowd's churn on a busy
    // machine (the owner's connect waits seconds whatever the rules): one connection an
    // address still pushed him out of the remembered list before.
    const sim::SimLimits limits;
    LoginFlood::Options crowd;
#if defined(__SANITIZE_ADDRESS__)
    crowd.connections = int(viewers.size());
#else
    crowd.connections = 2 * int(viewers.size());
    QVERIFY(crowd.connections > limits.maxPending);
#endif
    LoginFlood flood(viewers, sim.port(), greetingFor("viewer"), crowd);
    flood.start();
    QTRY_VERIFY_WITH_TIMEOUT(flood.closed() >= quint64(crowd.connections), HealthyMs);
    QString codes;
    const int ok = ownerLogins(usual, sim.port(), 20, &codes);
    qInfo("owner %d of 20 (%s); %llu connections from the viewer's addresses", ok, qPrintable(codes), flood.connects());
    flood.stop();
    QCOMPARE(ok, 20);
    QCOMPARE(sim.stop(), 0);
}

QTEST_GUILESS_MAIN(TestSimFlood)
#include "tst_simflood.moc"
