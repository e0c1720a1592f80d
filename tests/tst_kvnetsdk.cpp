// The device library against the simulated recorder on loopback: login outcomes, reads,
// timeouts, lost connections and the disconnect callback, hostile peers.
#include "client/DeviceBlocks.h"
#include "client/RecordBytes.h"
#include "client/kvnetsdk.h"
#include "kvnetsdk/proto/Frame.h"
#include "kvnetsdk/proto/FrameDecoder.h"
#include "recorder-sim/RecorderSim.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <thread>

namespace DB = DeviceBlocks;

namespace {

// startSim() loads this profile unless a test names another, as formatInProgress() does.
// loginFillsLoginInfo() relies on it for a channel count of 8.
const char* const Profile = ":/profiles/local8.json";
// Shared by the accounts operator, lockme and crowd. It has to differ from AdminPassword, because
// adminModeLogin() also uses it as the password that the administrator login must refuse.
const QByteArray UserPassword("Kestrel-41-blue");
const QByteArray AdminPassword("Harbour+Lamp7");
// The limit for anything the healthy simulator or loopback does: generous, so that a busy
// machine does not fail a test. Tests of a limit of the library's own set their own times.
constexpr int HealthyMs = 30000;

// One call of onDisconnect(), kept as plain values so that the test's thread can look at it later.
// The thread id is stored because the tests demand that the callback does not run on the thread
// that made the login.
struct CallbackRecord {
    int32_t handle;
    int32_t reason;
    void* user;
    std::thread::id thread;
};

// Guards g_callbacks, which the library's thread appends to while the test's thread reads. The
// list is not cleared between tests, so a test tells its own calls by their handle.
QMutex g_callbackMutex;
QVector<CallbackRecord> g_callbacks;
int g_userMarker = 0; // its address is the user value given to InitSdk

// Runs on a thread of the library, so it only appends a record under the lock and leaves the
// checking to the test's thread. The third argument is not recorded.
void onDisconnect(int32_t handle, int32_t reason, int32_t, void* user)
{
    QMutexLocker lock(&g_callbackMutex);
    g_callbacks.append({handle, reason, user, std::this_thread::get_id()});
}

// Hands out a copy, so the caller can use the records without holding the lock while further calls
// come in. A handle without a callback gives an empty list, which is what the tests expecting
// silence check for.
QVector<CallbackRecord> callbacksFor(int32_t handle)
{
    QMutexLocker lock(&g_callbackMutex);
    QVector<CallbackRecord> out;
    for (const CallbackRecord& r : g_callbacks)
        if (r.handle == handle)
            out << r;
    return out;
}

// The arguments and the results of one LoginDevice call in one object, so that a worker thread can
// make the call and the test can read the outcome afterwards. A test may change a field and run
// the same object again; handle, error and elapsedMs then hold the newer result.
struct LoginCall {
    QByteArray address = "127.0.0.1";
    uint16_t port = 0;
    QByteArray user;
    // A flag of its own is needed because constData() of an empty QByteArray points to an empty
    // string and is never null.
    bool nullUser = false;
    QByteArray password;
    int32_t mode = KV_LOGIN_MODE_NORMAL;
    int32_t handle = 0;
    int32_t error = -1;
    // Must have its full size before the call: LoginDevice gets only the pointer and no length.
    QByteArray info = QByteArray(KV_LOGININFO_SIZE, '\0');
    qint64 elapsedMs = 0;

    void run()
    {
        QElapsedTimer t;
        t.start();
        // Blocks until the library returns. A peer living in the same thread cannot answer
        // meanwhile, so tests with such a peer go through loginWhileServing().
        handle = LoginDevice(address.constData(), port, nullUser ? nullptr : user.constData(), password.constData(),
                             mode, 0, info.data(), &error);
        elapsedMs = t.elapsed();
    }
};

// Runs the login on another thread while this one keeps serving its own sockets.
void loginWhileServing(LoginCall& call)
{
    // Written by the worker and read by the loop below, hence atomic; a plain bool would be a data
    // race.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        call.run();
        done = true;
    });
    QElapsedTimer t;
    t.start();
    // The handlers of the test's own servers and sockets run inside processEvents(). The time
    // limit ends only this serving; a login still under way then has to end by the library's own
    // limits before join() returns.
    while (!done && t.elapsed() < HealthyMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The worker refers to call and done, so it must have ended before this function returns.
    // After the join the caller may read the results in call without a lock.
    worker.join();
}

// Takes any type number, also one the protocol does not know: nothingAnsweredBeforeLogin() passes
// 999. The bytes for the wire come from encode() on the result.
KvProto::Frame frame(uint16_t type, uint32_t id, const QByteArray& payload = QByteArray())
{
    KvProto::Frame f;
    f.type = type;
    f.requestId = id;
    f.payload = payload;
    return f;
}

}

// QtTest runs the slots in the order of their declaration, with init() before each test. The tests
// share one running library and the recorder m_sim, whose faults init() clears; a test that stops
// its recorder or needs another profile starts a local one, so that the others keep theirs.
// cleanupClosesEverything() shuts the library down and therefore has to start it again.
class TestKvNetSdk : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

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
    void readWithCorrectSize();
    void sizeMismatchNeverOverflows_data();
    void sizeMismatchNeverOverflows();
    void badArgumentsAndHandles();
    void failCommandFault();
    void formatInProgress();
    void lateAnswerTimesOutAndIsDiscarded();
    void droppedConnectionCallsBack();
    void stoppedServerCallsBack();
    void logoutStopsCallbacks();
    void silentPeerLostByKeepAlive();
    void garbageLeavesServerServing();
    void nothingAnsweredBeforeLogin();
    void passwordNeverOnTheWire();
    void lastErrorPerThread();
    void cleanupClosesEverything();

private:
    // A null error means the code is of no interest; a null on means m_sim.
    int32_t login(const QByteArray& user = "operator", const QByteArray& password = UserPassword,
                  int32_t* error = nullptr, sim::RecorderSim* on = nullptr);
    void startSim(sim::RecorderSim& s, const QString& profile = QString::fromLatin1(Profile));

    sim::RecorderSim m_sim;
};

// Profile and accounts are in place before the recorder starts to listen, so the first login
// already finds them. The accounts are the same for each recorder, whichever profile it loads.
void TestKvNetSdk::startSim(sim::RecorderSim& s, const QString& profile)
{
    QString error;
    QVERIFY2(s.model().loadProfile(profile, &error), qPrintable(error));
    s.model().addAccount(QStringLiteral("operator"), UserPassword, sim::AccountRole::Operator);
    // lockme and crowd exist for one test each: the first ends up locked, the second is filled
    // with sessions. With operator in their place, the tests that follow could no longer log in.
    s.model().addAccount(QStringLiteral("lockme"), UserPassword, sim::AccountRole::Operator);
    s.model().addAccount(QStringLiteral("crowd"), UserPassword, sim::AccountRole::Operator);
    s.model().addAccount(QStringLiteral("chief"), AdminPassword, sim::AccountRole::Administrator);
    // Port 0 lets the system pick a free port, so several recorders can run side by side. Callers
    // ask port() for the number.
    QVERIFY2(s.start(QHostAddress::LocalHost, 0, &error), qPrintable(error));
}

void TestKvNetSdk::initTestCase()
{
    QVERIFY(InitSdk(onDisconnect, &g_userMarker, 0, 0));
    startSim(m_sim);
}

void TestKvNetSdk::cleanupTestCase()
{
    // The library goes first. Were the recorder stopped while a session is open, the library would
    // see a lost connection and call back.
    CleanupSdk();
    m_sim.stop();
}

void TestKvNetSdk::init()
{
    // A fault set by the previous test stays until here, even if that test failed halfway; without
    // this reset it would spoil the next one.
    m_sim.setFaults(sim::SimFaults());
    // Mostly the library is already running at this point, so InitSdk must also succeed when
    // called again without a CleanupSdk in between.
    QVERIFY(InitSdk(onDisconnect, &g_userMarker, 0, 0)); // again after cleanupClosesEverything
}

// Logs in in normal mode and returns the handle, or 0 if the login failed. Nothing is checked
// here: the caller has to test the handle and log it out again. The login info is thrown away;
// tests that need it use LoginCall.
int32_t TestKvNetSdk::login(const QByteArray& user, const QByteArray& password, int32_t* error, sim::RecorderSim* on)
{
    sim::RecorderSim& s = on ? *on : m_sim;
    int32_t code = -1;
    char info[KV_LOGININFO_SIZE] = {};
    const int32_t h = LoginDevice("127.0.0.1", s.port(), user.constData(), password.constData(), KV_LOGIN_MODE_NORMAL,
                                  0, info, &code);
    if (error)
        *error = code;
    return h;
}

// Each failing row differs from the good one in a single argument, so the expected code can only
// come from that argument. In the row with the null user the empty name is not used, since
// nullUser makes run() pass a null pointer.
void TestKvNetSdk::loginOutcomes_data()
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

// A good login must give a positive handle and leave no last error behind; a failed one must give
// 0 together with its code.
void TestKvNetSdk::loginOutcomes()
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
        QCOMPARE(call.handle, 0);
    }
}

void TestKvNetSdk::loginFillsLoginInfo()
{
    LoginCall call;
    call.port = m_sim.port();
    call.user = "operator";
    call.password = UserPassword;
    call.run();
    QVERIFY(call.handle > 0);
    // The expected block comes straight from the simulator's model, not over the network, so a
    // byte changed on the way shows up in the comparison.
    const QByteArray expected = m_sim.model().loginInfo();
    QCOMPARE(call.info, expected);
    // Read through uchar because a plain char may be signed, where a byte of 200 would come out as
    // -56. Comparing with a fixed 8 also catches a model whose own block is wrong.
    QCOMPARE(int(uchar(call.info[KV_LOGININFO_CHANNELS_OFFSET])), 8);
    QVERIFY(LogoutDevice(call.handle));
}

void TestKvNetSdk::lockedAfterRepeatedFailures()
{
    int32_t code = -1;
    // Counts the tries answered as a plain wrong password. If the fourth try is the first one
    // answered as locked, the loop stops with failures at 3.
    int failures = 0;
    // The profile locks an account after a few wrong passwords; then even the right one fails.
    for (; failures < 10; ++failures) {
        QCOMPARE(login("lockme", "wrong", &code), 0);
        if (code == KV_LOGIN_LOCKED)
            break;
        QCOMPARE(code, int32_t(KV_LOGIN_BAD_PASSWORD));
    }
    // The very first wrong password must not lock the account. Should ten tries not lock it, the
    // login with the right password below succeeds and the test fails there.
    QVERIFY(failures > 0);
    QCOMPARE(login("lockme", UserPassword, &code), 0);
    QCOMPARE(code, int32_t(KV_LOGIN_LOCKED));
}

void TestKvNetSdk::tooManySessions()
{
    QVector<int32_t> handles;
    int32_t code = -1;
    // 16 is only a ceiling for the loop. The recorder has to refuse a session before that;
    // otherwise code still says OK and the check after the loop fails.
    for (int i = 0; i < 16; ++i) {
        const int32_t h = login("crowd", UserPassword, &code);
        if (h == 0)
            break;
        handles << h;
    }
    QCOMPARE(code, int32_t(KV_LOGIN_TOO_MANY_SESSIONS));
    // takeLast() below needs at least one entry.
    QVERIFY(!handles.isEmpty());
    // A logout frees the recorder's slot again.
    QVERIFY(LogoutDevice(handles.takeLast()));
    int32_t again = 0;
    QElapsedTimer t;
    t.start();
    // The recorder may notice the logout a little after LogoutDevice has returned, so a refusal
    // right away is no failure yet: the login is tried again every 50 ms.
    while ((again = login("crowd", UserPassword, &code)) == 0 && t.elapsed() < HealthyMs)
        QTest::qWait(50);
    QCOMPARE(code, int32_t(KV_LOGIN_OK));
    QVERIFY(again > 0);
    handles << again;
    for (int32_t h : handles)
        QVERIFY(LogoutDevice(h));
}

void TestKvNetSdk::refusedLoginFault_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("busy") << int(KV_LOGIN_BUSY);
    QTest::newRow("invalid user") << int(KV_LOGIN_INVALID_USER);
    QTest::newRow("locked") << int(KV_LOGIN_LOCKED);
}

void TestKvNetSdk::refusedLoginFault()
{
    // The name and the password are right, so the refusal can come only from the fault, and its
    // code must reach the caller unchanged.
    QFETCH(int, code);
    sim::SimFaults f;
    f.refuseLogin = code;
    m_sim.setFaults(f);
    int32_t error = -1;
    QCOMPARE(login("operator", UserPassword, &error), 0);
    QCOMPARE(error, int32_t(code));
}

void TestKvNetSdk::cannotConnectToClosedPort()
{
    // Listening on port 0 and closing again yields a port number on which nothing listens. The
    // number has to be read before close(), after which serverPort() returns 0.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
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

void TestKvNetSdk::timeoutAgainstSilentPeer()
{
    // The kernel completes the connection; nothing ever answers.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    LoginCall call;
    call.port = silent.serverPort();
    call.user = "operator";
    call.password = UserPassword;
    // Called directly and not through loginWhileServing(), because this peer has nothing to
    // answer.
    call.run();
    QCOMPARE(call.error, int32_t(KV_LOGIN_TIMEOUT));
    // One step's 5000 ms, not two.
    QVERIFY2(call.elapsedMs >= 4500 && call.elapsedMs < 10000, qPrintable(QString::number(call.elapsedMs)));
}

void TestKvNetSdk::peerNotSpeakingProtocol()
{
    QTcpServer http;
    QVERIFY(http.listen(QHostAddress::LocalHost, 0));
    // Runs while loginWhileServing() processes events. The peer speaks at once and without
    // reading, and since its bytes are no frame of the protocol, the login must fail as a broken
    // handshake and not wait for its timeout.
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

void TestKvNetSdk::peerClosingDuringHandshake()
{
    QTcpServer closer;
    QVERIFY(closer.listen(QHostAddress::LocalHost, 0));
    connect(&closer, &QTcpServer::newConnection, this, [&closer] {
        QTcpSocket* s = closer.nextPendingConnection();
        // Closes only when the first bytes of the library arrive. The connection then surely
        // stood, so the expected result is a lost connection and not one that could not be made.
        connect(s, &QTcpSocket::readyRead, s, [s] { s->close(); });
    });
    LoginCall call;
    call.port = closer.serverPort();
    call.user = "operator";
    call.password = UserPassword;
    loginWhileServing(call);
    QCOMPARE(call.error, int32_t(KV_LOGIN_CONNECTION_LOST));
}

void TestKvNetSdk::adminModeLogin()
{
    // Password only; the port travels in the address and the port argument is 0.
    LoginCall call;
    call.address = "127.0.0.1:" + QByteArray::number(m_sim.port());
    // Normal mode refuses a null user as a bad argument, see loginOutcomes(); admin mode must
    // accept it.
    call.nullUser = true;
    call.password = AdminPassword;
    call.mode = KV_LOGIN_MODE_ADMIN;
    call.run();
    QCOMPARE(call.error, int32_t(KV_LOGIN_OK));
    QVERIFY(call.handle > 0);
    char block[DB::DeviceConfigSize];
    // A read over the new handle shows that admin mode gives a session that works, not just a
    // number.
    QVERIFY(GetDeviceConfig(call.handle, DB::CmdDeviceConfig, DB::AllChannels, block, sizeof block, nullptr, HealthyMs));
    QVERIFY(LogoutDevice(call.handle));

    call.password = UserPassword; // the viewer's password is not the administrator's
    call.run();
    QCOMPARE(call.error, int32_t(KV_LOGIN_BAD_PASSWORD));
}

void TestKvNetSdk::readWithCorrectSize()
{
    const int32_t h = login();
    QVERIFY(h > 0);
    QByteArray expected;
    // The model is asked directly for the block that the library must deliver over the connection,
    // byte for byte.
    QCOMPARE(m_sim.model().getConfig(DB::CmdRecordPlan, DB::AllChannels, &expected), 0);
    QByteArray buffer(DB::RecordPlanSize, '\0');
    // Starts with a value that is no size, so the check below proves that the call filled it in.
    int32_t returned = -1;
    QVERIFY(GetDeviceConfig(h, DB::CmdRecordPlan, DB::AllChannels, buffer.data(), buffer.size(), &returned, HealthyMs));
    QCOMPARE(returned, int32_t(DB::RecordPlanSize));
    QCOMPARE(buffer, expected);
    QCOMPARE(GetSdkLastError(), int32_t(KV_ERR_NONE));

    QCOMPARE(m_sim.model().queryState(DB::QueryDeviceInfo, &expected), 0);
    QByteArray info(DB::DeviceInfoSize, '\0');
    QVERIFY(QueryDeviceState(h, DB::QueryDeviceInfo, info.data(), info.size(), &returned, HealthyMs));
    QCOMPARE(info, expected);

    QCOMPARE(m_sim.model().queryChannelCounts(&expected), 0);
    QByteArray counts(DB::ChannelCountsSize, '\0');
    // Takes neither a size nor a time limit, so the buffer must already have ChannelCountsSize
    // bytes.
    QVERIFY(QueryChannelCounts(h, counts.data()) != 0);
    QCOMPARE(counts, expected);

    // A write goes through and is read back.
    QByteArray dns;
    // The write sends a whole block, so it starts from the present one and changes a single field;
    // the rest goes back as it was.
    QCOMPARE(m_sim.model().getConfig(DB::CmdDns, DB::AllChannels, &dns), 0);
    // The address has 8 characters and a closing zero, 9 bytes replaced by 9. Without the explicit
    // length the QByteArray would stop before the zero, and the block would come out one byte
    // short of DnsSize.
    dns.replace(DB::Dns::First, 9, QByteArray("10.1.2.3\0", 9));
    QVERIFY(SetDeviceConfig(h, DB::CmdDns, DB::AllChannels, dns.constData(), dns.size(), HealthyMs));
    QByteArray back(DB::DnsSize, '\0');
    QVERIFY(GetDeviceConfig(h, DB::CmdDns, DB::AllChannels, back.data(), back.size(), nullptr, HealthyMs));
    QCOMPARE(back, dns);
    QVERIFY(LogoutDevice(h));
}

void TestKvNetSdk::sizeMismatchNeverOverflows_data()
{
    // The block has one exact size: a buffer that is too large is refused just like one that is
    // too small.
    QTest::addColumn<int>("size");
    QTest::newRow("one short") << DB::DeviceConfigSize - 1;
    QTest::newRow("one long") << DB::DeviceConfigSize + 1;
    QTest::newRow("empty") << 0;
}

void TestKvNetSdk::sizeMismatchNeverOverflows()
{
    QFETCH(int, size);
    const int32_t h = login();
    QVERIFY(h > 0);
    // Guard bytes behind the buffer the call may use.
    QByteArray buffer(size + 64, '\xAA');
    int32_t returned = -1;
    // Only size is passed on, not the 64 bytes behind it. In the empty row the call may thus touch
    // none of the buffer's 64 bytes.
    QVERIFY(!GetDeviceConfig(h, DB::CmdDeviceConfig, DB::AllChannels, buffer.data(), size, &returned, HealthyMs));
    QCOMPARE(GetSdkLastError(), int32_t(KV_ERR_SIZE_MISMATCH));
    // Even a refused read reports the size that would have been right.
    QCOMPARE(returned, int32_t(DB::DeviceConfigSize));
    // Compares the whole buffer, not only the guard bytes: a mismatch must not leave part of an
    // answer in the allowed range either.
    QCOMPARE(buffer, QByteArray(size + 64, '\xAA'));
    QVERIFY(LogoutDevice(h));
}

void TestKvNetSdk::badArgumentsAndHandles()
{
    // The handle is good for the first group of calls, so each of them fails on its argument
    // alone. The last error is read straight after each call, because the next call on this thread
    // sets it anew.
    const int32_t h = login();
    QVERIFY(h > 0);
    char buffer[DB::DeviceConfigSize];
    QVERIFY(!GetDeviceConfig(h, DB::CmdDeviceConfig, DB::AllChannels, nullptr, sizeof buffer, nullptr, HealthyMs));
    QCOMPARE(GetSdkLastError(), int32_t(KV_ERR_BAD_ARGUMENT));
    QVERIFY(!GetDeviceConfig(h, DB::CmdDeviceConfig, DB::AllChannels, buffer, -1, nullptr, HealthyMs));
    QCOMPARE(GetSdkLastError(), int32_t(KV_ERR_BAD_ARGUMENT));
    QVERIFY(!SetDeviceConfig(h, DB::CmdDns, DB::AllChannels, nullptr, DB::DnsSize, HealthyMs));
    QCOMPARE(GetSdkLastError(), int32_t(KV_ERR_BAD_ARGUMENT));
    QVERIFY(!ControlDevice(h, DB::CtrlDisk, nullptr, HealthyMs));
    QCOMPARE(GetSdkLastError(), int32_t(KV_ERR_BAD_ARGUMENT));
    QCOMPARE(QueryDeviceType(h, nullptr), 0);
    QCOMPARE(GetSdkLastError(), int32_t(KV_ERR_BAD_ARGUMENT));
    // Here the arguments are good and only the handle was never given out.
    QVERIFY(!GetDeviceConfig(h + 1000, DB::CmdDeviceConfig, DB::AllChannels, buffer, sizeof buffer, nullptr, HealthyMs));
    QCOMPARE(GetSdkLastError(), int32_t(KV_ERR_INVALID_HANDLE));
    QVERIFY(LogoutDevice(h));
    // A handle is dead after its logout: a second logout and a query must both call it invalid.
    QVERIFY(!LogoutDevice(h));
    QCOMPARE(GetSdkLastError(), int32_t(KV_ERR_INVALID_HANDLE));
    QVERIFY(!QueryDeviceState(h, DB::QueryDeviceInfo, buffer, sizeof buffer, nullptr, HealthyMs));
    QCOMPARE(GetSdkLastError(), int32_t(KV_ERR_INVALID_HANDLE));
}

void TestKvNetSdk::failCommandFault()
{
    const int32_t h = login();
    QVERIFY(h > 0);
    sim::SimFaults f;
    // The fault is meant for one command only. CmdNetwork must be refused while CmdDeviceConfig
    // still succeeds on the same handle, so a refusal does not end the session.
    f.failCommands << QStringLiteral("GetDeviceConfig:2");
    m_sim.setFaults(f);
    QByteArray network(DB::NetworkSize, '\0');
    QVERIFY(!GetDeviceConfig(h, DB::CmdNetwork, DB::AllChannels, network.data(), network.size(), nullptr, HealthyMs));
    QCOMPARE(GetSdkLastError(), int32_t(KV_ERR_REFUSED));
    QByteArray config(DB::DeviceConfigSize, '\0');
    QVERIFY(GetDeviceConfig(h, DB::CmdDeviceConfig, DB::AllChannels, config.data(), config.size(), nullptr, HealthyMs));
    QVERIFY(LogoutDevice(h));
}

void TestKvNetSdk::formatInProgress()
{
    // The hybrid recorder formats disks of its second list after answering.
    sim::RecorderSim hybrid;
    startSim(hybrid, QStringLiteral(":/profiles/hybrid.json"));
    const int32_t h = login("chief", AdminPassword, nullptr, &hybrid);
    QVERIFY(h > 0);
    // The longest format, so that it is still under way for the commands that follow it.
    hybrid.model().setFormatTime(sim::DeviceModel::MaxFormatMs);
    // All zero, so the disk index is 0 until it is set below.
    char command[DB::DiskCommandSize] = {};
    command[DB::DiskCommand::Operation] = char(DB::DiskCommand::OpFormat);
    // False does not mean failure here: the last error says that the format has begun and is still
    // running.
    QVERIFY(!ControlDevice(h, DB::CtrlNetDisk, command, DB::TimeoutControl));
    QCOMPARE(GetSdkLastError(), int32_t(KV_ERR_IN_PROGRESS));
    // The disk being formatted takes nothing else until it is done; the other disk does.
    command[DB::DiskCommand::Operation] = char(DB::DiskCommand::OpReadOnly);
    QVERIFY(!ControlDevice(h, DB::CtrlNetDisk, command, DB::TimeoutControl));
    QCOMPARE(GetSdkLastError(), int32_t(KV_ERR_REFUSED));
    command[DB::DiskCommand::DiskIndex] = 1;
    QVERIFY(ControlDevice(h, DB::CtrlNetDisk, command, DB::TimeoutControl));

    // The first list's format is answered when the disk is done, and answered as success.
    constexpr int FormatMs = 700;
    // CtrlDisk addresses the first list, so index 0 is now a different disk from the one still
    // being formatted through CtrlNetDisk. The short time keeps this call within its limit.
    hybrid.model().setFormatTime(FormatMs);
    command[DB::DiskCommand::DiskIndex] = 0;
    command[DB::DiskCommand::Operation] = char(DB::DiskCommand::OpFormat);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(ControlDevice(h, DB::CtrlDisk, command, DB::TimeoutControl));
    // An answer before the 700 ms are over would mean that the recorder replied at the start of
    // the format and not at its end.
    QVERIFY(clock.elapsed() >= FormatMs);
    QByteArray disks(DB::DiskListSize, '\0');
    int32_t returned = 0;
    QVERIFY(QueryDeviceState(h, DB::QueryDisks, disks.data(), disks.size(), &returned, HealthyMs));
    const int entry = DB::DiskList::EntriesOffset;
    QCOMPARE(RecordBytes::u8(disks.constData(), disks.size(), entry + DB::DiskList::Status), uint8_t(1));
    // After the format the first disk of the list must be empty, its free space equal to its
    // total.
    QCOMPARE(RecordBytes::u32(disks.constData(), disks.size(), entry + DB::DiskList::Free),
             RecordBytes::u32(disks.constData(), disks.size(), entry + DB::DiskList::Total));
    QVERIFY(LogoutDevice(h));
}

void TestKvNetSdk::lateAnswerTimesOutAndIsDiscarded()
{
    const int32_t h = login();
    QVERIFY(h > 0);
    // The answer comes 2.2 s after the call's limit: room for a busy machine to wake the
    // caller late, and below the library's own 3000 ms, which the call must not fall back to.
    sim::SimFaults f;
    f.delayMs = 2500;
    m_sim.setFaults(f);
    const int timeout = 300;
    QByteArray config(DB::DeviceConfigSize, '\0');
    QElapsedTimer t;
    t.start();
    QVERIFY(!GetDeviceConfig(h, DB::CmdDeviceConfig, DB::AllChannels, config.data(), config.size(), nullptr, timeout));
    const qint64 elapsed = t.elapsed();
    QCOMPARE(GetSdkLastError(), int32_t(KV_ERR_TIMEOUT));
    // With a timeout of 300 the lower bound is 270 ms, which leaves room for coarse timers. The
    // upper bound is the delay of the answer, so the call cannot have waited for it.
    QVERIFY2(elapsed >= timeout * 9 / 10 && elapsed < f.delayMs, qPrintable(QString::number(elapsed)));

    // The late 592-byte answer arrives meanwhile; the next request must not take it for its own.
    // Should the machine hold it back longer, it comes after the next answer and is dropped all the same.
    m_sim.setFaults(sim::SimFaults());
    // Waits until 500 ms past the moment the answer is due. If the call gave up after 310 ms, that
    // is 2500 - 310 + 500 = 2690 ms.
    QTest::qWait(int(f.delayMs - t.elapsed()) + 500);
    QByteArray info(DB::DeviceInfoSize, '\0');
    int32_t returned = 0;
    QVERIFY(QueryDeviceState(h, DB::QueryDeviceInfo, info.data(), info.size(), &returned, HealthyMs));
    // Had the late answer been taken for this request, the size would be that of the device
    // configuration.
    QCOMPARE(returned, int32_t(DB::DeviceInfoSize));
    // A call that times out must not count as a lost connection; the session goes on.
    QVERIFY(callbacksFor(h).isEmpty());
    QVERIFY(LogoutDevice(h));
}

void TestKvNetSdk::droppedConnectionCallsBack()
{
    const int32_t h = login();
    QVERIFY(h > 0);
    sim::SimFaults f;
    // The recorder still answers the first command and then drops the connection, so the read
    // below succeeds and the loss follows it.
    f.dropAfter = 1;
    m_sim.setFaults(f);
    QByteArray config(DB::DeviceConfigSize, '\0');
    QVERIFY(GetDeviceConfig(h, DB::CmdDeviceConfig, DB::AllChannels, config.data(), config.size(), nullptr, HealthyMs));
    // The callback comes from another thread at some later moment, so its record has to be waited
    // for.
    QTRY_COMPARE_WITH_TIMEOUT(callbacksFor(h).size(), 1, HealthyMs);
    const CallbackRecord r = callbacksFor(h).first();
    QCOMPARE(r.user, static_cast<void*>(&g_userMarker));
    QCOMPARE(r.reason, int32_t(KV_DISCONNECT_CLOSED));
    QVERIFY(r.thread != std::this_thread::get_id());
    QVERIFY(!GetDeviceConfig(h, DB::CmdDeviceConfig, DB::AllChannels, config.data(), config.size(), nullptr, HealthyMs));
    // The handle outlives its connection: it reports the loss, not an invalid handle, until
    // LogoutDevice gives it up.
    QCOMPARE(GetSdkLastError(), int32_t(KV_ERR_CONNECTION_LOST));
    QVERIFY(LogoutDevice(h));
    // Leaves time for a second call that must not come, neither for the loss nor for the logout.
    QTest::qWait(300);
    QCOMPARE(callbacksFor(h).size(), 1); // once only
}

void TestKvNetSdk::stoppedServerCallsBack()
{
    // A recorder of its own, because the test stops it and m_sim has to stay up for the others.
    sim::RecorderSim other;
    startSim(other);
    const int32_t h = login("operator", UserPassword, nullptr, &other);
    QVERIFY(h > 0);
    other.stop();
    QTRY_COMPARE_WITH_TIMEOUT(callbacksFor(h).size(), 1, HealthyMs);
    QVERIFY(callbacksFor(h).first().thread != std::this_thread::get_id());
    QVERIFY(LogoutDevice(h));
}

void TestKvNetSdk::logoutStopsCallbacks()
{
    sim::RecorderSim other;
    startSim(other);
    const int32_t h = login("operator", UserPassword, nullptr, &other);
    QVERIFY(h > 0);
    QVERIFY(LogoutDevice(h));
    // The same stop as in stoppedServerCallsBack(), but after the logout. The wait that follows
    // gives a wrong callback the time to show up.
    other.stop();
    QTest::qWait(500);
    QVERIFY(callbacksFor(h).isEmpty());
}

void TestKvNetSdk::silentPeerLostByKeepAlive()
{
    sim::RecorderSim other;
    startSim(other);
    const int32_t h = login("operator", UserPassword, nullptr, &other);
    QVERIFY(h > 0);
    sim::SimFaults f;
    // Set after the login, so the connection stays open but nothing is answered any more. No
    // socket error occurs; only the unanswered ping can reveal the loss.
    f.silent = true;
    other.setFaults(f);
    QElapsedTimer t;
    t.start();
    // A ping after 2 s of quiet, lost after 4 s more without an answer.
    QTRY_COMPARE_WITH_TIMEOUT(callbacksFor(h).size(), 1, HealthyMs);
    // The quiet began with the last traffic of the login, shortly before the clock started, so the
    // measured time can be somewhat under 2 + 4 = 6 s.
    QVERIFY2(t.elapsed() >= 5000, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(callbacksFor(h).first().reason, int32_t(KV_DISCONNECT_KEEPALIVE));
    QVERIFY(LogoutDevice(h));
}

void TestKvNetSdk::garbageLeavesServerServing()
{
    // This session stays open through the whole test. After each bad peer it must still be able to
    // read, which shows that the others are not affected.
    const int32_t h = login();
    QVERIFY(h > 0);
    const QVector<QByteArray> garbage = {
        QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n"),
        QByteArray(4096, '\0'),
        // A valid header announcing 4 GiB.
        QByteArray::fromHex("4b564e50010010000100000000000000ffffffff"),
        // A frame cut off after its header.
        KvProto::Frame(frame(KvProto::MsgHello, 1, QByteArray(40, 'x'))).encode().left(30),
    };
    for (const QByteArray& bytes : garbage) {
        QTcpSocket raw;
        raw.connectToHost(QHostAddress::LocalHost, m_sim.port());
        QVERIFY(raw.waitForConnected(HealthyMs));
        raw.write(bytes);
        QVERIFY(raw.waitForBytesWritten(HealthyMs));
        // Picks out the cut frame by its length, so no other entry may have 30 bytes. The state is
        // checked first because waitForDisconnected() returns false on a socket that is already
        // closed.
        if (bytes.size() != 30) // the cut frame just waits for more
            QVERIFY(raw.state() == QAbstractSocket::UnconnectedState || raw.waitForDisconnected(HealthyMs));
        QByteArray config(DB::DeviceConfigSize, '\0');
        QVERIFY(GetDeviceConfig(h, DB::CmdDeviceConfig, DB::AllChannels, config.data(), config.size(), nullptr, HealthyMs));
    }
    // New logins must still be accepted as well, not only the old session served.
    const int32_t second = login();
    QVERIFY(second > 0);
    QVERIFY(LogoutDevice(second));
    QVERIFY(LogoutDevice(h));
}

void TestKvNetSdk::nothingAnsweredBeforeLogin()
{
    // Before a login only the two login steps are answered: a ping, a request or an unknown
    // type ends the connection without a word, so an idle peer keeps no slot.
    const QVector<KvProto::Frame> probes{frame(KvProto::MsgPing, 42), frame(999, 41),
                                         frame(KvProto::MsgGetConfig, 43, QByteArray(8, '\0'))};
    // A new connection for each probe, since each one is expected to end its own.
    for (const KvProto::Frame& probe : probes) {
        QTcpSocket raw;
        raw.connectToHost(QHostAddress::LocalHost, m_sim.port());
        QVERIFY(raw.waitForConnected(HealthyMs));
        raw.write(probe.encode());
        QVERIFY(raw.state() == QAbstractSocket::UnconnectedState || raw.waitForDisconnected(HealthyMs));
        // Bytes received before the close would still be in the socket's buffer, so an empty read
        // shows that no reply was sent.
        QCOMPARE(raw.readAll(), QByteArray());
    }
}

void TestKvNetSdk::passwordNeverOnTheWire()
{
    // A relay between the library and the recorder records what the library sends.
    QTcpServer relay;
    QVERIFY(relay.listen(QHostAddress::LocalHost, 0));
    QByteArray sent;
    const quint16 target = m_sim.port();
    connect(&relay, &QTcpServer::newConnection, this, [&] {
        QTcpSocket* client = relay.nextPendingConnection();
        // A child of the client socket, which in turn belongs to the relay, so both go away with
        // it.
        auto* upstream = new QTcpSocket(client);
        upstream->connectToHost(QHostAddress::LocalHost, target);
        // Without this wait the client's first bytes could arrive before there is a connection to
        // pass them on to.
        upstream->waitForConnected(HealthyMs);
        connect(client, &QTcpSocket::readyRead, upstream, [client, upstream, &sent] {
            const QByteArray data = client->readAll();
            sent += data;
            upstream->write(data);
        });
        // The recorder's answers are passed back but not recorded, since the test is about what
        // the library sends.
        connect(upstream, &QTcpSocket::readyRead, client, [client, upstream] { client->write(upstream->readAll()); });
        connect(client, &QTcpSocket::disconnected, upstream, &QTcpSocket::disconnectFromHost);
    });
    LoginCall call;
    call.port = relay.serverPort();
    call.user = "operator";
    call.password = UserPassword;
    loginWhileServing(call);
    QCOMPARE(call.error, int32_t(KV_LOGIN_OK));
    // The login has two steps, each with a frame of its own, so the record must be longer than two
    // headers.
    QVERIFY(sent.size() > KvProto::HeaderSize * 2);
    // Proves that the login really went through the relay. With an empty record the three checks
    // below would pass without testing anything.
    QVERIFY(sent.contains("operator"));
    QVERIFY(!sent.contains(UserPassword));
    QVERIFY(!sent.contains(UserPassword.toBase64()));
    QVERIFY(!sent.contains(UserPassword.toHex()));
    QVERIFY(LogoutDevice(call.handle));
}

void TestKvNetSdk::lastErrorPerThread()
{
    char buffer[4];
    // Both the handle and the size are wrong, and the size is what gets reported. The other thread
    // repeats the call with a size of 4, which leaves only the handle to complain about, so the
    // two threads end up with different errors.
    QVERIFY(!GetDeviceConfig(12345, DB::CmdDeviceConfig, DB::AllChannels, buffer, -1, nullptr, HealthyMs));
    QCOMPARE(GetSdkLastError(), int32_t(KV_ERR_BAD_ARGUMENT));
    int32_t other = -1;
    std::thread([&] {
        QVERIFY(!GetDeviceConfig(12345, DB::CmdDeviceConfig, DB::AllChannels, buffer, 4, nullptr, HealthyMs));
        other = GetSdkLastError();
    }).join();
    QCOMPARE(other, int32_t(KV_ERR_INVALID_HANDLE));
    // The failure on the other thread must not have replaced this thread's value.
    QCOMPARE(GetSdkLastError(), int32_t(KV_ERR_BAD_ARGUMENT));
}

void TestKvNetSdk::cleanupClosesEverything()
{
    sim::RecorderSim other;
    startSim(other);
    const int32_t h = login("operator", UserPassword, nullptr, &other);
    QVERIFY(h > 0);
    // Comes without a logout before it: closing the open session is left to CleanupSdk.
    CleanupSdk();
    other.stop(); // would be a lost connection, had the session survived
    QTest::qWait(400);
    QVERIFY(callbacksFor(h).isEmpty());
    char buffer[DB::DeviceConfigSize];
    QVERIFY(!GetDeviceConfig(h, DB::CmdDeviceConfig, DB::AllChannels, buffer, sizeof buffer, nullptr, HealthyMs));
    QCOMPARE(GetSdkLastError(), int32_t(KV_ERR_NOT_INITIALIZED));
    int32_t code = -1;
    // A closed library refuses a login too, with a code from the login's own set and not through
    // the last error.
    QCOMPARE(LoginDevice("127.0.0.1", m_sim.port(), "operator", UserPassword.constData(), 0, 0, nullptr, &code), 0);
    QCOMPARE(code, int32_t(KV_LOGIN_NOT_INITIALIZED));
    // init() of the next test (and cleanupTestCase) start over.
    QVERIFY(InitSdk(onDisconnect, &g_userMarker, 0, 0));
    // The library must be fully usable after a restart. This session is left open for CleanupSdk
    // to end.
    QVERIFY(login() > 0);
}

// The tests need an event loop for their sockets and waits but no windows, so they also run
// without a display.
QTEST_GUILESS_MAIN(TestKvNetSdk)
#include "tst_kvnetsdk.moc"
