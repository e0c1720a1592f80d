// The simulator after login: what each role may do, indexes from the wire at their extremes,
// and the login guard's delays and expiring locks on a clock the test turns.
#include "kvnetsdk/kvnetsdk.h"
#include "kvnetsdk/proto/Auth.h"
#include "kvnetsdk/proto/Frame.h"
#include "kvnetsdk/proto/RequestMessage.h"
#include "recorder-sim/DeviceModel.h"
#include "recorder-sim/LoginGuard.h"
#include "recorder-sim/SessionRequests.h"
#include "records/DeviceBlocks.h"
#include "records/RecordBytes.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <climits>
#include <cstring>
#include <memory>

namespace B = DeviceBlocks;
using KvProto::Frame;
using KvProto::RequestMessage;
using sim::AccountRole;
using sim::DeviceModel;

// QTest can carry the role as a column of its own type only once the type is declared to Qt's
// meta-type system. The macro has to stand outside any namespace and before the first addColumn or
// QFETCH that uses the type.
Q_DECLARE_METATYPE(sim::AccountRole)

namespace {

// Profiles come from the Qt resources built into the test. A name with no resource gives empty
// bytes, which shows up later, when the caller parses them.
QByteArray profileBytes(const QString& name)
{
    QFile f(QStringLiteral(":/profiles/%1.json").arg(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A profile that does not load leaves only a warning, and the caller gets the model all the same.
// When a test fails on an unexpected status, look for this warning first.
std::unique_ptr<DeviceModel> loadedModel(const QString& name)
{
    auto m = std::make_unique<DeviceModel>();
    QString error;
    if (!m->loadProfileData(profileBytes(name), &error))
        qWarning() << name << error;
    return m;
}

// Builds a request in its encoded form, so the session has to decode it as it would one from the
// wire. What arg0 means depends on the type: a command for the config and control messages, a
// channel or stream number for the others used here. The id is an arbitrary constant that no test
// looks at.
Frame request(uint16_t type, int32_t arg0, int32_t arg1 = 0, const QByteArray& block = QByteArray())
{
    RequestMessage m;
    m.arg0 = arg0;
    m.arg1 = arg1;
    m.block = block;
    Frame f;
    f.type = type;
    f.requestId = 7;
    f.payload = m.encode();
    return f;
}

// Bytes outside the two fields stay zero. The index is written as a signed 32-bit value, so
// INT_MIN and -1 reach the simulator unchanged.
QByteArray diskCommand(int32_t index, int32_t op)
{
    QByteArray p(B::DiskCommandSize, '\0');
    RecordBytes::setI32(p.data(), p.size(), B::DiskCommand::DiskIndex, index);
    RecordBytes::setI32(p.data(), p.size(), B::DiskCommand::Operation, op);
    return p;
}

// A profile account with few key iterations, and one login round as the library makes it.
QJsonObject quickEntry(const QString& user, const QByteArray& password, const QByteArray& salt)
{
    // The count stored here and the count given to deriveKey must stay the same. attempt() derives
    // its key from the salt and count in the challenge, so with 8 in one place and 9 in the other
    // the right password would be refused.
    return QJsonObject{{"user", user},
                       {"salt", QString::fromLatin1(salt.toHex())},
                       {"iterations", 8},
                       {"key", QString::fromLatin1(KvAuth::deriveKey(password, salt, 8).toHex())},
                       {"role", "administrator"}};
}

}

// Two groups of tests share this class. The first two send encoded requests through a
// SessionRequests of a given role; the others call the model's login, delay and config methods
// directly. Each test and each data row loads a model of its own, so writes, failure counts and
// locks do not carry over. The clock does carry over, and it only moves forward.
class TestSimSession : public QObject
{
    Q_OBJECT

private slots:
    void roles_data();
    void roles();
    void wireIndexes_data();
    void wireIndexes();
    void delaysGrowPerSource();
    void lockIsPerPeerAndExpires();
    void lockLengthGrowsAndCaps();
    void passwordOnlyLoginNeedsNoName();
    void revertForgetsWritesAndLocks();

private:
    int attempt(DeviceModel& m, const QString& user, const QByteArray& password, const QString& peer);
    std::unique_ptr<DeviceModel> guardedModel(int lockAfter, int lockSeconds);

    // Drawn once per test object, because guardedModel() puts it in the account and
    // passwordOnlyLoginNeedsNoName() expects the same bytes back in the challenge.
    const QByteArray m_salt = KvAuth::randomBytes(KvAuth::SaltSize);
    // Nine random bytes become 18 hex digits, so the password can never equal the literal "guess"
    // that the tests use as the wrong one.
    const QByteArray m_password = KvAuth::randomBytes(9).toHex();
    // Milliseconds, read by the models through the clock set in guardedModel(). Time passes for
    // the login guard only when a test adds to this.
    int64_t m_now = 1000000;
};

void TestSimSession::roles_data()
{
    QTest::addColumn<AccountRole>("role");
    // Expected codes are held as int, and the replies are cast to int as well, since QCOMPARE
    // wants the same type on both sides.
    QTest::addColumn<int>("read");      // reading the DNS block
    QTest::addColumn<int>("write");     // writing it back unchanged
    QTest::addColumn<int>("netWrite");  // writing the network encode settings back
    QTest::addColumn<int>("disk");      // a read-only command for disk 0
    QTest::newRow("viewer") << AccountRole::Viewer << int(KV_ERR_NONE) << int(KV_ERR_NOT_PERMITTED)
                            << int(KV_ERR_NOT_PERMITTED) << int(KV_ERR_NOT_PERMITTED);
    QTest::newRow("operator") << AccountRole::Operator << int(KV_ERR_NONE) << int(KV_ERR_NONE) << int(KV_ERR_NONE)
                              << int(KV_ERR_NOT_PERMITTED);
    QTest::newRow("administrator") << AccountRole::Administrator << int(KV_ERR_NONE) << int(KV_ERR_NONE)
                                   << int(KV_ERR_NONE) << int(KV_ERR_NONE);
}

void TestSimSession::roles()
{
    QFETCH(AccountRole, role);
    QFETCH(int, read);
    QFETCH(int, write);
    QFETCH(int, netWrite);
    QFETCH(int, disk);
    auto m = loadedModel(QStringLiteral("hybrid"));
    sim::SessionRequests session(*m, role);
    // The block read here is sent back unchanged below, so the write is valid in itself and only
    // the role can decide its outcome.
    const Frame dns = session.answer(request(KvProto::MsgGetConfig, B::CmdDns, -1), sim::SimFaults());
    QCOMPARE(int(dns.status), read);
    // This holds for each role because each row expects the read to succeed. A row with a refused
    // read would need this check, and the write that uses the payload, made conditional.
    QCOMPARE(dns.payload.size(), int(B::DnsSize));
    QCOMPARE(int(session.answer(request(KvProto::MsgSetConfig, B::CmdDns, -1, dns.payload), sim::SimFaults()).status),
             write);
    QByteArray net;
    // Read from the model and not through the session, so that a valid block is at hand whatever
    // the role may read.
    QCOMPARE(m->netEncodeConfig(0, &net), int(KV_ERR_NONE));
    QCOMPARE(int(session.answer(request(KvProto::MsgSetNetEncodeConfig, 0, 0, net), sim::SimFaults()).status),
             netWrite);
    const Frame control = session.answer(request(KvProto::MsgControl, B::CtrlDisk, 0,
                                                 diskCommand(0, B::DiskCommand::OpReadOnly)),
                                         sim::SimFaults());
    QCOMPARE(int(control.status), disk);
    // What a role may not do leaves the recorder as it was.
    QByteArray disks;
    QCOMPARE(m->queryState(B::QueryDisks, &disks), int(KV_ERR_NONE));
    // A second model that has seen no request stands in for a snapshot taken before the command.
    auto fresh = loadedModel(QStringLiteral("hybrid"));
    QByteArray freshDisks;
    fresh->queryState(B::QueryDisks, &freshDisks);
    // The check works both ways. For the viewer and the operator, disk is an error, so the lists
    // must be equal; for the administrator it is KV_ERR_NONE, so they must differ, which proves
    // that the accepted command did change the disk.
    QCOMPARE(disks == freshDisks, disk != KV_ERR_NONE);
}

void TestSimSession::wireIndexes_data()
{
    // The meaning of arg follows the type: a channel, a stream or a disk index. wireIndexes()
    // decides where in the request it goes.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("arg");
    QTest::addColumn<bool>("served");
    // hybrid: 4 local channels, network channels 4..7; two streams; two disks in its second list.
    for (int v : {INT_MIN, INT_MIN + 1, -1, 3, 8, INT_MAX - 1, INT_MAX})
        QTest::newRow(qPrintable(QStringLiteral("ability word channel %1").arg(v)))
            << int(KvProto::MsgNetAbilityWord) << v << false;
    // Channels 4 and 7 are the two ends of the served range; 3 and 8 in the loop above are their
    // nearest neighbours outside it.
    QTest::newRow("ability word channel 4") << int(KvProto::MsgNetAbilityWord) << 4 << true;
    QTest::newRow("ability word channel 7") << int(KvProto::MsgNetAbilityWord) << 7 << true;
    // The streams are 0 and 1, so -1 and 2 are the nearest values outside. Each value is tried
    // with three message types, which gives twelve rows.
    for (int v : {INT_MIN, -1, 2, INT_MAX}) {
        QTest::newRow(qPrintable(QStringLiteral("encode ability stream %1").arg(v)))
            << int(KvProto::MsgNetEncodeAbility) << v << false;
        QTest::newRow(qPrintable(QStringLiteral("encode config stream %1").arg(v)))
            << int(KvProto::MsgNetEncodeConfig) << v << false;
        QTest::newRow(qPrintable(QStringLiteral("encode write stream %1").arg(v)))
            << int(KvProto::MsgSetNetEncodeConfig) << v << false;
    }
    QTest::newRow("encode config stream 1") << int(KvProto::MsgNetEncodeConfig) << 1 << true;
    for (int v : {INT_MIN, -1, 2, INT_MAX})
        QTest::newRow(qPrintable(QStringLiteral("disk %1").arg(v))) << int(KvProto::MsgControl) << v << false;
    QTest::newRow("disk 1") << int(KvProto::MsgControl) << 1 << true;
}

void TestSimSession::wireIndexes()
{
    // Any 32-bit value is answered; the sanitizer build aborts on an overflow on the way.
    QFETCH(int, type);
    QFETCH(int, arg);
    QFETCH(bool, served);
    auto m = loadedModel(QStringLiteral("hybrid"));
    // The administrator is used so that a refusal comes from the index and not from the role.
    sim::SessionRequests session(*m, AccountRole::Administrator);
    Frame f;
    // A disk index travels inside the command block, the other indexes in arg0. The encode write
    // gets a block of full size, so its length is no reason to refuse it; all rows of that type
    // expect a refusal, so its zero content does not matter.
    if (type == KvProto::MsgControl)
        f = request(uint16_t(type), B::CtrlNetDisk, 0, diskCommand(arg, B::DiskCommand::OpReadOnly));
    else if (type == KvProto::MsgSetNetEncodeConfig)
        f = request(uint16_t(type), arg, 0, QByteArray(B::NetEncodeConfigSize, '\0'));
    else
        f = request(uint16_t(type), arg);
    const Frame reply = session.answer(f, sim::SimFaults());
    // Any error code counts as a refusal. Channel 3, for example, must give a status other than
    // KV_ERR_NONE and an empty payload, while channel 4 must give KV_ERR_NONE.
    QCOMPARE(reply.status == KV_ERR_NONE, served);
    if (!served)
        QVERIFY(reply.payload.isEmpty());
}

std::unique_ptr<DeviceModel> TestSimSession::guardedModel(int lockAfter, int lockSeconds)
{
    QJsonObject root = QJsonDocument::fromJson(profileBytes(QStringLiteral("local8"))).object();
    // insert() replaces whatever the profile had under this key, so "owner" is the only account
    // and the administrator that a login without a name must find.
    root.insert("accounts", QJsonArray{quickEntry("owner", m_password, m_salt)});
    // The tests that pass 0 for lockAfter make wrong guesses, or study delays, without a lock
    // getting in the way.
    root.insert("login", QJsonObject{{"lockAfterFailures", lockAfter}, {"lockSeconds", lockSeconds}});
    auto m = std::make_unique<DeviceModel>();
    QString error;
    if (!m->loadProfileData(QJsonDocument(root).toJson(), &error))
        qWarning() << error;
    // The lambda keeps a pointer to the test object and reads m_now at each call, so later changes
    // to m_now take effect at once. The model must not outlive the test object.
    m->setClock([this] { return m_now; });
    return m;
}

// Plays both ends of one login: fetch the salt and count, derive the key, draw fresh nonces, send
// the proof. It returns the login code, 0 for success. It neither asks for nor waits out the
// delay, so callers move m_now themselves.
int TestSimSession::attempt(DeviceModel& m, const QString& user, const QByteArray& password, const QString& peer)
{
    const sim::AccountChallenge c = m.challenge(user);
    const QByteArray key = KvAuth::deriveKey(password, c.salt, c.iterations);
    const QByteArray serverNonce = KvAuth::randomBytes(KvAuth::NonceSize);
    const QByteArray clientNonce = KvAuth::randomBytes(KvAuth::NonceSize);
    return m.login(user, serverNonce, clientNonce, KvAuth::proof(key, serverNonce, clientNonce, user.toUtf8()), peer);
}

void TestSimSession::delaysGrowPerSource()
{
    auto m = guardedModel(0, 60);
    const QString guesser = QStringLiteral("192.0.2.7");
    const QString neighbour = QStringLiteral("192.0.2.8");   // the guesser's network, never logged in
    const QString usual = QStringLiteral("192.0.2.9");       // the guesser's network, the owner's address
    const QString owner = QStringLiteral("198.51.100.1");
    // This success has to come before the first guess: it is what makes this address a known one,
    // exempt from the delay its network gets later.
    QCOMPARE(attempt(*m, "owner", m_password, usual), 0);
    QCOMPARE(m->loginDelayMs("owner", guesser), 0);
    // The wait doubles from 100 ms: 100, 200, 400, 800, 1600. The next would be 3200, but the
    // limit is 2000, and it stays there.
    const QList<int> expected{100, 200, 400, 800, 1600, 2000, 2000};
    for (int wait : expected) {
        QCOMPARE(attempt(*m, "owner", "guess", guesser), int(KV_LOGIN_BAD_PASSWORD));
        QCOMPARE(m->loginDelayMs("owner", guesser), wait);
        // A new address of the guesser's network waits with it ...
        QCOMPARE(m->loginDelayMs("owner", neighbour), wait);
        // ... the owner elsewhere, and at the address he logged in from lately, not at all.
        QCOMPARE(m->loginDelayMs("owner", owner), 0);
        QCOMPARE(m->loginDelayMs("owner", usual), 0);
        // The waits add up to 7100 ms over the loop, far below the time after which counts are
        // forgotten.
        m_now += wait;
    }
    QCOMPARE(attempt(*m, "owner", m_password, owner), 0);
    QCOMPARE(attempt(*m, "owner", m_password, usual), 0);
    // Guessing names counts for the source too.
    QCOMPARE(attempt(*m, "nobody", "guess", guesser), int(KV_LOGIN_UNKNOWN_USER));
    // The wait is at the limit although this name was never tried before: the failures of the
    // source count, whatever name they were made with.
    QCOMPARE(m->loginDelayMs("nobody", guesser), 2000);
    QCOMPARE(m->loginDelayMs("nobody", owner), 0);
    m_now += 2000;
    // A success clears its own source only.
    QCOMPARE(attempt(*m, "owner", "guess", guesser), int(KV_LOGIN_BAD_PASSWORD));
    QCOMPARE(m->loginDelayMs("owner", guesser), 2000);
    QCOMPARE(attempt(*m, "owner", m_password, owner), 0);
    QCOMPARE(m->loginDelayMs("owner", owner), 0);
    QCOMPARE(m->loginDelayMs("owner", guesser), 2000);
    // Counts are forgotten after a quiet quarter hour.
    m_now += sim::LoginGuard::ForgetMs + 1;
    // With the old failures forgotten, this one is the first again and brings the shortest wait.
    QCOMPARE(attempt(*m, "owner", "guess", guesser), int(KV_LOGIN_BAD_PASSWORD));
    QCOMPARE(m->loginDelayMs("owner", guesser), 100);
}

void TestSimSession::lockIsPerPeerAndExpires()
{
    auto m = guardedModel(3, 60);
    const QString guesser = QStringLiteral("192.0.2.7");
    const QString owner = QStringLiteral("198.51.100.1");
    const QString neighbour = QStringLiteral("192.0.2.8");
    // The third failure is still answered as a bad password; the lock shows from the fourth
    // attempt on.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(attempt(*m, "owner", "guess", guesser), int(KV_LOGIN_BAD_PASSWORD));
    // Locked for the guesser, even with the right password; the owner elsewhere gets in.
    QCOMPARE(attempt(*m, "owner", m_password, guesser), int(KV_LOGIN_LOCKED));
    QCOMPARE(attempt(*m, "owner", m_password, owner), 0);
    // A new address of the guesser's network shares its lock.
    QCOMPARE(attempt(*m, "owner", m_password, neighbour), int(KV_LOGIN_LOCKED));
    m_now += 59 * 1000;
    QCOMPARE(attempt(*m, "owner", m_password, guesser), int(KV_LOGIN_LOCKED));
    // Now exactly 60 s after the lock began, and it is over. The locked attempts made at 0 s and
    // 59 s have not extended it.
    m_now += 1000;
    QCOMPARE(attempt(*m, "owner", m_password, guesser), 0);
}

void TestSimSession::lockLengthGrowsAndCaps()
{
    auto m = guardedModel(2, 1000);
    const QString guesser = QStringLiteral("192.0.2.7");
    // Each lock is twice as long as the one before, up to an hour: 1000, 2000, then 3600 in place
    // of 4000, and 3600 again.
    const QList<int64_t> lengths{1000, 2000, 3600, 3600};   // seconds
    for (int64_t length : lengths) {
        for (int i = 0; i < 2; ++i)
            QCOMPARE(attempt(*m, "owner", "guess", guesser), int(KV_LOGIN_BAD_PASSWORD));
        QCOMPARE(attempt(*m, "owner", "guess", guesser), int(KV_LOGIN_LOCKED));
        // One millisecond before the end the lock must still hold; the last millisecond is added
        // after that check, and the next round's guesses are judged on their password again.
        m_now += length * 1000 - 1;
        QCOMPARE(attempt(*m, "owner", "guess", guesser), int(KV_LOGIN_LOCKED));
        m_now += 1;
    }
    // The right password clears the pair: the next lock is the first length again.
    QCOMPARE(attempt(*m, "owner", m_password, guesser), 0);
    for (int i = 0; i < 2; ++i)
        QCOMPARE(attempt(*m, "owner", "guess", guesser), int(KV_LOGIN_BAD_PASSWORD));
    // 1000 s in milliseconds. Had the length not started over, the lock would last 3600 s and the
    // login below would be refused.
    m_now += 1000 * 1000;
    QCOMPARE(attempt(*m, "owner", m_password, guesser), 0);
}

void TestSimSession::passwordOnlyLoginNeedsNoName()
{
    // The password-only login proves the administrator's password over an empty name, and
    // its challenge is the administrator's without naming it.
    auto m = guardedModel(0, 60);
    const sim::AccountChallenge c = m->challenge(QString());
    QCOMPARE(c.salt, m_salt);
    const QByteArray key = KvAuth::deriveKey(m_password, c.salt, c.iterations);
    // Both logins below use the same key and nonces, so the second differs only in the name its
    // proof covers, and its refusal can have no other cause.
    const QByteArray sn = KvAuth::randomBytes(KvAuth::NonceSize);
    const QByteArray cn = KvAuth::randomBytes(KvAuth::NonceSize);
    sim::LoginSession session;
    QCOMPARE(m->login(QString(), sn, cn, KvAuth::proof(key, sn, cn, QByteArray()), QString(), &session), 0);
    QCOMPARE(session.account, QStringLiteral("owner"));
    QCOMPARE(session.role, AccountRole::Administrator);
    // A proof made over the account's name does not open the password-only login.
    QCOMPARE(m->login(QString(), sn, cn, KvAuth::proof(key, sn, cn, "owner"), QString(), &session),
             int(KV_LOGIN_BAD_PASSWORD));
}

void TestSimSession::revertForgetsWritesAndLocks()
{
    // With a limit of 1, a single wrong guess is enough to lock the address.
    auto m = guardedModel(1, 60);
    QByteArray dns;
    QCOMPARE(m->getConfig(B::CmdDns, -1, &dns), int(KV_ERR_NONE));
    QByteArray changed = dns;
    // Nine characters and their terminating zero, ten bytes, go over the start of the block.
    // data() detaches the copy first, so dns keeps the loaded bytes for the comparison at the end.
    std::memcpy(changed.data(), "10.0.0.53\0", 10);
    QCOMPARE(m->setConfig(B::CmdDns, -1, changed), int(KV_ERR_NONE));
    QCOMPARE(attempt(*m, "owner", "guess", "192.0.2.7"), int(KV_LOGIN_BAD_PASSWORD));
    QCOMPARE(attempt(*m, "owner", m_password, "192.0.2.7"), int(KV_LOGIN_LOCKED));
    // The clock is not moved, so the 60 s lock cannot have run out by itself: the login that
    // succeeds below proves the revert removed it.
    m->revertToLoad();
    QByteArray after;
    QCOMPARE(m->getConfig(B::CmdDns, -1, &after), int(KV_ERR_NONE));
    QCOMPARE(after, dns);
    QCOMPARE(m->loginDelayMs("owner", "192.0.2.7"), 0);
    QCOMPARE(attempt(*m, "owner", m_password, "192.0.2.7"), 0);
}

QTEST_GUILESS_MAIN(TestSimSession)
#include "tst_simsession.moc"
