// DeviceClient against the scripted fake library: the blocks each save and disk command
// sends, refusals, and what the caches show afterwards.
#include "client/DeviceClient.h"
#include "records/DeviceBlocks.h"
#include "records/EncodeLayout.h"
#include "records/RecordPlanRecord.h"
#include "records/StorageRecord.h"
#include "records/TcpIpRecord.h"
#include "support/ClientScript.h"

#include <QtTest>

namespace B = DeviceBlocks;
namespace E = EncodeLayout;

// Each test logs a client in against the scripted fake, and most first fill a cache with a
// refreshing read or a save. It then scripts the answers, clears the call log, runs one command,
// and compares the exact calls, their payloads and the error state. A load without refresh then
// shows what the cache holds. The log has to be cleared before every step that is checked, because
// the expected lists cover that step alone.
class TestDeviceClientWrite : public QObject, public ClientScript
{
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around every data row, not just every function, so scripted
    // answers and cached records never carry over from one row to the next.
    void init() { startFake(); }
    // Also runs after a row that failed, since a failing QVERIFY or QCOMPARE only returns from the
    // test function.
    void cleanup() { stopFake(); }

    // The DNS block goes out only once the network block was accepted: a network result of 0
    // leaves one call, a DNS result of 0 leaves two, and both make the save fail.
    void saveNetwork_data()
    {
        QTest::addColumn<int>("networkResult");
        QTest::addColumn<int>("dnsResult");
        QTest::addColumn<bool>("expOk");
        QTest::addColumn<int>("expCallCount");
        QTest::newRow("both blocks") << 1 << 1 << true << 2;
        QTest::newRow("network block refused: nothing more") << 0 << 1 << false << 1;
        QTest::newRow("DNS block refused") << 1 << 0 << false << 2;
    }
    void saveNetwork()
    {
        QFETCH(int, networkResult);
        QFETCH(int, dnsResult);
        QFETCH(bool, expOk);
        QFETCH(int, expCallCount);
        DeviceClient* c = loggedIn();
        QVERIFY(c);
        scriptAllPages(1);
        QByteArray old(TcpIpRecord::Size, '\0');
        // Fills the cache with a record that differs from the one saved below, so the last check
        // can tell which of the two the client kept.
        QVERIFY(c->ReadNetwork(old.data(), true));

        m_fake->script(Op::SetDeviceConfig, B::CmdNetwork, ok(QByteArray(), networkResult));
        m_fake->script(Op::SetDeviceConfig, B::CmdDns, ok(QByteArray(), dnsResult));
        // Drops the calls made by the login and the priming read; otherwise they would stand ahead
        // of the writes in the comparison.
        m_fake->clearCalls();
        const QByteArray rec = pattern(TcpIpRecord::Size, 80);
        QCOMPARE(c->SaveNetwork(rec.constData()), expOk);
        QCOMPARE(c->GetError(1), expOk ? 0 : 1);
        // The list is in sending order and is cut to the number of calls the row expects. With the
        // network block refused, mid(0, 1) keeps only the first string.
        const QStringList all = {"SetDeviceConfig 42 2 -1 1928 3000", "SetDeviceConfig 42 28 -1 288 3000"};
        QCOMPARE(describeAll(m_fake->calls()), all.mid(0, expCallCount));
        const auto calls = m_fake->calls();
        // Index 0 exists here: every row expects at least one call, and a mismatch in the list
        // above has already returned from the test.
        QCOMPARE(calls[0].data, rec.mid(TcpIpRecord::NetworkBlock, TcpIpRecord::NetworkBlockSize));
        if (expCallCount > 1) QCOMPARE(calls[1].data, rec.mid(TcpIpRecord::DnsBlock, TcpIpRecord::DnsBlockSize));

        // The next load without refresh shows the saved record, or the old one after a failure.
        m_fake->clearCalls();
        QByteArray shown(TcpIpRecord::Size, '\0');
        QVERIFY(c->ReadNetwork(shown.data(), false));
        QCOMPARE(m_fake->calls().size(), 0);
        // The cache changes as a whole or not at all. With only the DNS block refused, the network
        // block was already accepted, yet the load still shows the complete old record.
        QCOMPARE(shown, expOk ? rec : old);
    }

    // There is no read before the save here, so the saved record itself has to become the cache
    // entry; the load afterwards must find it without a single call.
    void saveNetworkWithoutCacheCreatesIt()
    {
        DeviceClient* c = loggedIn();
        QVERIFY(c);
        // Scripted without a command number, this one answer serves both the network and the DNS
        // write.
        m_fake->script(Op::SetDeviceConfig, ok());
        const QByteArray rec = pattern(TcpIpRecord::Size, 81);
        QVERIFY(c->SaveNetwork(rec.constData()));
        m_fake->clearCalls();
        QByteArray shown(TcpIpRecord::Size, '\0');
        QVERIFY(c->ReadNetwork(shown.data(), false));
        QCOMPARE(m_fake->calls().size(), 0);
        QCOMPARE(shown, rec);
    }

    void saveRecordPlan_data()
    {
        QTest::addColumn<int>("result");
        QTest::newRow("accepted") << 1;
        QTest::newRow("refused") << 0;
    }
    // The plan goes out as a single block, so there is no partly written case: result 1 caches the
    // new record, and result 0 keeps the one from the priming read.
    void saveRecordPlan()
    {
        QFETCH(int, result);
        DeviceClient* c = loggedIn();
        QVERIFY(c);
        scriptAllPages(1);
        QByteArray old(RecordPlanRecord::Size, '\0');
        QVERIFY(c->ReadRecordPlan(old.data(), true));
        m_fake->script(Op::SetDeviceConfig, B::CmdRecordPlan, ok(QByteArray(), result));
        m_fake->clearCalls();
        const QByteArray rec = pattern(RecordPlanRecord::Size, 82);
        QCOMPARE(c->SaveRecordPlan(rec.constData()), result != 0);
        QCOMPARE(c->GetError(1), result ? 0 : 1);
        QCOMPARE(describeAll(m_fake->calls()), QStringList({"SetDeviceConfig 42 5 -1 37888 3000"}));
        // Only the plan block is sent, while the cache check below compares the whole record,
        // including the bytes outside that block.
        QCOMPARE(m_fake->calls()[0].data, rec.mid(RecordPlanRecord::PlanBlock, RecordPlanRecord::PlanBlockSize));
        m_fake->clearCalls();
        QByteArray shown(RecordPlanRecord::Size, '\0');
        QVERIFY(c->ReadRecordPlan(shown.data(), false));
        QCOMPARE(m_fake->calls().size(), 0);
        QCOMPARE(shown, result ? rec : old);
    }

    // The local flag wins over the network flag. With the network flag alone, main goes first,
    // then sub, then the local block if the local channel count is above zero: a count of 0 gives
    // two calls, a count of 2 gives three. The first refusal ends the sequence, and with neither
    // flag set the save fails without sending anything.
    void saveEncode_data()
    {
        QTest::addColumn<int>("localFlag");
        QTest::addColumn<int>("netFlag");
        QTest::addColumn<int>("localCount");
        QTest::addColumn<int>("mainResult");
        QTest::addColumn<int>("subResult");
        QTest::addColumn<int>("localResult");
        QTest::addColumn<bool>("expOk");
        QTest::addColumn<QStringList>("expCalls");
        // Both strings describe the same local block; only the last number differs, 5000 when the
        // local flag is set and 3000 when the block follows the network ones.
        const QString local5000 = "SetDeviceConfig 42 3 -1 12288 5000";
        const QString local3000 = "SetDeviceConfig 42 3 -1 12288 3000";
        const QString main = "SetNetEncodeConfig 42 0", sub = "SetNetEncodeConfig 42 1";
        QTest::newRow("local settings") << 1 << 0 << 4 << 1 << 1 << 1 << true << QStringList({local5000});
        QTest::newRow("both flags: local blocks only") << 1 << 1 << 4 << 1 << 1 << 1 << true
                                                      << QStringList({local5000});
        QTest::newRow("local write refused") << 1 << 0 << 4 << 1 << 1 << 0 << false << QStringList({local5000});
        QTest::newRow("network only device") << 0 << 1 << 0 << 1 << 1 << 1 << true << QStringList({main, sub});
        QTest::newRow("network with local channels") << 0 << 1 << 2 << 1 << 1 << 1 << true
                                                    << QStringList({main, sub, local3000});
        QTest::newRow("main refused: stops") << 0 << 1 << 2 << 0 << 1 << 1 << false << QStringList({main});
        QTest::newRow("sub refused: stops") << 0 << 1 << 2 << 1 << 0 << 1 << false << QStringList({main, sub});
        QTest::newRow("local part refused") << 0 << 1 << 2 << 1 << 1 << 0 << false
                                            << QStringList({main, sub, local3000});
        QTest::newRow("neither flag") << 0 << 0 << 4 << 1 << 1 << 1 << false << QStringList();
    }
    void saveEncode()
    {
        QFETCH(int, localFlag);
        QFETCH(int, netFlag);
        QFETCH(int, localCount);
        QFETCH(int, mainResult);
        QFETCH(int, subResult);
        QFETCH(int, localResult);
        QFETCH(bool, expOk);
        QFETCH(QStringList, expCalls);
        DeviceClient* c = loggedIn();
        QVERIFY(c);
        scriptAllPages(1);
        QByteArray old(E::Size, '\0');
        QVERIFY(c->ReadEncode(old.data(), true));

        // The network encode answers are keyed by stream, 0 for main and 1 for sub, so a row can
        // refuse one and accept the other.
        m_fake->script(Op::SetNetEncodeConfig, 0, ok(QByteArray(), mainResult));
        m_fake->script(Op::SetNetEncodeConfig, 1, ok(QByteArray(), subResult));
        m_fake->script(Op::SetDeviceConfig, B::CmdLocalEncode, ok(QByteArray(), localResult));
        m_fake->clearCalls();
        // The pattern fills the entire record, so the flags and the count have to be written after
        // it; in the other order they would be overwritten.
        QByteArray rec = pattern(E::Size, 83);
        putI32(rec, E::LocalSettingsFlag, localFlag);
        putI32(rec, E::NetworkFlag, netFlag);
        putI32(rec, E::ChannelCounts + E::CountsLocal, localCount);
        QCOMPARE(c->SaveEncode(rec.constData()), expOk);
        QCOMPARE(c->GetError(1), expOk ? 0 : 1);
        QCOMPARE(describeAll(m_fake->calls()), expCalls);
        // The order of the calls is already settled, so this loop only matches each payload to its
        // part of the record, by operation first and then by stream. With no calls expected it
        // checks nothing.
        for (const auto& call : m_fake->calls()) {
            if (call.op == Op::SetDeviceConfig)
                QCOMPARE(call.data, rec.mid(E::LocalChannels, E::LocalChannelsSize));
            else if (call.stream == 0)
                QCOMPARE(call.data, rec.mid(E::NetConfigMain, E::NetConfigSize));
            else
                QCOMPARE(call.data, rec.mid(E::NetConfigSub, E::NetConfigSize));
        }
        m_fake->clearCalls();
        QByteArray shown(E::Size, '\0');
        QVERIFY(c->ReadEncode(shown.data(), false));
        QCOMPARE(m_fake->calls().size(), 0);
        QVERIFY(shown == (expOk ? rec : old));
    }

    // The look back after a save asks for the blocks that save wrote and nothing else; the
    // rest of the record stays as saved. A failed look back keeps the saved record cached.
    void readBackAsksOnlyForWhatWasWritten_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<int>("localFlag");
        QTest::addColumn<int>("localCount");
        QTest::addColumn<bool>("readOk");
        QTest::addColumn<QStringList>("expCalls");
        const QString net = "GetDeviceConfig 42 2 -1 1928 3000", dns = "GetDeviceConfig 42 28 -1 288 3000";
        const QString local = "GetDeviceConfig 42 3 -1 12288 3000";
        const QString main = "GetNetEncodeConfig 42 0", sub = "GetNetEncodeConfig 42 1";
        QTest::newRow("TCP/IP") << "network" << 0 << 0 << true << QStringList({net, dns});
        QTest::newRow("TCP/IP, DNS unanswered") << "network" << 0 << 0 << false << QStringList({net, dns});
        QTest::newRow("record plan") << "plan" << 0 << 0 << true << QStringList({"GetDeviceConfig 42 5 -1 37888 3000"});
        QTest::newRow("encode, local settings") << "encode" << 1 << 4 << true << QStringList({local});
        QTest::newRow("encode, network only") << "encode" << 0 << 0 << true << QStringList({main, sub});
        QTest::newRow("encode, network and local") << "encode" << 0 << 2 << true << QStringList({main, sub, local});
        QTest::newRow("encode, sub unanswered") << "encode" << 0 << 2 << false << QStringList({main, sub});
    }
    void readBackAsksOnlyForWhatWasWritten()
    {
        QFETCH(QString, record);
        QFETCH(int, localFlag);
        QFETCH(int, localCount);
        QFETCH(bool, readOk);
        QFETCH(QStringList, expCalls);
        DeviceClient* c = loggedIn();
        QVERIFY(c);
        // Every write is accepted, because the look back needs a saved record to start from.
        m_fake->script(Op::SetDeviceConfig, ok());
        m_fake->script(Op::SetNetEncodeConfig, ok());
        // What the recorder holds: other blocks than those sent.
        const QByteArray netNow = pattern(B::NetworkSize, 90), dnsNow = pattern(B::DnsSize, 91);
        const QByteArray localNow = pattern(B::LocalEncodeSize, 92), planNow = pattern(B::RecordPlanSize, 93);
        const QByteArray mainNow = pattern(B::NetEncodeConfigSize, 94), subNow = pattern(B::NetEncodeConfigSize, 95);
        m_fake->script(Op::GetDeviceConfig, B::CmdNetwork, ok(netNow));
        // Only the DNS answer depends on readOk here; the network block before it is always
        // answered.
        m_fake->script(Op::GetDeviceConfig, B::CmdDns, readOk ? ok(dnsNow) : fail());
        m_fake->script(Op::GetDeviceConfig, B::CmdLocalEncode, ok(localNow));
        m_fake->script(Op::GetDeviceConfig, B::CmdRecordPlan, ok(planNow));
        m_fake->script(Op::GetNetEncodeConfig, 0, ok(mainNow));
        m_fake->script(Op::GetNetEncodeConfig, 1, readOk ? ok(subNow) : fail());

        // Pairs a place in the record with the bytes the device now holds for it; the expected
        // record is built from these pairs.
        struct Block { int offset; QByteArray now; };
        QByteArray saved;
        QList<Block> read;
        // The member pointers let one set of checks serve all three record kinds. Both stay null
        // until a branch below sets them, so a new record kind has to assign both.
        bool (DeviceClient::*readBack)(void*) = nullptr;
        bool (DeviceClient::*load)(void*, bool) = nullptr;
        if (record == "network") {
            saved = pattern(TcpIpRecord::Size, 96);
            QVERIFY(c->SaveNetwork(saved.constData()));
            read = {{TcpIpRecord::NetworkBlock, netNow}, {TcpIpRecord::DnsBlock, dnsNow}};
            readBack = &DeviceClient::ReadBackNetwork;
            load = &DeviceClient::ReadNetwork;
        } else if (record == "plan") {
            saved = pattern(RecordPlanRecord::Size, 97);
            // The expected record differs from the saved one only in the plan block, so the
            // channel count must already be the client's own instead of pattern bytes.
            putI32(saved, RecordPlanRecord::ChannelCount, c->ChannelCount());
            QVERIFY(c->SaveRecordPlan(saved.constData()));
            read = {{RecordPlanRecord::PlanBlock, planNow}};
            readBack = &DeviceClient::ReadBackRecordPlan;
            load = &DeviceClient::ReadRecordPlan;
        } else {
            saved = pattern(E::Size, 98);
            putI32(saved, E::LocalSettingsFlag, localFlag);
            // Exactly one of the two flags is set: a local flag of 1 gives a network flag of 0,
            // and a local flag of 0 gives 1.
            putI32(saved, E::NetworkFlag, localFlag ? 0 : 1);
            putI32(saved, E::ChannelCounts + E::CountsLocal, localCount);
            QVERIFY(c->SaveEncode(saved.constData()));
            // Mirrors which blocks the save wrote. Local flag 0 with count 2 lists main, sub and
            // local; count 0 lists main and sub; local flag 1 lists the local block alone.
            if (!localFlag)
                read = {{E::NetConfigMain, mainNow}, {E::NetConfigSub, subNow}};
            if (localFlag || localCount >= 1)
                read.append({E::LocalChannels, localNow});
            readBack = &DeviceClient::ReadBackEncode;
            load = &DeviceClient::ReadEncode;
        }
        m_fake->clearCalls();
        QByteArray back(saved.size(), '\0');
        QCOMPARE((c->*readBack)(back.data()), readOk);
        QCOMPARE(c->GetError(1), readOk ? 0 : 1);
        QCOMPARE(describeAll(m_fake->calls()), expCalls);
        verifyReadBuffersZeroed();

        // Starts from the saved record and lays the device's blocks over it. Each replacement is
        // as long as what it replaces, so the record keeps its size and later offsets stay valid.
        QByteArray expected = saved;
        for (const Block& b : read)
            expected.replace(b.offset, b.now.size(), b.now);
        m_fake->clearCalls();
        QByteArray cached(saved.size(), '\0');
        QVERIFY((c->*load)(cached.data(), false));
        QCOMPARE(m_fake->calls().size(), 0);
        if (readOk) {
            QVERIFY(back == expected);
            QVERIFY(cached == expected);
        } else {
            // A failed look back hands out nothing, not even the block that was answered: the
            // caller's buffer is still all zeros.
            QVERIFY(back == QByteArray(saved.size(), '\0'));
            QVERIFY(cached == saved);
        }
    }

    // Without a saved record to start from, the look back is a whole read.
    void readBackWithoutASavedRecordReadsItWhole()
    {
        DeviceClient* c = loggedIn();
        QVERIFY(c);
        scriptAllPages(1);
        QByteArray back(TcpIpRecord::Size, '\0');
        QVERIFY(c->ReadBackNetwork(back.data()));
        // The address set query does not appear among the calls of a look back after a save, so
        // seeing it once shows that the whole record was read.
        QCOMPARE(m_fake->count(Op::QueryAddressSets), 1);
        QCOMPARE(back.mid(TcpIpRecord::NetworkBlock, B::NetworkSize), pattern(B::NetworkSize, 11));
    }

    // Target 0 sends control command 2 and target 1 sends 103; any other target is refused before
    // a call. The last error is asked for only when operation 0 on the second list is answered
    // with 0: error 2 then counts as success and 3 as failure. The first list fails on a 0 result
    // even with error 2 pending.
    void runDiskCommand_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("lastError");
        QTest::addColumn<bool>("expOk");
        QTest::addColumn<QStringList>("expCalls");
        const QString local = "ControlDevice 42 2 50000", net = "ControlDevice 42 103 50000";
        QTest::newRow("first list") << 0 << 1 << 1 << 0 << true << QStringList({local});
        QTest::newRow("first list refused, even in progress") << 0 << 0 << 0 << 2 << false << QStringList({local});
        QTest::newRow("second list") << 1 << 2 << 1 << 0 << true << QStringList({net});
        QTest::newRow("second list format in progress") << 1 << 0 << 0 << 2 << true
                                                        << QStringList({net, "GetSdkLastError"});
        QTest::newRow("second list format timed out") << 1 << 0 << 0 << 3 << false
                                                      << QStringList({net, "GetSdkLastError"});
        QTest::newRow("second list read-only refused") << 1 << 2 << 0 << 2 << false << QStringList({net});
        QTest::newRow("unknown list") << 2 << 0 << 1 << 0 << false << QStringList();
        QTest::newRow("negative list") << -1 << 0 << 1 << 0 << false << QStringList();
    }
    void runDiskCommand()
    {
        QFETCH(int, target);
        QFETCH(int, operation);
        QFETCH(int, result);
        QFETCH(int, lastError);
        QFETCH(bool, expOk);
        QFETCH(QStringList, expCalls);
        DeviceClient* c = loggedIn();
        QVERIFY(c);
        scriptAllPages(1);
        QByteArray cached(StorageRecord::Size, '\0');
        // The disk lists must be cached first; otherwise the load at the end would query them
        // whether or not the command had dropped the cache.
        QVERIFY(c->ReadStorage(cached.data(), true));

        Reply r = ok(QByteArray(), result);
        // The error code travels with the reply, so a row can pair a refusal with a given last
        // error.
        r.lastError = lastError;
        m_fake->script(Op::ControlDevice, r);
        m_fake->clearCalls();
        // Starts from the cached record and changes only the command fields. The payload check
        // below then shows that they go out unchanged, including the value in Command.
        QByteArray rec = cached;
        putI32(rec, StorageRecord::TargetList, target);
        putI32(rec, StorageRecord::Command, 0x11223344);
        putI32(rec, StorageRecord::CommandDisk, 3);
        putI32(rec, StorageRecord::CommandOperation, operation);
        QCOMPARE(c->RunDiskCommand(rec.constData()), expOk);
        QCOMPARE(c->GetError(1), expOk ? 0 : 1);
        // Only a format the recorder goes on with after its answer runs on.
        QCOMPARE(c->DiskCommandRunsOn(), expOk && lastError == 2 && result == 0);
        QCOMPARE(describeAll(m_fake->calls()), expCalls);
        // Rows with an unknown list have no call to index. In the others the command is call 0,
        // and any GetSdkLastError comes after it.
        if (!expCalls.isEmpty())
            QCOMPARE(m_fake->calls()[0].data, rec.mid(StorageRecord::Command, B::DiskCommandSize));

        // Once a command went out, whatever its answer, the next load without refresh asks the
        // device for the lists it has now; a command never sent leaves the cache as it was.
        const QByteArray firstNow = pattern(B::DiskListSize, 90);
        const QByteArray secondNow = pattern(B::DiskListSize, 91);
        m_fake->script(Op::QueryDeviceState, B::QueryDisks, ok(firstNow));
        m_fake->script(Op::QueryDeviceState, B::QueryNetDisks, ok(secondNow));
        m_fake->clearCalls();
        QByteArray shown(StorageRecord::Size, '\0');
        QVERIFY(c->ReadStorage(shown.data(), false));
        // Nothing was sent for targets 2 and -1, so the old record has to come back without a
        // call, and the checks for a fresh read do not apply.
        if (expCalls.isEmpty()) {
            QCOMPARE(m_fake->calls().size(), 0);
            QCOMPARE(shown, cached);
            return;
        }
        // Both lists are queried again, whichever one the command was aimed at, and a refused
        // command causes this just as an accepted one does.
        QCOMPARE(describeAll(m_fake->calls()),
                 QStringList({"QueryDeviceState 42 4 3076 5000", "QueryDeviceState 42 10 3076 5000"}));
        QCOMPARE(shown.mid(StorageRecord::FirstList + StorageRecord::ListBlock, B::DiskListSize), firstNow);
        QCOMPARE(shown.mid(StorageRecord::SecondList + StorageRecord::ListBlock, B::DiskListSize), secondNow);
        // That read is the cache again.
        m_fake->clearCalls();
        QByteArray again(StorageRecord::Size, '\0');
        // Dropping the cache has to work once only: if the mark stayed set, this load would query
        // the device a second time.
        QVERIFY(c->ReadStorage(again.data(), false));
        QCOMPARE(m_fake->calls().size(), 0);
        QCOMPARE(again, shown);
    }
};

// Supplies main() with a core application and no GUI. The moc include after it is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDeviceClientWrite)
#include "tst_deviceclientwrite.moc"
