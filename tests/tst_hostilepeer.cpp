// The simulator under a hostile network: floods of idle, slow and pinging connections from
// one or several addresses must not keep a real client out, the login window counts from
// accept, guessing a password is slowed and locks only the guesser's address, and nothing
// names an account before its password is proved. Loopback only: the extra peers are other
// 127.0.0.x addresses.
#include "kvnetsdk/kvnetsdk.h"
#include "kvnetsdk/proto/Auth.h"
#include "kvnetsdk/proto/Frame.h"
#include "kvnetsdk/proto/FrameDecoder.h"
#include "kvnetsdk/proto/LoginMessages.h"
#include "recorder-sim/RecorderSim.h"
#include "records/DeviceBlocks.h"
#include "support/SdkFixture.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <vector>

namespace DB = DeviceBlocks;
using KvProto::Frame;
using KvProto::LoginMessages;

namespace {

const QByteArray OperatorPassword = KvAuth::randomBytes(9).toHex();
const QByteArray AdminPassword = KvAuth::randomBytes(9).toHex();
// The limit for what the healthy simulator and loopback do: generous for a busy machine.
constexpr int HealthyMs = 30000;
// A connection of the flood that the busy server has not taken after this long is left out.
constexpr int FloodConnectMs = 10000;

Frame frame(uint16_t type, uint32_t id, const QByteArray& payload = QByteArray())
{
    Frame f;
    f.type = type;
    f.requestId = id;
    f.payload = payload;
    return f;
}

// A socket from the given loopback address; connected, or null.
std::unique_ptr<QTcpSocket> connectFrom(const QString& from, quint16 port)
{
    auto s = std::make_unique<QTcpSocket>();
    if (!s->bind(QHostAddress(from), 0))
        return nullptr;
    s->connectToHost(QHostAddress::LocalHost, port);
    if (!s->waitForConnected(FloodConnectMs))
        return nullptr;
    return s;
}

// The next frame on the socket; false when none came within the time or the peer closed.
bool readFrame(QTcpSocket& s, KvProto::FrameDecoder& decoder, Frame* out, int ms = HealthyMs)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (decoder.next(out) == KvProto::FrameDecoder::Result::Ready)
            return true;
        if (t.elapsed() > ms || s.state() != QAbstractSocket::ConnectedState)
            return false;
        if (s.waitForReadyRead(50))
            decoder.feed(s.readAll());
    }
}

// Both login steps by hand, as the library makes them; the login code, or -1 when the
// connection ended without one.
int rawLogin(QTcpSocket& s, int mode, const QByteArray& user, const QByteArray& password,
             QByteArray* challengePayload = nullptr)
{
    KvProto::FrameDecoder decoder;
    LoginMessages::Hello hello;
    hello.mode = uint16_t(mode);
    hello.user = user;
    s.write(frame(KvProto::MsgHello, 1, LoginMessages::encodeHello(hello)).encode());
    Frame answer;
    if (!readFrame(s, decoder, &answer))
        return -1;
    if (answer.status != KV_LOGIN_OK)
        return answer.status;
    if (challengePayload)
        *challengePayload = answer.payload;
    LoginMessages::Challenge challenge;
    if (!LoginMessages::decodeChallenge(answer.payload, &challenge))
        return -1;
    LoginMessages::Auth auth;
    auth.clientNonce = KvAuth::randomBytes(KvAuth::NonceSize);
    auth.proof = KvAuth::proof(KvAuth::deriveKey(password, challenge.salt, int(challenge.iterations)),
                               challenge.serverNonce, auth.clientNonce, user);
    s.write(frame(KvProto::MsgAuth, 2, LoginMessages::encodeAuth(auth)).encode());
    if (!readFrame(s, decoder, &answer))
        return -1;
    return answer.status;
}

struct Session {
    int32_t handle = 0;
    int32_t error = -1;
    bool read = false;
};

// Logs in with the library and reads the configuration block, on a thread of its own while
// this thread keeps the flood going.
Session loginAndRead(quint16 port, int mode, const QByteArray& user, const QByteArray& password)
{
    Session s;
    SdkFixture::runWhileServing([&] {
        char info[KV_LOGININFO_SIZE] = {};
        s.handle = LoginDevice("127.0.0.1", port, mode == KV_LOGIN_MODE_ADMIN ? nullptr : user.constData(),
                               password.constData(), mode, 0, info, &s.error);
        if (s.handle > 0) {
            QByteArray config(DB::DeviceConfigSize, '\0');
            s.read = GetDeviceConfig(s.handle, DB::CmdDeviceConfig, DB::AllChannels, config.data(), config.size(),
                                     nullptr, HealthyMs);
        }
    });
    return s;
}

}

class TestHostilePeer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void floodLeavesRoomForRealClients();
    void loginWindowCountsFromAccept();
    void guessingIsSlowedAndLocksOnlyTheGuesser();
    void challengeNamesNoAccount();

private:
    void startSim(sim::RecorderSim& s, const sim::SimLimits& limits = sim::SimLimits());
};

void TestHostilePeer::initTestCase()
{
    QVERIFY(InitSdk(nullptr, nullptr, 0, 0));
    // The extra peers need the rest of 127.0.0.0/8, which Linux routes to the loopback.
    if (!QTcpSocket().bind(QHostAddress(QStringLiteral("127.0.0.2")), 0))
        QSKIP("no 127.0.0.2 on this machine");
}

void TestHostilePeer::cleanupTestCase()
{
    CleanupSdk();
}

void TestHostilePeer::startSim(sim::RecorderSim& s, const sim::SimLimits& limits)
{
    QString error;
    QVERIFY2(s.model().loadProfile(QStringLiteral(":/profiles/local8.json"), &error), qPrintable(error));
    s.model().addAccount(QStringLiteral("op"), OperatorPassword, sim::AccountRole::Operator);
    s.model().addAccount(QStringLiteral("chief"), AdminPassword, sim::AccountRole::Administrator);
    s.setLimits(limits);
    QVERIFY2(s.start(QHostAddress::LocalHost, 0, &error), qPrintable(error));
}

void TestHostilePeer::floodLeavesRoomForRealClients()
{
    sim::RecorderSim s;
    startSim(s);
    const sim::SimLimits limits = s.limits();
    // An operator logged in before the flood.
    const Session before = loginAndRead(s.port(), KV_LOGIN_MODE_NORMAL, "op", OperatorPassword);
    QVERIFY(before.read);

    std::vector<std::unique_ptr<QTcpSocket>> idle, slow, pingers;
    // More idle connections than the server has slots, from the real client's own address...
    for (int i = 0; i < limits.maxConnections + 8; ++i)
        if (auto c = connectFrom(QStringLiteral("127.0.0.1"), s.port()))
            idle.push_back(std::move(c));
    // ... and full shares from six more networks.
    for (int peer = 2; peer <= 7; ++peer)
        for (int i = 0; i < limits.maxPendingPerPeer; ++i)
            if (auto c = connectFrom(QStringLiteral("127.0.%1.1").arg(peer), s.port()))
                idle.push_back(std::move(c));
    // Slow senders dribble a hello one byte at a time; pingers ping.
    LoginMessages::Hello hello;
    hello.user = "op";
    const QByteArray helloBytes = frame(KvProto::MsgHello, 1, LoginMessages::encodeHello(hello)).encode();
    const QByteArray ping = frame(KvProto::MsgPing, 9).encode();
    for (int i = 0; i < limits.maxPendingPerPeer; ++i) {
        if (auto c = connectFrom(QStringLiteral("127.0.8.1"), s.port()))
            slow.push_back(std::move(c));
        if (auto c = connectFrom(QStringLiteral("127.0.9.1"), s.port()))
            pingers.push_back(std::move(c));
    }
    QVERIFY(idle.size() > size_t(limits.maxConnections));
    int sent = 0;
    QTimer drip;
    QObject::connect(&drip, &QTimer::timeout, [&] {
        for (auto& c : slow)
            if (sent < helloBytes.size())
                c->write(helloBytes.mid(sent, 1));
        ++sent;
        for (auto& c : pingers)
            if (c->state() == QAbstractSocket::ConnectedState)
                c->write(ping);
    });
    drip.start(100);
    QTRY_VERIFY_WITH_TIMEOUT(sent >= 3, HealthyMs); // the flood under way

    // A new login and the earlier session both work in the middle of it.
    const Session during = loginAndRead(s.port(), KV_LOGIN_MODE_NORMAL, "op", OperatorPassword);
    QCOMPARE(during.error, int32_t(KV_LOGIN_OK));
    QVERIFY(during.read);
    const Session admin = loginAndRead(s.port(), KV_LOGIN_MODE_ADMIN, QByteArray(), AdminPassword);
    QCOMPARE(admin.error, int32_t(KV_LOGIN_OK));
    QVERIFY(admin.read);
    QByteArray config(DB::DeviceConfigSize, '\0');
    QVERIFY(GetDeviceConfig(before.handle, DB::CmdDeviceConfig, DB::AllChannels, config.data(), config.size(),
                            nullptr, HealthyMs));
    drip.stop();
    // A ping before login is never answered: it ends the connection.
    for (auto& c : pingers) {
        QVERIFY(c->state() == QAbstractSocket::UnconnectedState || c->waitForDisconnected(HealthyMs));
        QVERIFY(!c->readAll().contains(char(KvProto::MsgPing)));
    }
    for (const Session& x : {before, during, admin})
        QVERIFY(LogoutDevice(x.handle));
}

void TestHostilePeer::loginWindowCountsFromAccept()
{
    // A hello half way through the window does not extend it. The half on either side is
    // what a busy machine may add to the server's timer or to this test's wait.
    sim::SimLimits limits;
    limits.loginWindowMs = 4000;
    sim::RecorderSim s;
    startSim(s, limits);
    QElapsedTimer t;
    t.start();
    auto c = connectFrom(QStringLiteral("127.0.0.1"), s.port());
    QVERIFY(c);
    QTest::qWait(limits.loginWindowMs / 2);
    QVERIFY2(c->state() == QAbstractSocket::ConnectedState,
             qPrintable(QStringLiteral("closed before the hello, after %1 ms").arg(t.elapsed())));
    LoginMessages::Hello hello;
    hello.user = "op";
    c->write(frame(KvProto::MsgHello, 1, LoginMessages::encodeHello(hello)).encode());
    const qint64 helloAt = t.elapsed();
    QVERIFY(c->state() == QAbstractSocket::UnconnectedState || c->waitForDisconnected(HealthyMs));
    // Counted from the hello, the window would last until helloAt + loginWindowMs at least.
    QVERIFY2(t.elapsed() < helloAt + limits.loginWindowMs,
             qPrintable(QStringLiteral("hello at %1 ms, closed after %2 ms").arg(helloAt).arg(t.elapsed())));
}

void TestHostilePeer::guessingIsSlowedAndLocksOnlyTheGuesser()
{
    sim::RecorderSim s;
    startSim(s);   // local8 locks after 3 wrong passwords
    QList<qint64> took;
    for (int i = 0; i < 3; ++i) {
        // From another network: a new address of the guesser's own would share its lock.
        auto c = connectFrom(QStringLiteral("127.0.5.5"), s.port());
        QVERIFY(c);
        QElapsedTimer t;
        t.start();
        QCOMPARE(rawLogin(*c, KV_LOGIN_MODE_ADMIN, QByteArray(), "guess"), int(KV_LOGIN_BAD_PASSWORD));
        took << t.elapsed();
    }
    // The third guess waited for the delay the first two earned (200 ms).
    QVERIFY2(took.last() >= 180, qPrintable(QStringLiteral("third guess took %1 ms").arg(took.last())));
    auto c = connectFrom(QStringLiteral("127.0.5.5"), s.port());
    QVERIFY(c);
    QCOMPARE(rawLogin(*c, KV_LOGIN_MODE_ADMIN, QByteArray(), AdminPassword), int(KV_LOGIN_LOCKED));
    // The owner, at another address, still gets in, by password only and by name.
    const Session owner = loginAndRead(s.port(), KV_LOGIN_MODE_ADMIN, QByteArray(), AdminPassword);
    QCOMPARE(owner.error, int32_t(KV_LOGIN_OK));
    QVERIFY(owner.read);
    const Session byName = loginAndRead(s.port(), KV_LOGIN_MODE_NORMAL, "chief", AdminPassword);
    QCOMPARE(byName.error, int32_t(KV_LOGIN_OK));
    QVERIFY(LogoutDevice(owner.handle));
    QVERIFY(LogoutDevice(byName.handle));
}

void TestHostilePeer::challengeNamesNoAccount()
{
    sim::RecorderSim s;
    startSim(s);
    auto c = connectFrom(QStringLiteral("127.0.0.6"), s.port());
    QVERIFY(c);
    QByteArray payload;
    QCOMPARE(rawLogin(*c, KV_LOGIN_MODE_ADMIN, QByteArray(), "guess", &payload), int(KV_LOGIN_BAD_PASSWORD));
    QVERIFY(!payload.isEmpty());
    QVERIFY(!payload.contains("chief"));
    QCOMPARE(payload.size(), KvAuth::NonceSize + 2 + KvAuth::SaltSize + 4);
}

QTEST_GUILESS_MAIN(TestHostilePeer)
#include "tst_hostilepeer.moc"
