// The device library after login against the simulated recorder on loopback: reads and
// writes, sizes and arguments, timeouts, lost connections and the disconnect callback,
// garbage beside a session, the per-thread last error and the library's clean-up.
#include "kvnetsdk/proto/Frame.h"
#include "records/DeviceBlocks.h"
#include "records/RecordBytes.h"
#include "support/SdkFixture.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

#include <thread>

namespace DB = DeviceBlocks;

// Exercises an established session: each test logs in, usually sets a fault or stops a recorder,
// then checks the call's result, GetSdkLastError() and the disconnect callbacks recorded for that
// handle. Expected data is taken from the simulator's model in this process and compared with what
// came over the connection. Tests that stop, silence or reconfigure a whole recorder mostly start
// one of their own and leave the shared m_sim running. The last error has to be read straight
// after the failing call and on the same thread. resetLibrary() runs before each test and each
// data row.
class TestKvNetSdkSession : public QObject, public SdkFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { startLibrary(); }
    void cleanupTestCase() { stopLibrary(); }
    void init() { resetLibrary(); }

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
    void lastErrorPerThread();
    void cleanupClosesEverything();
};

void TestKvNetSdkSession::readWithCorrectSize()
{
    const int32_t h = login();
    QVERIFY(h > 0);
    QByteArray expected;
    QCOMPARE(m_sim.model().getConfig(DB::CmdRecordPlan, DB::AllChannels, &expected), 0);
    QByteArray buffer(DB::RecordPlanSize, '\0');
    // Starting at -1 shows that the call really wrote the size.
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
    // This call takes no size, so the buffer must already hold ChannelCountsSize bytes.
    QVERIFY(QueryChannelCounts(h, counts.data()) != 0);
    QCOMPARE(counts, expected);

    // A write goes through and is read back.
    QByteArray dns;
    QCOMPARE(m_sim.model().getConfig(DB::CmdDns, DB::AllChannels, &dns), 0);
    dns.replace(DB::Dns::First, 9, QByteArray("10.1.2.3\0", 9));
    QVERIFY(SetDeviceConfig(h, DB::CmdDns, DB::AllChannels, dns.constData(), dns.size(), HealthyMs));
    QByteArray back(DB::DnsSize, '\0');
    // The pointer for the returned size is optional; null is passed here and the read still
    // succeeds.
    QVERIFY(GetDeviceConfig(h, DB::CmdDns, DB::AllChannels, back.data(), back.size(), nullptr, HealthyMs));
    QCOMPARE(back, dns);
    QVERIFY(LogoutDevice(h));
}


// The size has to match exactly, so a buffer one byte too large is refused just like one that is
// too small.
void TestKvNetSdkSession::sizeMismatchNeverOverflows_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("one short") << DB::DeviceConfigSize - 1;
    QTest::newRow("one long") << DB::DeviceConfigSize + 1;
    QTest::newRow("empty") << 0;
}


void TestKvNetSdkSession::sizeMismatchNeverOverflows()
{
    QFETCH(int, size);
    const int32_t h = login();
    QVERIFY(h > 0);
    // Guard bytes behind the buffer the call may use.
    QByteArray buffer(size + 64, '\xAA');
    int32_t returned = -1;
    QVERIFY(!GetDeviceConfig(h, DB::CmdDeviceConfig, DB::AllChannels, buffer.data(), size, &returned, HealthyMs));
    QCOMPARE(GetSdkLastError(), int32_t(KV_ERR_SIZE_MISMATCH));
    // The call fails but still reports the block's real size, from which a caller can learn how
    // large the buffer must be.
    QCOMPARE(returned, int32_t(DB::DeviceConfigSize));
    // The comparison covers the usable part as well as the guard bytes: a refused read must not
    // write even where it would be allowed to.
    QCOMPARE(buffer, QByteArray(size + 64, '\xAA'));
    QVERIFY(LogoutDevice(h));
}


// Each bad call is followed at once by its last error. The session is valid for the argument
// checks and the arguments are valid for the handle checks, so each code has a single cause.
void TestKvNetSdkSession::badArgumentsAndHandles()
{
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
    // The handle lies well away from the one just issued, and this test never received it from a
    // login.
    QVERIFY(!GetDeviceConfig(h + 1000, DB::CmdDeviceConfig, DB::AllChannels, buffer, sizeof buffer, nullptr, HealthyMs));
    QCOMPARE(GetSdkLastError(), int32_t(KV_ERR_INVALID_HANDLE));
    QVERIFY(LogoutDevice(h));
    // A handle is spent after its first logout: a second logout and any later query both report an
    // invalid handle.
    QVERIFY(!LogoutDevice(h));
    QCOMPARE(GetSdkLastError(), int32_t(KV_ERR_INVALID_HANDLE));
    QVERIFY(!QueryDeviceState(h, DB::QueryDeviceInfo, buffer, sizeof buffer, nullptr, HealthyMs));
    QCOMPARE(GetSdkLastError(), int32_t(KV_ERR_INVALID_HANDLE));
}


void TestKvNetSdkSession::failCommandFault()
{
    const int32_t h = login();
    QVERIFY(h > 0);
    sim::SimFaults f;
    // The fault makes the network read fail while the device configuration read below still
    // succeeds on the same session. A refused command therefore must not end the connection.
    f.failCommands << QStringLiteral("GetDeviceConfig:2");
    m_sim.setFaults(f);
    QByteArray network(DB::NetworkSize, '\0');
    QVERIFY(!GetDeviceConfig(h, DB::CmdNetwork, DB::AllChannels, network.data(), network.size(), nullptr, HealthyMs));
    QCOMPARE(GetSdkLastError(), int32_t(KV_ERR_REFUSED));
    QByteArray config(DB::DeviceConfigSize, '\0');
    QVERIFY(GetDeviceConfig(h, DB::CmdDeviceConfig, DB::AllChannels, config.data(), config.size(), nullptr, HealthyMs));
    QVERIFY(LogoutDevice(h));
}


void TestKvNetSdkSession::formatInProgress()
{
    // The hybrid recorder formats disks of its second list after answering.
    sim::RecorderSim hybrid;
    startSim(hybrid, QStringLiteral(":/profiles/hybrid.json"));
    const int32_t h = login("chief", AdminPassword, nullptr, &hybrid);
    QVERIFY(h > 0);
    // The longest format, so that it is still under way for the commands that follow it.
    hybrid.model().setFormatTime(sim::DeviceModel::MaxFormatMs);
    // Zero-filling also selects disk index 0, the disk that the first two commands address.
    char command[DB::DiskCommandSize] = {};
    command[DB::DiskCommand::Operation] = char(DB::DiskCommand::OpFormat);
    // The call returns false although the format has started; the "in progress" code is what sets
    // this apart from a refusal.
    QVERIFY(!ControlDevice(h, DB::CtrlNetDisk, command, DB::TimeoutControl));
    QCOMPARE(GetSdkLastError(), int32_t(KV_ERR_IN_PROGRESS));
    // The disk being formatted takes nothing else until it is done; the other disk does.
    command[DB::DiskCommand::Operation] = char(DB::DiskCommand::OpReadOnly);
    QVERIFY(!ControlDevice(h, DB::CtrlNetDisk, command, DB::TimeoutControl));
    QCOMPARE(GetSdkLastError(), int32_t(KV_ERR_REFUSED));
    // Only the index changes. The operation is still OpReadOnly, so the success shows that the
    // refusal above was tied to the disk being formatted.
    command[DB::DiskCommand::DiskIndex] = 1;
    QVERIFY(ControlDevice(h, DB::CtrlNetDisk, command, DB::TimeoutControl));

    // The first list's format is answered when the disk is done, and answered as success.
    constexpr int FormatMs = 700;
    // The shorter time is set before the second format is requested, so that one can finish within
    // the call's timeout.
    hybrid.model().setFormatTime(FormatMs);
    command[DB::DiskCommand::DiskIndex] = 0;
    command[DB::DiskCommand::Operation] = char(DB::DiskCommand::OpFormat);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(ControlDevice(h, DB::CtrlDisk, command, DB::TimeoutControl));
    // Returning before 700 ms would mean the recorder answered before the disk was done.
    QVERIFY(clock.elapsed() >= FormatMs);
    QByteArray disks(DB::DiskListSize, '\0');
    int32_t returned = 0;
    QVERIFY(QueryDeviceState(h, DB::QueryDisks, disks.data(), disks.size(), &returned, HealthyMs));
    // Field offsets are relative to a disk's entry. The list's first entry is read here, the one
    // for disk 0 just formatted: its status must be 1 and its free space must equal its total.
    const int entry = DB::DiskList::EntriesOffset;
    QCOMPARE(RecordBytes::u8(disks.constData(), disks.size(), entry + DB::DiskList::Status), uint8_t(1));
    QCOMPARE(RecordBytes::u32(disks.constData(), disks.size(), entry + DB::DiskList::Free),
             RecordBytes::u32(disks.constData(), disks.size(), entry + DB::DiskList::Total));
    QVERIFY(LogoutDevice(h));
}


void TestKvNetSdkSession::lateAnswerTimesOutAndIsDiscarded()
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
    // With a limit of 300 ms, anything from 270 ms up to just under 2500 ms passes. The lower
    // bound allows for timer inaccuracy; the upper one shows the call did not wait for the delayed
    // answer.
    QVERIFY2(elapsed >= timeout * 9 / 10 && elapsed < f.delayMs, qPrintable(QString::number(elapsed)));

    // The late 592-byte answer arrives meanwhile; the next request must not take it for its own.
    // Should the machine hold it back longer, it comes after the next answer and is dropped all the same.
    m_sim.setFaults(sim::SimFaults());
    // Waits until about 500 ms after the delayed answer is due. If the call returned after 310 ms,
    // this waits 2500 - 310 + 500 = 2690 ms.
    QTest::qWait(int(f.delayMs - t.elapsed()) + 500);
    QByteArray info(DB::DeviceInfoSize, '\0');
    int32_t returned = 0;
    QVERIFY(QueryDeviceState(h, DB::QueryDeviceInfo, info.data(), info.size(), &returned, HealthyMs));
    QCOMPARE(returned, int32_t(DB::DeviceInfoSize));
    // A timed-out call is not a lost connection: no callback may come, and the session goes on
    // being used.
    QVERIFY(callbacksFor(h).isEmpty());
    QVERIFY(LogoutDevice(h));
}


void TestKvNetSdkSession::droppedConnectionCallsBack()
{
    const int32_t h = login();
    QVERIFY(h > 0);
    sim::SimFaults f;
    // The recorder still answers the next command and then drops the connection, so the read below
    // succeeds and the loss shows up only afterwards.
    f.dropAfter = 1;
    m_sim.setFaults(f);
    QByteArray config(DB::DeviceConfigSize, '\0');
    QVERIFY(GetDeviceConfig(h, DB::CmdDeviceConfig, DB::AllChannels, config.data(), config.size(), nullptr, HealthyMs));
    QTRY_COMPARE_WITH_TIMEOUT(callbacksFor(h).size(), 1, HealthyMs);
    const CallbackRecord r = callbacksFor(h).first();
    // The marker handed over at login must come back in the callback, which is how a client can
    // tell its own context.
    QCOMPARE(r.user, userMarker());
    QCOMPARE(r.reason, int32_t(KV_DISCONNECT_CLOSED));
    // The callback arrives on a thread other than the caller's, so a handler must protect whatever
    // data it shares with the calling thread.
    QVERIFY(r.thread != std::this_thread::get_id());
    QVERIFY(!GetDeviceConfig(h, DB::CmdDeviceConfig, DB::AllChannels, config.data(), config.size(), nullptr, HealthyMs));
    // The handle stays known after the loss: calls report a lost connection instead of an invalid
    // handle, and LogoutDevice() still has to release it.
    QCOMPARE(GetSdkLastError(), int32_t(KV_ERR_CONNECTION_LOST));
    QVERIFY(LogoutDevice(h));
    // Gives a second callback time to arrive, since its absence can only be shown by waiting.
    QTest::qWait(300);
    QCOMPARE(callbacksFor(h).size(), 1); // once only
}


void TestKvNetSdkSession::stoppedServerCallsBack()
{
    sim::RecorderSim other;
    startSim(other);
    const int32_t h = login("operator", UserPassword, nullptr, &other);
    QVERIFY(h > 0);
    // Here the whole recorder goes away, with no command under way, and the loss must still be
    // noticed and reported.
    other.stop();
    QTRY_COMPARE_WITH_TIMEOUT(callbacksFor(h).size(), 1, HealthyMs);
    QVERIFY(callbacksFor(h).first().thread != std::this_thread::get_id());
    QVERIFY(LogoutDevice(h));
}


void TestKvNetSdkSession::logoutStopsCallbacks()
{
    sim::RecorderSim other;
    startSim(other);
    const int32_t h = login("operator", UserPassword, nullptr, &other);
    QVERIFY(h > 0);
    // The logout comes before the stop, the reverse of stoppedServerCallsBack(). Once logged out,
    // the same event must produce no callback.
    QVERIFY(LogoutDevice(h));
    other.stop();
    QTest::qWait(500);
    QVERIFY(callbacksFor(h).isEmpty());
}


void TestKvNetSdkSession::silentPeerLostByKeepAlive()
{
    sim::RecorderSim other;
    startSim(other);
    const int32_t h = login("operator", UserPassword, nullptr, &other);
    QVERIFY(h > 0);
    sim::SimFaults f;
    // The recorder stops answering but leaves the connection open, so only the missing ping answer
    // can reveal the loss. That is why the reason is "keep-alive" and not "closed".
    f.silent = true;
    other.setFaults(f);
    QElapsedTimer t;
    t.start();
    // A ping after 2 s of quiet, lost after 4 s more without an answer.
    QTRY_COMPARE_WITH_TIMEOUT(callbacksFor(h).size(), 1, HealthyMs);
    // The two waits add up to about 6 s. The 1 s of slack covers the quiet time that had already
    // passed before this clock started.
    QVERIFY2(t.elapsed() >= 5000, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(callbacksFor(h).first().reason, int32_t(KV_DISCONNECT_KEEPALIVE));
    QVERIFY(LogoutDevice(h));
}


void TestKvNetSdkSession::garbageLeavesServerServing()
{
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
        // The size identifies the cut-off frame: the other entries have 27, 4096 and 20 bytes. An
        // entry added here with exactly 30 bytes would skip the disconnect check.
        if (bytes.size() != 30) // the cut frame just waits for more
            QVERIFY(raw.state() == QAbstractSocket::UnconnectedState || raw.waitForDisconnected(HealthyMs));
        // After each piece of garbage the session opened at the start must still be served, not
        // only new connections.
        QByteArray config(DB::DeviceConfigSize, '\0');
        QVERIFY(GetDeviceConfig(h, DB::CmdDeviceConfig, DB::AllChannels, config.data(), config.size(), nullptr, HealthyMs));
    }
    // A fresh login shows that the recorder also still accepts newcomers, even after the
    // connection that was left waiting.
    const int32_t second = login();
    QVERIFY(second > 0);
    QVERIFY(LogoutDevice(second));
    QVERIFY(LogoutDevice(h));
}


void TestKvNetSdkSession::lastErrorPerThread()
{
    char buffer[4];
    // Both the handle and the size are wrong here, and the size is reported. Arguments are checked
    // before the handle, which gives this thread a different error from the one below.
    QVERIFY(!GetDeviceConfig(12345, DB::CmdDeviceConfig, DB::AllChannels, buffer, -1, nullptr, HealthyMs));
    QCOMPARE(GetSdkLastError(), int32_t(KV_ERR_BAD_ARGUMENT));
    int32_t other = -1;
    // A failing QVERIFY only leaves the lambda; other then stays -1 and the comparison after it
    // fails the test. join() makes the value complete before it is read.
    std::thread([&] {
        QVERIFY(!GetDeviceConfig(12345, DB::CmdDeviceConfig, DB::AllChannels, buffer, 4, nullptr, HealthyMs));
        other = GetSdkLastError();
    }).join();
    QCOMPARE(other, int32_t(KV_ERR_INVALID_HANDLE));
    // The error raised on the other thread must not have replaced this thread's earlier one.
    QCOMPARE(GetSdkLastError(), int32_t(KV_ERR_BAD_ARGUMENT));
}


void TestKvNetSdkSession::cleanupClosesEverything()
{
    sim::RecorderSim other;
    startSim(other);
    const int32_t h = login("operator", UserPassword, nullptr, &other);
    QVERIFY(h > 0);
    CleanupSdk();
    other.stop(); // would be a lost connection, had the session survived
    // Allows time for a callback that must not come.
    QTest::qWait(400);
    QVERIFY(callbacksFor(h).isEmpty());
    char buffer[DB::DeviceConfigSize];
    QVERIFY(!GetDeviceConfig(h, DB::CmdDeviceConfig, DB::AllChannels, buffer, sizeof buffer, nullptr, HealthyMs));
    // After clean-up the missing initialisation is reported in preference to the old handle, which
    // no longer exists either.
    QCOMPARE(GetSdkLastError(), int32_t(KV_ERR_NOT_INITIALIZED));
    int32_t code = -1;
    QCOMPARE(LoginDevice("127.0.0.1", m_sim.port(), "operator", UserPassword.constData(), 0, 0, nullptr, &code), 0);
    // A login reports its outcome through its own code parameter, so the uninitialised state has a
    // login code separate from the last error checked above.
    QCOMPARE(code, int32_t(KV_LOGIN_NOT_INITIALIZED));
    // init() of the next test (and cleanupTestCase) start over.
    QVERIFY(initLibrary());
    // A new login proves that the library can be started again in the same process after a
    // clean-up.
    QVERIFY(login() > 0);
}


// As in the login tests, an event loop without a display is enough; QTest::qWait() and the QTRY
// macros rely on it.
QTEST_GUILESS_MAIN(TestKvNetSdkSession)
#include "tst_kvnetsdksession.moc"
