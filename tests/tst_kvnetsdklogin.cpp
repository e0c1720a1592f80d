// The device library's login against the simulated recorder and hostile peers on loopback:
// outcomes, locks and session limits, unreachable, silent and foreign peers, and what
// travels on the wire before a login.
#include "kvnetsdk/proto/Frame.h"
#include "records/DeviceBlocks.h"
#include "support/SdkFixture.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace DB = DeviceBlocks;

// Logs in through the device library against the simulated recorder, or against a small TCP server
// set up inside the test, and checks the handle, the login code and, for some peers, the time
// taken. Most tests fill a LoginCall, run it and read its results back. Peers whose slots run on
// this thread are reached through loginWhileServing() instead of run(), because their replies
// depend on this thread's event loop. The library is started once for the class and reset before
// each test.
class TestKvNetSdkLogin : public QObject, public SdkFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { startLibrary(); }
    void cleanupTestCase() { stopLibrary(); }
    // QtTest calls this before every test function and again before each data row, so the rows of
    // loginOutcomes() and refusedLoginFault() do not follow on from one another.
    void init() { resetLibrary(); }

    void loginOutcomes_data();
    void loginOutcomes();
    void loginFillsLoginInfo();
    void lockedAfterRepeatedFailures();
    void tooManySessions();
    void refusedLoginFault_data();
    void refusedLoginFault();
    void cannotConnectToClosedPort();
    void timeoutAgainstSilentPeer();
    void peerNotSpeakingProtocol();
    void peerClosingDuringHandshake();
    void adminModeLogin();
    void nothingAnsweredBeforeLogin();
    void passwordNeverOnTheWire();
};

// Each failing row changes one thing against the "ok" row, so the expected code can only come from
// that change. A null user needs its own flag because constData() of a null QByteArray still
// points at an empty string.
void TestKvNetSdkLogin::loginOutcomes_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<bool>("nullUser");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("code");
    QTest::newRow("ok") << QByteArray("operator") << false << UserPassword << 0 << int(KV_LOGIN_OK);
    QTest::newRow("wrong password") << QByteArray("operator") << false << QByteArray("guess") << 0 << int(KV_LOGIN_BAD_PASSWORD);
    QTest::newRow("unknown user") << QByteArray("nobody") << false << UserPassword << 0 << int(KV_LOGIN_UNKNOWN_USER);
    QTest::newRow("null user") << QByteArray() << true << UserPassword << 0 << int(KV_LOGIN_BAD_ARGUMENT);
    QTest::newRow("unknown mode") << QByteArray("operator") << false << UserPassword << 3 << int(KV_LOGIN_BAD_ARGUMENT);
}


void TestKvNetSdkLogin::loginOutcomes()
{
    QFETCH(QByteArray, user);
    QFETCH(bool, nullUser);
    QFETCH(QByteArray, password);
    QFETCH(int, mode);
    QFETCH(int, code);
    LoginCall call;
    call.port = m_sim.port();
    call.user = user;
    call.nullUser = nullUser;
    call.password = password;
    call.mode = mode;
    call.run();
    QCOMPARE(call.error, code);
    if (code == KV_LOGIN_OK) {
        QVERIFY(call.handle > 0);
        QCOMPARE(GetSdkLastError(), int32_t(KV_ERR_NONE));
        QVERIFY(LogoutDevice(call.handle));
    } else {
        // A refused login must give handle 0, which callers such as tooManySessions() use as the
        // sign of failure.
        QCOMPARE(call.handle, 0);
    }
}


void TestKvNetSdkLogin::loginFillsLoginInfo()
{
    LoginCall call;
    call.port = m_sim.port();
    call.user = "operator";
    call.password = UserPassword;
    call.run();
    QVERIFY(call.handle > 0);
    // The expected block comes straight from the simulator's model, so the comparison covers every
    // byte that crossed the connection. The channel count is then checked against a fixed 8, which
    // would also catch a wrong offset constant.
    const QByteArray expected = m_sim.model().loginInfo();
    QCOMPARE(call.info, expected);
    QCOMPARE(int(uchar(call.info[KV_LOGININFO_CHANNELS_OFFSET])), 8);
    QVERIFY(LogoutDevice(call.handle));
}


void TestKvNetSdkLogin::lockedAfterRepeatedFailures()
{
    int32_t code = -1;
    // Counts the attempts answered with "bad password" before the lock. If the third attempt is
    // the first to report the lock, this ends at 2. If ten attempts bring no lock, the final check
    // with the right password fails the test.
    int failures = 0;
    // The profile locks an account after a few wrong passwords; then even the right one fails.
    for (; failures < 10; ++failures) {
        QCOMPARE(login("lockme", "wrong", &code), 0);
        if (code == KV_LOGIN_LOCKED)
            break;
        QCOMPARE(code, int32_t(KV_LOGIN_BAD_PASSWORD));
    }
    // At least one ordinary refusal must come first, otherwise the account was already locked when
    // the test began.
    QVERIFY(failures > 0);
    QCOMPARE(login("lockme", UserPassword, &code), 0);
    QCOMPARE(code, int32_t(KV_LOGIN_LOCKED));
}


void TestKvNetSdkLogin::tooManySessions()
{
    QVector<int32_t> handles;
    int32_t code = -1;
    // 16 is only an upper bound for the loop. The first refused login ends it with its code still
    // in place; if all 16 succeeded, the code would be KV_LOGIN_OK and the comparison below would
    // fail.
    for (int i = 0; i < 16; ++i) {
        const int32_t h = login("crowd", UserPassword, &code);
        if (h == 0)
            break;
        handles << h;
    }
    QCOMPARE(code, int32_t(KV_LOGIN_TOO_MANY_SESSIONS));
    // takeLast() needs a non-empty list, so this check has to come before it.
    QVERIFY(!handles.isEmpty());
    // A logout frees the recorder's slot again.
    QVERIFY(LogoutDevice(handles.takeLast()));
    int32_t again = 0;
    QElapsedTimer t;
    t.start();
    // The recorder may take a moment to notice the logout, so a refusal is retried every 50 ms
    // until HealthyMs has passed.
    while ((again = login("crowd", UserPassword, &code)) == 0 && t.elapsed() < HealthyMs)
        QTest::qWait(50);
    QCOMPARE(code, int32_t(KV_LOGIN_OK));
    QVERIFY(again > 0);
    // The new handle joins the others so that the loop below logs out every session this test
    // opened.
    handles << again;
    for (int32_t h : handles)
        QVERIFY(LogoutDevice(h));
}


void TestKvNetSdkLogin::refusedLoginFault_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("busy") << int(KV_LOGIN_BUSY);
    QTest::newRow("invalid user") << int(KV_LOGIN_INVALID_USER);
    QTest::newRow("locked") << int(KV_LOGIN_LOCKED);
}


void TestKvNetSdkLogin::refusedLoginFault()
{
    QFETCH(int, code);
    sim::SimFaults f;
    // The user and password are those of the "ok" row in loginOutcomes_data(), so the refusal
    // comes from the fault and its code must reach the caller unchanged.
    f.refuseLogin = code;
    m_sim.setFaults(f);
    int32_t error = -1;
    QCOMPARE(login("operator", UserPassword, &error), 0);
    QCOMPARE(error, int32_t(code));
}


void TestKvNetSdkLogin::cannotConnectToClosedPort()
{
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    // Port 0 lets the system pick a free port. It must be read before close(), since serverPort()
    // returns 0 once the server stops listening.
    const quint16 port = probe.serverPort();
    probe.close();
    LoginCall call;
    call.port = port;
    call.user = "operator";
    call.password = UserPassword;
    call.run();
    QCOMPARE(call.handle, 0);
    QCOMPARE(call.error, int32_t(KV_LOGIN_CANNOT_CONNECT));
    // A refused connection is reported at once, not after the 5000 ms a login step may wait.
    QVERIFY2(call.elapsedMs < 4500, qPrintable(QString::number(call.elapsedMs)));
}


void TestKvNetSdkLogin::timeoutAgainstSilentPeer()
{
    // The kernel completes the connection; nothing ever answers.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    LoginCall call;
    call.port = silent.serverPort();
    call.user = "operator";
    call.password = UserPassword;
    call.run();
    QCOMPARE(call.error, int32_t(KV_LOGIN_TIMEOUT));
    // One step's 5000 ms, not two.
    QVERIFY2(call.elapsedMs >= 4500 && call.elapsedMs < 10000, qPrintable(QString::number(call.elapsedMs)));
}


void TestKvNetSdkLogin::peerNotSpeakingProtocol()
{
    QTcpServer http;
    QVERIFY(http.listen(QHostAddress::LocalHost, 0));
    // The server writes as soon as it accepts and keeps the socket open, so the login must fail on
    // the foreign bytes themselves and not on a timeout or a closed connection.
    connect(&http, &QTcpServer::newConnection, this, [&http] {
        QTcpSocket* s = http.nextPendingConnection();
        s->write("HTTP/1.0 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
    });
    LoginCall call;
    call.port = http.serverPort();
    call.user = "operator";
    call.password = UserPassword;
    loginWhileServing(call);
    QCOMPARE(call.error, int32_t(KV_LOGIN_HANDSHAKE_FAILED));
    QCOMPARE(call.handle, 0);
}


void TestKvNetSdkLogin::peerClosingDuringHandshake()
{
    QTcpServer closer;
    QVERIFY(closer.listen(QHostAddress::LocalHost, 0));
    connect(&closer, &QTcpServer::newConnection, this, [&closer] {
        QTcpSocket* s = closer.nextPendingConnection();
        // Closing only after the first bytes arrive means the connection was up and the login had
        // begun. That is why the expected code is "connection lost" and not "cannot connect".
        connect(s, &QTcpSocket::readyRead, s, [s] { s->close(); });
    });
    LoginCall call;
    call.port = closer.serverPort();
    call.user = "operator";
    call.password = UserPassword;
    loginWhileServing(call);
    QCOMPARE(call.error, int32_t(KV_LOGIN_CONNECTION_LOST));
}


void TestKvNetSdkLogin::adminModeLogin()
{
    // Password only; the port travels in the address and the port argument is 0.
    LoginCall call;
    call.address = "127.0.0.1:" + QByteArray::number(m_sim.port());
    // A null user is accepted in this mode, while the "null user" row of loginOutcomes_data()
    // shows mode 0 refusing it.
    call.nullUser = true;
    call.password = AdminPassword;
    call.mode = KV_LOGIN_MODE_ADMIN;
    call.run();
    QCOMPARE(call.error, int32_t(KV_LOGIN_OK));
    QVERIFY(call.handle > 0);
    // Reading a block shows that the handle belongs to a working session, not just that the login
    // returned a number.
    char block[DB::DeviceConfigSize];
    QVERIFY(GetDeviceConfig(call.handle, DB::CmdDeviceConfig, DB::AllChannels, block, sizeof block, nullptr, HealthyMs));
    QVERIFY(LogoutDevice(call.handle));

    call.password = UserPassword; // the viewer's password is not the administrator's
    call.run();
    QCOMPARE(call.error, int32_t(KV_LOGIN_BAD_PASSWORD));
}


void TestKvNetSdkLogin::nothingAnsweredBeforeLogin()
{
    // Before a login only the two login steps are answered: a ping, a request or an unknown
    // type ends the connection without a word, so an idle peer keeps no slot.
    const QVector<KvProto::Frame> probes{frame(KvProto::MsgPing, 42), frame(999, 41),
                                         frame(KvProto::MsgGetConfig, 43, QByteArray(8, '\0'))};
    for (const KvProto::Frame& probe : probes) {
        QTcpSocket raw;
        raw.connectToHost(QHostAddress::LocalHost, m_sim.port());
        QVERIFY(raw.waitForConnected(HealthyMs));
        raw.write(probe.encode());
        // waitForDisconnected() returns false on a socket that is already unconnected, so the
        // state is tested first. The wait also sends the bytes that write() has only buffered.
        QVERIFY(raw.state() == QAbstractSocket::UnconnectedState || raw.waitForDisconnected(HealthyMs));
        // Bytes received before the disconnect stay readable afterwards, so an answer sent just
        // before closing would show up here.
        QCOMPARE(raw.readAll(), QByteArray());
    }
}


void TestKvNetSdkLogin::passwordNeverOnTheWire()
{
    // A relay between the library and the recorder records what the library sends.
    QTcpServer relay;
    QVERIFY(relay.listen(QHostAddress::LocalHost, 0));
    QByteArray sent;
    const quint16 target = m_sim.port();
    connect(&relay, &QTcpServer::newConnection, this, [&] {
        QTcpSocket* client = relay.nextPendingConnection();
        // The upstream socket is a child of the client socket, so it is deleted along with it.
        auto* upstream = new QTcpSocket(client);
        upstream->connectToHost(QHostAddress::LocalHost, target);
        // Blocking here keeps client data in its own buffer until upstream is connected; the
        // forwarding slots are attached only after that.
        upstream->waitForConnected(HealthyMs);
        connect(client, &QTcpSocket::readyRead, upstream, [client, upstream, &sent] {
            const QByteArray data = client->readAll();
            // Only the direction from library to recorder is recorded; the recorder's answers are
            // passed on without being kept.
            sent += data;
            upstream->write(data);
        });
        connect(upstream, &QTcpSocket::readyRead, client, [client, upstream] { client->write(upstream->readAll()); });
        connect(client, &QTcpSocket::disconnected, upstream, &QTcpSocket::disconnectFromHost);
    });
    LoginCall call;
    call.port = relay.serverPort();
    call.user = "operator";
    call.password = UserPassword;
    loginWhileServing(call);
    QCOMPARE(call.error, int32_t(KV_LOGIN_OK));
    // These two checks show that the relay captured real login traffic. With an empty capture, the
    // "does not contain" checks below would pass without proving anything.
    QVERIFY(sent.size() > KvProto::HeaderSize * 2);
    QVERIFY(sent.contains("operator"));
    // The password is looked for as it is, in Base64 and in lowercase hex.
    QVERIFY(!sent.contains(UserPassword));
    QVERIFY(!sent.contains(UserPassword.toBase64()));
    QVERIFY(!sent.contains(UserPassword.toHex()));
    QVERIFY(LogoutDevice(call.handle));
}


// Runs the tests under a QCoreApplication, which gives an event loop without needing a display.
// The .moc include below is required because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestKvNetSdkLogin)
#include "tst_kvnetsdklogin.moc"
