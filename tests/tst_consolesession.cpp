// The console's device session without a window, against the scripted fake library: login
// outcomes and retries, the hand-over of a page's record, saves with nothing to send, and the
// ordered close while a call is under way.
#include "client/DeviceClient.h"
#include "console/ConsoleRules.h"
#include "console/ConsoleSession.h"
#include "records/DeviceBlocks.h"
#include "records/RecordBytes.h"
#include "records/TcpIpRecord.h"
#include "support/ConsoleReplies.h"
#include "support/FakeSdk.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>

namespace B = DeviceBlocks;
namespace RB = RecordBytes;
using namespace ConsoleRules;
using Op = FakeSdk::Op;
using Reply = FakeSdk::Reply;
using LoginPoll = ConsoleSession::LoginPoll;
using namespace ConsoleReplies;

namespace {

// An upper limit in milliseconds, not a delay: the polling waits end as soon as their condition
// holds, so the large value costs time only when a test fails.
constexpr int WaitMs = 60000;

// The record starts as zeros of the size the registry gives for the kind. A save built this way
// therefore has nothing chosen in it.
std::unique_ptr<PageRequest> requestFor(PageKind kind, int getConfigResult = 0)
{
    auto r = std::make_unique<PageRequest>();
    r->kind = kind;
    r->record = QByteArray(PageRegistry::recordSize(kind), '\0');
    r->getConfigResult = getConfigResult;
    return r;
}

// Network reads held inside the library while set, so a close can come during one.
std::atomic<bool> g_holdReads{false};
// Set on the thread that makes the read and polled by the test, so the close begins when a call is
// known to be inside the library.
std::atomic<bool> g_readHeld{false};
decltype(SdkApi::GetDeviceConfig) g_fakeGet = nullptr;

// A table entry is a plain function pointer and can capture nothing, so its state sits in the
// globals above. After the hold the arguments go on to the fake unchanged. The time limit lets the
// thread go even if a failed test never clears the flag.
KV_BOOL heldGet(int32_t handle, int32_t command, int32_t channel, void* buffer, int32_t size, int32_t* returned,
                int32_t timeoutMs)
{
    QElapsedTimer held;
    held.start();
    while (g_holdReads.load() && held.elapsed() < WaitMs) {
        g_readHeld = true;
        QThread::msleep(1);
    }
    return g_fakeGet(handle, command, channel, buffer, size, returned, timeoutMs);
}

} // namespace

// Each test scripts the fake's replies first, then starts a session whose worker thread logs in
// and runs the requests, while the test thread polls for outcomes as a window would. The order
// matters: a reply scripted after the start could come too late for the worker's first call.
class ConsoleSessionTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeSdk> m_fake;
    std::unique_ptr<ConsoleSession> m_session;
    // A member rather than a local, so the changed table is still alive when cleanup() ends the
    // session and releases the client.
    SdkApi m_held;

    // The returned pointer stays owned by m_session and is valid until cleanup(). The direct
    // connection runs tick() in whichever thread emits workerTick; a queued one would move the
    // work to the session's own thread.
    ConsoleSession* startSession()
    {
        m_session = std::make_unique<ConsoleSession>("127.0.0.1", 8000, "admin", "secret", nullptr);
        ConsoleSession* s = m_session.get();
        // The window's tick entry, without a window.
        connect(s, &ConsoleSession::workerTick, s, [s] { s->tick(); }, Qt::DirectConnection);
        // Started after the tick is connected, so no early tick goes unheard.
        s->start();
        return s;
    }

    // Polls as the window does until the login attempt has an outcome other than Pending.
    static LoginPoll pollUntilDecided(ConsoleSession* s, QString* message)
    {
        // Stays Pending if the wait runs out. The wait's own result is dropped, and the timeout
        // shows up when the caller compares the outcome.
        LoginPoll outcome = LoginPoll::Pending;
        (void)QTest::qWaitFor([&] { return (outcome = s->pollLogin(message)) != LoginPoll::Pending; }, WaitMs);
        return outcome;
    }

    // Needs a scripted login reply. Returns null for Failed, Retry and a timeout alike, so callers
    // check the pointer before using it.
    ConsoleSession* loggedInSession()
    {
        ConsoleSession* s = startSession();
        QString message;
        return pollUntilDecided(s, &message) == LoginPoll::LoggedIn ? s : nullptr;
    }

    static bool outcome(ConsoleSession* s, int* result, std::unique_ptr<PageRequest>* finished)
    {
        return QTest::qWaitFor([&] { return s->takeOutcome(result, finished); }, WaitMs);
    }

private Q_SLOTS:
    // The hold flags are globals and survive from one test to the next, so they are reset here
    // along with the fresh fake.
    void init()
    {
        m_fake = std::make_unique<FakeSdk>();
        DeviceClient::setSdkApi(m_fake->api());
        m_fake->script(Op::LogoutDevice, ok());
        g_holdReads = false;
        g_readHeld = false;
    }

    // The order matters. Clearing the hold lets a worker stuck in heldGet() finish, then the
    // session ends, then the client is released while the fake's table is still installed. The
    // fake goes last, because the steps before it may still call it.
    void cleanup()
    {
        g_holdReads = false;
        m_session.reset();
        DeviceClient::Release();
        DeviceClient::setSdkApi(nullptr);
        m_fake.reset();
    }

    // The messages are compared letter for letter, so a change of wording has to be made here too.
    // Code 7 is the one failure that keeps the worker going and shows no text.
    void loginOutcomes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("workerGoesOn");
        QTest::addColumn<QString>("message");
        QTest::newRow("success") << 0 << int(LoginPoll::LoggedIn) << true << QString();
        QTest::newRow("wrong password") << 1 << int(LoginPoll::Failed) << false << "Password is error.";
        QTest::newRow("no such user") << 2 << int(LoginPoll::Failed) << false << "The user is not exited.";
        QTest::newRow("busy, retried") << 7 << int(LoginPoll::Retry) << true << QString();
        QTest::newRow("main connection") << 9 << int(LoginPoll::Failed) << false << "Main Connect Fail.";
    }

    void loginOutcomes()
    {
        QFETCH(int, code);
        QFETCH(int, expected);
        QFETCH(bool, workerGoesOn);
        QFETCH(QString, message);
        // Handle 7 goes with code 0 and handle 0 with the failures. The 7 in the busy row is an
        // error code and has nothing to do with that handle.
        m_fake->script(Op::LoginDevice, loginReply(code == 0 ? 7 : 0, code));
        ConsoleSession* s = startSession();
        QString shown;
        QCOMPARE(int(pollUntilDecided(s, &shown)), expected);
        QCOMPARE(shown, message);
        // The worker is looked up as a QThread below the session in the object tree, so this check
        // depends on that parentage.
        auto* worker = m_session->findChild<QThread*>();
        QVERIFY(worker);
        if (workerGoesOn) {
            QVERIFY(!worker->isFinished());
        } else {
            // A final failure stops the worker: no device call until the session is closed.
            QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), WaitMs);
            QVERIFY(!s->acceptsRequest());
        }
        // At least two logins rather than exactly two, as further ticks may pass before the check.
        if (code == 7) {
            // Tried again on the worker's tick, without being asked.
            QTRY_VERIFY_WITH_TIMEOUT(m_fake->count(Op::LoginDevice) >= 2, WaitMs);
            QVERIFY(s->loggingIn());
        }
    }

    void aLoadHandsTheRecordBack()
    {
        m_fake->script(Op::LoginDevice, loginReply(7, 0));
        // A TCP/IP load needs both the network and the DNS block; without either reply the result
        // would not be 0.
        m_fake->script(Op::GetDeviceConfig, B::CmdNetwork, ok(networkBlock("10.0.0.64")));
        m_fake->script(Op::GetDeviceConfig, B::CmdDns, ok(QByteArray(B::DnsSize, '\0')));
        ConsoleSession* s = loggedInSession();
        QVERIFY(s);
        // Attached before the request, so a quick worker cannot signal unseen.
        QSignalSpy ready(s, &ConsoleSession::outcomeReady);
        s->request(StateLoad, requestFor(PageKind::TcpIp));
        QVERIFY(s->operationRunning());
        QVERIFY(!s->acceptsRequest()); // one operation at a time

        int result = -1;
        std::unique_ptr<PageRequest> finished;
        QVERIFY(outcome(s, &result, &finished));
        QCOMPARE(result, 0);
        QVERIFY(finished);
        QCOMPARE(finished->kind, PageKind::TcpIp);
        QCOMPARE(finished->record.size(), TcpIpRecord::Size);
        QVERIFY(finished->record.contains("10.0.0.64"));
        QCOMPARE(s->state(), int(StateIdle));
        QVERIFY(!s->operationRunning());
        QVERIFY(s->acceptsRequest());
        QVERIFY(ready.count() >= 1); // the window is woken, not left to its poll timer
        // Reported once: the next poll finds nothing new.
        QVERIFY(!s->takeOutcome(&result, &finished));
    }

    void savesWithNothingToSend_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("expected");
        QTest::newRow("storage, nothing chosen") << int(PageKind::Storage) << NothingToSave;
        QTest::newRow("TCP/IP, nothing collected") << int(PageKind::TcpIp) << 1;
        QTest::newRow("no page") << int(PageKind::None) << 1;
    }

    // The zeroed record goes in with a getConfigResult of 0, which stands for a page that
    // collected nothing.
    void savesWithNothingToSend()
    {
        QFETCH(int, kind);
        QFETCH(int, expected);
        m_fake->script(Op::LoginDevice, loginReply(7, 0));
        ConsoleSession* s = loggedInSession();
        QVERIFY(s);
        s->request(StateSave, requestFor(PageKind(kind), 0));
        int result = -1;
        std::unique_ptr<PageRequest> finished;
        QVERIFY(outcome(s, &result, &finished));
        QCOMPARE(result, expected);
        // Unlike a load, such a save hands no request back.
        QVERIFY(!finished);
        QCOMPARE(m_fake->count(Op::SetDeviceConfig), 0);
        QCOMPARE(m_fake->count(Op::ControlDevice), 0);
    }

    void closeWaitsForTheCallUnderWayThenLogsOut()
    {
        // A copy of the fake's table with one entry swapped, installed before the session starts
        // so that its reads go through heldGet().
        m_held = *m_fake->api();
        g_fakeGet = m_held.GetDeviceConfig;
        m_held.GetDeviceConfig = &heldGet;
        DeviceClient::setSdkApi(&m_held);
        m_fake->script(Op::LoginDevice, loginReply(7, 0));
        m_fake->script(Op::GetDeviceConfig, B::CmdNetwork, ok(networkBlock("10.0.0.64")));
        m_fake->script(Op::GetDeviceConfig, B::CmdDns, ok(QByteArray(B::DnsSize, '\0')));
        ConsoleSession* s = loggedInSession();
        QVERIFY(s);
        g_holdReads = true;
        s->request(StateRefresh, requestFor(PageKind::TcpIp));
        QTRY_VERIFY_WITH_TIMEOUT(g_readHeld.load(), WaitMs);

        QSignalSpy released(s, &ConsoleSession::released);
        s->beginClose();
        QVERIFY(s->closing());
        // Let the call end from inside the wait, as the host's events would.
        QTimer::singleShot(50, [] { g_holdReads = false; });
        // The timer fires on this same thread, so closeAndWait() has to process events while it
        // waits. If it simply blocked, the read would stay held until the time limit in heldGet().
        QVERIFY(s->closeAndWait());
        QCOMPARE(released.count(), 1);
        QVERIFY(s->ended());
        QVERIFY(!s->closing());
        QVERIFY(!s->hasWorker());

        // The held read ran to its end, and only then came the logout and the cleanup.
        const auto calls = m_fake->calls();
        // Comparing the last read with the first logout and first cleanup is the strictest
        // pairing: reads at 3 and 4 need a logout from 5 on. A missing call stays at -1 and fails
        // the checks.
        int lastRead = -1, logout = -1, cleanup = -1;
        for (int i = 0; i < calls.size(); ++i) {
            if (calls[i].op == Op::GetDeviceConfig) lastRead = i;
            if (calls[i].op == Op::LogoutDevice && logout < 0) logout = i;
            if (calls[i].op == Op::CleanupSdk && cleanup < 0) cleanup = i;
        }
        QVERIFY(lastRead >= 0);
        QVERIFY(logout > lastRead);
        QVERIFY(cleanup > logout);
        QCOMPARE(m_fake->count(Op::LogoutDevice), 1);
        // A tick that comes after the close starts no call.
        const int before = m_fake->calls().size();
        s->tick();
        QCOMPARE(m_fake->calls().size(), before);
    }

    void aRestartedSessionLogsInAgain()
    {
        m_fake->script(Op::LoginDevice, loginReply(7, 0));
        ConsoleSession* s = loggedInSession();
        QVERIFY(s);
        // end() leaves the object usable, but prepareRestart() must come before the next start()
        // to clear the ended state. The second login carries the same user and password, so the
        // session keeps them across the restart.
        s->end();
        QVERIFY(s->ended());
        QVERIFY(!s->clientAvailable()); // a late wake-up must not create a fresh client
        s->prepareRestart();
        QVERIFY(!s->ended());
        s->start();
        QString message;
        QCOMPARE(int(pollUntilDecided(s, &message)), int(LoginPoll::LoggedIn));
        const auto logins = m_fake->calls(Op::LoginDevice);
        QCOMPARE(logins.size(), 2);
        QCOMPARE(logins[1].user, QByteArray("admin"));
        QCOMPARE(logins[1].password, QByteArray("secret"));
    }
};

// An event loop without a GUI is enough for the timers and signals used here.
QTEST_GUILESS_MAIN(ConsoleSessionTest)
#include "tst_consolesession.moc"
