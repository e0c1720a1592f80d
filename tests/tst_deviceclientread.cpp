// DeviceClient against the scripted fake library: the calls each page's read makes, the
// records it builds from the blocks, failed reads, and the record caches.
#include "client/DeviceClient.h"
#include "records/DeviceBlocks.h"
#include "records/EncodeLayout.h"
#include "records/RecordPlanRecord.h"
#include "records/StorageRecord.h"
#include "records/TcpIpRecord.h"
#include "records/VersionRecord.h"
#include "records/PageRegistry.h"
#include "support/ClientScript.h"

#include <QtTest>

namespace B = DeviceBlocks;
namespace E = EncodeLayout;

// Each read is checked from three sides: the calls made, the zeroed buffers handed to the library,
// and the record, compared with one assembled by hand from the scripted blocks. Blocks are filled
// with patterns under different seeds, so swapped or misplaced blocks show up. Output records
// start as 0xAB bytes, which makes bytes left unwritten on success, or touched on failure,
// visible.
class TestDeviceClientRead : public QObject, public ClientScript
{
    Q_OBJECT

private slots:
    void init() { startFake(); }
    void cleanup() { stopFake(); }

    void readVersion_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<uint>("date");
        QTest::addColumn<QByteArray>("expected");
        // The date packs the year into the upper 16 bits, then a byte each for month and day:
        // 0x07E8 is 2024, 0x0A is 10 and 0x05 is 5. The numbers are printed without leading zeros.
        QTest::newRow("plain") << QByteArray("V4.0.2") << 0x07E80A05u << QByteArray("V4.0.2,Build:2024-10-5");
        QTest::newRow("empty text, no date") << QByteArray() << 0u << QByteArray(",Build:0-0-0");
        QTest::newRow("largest date") << QByteArray("X") << 0xFFFFFFFFu << QByteArray("X,Build:65535-255-255");
        // A text without NUL ends at its field; the result is cut to 127 characters.
        QTest::newRow("text fills its field") << QByteArray(128, 'A') << 0x07E80101u << QByteArray(127, 'A');
        // The limit applies to the joined text: 118 characters plus the 9 of ",Build:20" make 127,
        // so the year breaks off after two digits.
        QTest::newRow("cut in the date") << QByteArray(118, 'B') << 0x07E80C1Fu
                                         << QByteArray(118, 'B') + ",Build:20";
    }
    void readVersion()
    {
        QFETCH(QByteArray, version);
        QFETCH(uint, date);
        QFETCH(QByteArray, expected);
        DeviceClient* c = loggedIn();
        QVERIFY(c);
        // The configuration block supplies the serial number and the information query the version
        // text, so both calls have to succeed for a record.
        scriptVersion(5, version, date);
        QByteArray rec(VersionRecord::Size, char(0xAB));
        QVERIFY(c->ReadVersion(rec.data(), false));
        QCOMPARE(c->GetError(1), 0);
        QCOMPARE(describeAll(m_fake->calls()),
                 QStringList({"GetDeviceConfig 42 1 -1 592 3000", "QueryDeviceState 42 15 1000 3000"}));
        verifyReadBuffersZeroed();

        // Starting from zeros also pins the unused bytes: the space after the version text has to
        // be cleared, not left at 0xAB.
        QByteArray exp(VersionRecord::Size, '\0');
        // As signed bytes, 200 and 250 would turn into -56 and -6, so these values show that the
        // counts are read unsigned.
        putI32(exp, VersionRecord::VideoInputs, 200);
        putI32(exp, VersionRecord::AudioInputs, 3);
        putI32(exp, VersionRecord::AlarmInputs, 250);
        putI32(exp, VersionRecord::AlarmOutputs, 7);
        exp.replace(VersionRecord::Serial, B::DeviceConfig::SerialSize,
                    m_cfg.mid(B::DeviceConfig::SerialOffset, B::DeviceConfig::SerialSize));
        exp.replace(VersionRecord::Version, expected.size(), expected);
        QCOMPARE(rec, exp);
        // The read leaves these three values in the client as well. The network and encode records
        // take theirs from there, so they depend on an earlier version read.
        QCOMPARE(c->AudioInputCount(), 3);
        QCOMPARE(c->NetworkCardCount(), 2);
        QCOMPARE(c->VideoStandard(), 1);
    }

    // Each row breaks one step of a page's read, and the expected calls end at that step, because
    // a later block is not asked for once a needed one has failed. Storage differs: its two lists
    // are independent, so both are asked before the read gives up.
    void readFailures_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("op");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("expCalls");
        const int V = int(Page::Version), N = int(Page::TcpIp), P = int(Page::RecordPlan), S = int(Page::Storage);
        QTest::newRow("version: configuration") << V << int(Op::GetDeviceConfig) << 1
                                                << QStringList({"GetDeviceConfig 42 1 -1 592 3000"});
        QTest::newRow("version: information") << V << int(Op::QueryDeviceState) << 15
                                              << QStringList({"GetDeviceConfig 42 1 -1 592 3000",
                                                              "QueryDeviceState 42 15 1000 3000"});
        QTest::newRow("network: network block") << N << int(Op::GetDeviceConfig) << 2
                                                << QStringList({"GetDeviceConfig 42 2 -1 1928 3000"});
        QTest::newRow("network: DNS block") << N << int(Op::GetDeviceConfig) << 28
                                            << QStringList({"GetDeviceConfig 42 2 -1 1928 3000",
                                                            "GetDeviceConfig 42 28 -1 288 3000"});
        QTest::newRow("record plan") << P << int(Op::GetDeviceConfig) << 5
                                     << QStringList({"GetDeviceConfig 42 5 -1 37888 3000"});
        QTest::newRow("storage: both lists") << S << int(Op::QueryDeviceState) << int(FakeSdk::AnyKey)
                                             << QStringList({"QueryDeviceState 42 4 3076 5000",
                                                             "QueryDeviceState 42 10 3076 5000"});
    }
    void readFailures()
    {
        QFETCH(int, page);
        QFETCH(int, op);
        QFETCH(int, key);
        QFETCH(QStringList, expCalls);
        DeviceClient* c = loggedIn();
        QVERIFY(c);
        // Everything answers at first, and then the reply under test is replaced, so no other step
        // can be the cause of the failure.
        scriptAllPages(1);
        if (key == FakeSdk::AnyKey) {
            m_fake->script(Op(op), B::QueryDisks, fail());
            m_fake->script(Op(op), B::QueryNetDisks, fail());
        } else {
            // The failing reply carries data too. The check for an untouched record shows that
            // none of it leaks through.
            m_fake->script(Op(op), key, fail(KV_ERR_REFUSED, pattern(64, 77)));
        }
        const Page p = Page(page);
        QByteArray rec(recordSize(p), char(0xAB));
        const QByteArray untouched = rec;
        // Refresh is off here and again below. A half-finished read must not leave a cache entry
        // behind, or the second load would succeed without asking the device.
        QVERIFY(!readPage(c, p, rec.data(), false));
        QCOMPARE(c->GetError(1), 1);
        QCOMPARE(rec, untouched);
        QCOMPARE(describeAll(m_fake->calls()), expCalls);

        // Nothing was cached: the next load asks the device again.
        scriptAllPages(1);
        m_fake->clearCalls();
        QVERIFY(readPage(c, p, rec.data(), false));
        QVERIFY(m_fake->calls().size() > 0);
    }

    void cacheRules_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("version") << int(Page::Version);
        QTest::newRow("network") << int(Page::TcpIp);
        QTest::newRow("encode") << int(Page::Encode);
        QTest::newRow("record plan") << int(Page::RecordPlan);
        QTest::newRow("storage") << int(Page::Storage);
    }
    // Walks one page through its cache states: empty, filled, replaced by a refresh, and kept
    // through a failed refresh. The steps build on each other, so their order cannot be changed.
    void cacheRules()
    {
        QFETCH(int, page);
        const Page p = Page(page);
        DeviceClient* c = loggedIn();
        QVERIFY(c);
        const int size = recordSize(p);

        // First load: no cache yet, so the device is asked even without refresh.
        scriptAllPages(1);
        QByteArray first(size, '\0');
        QVERIFY(readPage(c, p, first.data(), false));
        QVERIFY(m_fake->calls().size() > 0);

        // Load without refresh: from the cache, no library call.
        scriptAllPages(2);
        m_fake->clearCalls();
        QByteArray again(size, char(0xAB));
        QVERIFY(readPage(c, p, again.data(), false));
        QCOMPARE(m_fake->calls().size(), 0);
        QCOMPARE(again, first);
        QCOMPARE(c->GetError(1), 0);

        // Refresh: asks the device and replaces the cache.
        QByteArray second(size, '\0');
        QVERIFY(readPage(c, p, second.data(), true));
        QVERIFY(m_fake->calls().size() > 0);
        // Makes sure that the two scripted contents really differ; otherwise the cache checks
        // would prove nothing.
        QVERIFY(second != first);

        // A failed refresh keeps the out buffer and the cache as they were.
        breakPage(p);
        QByteArray failed(size, char(0xAB));
        const QByteArray untouched = failed;
        QVERIFY(!readPage(c, p, failed.data(), true));
        QCOMPARE(failed, untouched);
        QCOMPARE(c->GetError(1), 1);
        m_fake->clearCalls();
        QByteArray cached(size, '\0');
        QVERIFY(readPage(c, p, cached.data(), false));
        QCOMPARE(m_fake->calls().size(), 0);
        // Equal to the second record, not the first: the successful refresh replaced the cache,
        // and the failed one did not remove it.
        QCOMPARE(cached, second);
        // A load served from the cache also resets the operation result, so the 1 of the failed
        // refresh does not linger.
        QCOMPARE(c->GetError(1), 0);
    }

    // The address sets are optional, so the read succeeds with or without them. Their return value
    // goes into the record unchanged: a 5 stays 5 and is not turned into 1.
    void readNetwork_data()
    {
        QTest::addColumn<bool>("versionFirst");
        QTest::addColumn<int>("setsResult");
        QTest::newRow("address sets present") << true << 1;
        QTest::newRow("address sets, other nonzero result") << true << 5;
        QTest::newRow("address sets absent") << true << 0;
        QTest::newRow("before any version read") << false << 1;
    }
    void readNetwork()
    {
        QFETCH(bool, versionFirst);
        QFETCH(int, setsResult);
        DeviceClient* c = loggedIn();
        QVERIFY(c);
        scriptAllPages(1);
        if (versionFirst) {
            // The version read comes first because it stores the card count of 2 in the client.
            // Without it the network record shows 0 cards, but the read still succeeds.
            QByteArray v(VersionRecord::Size, '\0');
            QVERIFY(c->ReadVersion(v.data(), true));
        }
        // A different seed for each block, so a block copied to the wrong place cannot match by
        // chance.
        const QByteArray net = pattern(B::NetworkSize, 30), dns = pattern(B::DnsSize, 31),
                         sets = pattern(B::AddressSetsSize, 32);
        m_fake->script(Op::GetDeviceConfig, B::CmdNetwork, ok(net));
        m_fake->script(Op::GetDeviceConfig, B::CmdDns, ok(dns));
        m_fake->script(Op::QueryAddressSets, ok(sets, setsResult));
        m_fake->clearCalls();

        QByteArray rec(TcpIpRecord::Size, char(0xAB));
        QVERIFY(c->ReadNetwork(rec.data(), true));
        QCOMPARE(describeAll(m_fake->calls()),
                 QStringList({"GetDeviceConfig 42 2 -1 1928 3000", "GetDeviceConfig 42 28 -1 288 3000",
                              "QueryAddressSets 42"}));
        verifyReadBuffersZeroed();

        QByteArray exp(TcpIpRecord::Size, '\0');
        putI32(exp, TcpIpRecord::CardCount, versionFirst ? 2 : 0);
        exp.replace(TcpIpRecord::NetworkBlock, B::NetworkSize, net);
        exp.replace(TcpIpRecord::DnsBlock, B::DnsSize, dns);
        putI32(exp, TcpIpRecord::AddressSetFlag, setsResult);
        // In the row with result 0 the sets are scripted all the same, and the block in the record
        // must remain zero.
        if (setsResult) exp.replace(TcpIpRecord::AddressSetBlock, B::AddressSetsSize, sets);
        QCOMPARE(rec, exp);
    }

    // The rows vary which queries answer and how many local and network channels there are. The
    // channel counts decide which parts are asked for, and a part that is asked for must succeed
    // or the whole read fails. Device type, channel limits, channel counts, encode ability and
    // single ability words may fail without failing the read.
    void readEncode_data()
    {
        QTest::addColumn<int>("typeValid");
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<uint>("flags");
        QTest::addColumn<int>("limitsResult");
        QTest::addColumn<int>("countsResult");
        QTest::addColumn<int>("local");
        QTest::addColumn<int>("net");
        QTest::addColumn<int>("abilityResult");
        QTest::addColumn<int>("failingWord");
        QTest::addColumn<int>("localResult");
        QTest::addColumn<int>("mainCfgResult");
        QTest::addColumn<int>("subCfgResult");
        QTest::addColumn<bool>("expOk");
        QTest::addColumn<QStringList>("expCalls");
        QTest::addColumn<int>("expLocalFlag");
        QTest::addColumn<int>("expNetFlag");
        QTest::addColumn<bool>("expLocalData");

        const QString head = "QueryDeviceType 42";
        const QString limits = "QueryChannelLimits 42";
        const QString counts = "QueryChannelCounts 42";
        const QString model = "QueryDeviceState 42 20 32 1000";
        const QStringList localPart = {"QueryDeviceState 42 17 660 3000", "GetDeviceConfig 42 3 -1 12288 3000"};
        const QStringList netPart = {"GetNetEncodeAbility 42 0", "GetNetEncodeAbility 42 1",
                                     "GetNetEncodeConfig 42 0", "GetNetEncodeConfig 42 1"};
        // Ability words are asked for by channel number, and network channels are numbered after
        // the local ones. With 4 local and 3 network channels, words(4, 3) stands for channels 4,
        // 5 and 6.
        auto words = [](int first, int n) {
            QStringList l;
            for (int i = 0; i < n; ++i) l << QString("QueryNetAbilityWord 42 %1 1").arg(first + i);
            return l;
        };
        const QStringList localOnly = QStringList({head, counts, model}) + localPart;

        QTest::newRow("local only") << 1 << QByteArray("NORMAL") << 0u << 1 << 1 << 4 << 0 << 1 << -1 << 1 << 1 << 1
                                    << true << localOnly << 1 << 0 << true;
        // The reply holds 0 local and 5 network channels, but its result is 0. The numbers are
        // then ignored and the device is read as having local channels alone.
        QTest::newRow("channel counts fail: local only") << 1 << QByteArray("NORMAL") << 0u << 1 << 0 << 0 << 5 << 1
                                                         << -1 << 1 << 1 << 1 << true << localOnly << 1 << 0 << true;
        QTest::newRow("network only") << 1 << QByteArray("NORMAL") << 0u << 1 << 1 << 0 << 2 << 1 << -1 << 1 << 1
                                      << 1 << true << QStringList({head, counts, model}) + netPart + words(0, 2)
                                      << 0 << 1 << false;
        // Both parts are read and stored, yet the local flag is 0. It is set in the rows where
        // local settings come without a network part, so the flag does not say whether local data
        // is present.
        QTest::newRow("local and network") << 1 << QByteArray("NORMAL") << 0u << 1 << 1 << 4 << 3 << 1 << -1 << 1
                                           << 1 << 1 << true << localOnly + netPart + words(4, 3) << 0 << 1 << true;
        // The record has room for 32 network channels. With 8 local and 40 network channels the
        // words for 8 to 39 are asked for, and the last 8 channels are left out.
        QTest::newRow("40 network channels: 32 words") << 1 << QByteArray("NORMAL") << 0u << 1 << 1 << 8 << 40 << 1
                                                       << -1 << 1 << 1 << 1 << true
                                                       << localOnly + netPart + words(8, 32) << 0 << 1 << true;
        // Channel 1 refuses its word. The read goes on to channel 2 and succeeds, and slot 1 of
        // the record stays zero.
        QTest::newRow("refused ability word stays zero") << 1 << QByteArray("NORMAL") << 0u << 1 << 1 << 0 << 3
                                                         << 1 << 1 << 1 << 1 << 1 << true
                                                         << QStringList({head, counts, model}) + netPart + words(0, 3)
                                                         << 0 << 1 << false;
        // The limits are asked for under three conditions together: the device type is valid, the
        // mode text is exactly "CHANNEL", and bit 0x200 is set in the flags. Three of the later
        // rows remove one condition each.
        QTest::newRow("per-channel limits") << 1 << QByteArray("CHANNEL") << 0x200u << 1 << 1 << 4 << 0 << 1 << -1
                                            << 1 << 1 << 1 << true
                                            << QStringList({head, limits, counts, model}) + localPart << 1 << 0
                                            << true;
        // The condition is met but the query fails, so the record marks the limits as invalid and
        // the read still succeeds.
        QTest::newRow("limits query fails") << 1 << QByteArray("CHANNEL") << 0xFFFFFFFFu << 0 << 1 << 4 << 0 << 1
                                            << -1 << 1 << 1 << 1 << true
                                            << QStringList({head, limits, counts, model}) + localPart << 1 << 0
                                            << true;
        QTest::newRow("CHANNEL with more characters") << 1 << QByteArray("CHANNEL2") << 0x200u << 1 << 1 << 4 << 0
                                                      << 1 << -1 << 1 << 1 << 1 << true << localOnly << 1 << 0
                                                      << true;
        // 0xFFFFFDFF has every bit set except 0x200, so no other bit can stand in for it.
        QTest::newRow("CHANNEL without the limits bit") << 1 << QByteArray("CHANNEL") << 0xFFFFFDFFu << 1 << 1 << 4
                                                        << 0 << 1 << -1 << 1 << 1 << 1 << true << localOnly << 1
                                                        << 0 << true;
        QTest::newRow("device type fails") << 0 << QByteArray("CHANNEL") << 0x200u << 1 << 1 << 4 << 0 << 1 << -1
                                           << 1 << 1 << 1 << true << localOnly << 1 << 0 << true;
        QTest::newRow("no encode ability") << 1 << QByteArray("NORMAL") << 0u << 1 << 1 << 4 << 0 << 0 << -1 << 1
                                           << 1 << 1 << true << localOnly << 1 << 0 << true;
        // With neither local nor network channels there is nothing to read, which counts as a
        // failure. This differs from a failed count query, where local channels are assumed.
        QTest::newRow("no channels at all") << 1 << QByteArray("NORMAL") << 0u << 1 << 1 << 0 << 0 << 1 << -1 << 1
                                            << 1 << 1 << false << QStringList({head, counts, model}) << 0 << 0
                                            << false;
        // Counts below zero are treated like zero and start no loop over channels.
        QTest::newRow("negative counts") << 1 << QByteArray("NORMAL") << 0u << 1 << 1 << -1 << -3 << 1 << -1 << 1
                                         << 1 << 1 << false << QStringList({head, counts, model}) << 0 << 0 << false;
        QTest::newRow("local blocks fail") << 1 << QByteArray("NORMAL") << 0u << 1 << 1 << 4 << 0 << 1 << -1 << 0
                                           << 1 << 1 << false << localOnly << 0 << 0 << false;
        // Main and sub configurations are both required. The ability words are still asked for
        // after one of them has failed, so the call list is as long as in a successful read.
        QTest::newRow("network sub config fails") << 1 << QByteArray("NORMAL") << 0u << 1 << 1 << 0 << 2 << 1 << -1
                                                  << 1 << 1 << 0 << false
                                                  << QStringList({head, counts, model}) + netPart + words(0, 2) << 0
                                                  << 0 << false;
        QTest::newRow("network main config fails") << 1 << QByteArray("NORMAL") << 0u << 1 << 1 << 0 << 2 << 1
                                                   << -1 << 1 << 0 << 1 << false
                                                   << QStringList({head, counts, model}) + netPart + words(0, 2)
                                                   << 0 << 0 << false;
        // A working network part does not make up for a failed local one. All the calls are still
        // made, but the result is a failure and the record is not touched.
        QTest::newRow("local part fails beside network") << 1 << QByteArray("NORMAL") << 0u << 1 << 1 << 4 << 2 << 1
                                                         << -1 << 0 << 1 << 1 << false
                                                         << localOnly + netPart + words(4, 2) << 0 << 0 << false;
    }
    void readEncode()
    {
        QFETCH(int, typeValid);
        QFETCH(QByteArray, mode);
        QFETCH(uint, flags);
        QFETCH(int, limitsResult);
        QFETCH(int, countsResult);
        QFETCH(int, local);
        QFETCH(int, net);
        QFETCH(int, abilityResult);
        QFETCH(int, failingWord);
        QFETCH(int, localResult);
        QFETCH(int, mainCfgResult);
        QFETCH(int, subCfgResult);
        QFETCH(bool, expOk);
        QFETCH(QStringList, expCalls);
        QFETCH(int, expLocalFlag);
        QFETCH(int, expNetFlag);
        QFETCH(bool, expLocalData);

        DeviceClient* c = loggedIn();
        QVERIFY(c);
        scriptVersion(2);
        QByteArray v(VersionRecord::Size, '\0');
        // This read has to come before the encode read, which copies the two values into its own
        // record.
        QVERIFY(c->ReadVersion(v.data(), true)); // audio count 3, video standard 1

        EncodeDevice d;
        d.typeValid = typeValid;
        d.mode = mode;
        d.flags = flags;
        d.limitsResult = limitsResult;
        d.countsResult = countsResult;
        d.local = local;
        d.net = net;
        d.abilityResult = abilityResult;
        d.failingWordChannel = failingWord;
        d.localResult = localResult;
        d.mainCfgResult = mainCfgResult;
        d.subCfgResult = subCfgResult;
        scriptEncode(d, 40);
        // Removes the calls of the version read, so the comparison starts at the first encode
        // call.
        m_fake->clearCalls();

        QByteArray rec(E::Size, char(0xAB));
        const QByteArray untouched = rec;
        QCOMPARE(c->ReadEncode(rec.data(), true), expOk);
        QCOMPARE(describeAll(m_fake->calls()), expCalls);
        verifyReadBuffersZeroed();
        QCOMPARE(c->GetError(1), expOk ? 0 : 1);
        if (!expOk) {
            QCOMPARE(rec, untouched);
            return;
        }

        // Whether the limits were asked for is taken from the expected calls. A row can script a
        // limits result of 1 and still expect 0 in the record, because the query was never made.
        const bool limitsAsked = expCalls.contains("QueryChannelLimits 42");
        QByteArray exp(E::Size, '\0');
        putI32(exp, E::VideoStandard, 1);
        putI32(exp, E::ChannelCount, kChannels);
        putI32(exp, E::AudioCount, 3);
        putI32(exp, E::DeviceTypeValid, typeValid);
        if (typeValid) exp.replace(E::DeviceType, E::DeviceTypeSize, d.devType);
        putI32(exp, E::ChannelLimitsValid, limitsAsked ? limitsResult : 0);
        if (limitsAsked && limitsResult) exp.replace(E::ChannelLimits, E::ChannelLimitsSize, d.limits);
        putI32(exp, E::ChannelCountsValid, countsResult);
        if (countsResult) exp.replace(E::ChannelCounts, E::ChannelCountsSize, d.counts);
        exp.replace(E::ModelText, E::ModelTextSize, d.model);
        putI32(exp, E::LocalSettingsFlag, expLocalFlag);
        putI32(exp, E::NetworkFlag, expNetFlag);
        // Local data is judged apart from the local flag, as a device with both parts has the
        // blocks filled and the flag at 0. The encode ability belongs to the local part and is
        // expected only with it.
        if (expLocalData) {
            putI32(exp, E::EncodeAbilityValid, abilityResult);
            if (abilityResult) exp.replace(E::EncodeAbility, E::EncodeAbilitySize, d.ability);
            exp.replace(E::LocalChannels, E::LocalChannelsSize, d.localBlocks);
        }
        if (expNetFlag) {
            exp.replace(E::NetAbilityMain, E::NetAbilitySize, d.abMain);
            exp.replace(E::NetAbilitySub, E::NetAbilitySize, d.abSub);
            exp.replace(E::NetConfigMain, E::NetConfigSize, d.cfgMain);
            exp.replace(E::NetConfigSub, E::NetConfigSize, d.cfgSub);
            // Words are stored by network index, not by channel number: with 8 local channels,
            // channel 8 goes to slot 0 and channel 39 to slot 31. qMin() applies the same limit as
            // the read.
            for (int i = 0; i < qMin(net, E::MaxNetChannels); ++i) {
                const int32_t ch = local + i;
                // The slot of the refused channel keeps its zeros. A failingWord of -1 matches no
                // channel.
                if (ch == failingWord) continue;
                // Only a section of each word reply belongs in the record, so the expectation cuts
                // it out by offset and size.
                exp.replace(E::NetAbilityWords + i * E::NetAbilityWordSize, E::NetAbilityWordSize,
                            d.word(ch).mid(B::NetAbilityWordOffset, B::NetAbilityWordSize));
            }
        }
        // Compared in pieces of 4096 bytes, so a failure names the region instead of reporting
        // that two large arrays differ. A difference at byte 5000 is reported for the piece
        // starting at 4096.
        for (int off = 0; off < E::Size; off += 4096)
            QVERIFY2(rec.mid(off, 4096) == exp.mid(off, 4096), qPrintable(QString("differs in [%1, +4096)").arg(off)));
    }

    void readRecordPlan()
    {
        DeviceClient* c = loggedIn();
        QVERIFY(c);
        const QByteArray plan = pattern(B::RecordPlanSize, 60);
        m_fake->script(Op::GetDeviceConfig, B::CmdRecordPlan, ok(plan));
        QByteArray rec(RecordPlanRecord::Size, char(0xAB));
        QVERIFY(c->ReadRecordPlan(rec.data(), true));
        QCOMPARE(describeAll(m_fake->calls()), QStringList({"GetDeviceConfig 42 5 -1 37888 3000"}));
        verifyReadBuffersZeroed();
        QByteArray exp(RecordPlanRecord::Size, '\0');
        // The channel count comes from the login, as the single call here fetches nothing but the
        // plan. The plan block follows as the device sent it.
        putI32(exp, RecordPlanRecord::ChannelCount, kChannels);
        exp.replace(RecordPlanRecord::PlanBlock, RecordPlanRecord::PlanBlockSize, plan);
        QCOMPARE(rec, exp);
    }

    // A flat page's block: read whole with its own cache, written whole into that cache.
    void flatPageReadsAndWritesItsBlock()
    {
        DeviceClient* c = loggedIn();
        QVERIFY(c);
        // A made-up page based on the storage entry: its kind is kept, while command and size are
        // replaced by small test values.
        PageInfo page = *PageRegistry::find(PageKind::Storage);
        page.command = 77;
        page.recordSize = 32;
        const QByteArray block = pattern(32, 70);
        m_fake->script(Op::GetDeviceConfig, 77, ok(block));
        QByteArray rec(32, char(0xAB));
        QVERIFY(c->ReadFlat(page, rec.data(), true));
        QCOMPARE(rec, block);
        // This second read asks for no refresh, so the call list still shows a single request.
        QVERIFY(c->ReadFlat(page, rec.data(), false));
        QCOMPARE(describeAll(m_fake->calls()), QStringList({"GetDeviceConfig 42 77 -1 32 3000"}));
        verifyReadBuffersZeroed();

        m_fake->clearCalls();
        m_fake->script(Op::SetDeviceConfig, 77, ok(QByteArray()));
        const QByteArray saved = pattern(32, 71);
        QVERIFY(c->SaveFlat(page, saved.constData()));
        QCOMPARE(describeAll(m_fake->calls()), QStringList({"SetDeviceConfig 42 77 -1 32 3000"}));
        // The fake would still answer with the old block. Getting the saved bytes back shows that
        // the save updated the cache and that this read was served from it.
        QVERIFY(c->ReadFlat(page, rec.data(), false));
        QCOMPARE(rec, saved);

        m_fake->clearCalls();
        // The command and size remain valid and only the kind is None, so the kind alone causes
        // both refusals.
        PageInfo none = page;
        none.kind = PageKind::None;
        QVERIFY(!c->ReadFlat(none, rec.data(), true));
        QVERIFY(!c->SaveFlat(none, saved.constData()));
        QVERIFY(m_fake->calls().isEmpty());
    }

    // One answered list is enough for a successful read, and a failed first query does not stop
    // the second. The read fails only when neither list answers.
    void readStorage_data()
    {
        QTest::addColumn<int>("firstResult");
        QTest::addColumn<int>("secondResult");
        QTest::addColumn<bool>("expOk");
        QTest::newRow("both lists") << 1 << 1 << true;
        QTest::newRow("first fails, second answers") << 0 << 1 << true;
        QTest::newRow("first answers, second fails") << 1 << 0 << true;
        QTest::newRow("result value kept") << 7 << 0 << true;
        QTest::newRow("both fail") << 0 << 0 << false;
    }
    void readStorage()
    {
        QFETCH(int, firstResult);
        QFETCH(int, secondResult);
        QFETCH(bool, expOk);
        DeviceClient* c = loggedIn();
        QVERIFY(c);
        // Failed queries still scribble into their buffers; that must not reach the record.
        const QByteArray first = pattern(B::DiskListSize, 70), second = pattern(B::DiskListSize, 71);
        m_fake->script(Op::QueryDeviceState, B::QueryDisks, ok(first, firstResult));
        m_fake->script(Op::QueryDeviceState, B::QueryNetDisks, ok(second, secondResult));
        QByteArray rec(StorageRecord::Size, char(0xAB));
        const QByteArray untouched = rec;
        QCOMPARE(c->ReadStorage(rec.data(), true), expOk);
        QCOMPARE(describeAll(m_fake->calls()),
                 QStringList({"QueryDeviceState 42 4 3076 5000", "QueryDeviceState 42 10 3076 5000"}));
        verifyReadBuffersZeroed();
        if (!expOk) {
            QCOMPARE(rec, untouched);
            return;
        }
        QByteArray exp(StorageRecord::Size, '\0');
        // The answered field holds the query's own result, such as 7, rather than a plain yes or
        // no. A list that failed keeps 0 there and an empty block.
        putI32(exp, StorageRecord::FirstList + StorageRecord::ListAnswered, firstResult);
        if (firstResult) exp.replace(StorageRecord::FirstList + StorageRecord::ListBlock, B::DiskListSize, first);
        putI32(exp, StorageRecord::SecondList + StorageRecord::ListAnswered, secondResult);
        if (secondResult) exp.replace(StorageRecord::SecondList + StorageRecord::ListBlock, B::DiskListSize, second);
        QCOMPARE(rec, exp);
        // The target list is the last 16 bytes of the record. A read leaves it zero, so a freshly
        // loaded page has no target in it.
        QCOMPARE(rec.mid(StorageRecord::TargetList), QByteArray(16, '\0'));
    }
};

// Nothing here needs a window, so the test runs with the core event loop alone. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDeviceClientRead)
#include "tst_deviceclientread.moc"
