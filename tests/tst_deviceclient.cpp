// DeviceClient against the scripted fake library: the calls it makes, the records it builds,
// its caches and its error codes.
#include "client/DeviceBlocks.h"
#include "client/DeviceClient.h"
#include "client/RecordBytes.h"
#include "pages/TcpIpRecord.h"
#include "pages/VersionRecord.h"
#include "pages/encode/EncodeLayout.h"
#include "pages/recordplan/RecordPlanRecord.h"
#include "pages/storage/StorageRecord.h"
#include "support/FakeSdk.h"

#include <QtTest>
#include <memory>

namespace B = DeviceBlocks;
namespace RB = RecordBytes;
namespace E = EncodeLayout;
using Op = FakeSdk::Op;
using Reply = FakeSdk::Reply;

namespace {

// The handle also stands as a literal 42 in the expected call texts, such as "LogoutDevice 42", so
// the two have to be changed together.
constexpr int32_t kHandle = 42;
constexpr int kChannels = 12; // LoginInfo channel byte of the scripted login

// Selects a page in the data-driven tests. It travels through the test tables as an int and is
// cast back in the test body.
enum class Page { Version, Network, Encode, Plan, Storage };

// The switch has no default, so a compiler can warn when a new page is left out. The 0 after it is
// reached only by a value outside the enum.
int recordSize(Page p)
{
    switch (p) {
    case Page::Version: return VersionRecord::Size;
    case Page::Network: return TcpIpRecord::Size;
    case Page::Encode: return E::Size;
    case Page::Plan: return RecordPlanRecord::Size;
    case Page::Storage: return StorageRecord::Size;
    }
    return 0;
}

// The single way the shared tests reach the five read methods. The buffer must hold recordSize(p)
// bytes, and refresh decides whether a cached record may answer.
bool readPage(DeviceClient* c, Page p, void* out, bool refresh)
{
    switch (p) {
    case Page::Version: return c->ReadVersion(out, refresh);
    case Page::Network: return c->ReadNetwork(out, refresh);
    case Page::Encode: return c->ReadEncode(out, refresh);
    case Page::Plan: return c->ReadRecordPlan(out, refresh);
    case Page::Storage: return c->ReadStorage(out, refresh);
    }
    return false;
}

// Never zero, and different for every seed, so copied and zeroed areas stand apart.
QByteArray pattern(int size, int seed)
{
    // Each byte lies between 1 and 251. For seed 1 the first bytes are 37, 168 and 48: 0 + 29 + 7
    // gives 36, plus 1; 131 + 36 gives 167, plus 1; 262 + 36 is 298, which leaves 47, plus 1. Two
    // seeds give the same bytes only when they differ by a multiple of 251.
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i) b[i] = char((i * 131 + seed * 29 + 7) % 251 + 1);
    return b;
}

// data() detaches a shared QByteArray before the write, so a copy taken earlier keeps its old
// bytes.
void putI32(QByteArray& b, int off, int32_t v) { RB::setI32(b.data(), b.size(), off, v); }
void putU32(QByteArray& b, int off, uint32_t v) { RB::setU32(b.data(), b.size(), off, v); }
void putU8(QByteArray& b, int off, uint8_t v) { RB::setU8(b.data(), b.size(), off, v); }

// Despite its name this also scripts failures: with result 0 the reply fails but still carries a
// block. The read tests use that to check that the data of a refused query is not taken over.
Reply ok(const QByteArray& block = QByteArray(), int32_t result = 1)
{
    Reply r;
    r.result = result;
    r.block = block;
    return r;
}
// Sets the library's last error along with result 0. A block can be added for calls that fill
// their buffer although they fail.
Reply fail(int32_t lastError = KV_ERR_REFUSED, const QByteArray& block = QByteArray())
{
    Reply r;
    r.result = 0;
    r.lastError = lastError;
    r.block = block;
    return r;
}

// Turns a call into one line that the tests compare with literal texts, so a change in the order
// of fields breaks every expected list using that operation. A read of command 1 on handle 42,
// channel -1, with 592 bytes and 3000 ms becomes "GetDeviceConfig 42 1 -1 592 3000". Buffer
// contents are left out and checked separately through Call::data.
QString describe(const FakeSdk::Call& c)
{
    const QString n = FakeSdk::opName(c.op);
    switch (c.op) {
    case Op::InitSdk: return QStringLiteral("%1 %2 %3").arg(n).arg(c.reserved).arg(c.reserved2);
    case Op::LoginDevice:
        // A null user pointer prints as <null>, apart from an empty name, because the login on
        // port 1 is expected to pass no user at all. The two-text form of arg fills both places in
        // one pass, so a percent sign in the first text cannot disturb the second.
        return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
            .arg(n, QString::fromLatin1(c.address))
            .arg(c.port)
            .arg(c.userNull ? QStringLiteral("<null>") : QString::fromLatin1(c.user), QString::fromLatin1(c.password))
            .arg(c.mode)
            .arg(c.reserved);
    case Op::GetDeviceConfig:
    case Op::SetDeviceConfig:
        return QStringLiteral("%1 %2 %3 %4 %5 %6").arg(n).arg(c.handle).arg(c.number).arg(c.channel).arg(c.size).arg(c.timeout);
    case Op::QueryDeviceState:
        return QStringLiteral("%1 %2 %3 %4 %5").arg(n).arg(c.handle).arg(c.number).arg(c.size).arg(c.timeout);
    case Op::ControlDevice: return QStringLiteral("%1 %2 %3 %4").arg(n).arg(c.handle).arg(c.number).arg(c.timeout);
    case Op::GetNetEncodeAbility:
    case Op::GetNetEncodeConfig:
    case Op::SetNetEncodeConfig: return QStringLiteral("%1 %2 %3").arg(n).arg(c.handle).arg(c.stream);
    case Op::QueryNetAbilityWord:
        return QStringLiteral("%1 %2 %3 %4").arg(n).arg(c.handle).arg(c.channel).arg(c.reserved);
    case Op::LogoutDevice:
    case Op::QueryChannelCounts:
    case Op::QueryDeviceType:
    case Op::QueryChannelLimits:
    case Op::QueryAddressSets: return QStringLiteral("%1 %2").arg(n).arg(c.handle);
    default: return n;
    }
}

// Keeps the order in which the calls were made; comparing the result with a list therefore checks
// the sequence and also that nothing extra was called.
QStringList describeAll(const QVector<FakeSdk::Call>& calls)
{
    QStringList out;
    for (const auto& c : calls) out << describe(c);
    return out;
}

// Lists the queries that fill a buffer of the caller. LoginDevice fills one too, but login()
// checks that itself. A new query operation has to be added here, or verifyReadBuffersZeroed
// passes over it without a word.
bool isReadOp(Op op)
{
    switch (op) {
    case Op::GetDeviceConfig: case Op::QueryDeviceState: case Op::QueryChannelCounts: case Op::QueryDeviceType:
    case Op::QueryChannelLimits: case Op::QueryAddressSets: case Op::GetNetEncodeAbility:
    case Op::GetNetEncodeConfig: case Op::QueryNetAbilityWord: return true;
    default: return false;
    }
}

// Blocks of a scripted encode device.
struct EncodeDevice {
    // The defaults describe a device with four local channels, no network channels and every query
    // answered. A test changes the fields it needs and then calls scriptEncode, which reads them
    // only at that moment.
    int32_t typeValid = 1;
    QByteArray mode = "NORMAL";
    uint32_t flags = 0;
    int32_t limitsResult = 1;
    int32_t countsResult = 1;
    int32_t local = 4;
    int32_t net = 0;
    int32_t abilityResult = 1;
    // Channel numbers start at 0, so -1 makes no ability word fail.
    int32_t failingWordChannel = -1;
    int32_t localResult = 1, mainCfgResult = 1, subCfgResult = 1;

    // Empty until scriptEncode fills them. They stay in the struct afterwards so that readEncode
    // can build its expected record from the same bytes.
    QByteArray devType, limits, counts, model, ability, localBlocks, abMain, abSub, cfgMain, cfgSub;
    // The bytes depend on the device's channel number, so a word stored in the slot of a
    // neighbouring channel shows up as a difference.
    QByteArray word(int32_t channel) const { return pattern(B::NetAbilityBlockSize, 500 + channel); }
};

} // namespace

class TestDeviceClient : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeSdk> m_fake;
    // Kept after scripting because readVersion takes the expected serial bytes from m_cfg.
    QByteArray m_cfg, m_info; // scripted version blocks

    // Gives a client that is logged in with kHandle, or null if the login failed. The calls made
    // so far are cleared, so the expected lists of the tests begin after InitSdk,
    // SetMessageCallback and LoginDevice. The LoginInfo block is zero but for the channel byte,
    // and the login reply stays scripted for later attempts.
    DeviceClient* loggedIn()
    {
        QByteArray info(KV_LOGININFO_SIZE, '\0');
        putU8(info, KV_LOGININFO_CHANNELS_OFFSET, kChannels);
        m_fake->script(Op::LoginDevice, ok(info, kHandle));
        DeviceClient* c = DeviceClient::Instance();
        c->SetLoginParams("192.0.2.10", 8000, "admin", "secret");
        if (!c->Login()) return nullptr;
        m_fake->clearCalls();
        return c;
    }

    // Places known values in two blocks of pattern bytes, so a field read from a wrong offset
    // gives a wrong number. The counts 200 and 250 do not fit a signed byte and would turn
    // negative if read as one. In the default date the upper 16 bits, 0x07E8, are the year 2024,
    // then 0x0A is month 10 and 0x05 is day 5.
    void scriptVersion(int seed, const QByteArray& version = "V4.0.2", uint32_t date = 0x07E80A05u)
    {
        m_cfg = pattern(B::DeviceConfigSize, seed);
        putU8(m_cfg, B::DeviceConfig::VideoInputs, 200);
        putU8(m_cfg, B::DeviceConfig::AudioInputs, 3);
        putU8(m_cfg, B::DeviceConfig::AlarmInputs, 250);
        putU8(m_cfg, B::DeviceConfig::AlarmOutputs, 7);
        putU8(m_cfg, B::DeviceConfig::NetworkCards, 2);
        putU8(m_cfg, B::DeviceConfig::VideoStandard, 1);
        m_info = pattern(B::DeviceInfoSize, seed + 1);
        // The field is cleared first so that a short text ends in NUL and not in pattern bytes.
        // Both replacements put in as many bytes as they take out, which keeps the later offsets
        // in place. A text as long as the field leaves no NUL at all.
        m_info.replace(B::DeviceInfo::VersionOffset, B::DeviceInfo::VersionSize, QByteArray(B::DeviceInfo::VersionSize, '\0'));
        m_info.replace(B::DeviceInfo::VersionOffset, version.size(), version);
        putU32(m_info, B::DeviceInfo::BuildDate, date);
        m_fake->script(Op::GetDeviceConfig, B::CmdDeviceConfig, ok(m_cfg));
        m_fake->script(Op::QueryDeviceState, B::QueryDeviceInfo, ok(m_info));
    }

    // Takes the device by reference because it fills the blocks as well as scripting them. The ten
    // blocks use the seeds from seed to seed + 9, so mixing up two of them, such as the main and
    // the sub stream, cannot go unnoticed.
    void scriptEncode(EncodeDevice& d, int seed)
    {
        d.devType = pattern(B::DeviceTypeSize, seed);
        // Cleared before the text goes in, since the client compares the mode as a whole text and
        // leftover pattern bytes would become part of it.
        d.devType.replace(E::DevModeText, E::DevModeTextSize, QByteArray(E::DevModeTextSize, '\0'));
        d.devType.replace(E::DevModeText, d.mode.size(), d.mode);
        putU32(d.devType, E::DevFlags, d.flags);
        d.limits = pattern(B::ChannelLimitsSize, seed + 1);
        d.counts = pattern(B::ChannelCountsSize, seed + 2);
        putI32(d.counts, E::CountsLocal, d.local);
        putI32(d.counts, E::CountsNetwork, d.net);
        d.model = pattern(B::ModelTextSize, seed + 3);
        d.ability = pattern(B::EncodeAbilitySize, seed + 4);
        d.localBlocks = pattern(B::LocalEncodeSize, seed + 5);
        d.abMain = pattern(B::NetEncodeAbilitySize, seed + 6);
        d.abSub = pattern(B::NetEncodeAbilitySize, seed + 7);
        d.cfgMain = pattern(B::NetEncodeConfigSize, seed + 8);
        d.cfgSub = pattern(B::NetEncodeConfigSize, seed + 9);
        // The result fields go into the replies separately from the blocks. A query scripted with
        // result 0 still offers its data, so a client that ignored the result would put wrong
        // bytes into the record.
        m_fake->script(Op::QueryDeviceType, ok(d.devType, d.typeValid));
        m_fake->script(Op::QueryChannelLimits, ok(d.limits, d.limitsResult));
        m_fake->script(Op::QueryChannelCounts, ok(d.counts, d.countsResult));
        // The model text's result is ignored: scripted as a failure that still fills the block.
        m_fake->script(Op::QueryDeviceState, B::QueryModelText, fail(KV_ERR_UNSUPPORTED, d.model));
        m_fake->script(Op::QueryDeviceState, B::QueryEncodeAbility, ok(d.ability, d.abilityResult));
        m_fake->script(Op::GetDeviceConfig, B::CmdLocalEncode, ok(d.localBlocks, d.localResult));
        m_fake->script(Op::GetNetEncodeAbility, 0, ok(d.abMain));
        m_fake->script(Op::GetNetEncodeAbility, 1, fail(KV_ERR_UNSUPPORTED, d.abSub)); // result ignored
        m_fake->script(Op::GetNetEncodeConfig, 0, ok(d.cfgMain, d.mainCfgResult));
        m_fake->script(Op::GetNetEncodeConfig, 1, ok(d.cfgSub, d.subCfgResult));
        // Eighty channels are more than the tests ask for. The highest is 39, in the row with 8
        // local and 40 network channels, so a request past the limit of 32 words would be answered
        // and then stand out in the call list.
        for (int32_t ch = 0; ch < 80; ++ch)
            m_fake->script(Op::QueryNetAbilityWord, ch, ok(d.word(ch), ch == d.failingWordChannel ? 0 : 1));
    }

    // Every page's device answering with blocks of the given seed.
    void scriptAllPages(int seed)
    {
        // Within one call the seeds do not overlap: the version takes seed and seed + 1, the other
        // pages seed + 10 to seed + 15, and the encode device seed + 20 to seed + 29. Calling
        // again with another seed gives every page different pattern data, which is how the cache
        // test tells an old record from a new one.
        scriptVersion(seed);
        m_fake->script(Op::GetDeviceConfig, B::CmdNetwork, ok(pattern(B::NetworkSize, seed + 10)));
        m_fake->script(Op::GetDeviceConfig, B::CmdDns, ok(pattern(B::DnsSize, seed + 11)));
        m_fake->script(Op::QueryAddressSets, ok(pattern(B::AddressSetsSize, seed + 12)));
        m_fake->script(Op::GetDeviceConfig, B::CmdRecordPlan, ok(pattern(B::RecordPlanSize, seed + 13)));
        m_fake->script(Op::QueryDeviceState, B::QueryDisks, ok(pattern(B::DiskListSize, seed + 14)));
        m_fake->script(Op::QueryDeviceState, B::QueryNetDisks, ok(pattern(B::DiskListSize, seed + 15)));
        EncodeDevice d;
        scriptEncode(d, seed + 20);
    }

    // Makes the page's read fail through one required query.
    void breakPage(Page p)
    {
        switch (p) {
        case Page::Version: m_fake->script(Op::QueryDeviceState, B::QueryDeviceInfo, fail()); break;
        case Page::Network: m_fake->script(Op::GetDeviceConfig, B::CmdNetwork, fail()); break;
        case Page::Encode: m_fake->script(Op::GetDeviceConfig, B::CmdLocalEncode, fail()); break;
        case Page::Plan: m_fake->script(Op::GetDeviceConfig, B::CmdRecordPlan, fail()); break;
        // One disk list that answers is enough for a storage read, so both have to be refused
        // before the page fails.
        case Page::Storage:
            m_fake->script(Op::QueryDeviceState, B::QueryDisks, fail());
            m_fake->script(Op::QueryDeviceState, B::QueryNetDisks, fail());
            break;
        }
    }

    // Call::data of a read holds the buffer as the client handed it in. It must be zero because a
    // device may fill less than the full size, and stale bytes would then pass for settings. A
    // failed check returns from this helper only: the test is marked as failed but its body goes
    // on.
    void verifyReadBuffersZeroed()
    {
        for (const auto& c : m_fake->calls()) {
            if (!isReadOp(c.op)) continue;
            QVERIFY2(!c.nullBuffer, qPrintable(describe(c)));
            QVERIFY2(c.data == QByteArray(c.data.size(), '\0'), qPrintable(describe(c) + " got a dirty buffer"));
            QVERIFY2(!c.nullReturned, qPrintable(describe(c)));
        }
    }

private slots:
    // Runs before each test function and before each data row, so scripts and recorded calls do
    // not carry over. The table is set before a test first calls Instance(), whose constructor
    // already calls the library.
    void init()
    {
        m_fake.reset(new FakeSdk);
        DeviceClient::setSdkApi(m_fake->api());
    }
    // Release() may still log out and clean up the library, so it runs while the fake table is in
    // place and the fake still exists.
    void cleanup()
    {
        DeviceClient::Release();
        DeviceClient::setSdkApi(nullptr);
        m_fake.reset();
    }

    // Only addresses are compared, so no library function runs and no device is needed. An
    // operation added to SdkApi needs a line here as well.
    void libraryTableBindsRealFunctions()
    {
        // Several operations share a signature, so a swapped entry would still compile.
        const SdkApi& t = SdkApi::library();
        QVERIFY(t.InitSdk == &::InitSdk);
        QVERIFY(t.SetMessageCallback == &::SetMessageCallback);
        QVERIFY(t.CleanupSdk == &::CleanupSdk);
        QVERIFY(t.LoginDevice == &::LoginDevice);
        QVERIFY(t.LogoutDevice == &::LogoutDevice);
        QVERIFY(t.GetDeviceConfig == &::GetDeviceConfig);
        QVERIFY(t.SetDeviceConfig == &::SetDeviceConfig);
        QVERIFY(t.QueryDeviceState == &::QueryDeviceState);
        QVERIFY(t.GetSdkLastError == &::GetSdkLastError);
        QVERIFY(t.ControlDevice == &::ControlDevice);
        QVERIFY(t.QueryChannelCounts == &::QueryChannelCounts);
        QVERIFY(t.QueryDeviceType == &::QueryDeviceType);
        QVERIFY(t.QueryChannelLimits == &::QueryChannelLimits);
        QVERIFY(t.QueryAddressSets == &::QueryAddressSets);
        QVERIFY(t.GetNetEncodeAbility == &::GetNetEncodeAbility);
        QVERIFY(t.GetNetEncodeConfig == &::GetNetEncodeConfig);
        QVERIFY(t.QueryNetAbilityWord == &::QueryNetAbilityWord);
        QVERIFY(t.SetNetEncodeConfig == &::SetNetEncodeConfig);
    }

    // Creating the client makes exactly two calls, and both carry the client itself as the user
    // value. That pointer is how a callback from the library finds its way back to the object.
    void construction()
    {
        DeviceClient* c = DeviceClient::Instance();
        QVERIFY(c);
        QCOMPARE(describeAll(m_fake->calls()), QStringList({"InitSdk 0 0", "SetMessageCallback"}));
        const auto calls = m_fake->calls();
        QVERIFY(calls[0].callbackSet);
        QCOMPARE(calls[0].userValue, static_cast<void*>(c));
        QVERIFY(calls[1].callbackSet);
        QCOMPARE(calls[1].userValue, static_cast<void*>(c));
        QCOMPARE(m_fake->fireMessage(0x4000), 0);

        // The state before a login: no handle, port 8000 and counts of 0. Both error kinds start
        // at -1, which differs from 0 for success and from the positive error codes.
        QCOMPARE(c->LoginHandle(), 0);
        QCOMPARE(c->Port(), 8000);
        QCOMPARE(c->GetError(0), -1);
        QCOMPARE(c->GetError(1), -1);
        QCOMPARE(c->ChannelCount(), 0);
        QCOMPARE(c->AudioInputCount(), 0);
        QCOMPARE(c->NetworkCardCount(), 0);
        QCOMPARE(c->VideoStandard(), 0);

        // A second Instance() returns the same object without setting up the library again, so the
        // call count stays at 2.
        QCOMPARE(DeviceClient::Instance(), c);
        QCOMPARE(m_fake->calls().size(), 2);
    }

    void release_data()
    {
        QTest::addColumn<bool>("logIn");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("logged in") << true << QStringList({"LogoutDevice 42", "CleanupSdk"});
        QTest::newRow("never logged in") << false << QStringList({"CleanupSdk"});
    }
    // Checks both halves of a release: the calls on the way out, with a logout only if there is a
    // session, and that the next instance takes over neither the login nor the cache.
    void release()
    {
        QFETCH(bool, logIn);
        QFETCH(QStringList, expected);
        DeviceClient* c = logIn ? loggedIn() : DeviceClient::Instance();
        // Scripted for both rows, because the fresh instance logs in further down even when the
        // row itself started logged out.
        m_fake->script(Op::LoginDevice, ok(QByteArray(), kHandle));
        QVERIFY(c);
        scriptAllPages(1);
        QByteArray rec(VersionRecord::Size, '\0');
        // Fills the version cache of the old instance. Without it the last check could not tell a
        // dropped cache from one that never existed.
        if (logIn) QVERIFY(c->ReadVersion(rec.data(), false));
        m_fake->clearCalls();

        DeviceClient::Release();
        QCOMPARE(describeAll(m_fake->calls()), expected);
        DeviceClient::Release(); // nothing left to release
        QCOMPARE(describeAll(m_fake->calls()), expected);

        // The next instance is fresh: logged out, nothing cached.
        m_fake->clearCalls();
        DeviceClient* fresh = DeviceClient::Instance();
        QVERIFY(fresh);
        QCOMPARE(m_fake->count(Op::InitSdk), 1);
        QCOMPARE(fresh->LoginHandle(), 0);
        QCOMPARE(fresh->GetError(0), -1);
        QCOMPARE(fresh->GetError(1), -1);
        // Asked without refresh, so a cached record left behind would make this succeed.
        QVERIFY(!fresh->ReadVersion(rec.data(), false));
        fresh->SetLoginParams("192.0.2.10", 8000, "admin", "secret");
        QVERIFY(fresh->Login());
        m_fake->clearCalls();
        QVERIFY(fresh->ReadVersion(rec.data(), false));
        // The read again allows the cache, yet the device is asked once, which shows that the new
        // instance started with none.
        QCOMPARE(m_fake->count(Op::GetDeviceConfig), 1);
    }

    // Each row gives what LoginDevice returns and the code it stores. A positive result is a
    // handle and wins over the code. Otherwise a positive code is kept as the login error, and a
    // code of 0 or below becomes 10, so a failed login does not read as error 0.
    void login_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("errorOut");
        QTest::addColumn<bool>("expOk");
        QTest::addColumn<int>("expError");
        QTest::addColumn<int>("expHandle");
        QTest::addColumn<QString>("expCall");
        const QString normal = "LoginDevice 192.0.2.10 8000 admin secret 0 0";
        QTest::newRow("port 8000") << 8000 << 42 << 0 << true << 0 << 42 << normal;
        // Port 1 stands for a different kind of login and is not sent: the call gets port 0, no
        // user and mode 9, while the password stays as given.
        QTest::newRow("port 1: admin mode") << 1 << 42 << 0 << true << 0 << 42
                                            << "LoginDevice 192.0.2.10 0 <null> secret 9 0";
        QTest::newRow("port 37777") << 37777 << 7 << 0 << true << 0 << 7
                                    << "LoginDevice 192.0.2.10 37777 admin secret 0 0";
        // The port is passed as 16 bits: 70000 - 65536 = 4464.
        QTest::newRow("port cut to 16 bits") << 70000 << 7 << 0 << true << 0 << 7
                                             << "LoginDevice 192.0.2.10 4464 admin secret 0 0";
        QTest::newRow("positive result wins over a code") << 8000 << 42 << 4 << true << 0 << 42 << normal;
        QTest::newRow("bad password") << 8000 << 0 << 1 << false << 1 << 0 << normal;
        QTest::newRow("timeout code kept") << 8000 << 0 << 3 << false << 3 << 0 << normal;
        QTest::newRow("failure with code 0") << 8000 << 0 << 0 << false << 10 << 0 << normal;
        // The negative handle is not stored: LoginHandle() stays 0, and the code -7 turns into 10.
        QTest::newRow("failure with negative code") << 8000 << -1 << -7 << false << 10 << 0 << normal;
        QTest::newRow("negative result with code") << 8000 << -1 << 5 << false << 5 << 0 << normal;
    }
    void login()
    {
        QFETCH(int, port);
        QFETCH(int, result);
        QFETCH(int, errorOut);
        QFETCH(bool, expOk);
        QFETCH(int, expError);
        QFETCH(int, expHandle);
        QFETCH(QString, expCall);

        // Pattern bytes around the channel byte make sure that the count comes from that one
        // offset and not from a neighbour. The value 200 would be -56 as a signed byte.
        QByteArray info = pattern(KV_LOGININFO_SIZE, 3);
        putU8(info, KV_LOGININFO_CHANNELS_OFFSET, 200); // read unsigned
        Reply r = ok(info, result);
        r.loginError = errorOut;
        m_fake->script(Op::LoginDevice, r);
        DeviceClient* c = DeviceClient::Instance();
        QVERIFY(c->SetLoginParams("192.0.2.10", port, "admin", "secret"));
        m_fake->clearCalls();

        QCOMPARE(c->Login(), expOk);
        QCOMPARE(describeAll(m_fake->calls()), QStringList({expCall}));
        // Taking the first call is allowed here because the comparison above has already shown
        // that there is exactly one.
        const FakeSdk::Call call = m_fake->calls().first();
        QVERIFY(!call.nullBuffer && !call.nullReturned);
        QCOMPARE(call.data, QByteArray(KV_LOGININFO_SIZE, '\0')); // LoginInfo handed in zeroed
        QCOMPARE(c->GetError(0), expError);
        QCOMPARE(c->LoginHandle(), expHandle);
        // The failing rows fill LoginInfo too, so a count of 0 shows that the block is used only
        // after a successful login.
        QCOMPARE(c->ChannelCount(), expOk ? 200 : 0);
    }

    // A second login while a session exists succeeds at once. Calling the library again would open
    // another session, and the handle of the first would be lost.
    void loginWhenLoggedInMakesNoCall()
    {
        DeviceClient* c = loggedIn();
        QVERIFY(c);
        QVERIFY(c->Login());
        QCOMPARE(m_fake->calls().size(), 0);
        QCOMPARE(c->LoginHandle(), kHandle);
    }

    // The first row has all three texts at their longest accepted length, 127, 31 and 31. Each
    // other row exceeds exactly one limit by one, so a refusal can be put down to that text.
    void loginParams_data()
    {
        QTest::addColumn<int>("addressLen");
        QTest::addColumn<int>("userLen");
        QTest::addColumn<int>("passwordLen");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("at the limits") << 127 << 31 << 31 << true;
        QTest::newRow("address too long") << 128 << 31 << 31 << false;
        QTest::newRow("user too long") << 10 << 32 << 8 << false;
        QTest::newRow("password too long") << 10 << 5 << 32 << false;
    }
    void loginParams()
    {
        QFETCH(int, addressLen);
        QFETCH(int, userLen);
        QFETCH(int, passwordLen);
        QFETCH(bool, accepted);
        const QByteArray address(addressLen, 'a'), user(userLen, 'u'), password(passwordLen, 'p');
        m_fake->script(Op::LoginDevice, ok(QByteArray(), kHandle));
        DeviceClient* c = DeviceClient::Instance();
        m_fake->clearCalls();

        QCOMPARE(c->SetLoginParams(address.constData(), 8000, user.constData(), password.constData()), accepted);
        // Login() has to fail as well after refused parameters. It must neither fall back on
        // earlier values nor send a shortened text.
        QCOMPARE(c->Login(), accepted);
        if (accepted) {
            const auto calls = m_fake->calls(Op::LoginDevice);
            QCOMPARE(calls.size(), 1);
            QCOMPARE(calls[0].address, address);
            QCOMPARE(calls[0].user, user);
            QCOMPARE(calls[0].password, password);
            QCOMPARE(c->GetError(0), 0);
        } else {
            QCOMPARE(m_fake->calls().size(), 0);
            // The refusal is told apart from a device's answer by its own code, since no call was
            // made that could have given one.
            QCOMPARE(c->GetError(0), int(KV_LOGIN_BAD_ARGUMENT));
            QCOMPARE(c->LoginHandle(), 0);
            // Good parameters afterwards make the login work again.
            QVERIFY(c->SetLoginParams("192.0.2.10", 8000, "admin", "secret"));
            QVERIFY(c->Login());
            QCOMPARE(describeAll(m_fake->calls()), QStringList({"LoginDevice 192.0.2.10 8000 admin secret 0 0"}));
        }
    }

    // A null text means empty and does not mean "keep the old value". The name must arrive as an
    // empty string and not as a null pointer, which is the form used by the login on port 1.
    void loginParamsNullTextsClearOldOnes()
    {
        DeviceClient* c = DeviceClient::Instance();
        QVERIFY(c->SetLoginParams("192.0.2.10", 8000, "admin", "secret"));
        QVERIFY(c->SetLoginParams(nullptr, 9000, nullptr, nullptr));
        QCOMPARE(c->Port(), 9000);
        // The login is scripted to fail because only the arguments of the call matter here.
        m_fake->script(Op::LoginDevice, fail());
        m_fake->clearCalls();
        QVERIFY(!c->Login());
        const auto calls = m_fake->calls(Op::LoginDevice);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].address, QByteArray());
        QVERIFY(!calls[0].userNull);
        QCOMPARE(calls[0].user, QByteArray());
        QCOMPARE(calls[0].password, QByteArray());
        QCOMPARE(calls[0].port, uint16_t(9000));
    }

    // Kind 0 can only be reset to -1, whatever value is given, while kind 1 stores the value as it
    // is: 0x100001 comes back as 1048577. Other kinds change neither code.
    void errorCodes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("expLogin");
        QTest::addColumn<int>("expResult");
        // Start: login error 1 (failed login), operation result 1 (failed read).
        QTest::newRow("kind 0 resets, value ignored") << 0 << 5 << -1 << 1;
        QTest::newRow("kind 1 stores the value") << 1 << 0x100001 << 1 << 1048577;
        QTest::newRow("kind 1 back to none") << 1 << -1 << 1 << -1;
        QTest::newRow("other kind does nothing") << 2 << 9 << 1 << 1;
        QTest::newRow("negative kind does nothing") << -1 << 9 << 1 << 1;
    }
    void errorCodes()
    {
        QFETCH(int, kind);
        QFETCH(int, value);
        QFETCH(int, expLogin);
        QFETCH(int, expResult);
        Reply r = fail();
        // The failed login sets the first code to 1, and the read that is refused for want of a
        // session sets the second to 1. Starting both away from -1 makes a reset visible.
        r.loginError = KV_LOGIN_BAD_PASSWORD;
        m_fake->script(Op::LoginDevice, r);
        DeviceClient* c = DeviceClient::Instance();
        c->SetLoginParams("192.0.2.10", 8000, "admin", "secret");
        QVERIFY(!c->Login());
        QByteArray rec(VersionRecord::Size, '\0');
        QVERIFY(!c->ReadVersion(rec.data(), true));
        QCOMPARE(c->GetError(0), 1);
        QCOMPARE(c->GetError(1), 1);

        c->SetError(kind, value);
        QCOMPARE(c->GetError(0), expLogin);
        QCOMPARE(c->GetError(1), expResult);
    }

    // A kind other than 0 and 1 is passed on to the library's last error. Each request makes its
    // own call, so two requests count as two and nothing is remembered in between.
    void getErrorOtherKindAsksLibrary()
    {
        DeviceClient* c = DeviceClient::Instance();
        m_fake->setLastError(KV_ERR_TIMEOUT);
        m_fake->clearCalls();
        QCOMPARE(c->GetError(2), int(KV_ERR_TIMEOUT));
        QCOMPARE(c->GetError(-3), int(KV_ERR_TIMEOUT));
        QCOMPARE(m_fake->count(Op::GetSdkLastError), 2);
        QCOMPARE(m_fake->calls().size(), 2);
    }

    // The library may report a session lost before LoginDevice has returned its handle.
    void disconnectReportedDuringLoginIsKept()
    {
        // Static because the replacement below has to be a plain function pointer, which a lambda
        // becomes only if it captures nothing. Both are set again on each run, as the fake is a
        // new object every time.
        static FakeSdk* fake = nullptr;
        static decltype(SdkApi::LoginDevice) forward = nullptr;
        fake = m_fake.get();
        SdkApi api = *m_fake->api();
        forward = api.LoginDevice;
        api.LoginDevice = [](const char* a, uint16_t p, const char* u, const char* pw, int32_t m, int32_t r,
                             void* info, int32_t* e) -> int32_t {
            // The real reply is fetched first to learn the handle, and the loss is then reported
            // before the handle is returned. At that moment the client does not know yet that the
            // handle will be its own.
            const int32_t handle = forward(a, p, u, pw, m, r, info, e);
            fake->fireDisconnect(handle, true);
            return handle;
        };
        DeviceClient::Release();
        DeviceClient::setSdkApi(&api);
        m_fake->script(Op::LoginDevice, ok(QByteArray(KV_LOGININFO_SIZE, '\0'), kHandle));
        DeviceClient* c = DeviceClient::Instance();
        c->SetLoginParams("192.0.2.10", 8000, "admin", "secret");
        c->Login();
        // The handle that arrives late must not bring the dead session back: the client stays
        // logged out and keeps 255, the code for a lost connection.
        QCOMPARE(c->LoginHandle(), 0);
        QCOMPARE(c->GetError(0), 255);
        // The next attempt logs in for real.
        DeviceClient::setSdkApi(m_fake->api());
    }

    void disconnect()
    {
        DeviceClient* c = loggedIn();
        QVERIFY(c);
        // A callback without a user value concerns no client.
        QVERIFY(m_fake->fireDisconnectWithUser(kHandle, nullptr));
        // Even with the matching handle the session is untouched, because a client is found only
        // through the user value.
        QCOMPARE(c->LoginHandle(), kHandle);
        QCOMPARE(c->GetError(0), 0);

        // With the client as user value the same handle ends the session: it drops to 0 and the
        // login error becomes 255.
        QVERIFY(m_fake->fireDisconnect(kHandle, true));
        QCOMPARE(c->LoginHandle(), 0);
        QCOMPARE(c->GetError(0), 255);

        // All pages could answer now, so the read below fails because of the lost session and not
        // for want of a scripted reply. Refresh is set as well, yet no call goes out.
        scriptAllPages(1);
        QByteArray rec(VersionRecord::Size, '\0');
        QVERIFY(!c->ReadVersion(rec.data(), true));
        QCOMPARE(m_fake->calls().size(), 0);

        // No parameters are set again: the client logs in with those it was given before the loss,
        // and success puts the login error back from 255 to 0.
        QVERIFY(c->Login());
        QCOMPARE(describeAll(m_fake->calls()), QStringList({"LoginDevice 192.0.2.10 8000 admin secret 0 0"}));
        QCOMPARE(c->LoginHandle(), kHandle);
        QCOMPARE(c->GetError(0), 0);
    }

    // The position of a name is the operation number, and it has to match the cases of the switch
    // in refusedWithoutCall(). Every operation is tried twice, once without a session and once
    // with a session but no buffer.
    void refusedWithoutCall_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<bool>("logIn");
        const char* names[] = {"ReadVersion", "ReadNetwork", "ReadEncode", "ReadRecordPlan", "ReadStorage",
                               "SaveNetwork", "SaveEncode", "SaveRecordPlan", "RunDiskCommand"};
        for (int op = 0; op < 9; ++op) {
            QTest::newRow(qPrintable(QString("%1 logged out").arg(names[op]))) << op << false;
            QTest::newRow(qPrintable(QString("%1 null buffer").arg(names[op]))) << op << true;
        }
    }
    void refusedWithoutCall()
    {
        QFETCH(int, operation);
        QFETCH(bool, logIn);
        DeviceClient* c = logIn ? loggedIn() : DeviceClient::Instance();
        QVERIFY(c);
        scriptAllPages(1);
        m_fake->clearCalls();
        // Logged out: a real buffer; logged in: a null one.
        QByteArray buffer = pattern(E::Size, 9);
        // Makes the record one that would be carried out if nothing else were wrong: target 0 is
        // the first disk list, and the flag on the next line gives SaveEncode local blocks to
        // write. The refusal can then come only from the missing session or the null pointer.
        buffer.replace(StorageRecord::TargetList, 4, QByteArray(4, '\0'));
        putI32(buffer, E::LocalSettingsFlag, 1);
        void* out = logIn ? nullptr : buffer.data();
        const QByteArray before = buffer;
        // Starts as true so that an operation number without a case fails the check below.
        bool result = true;
        switch (operation) {
        case 0: result = c->ReadVersion(out, true); break;
        case 1: result = c->ReadNetwork(out, true); break;
        case 2: result = c->ReadEncode(out, true); break;
        case 3: result = c->ReadRecordPlan(out, true); break;
        case 4: result = c->ReadStorage(out, true); break;
        case 5: result = c->SaveNetwork(out); break;
        case 6: result = c->SaveEncode(out); break;
        case 7: result = c->SaveRecordPlan(out); break;
        case 8: result = c->RunDiskCommand(out); break;
        }
        QVERIFY(!result);
        QCOMPARE(m_fake->calls().size(), 0);
        QCOMPARE(c->GetError(1), 1);
        QCOMPARE(buffer, before);
    }

    // The date is unpacked as 16 bits of year, 8 of month and 8 of day, printed without leading
    // zeros. For the cut, 118 letters leave room for 9 more characters within 127, and ",Build:20"
    // fills them exactly.
    void readVersion_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<uint>("date");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("plain") << QByteArray("V4.0.2") << 0x07E80A05u << QByteArray("V4.0.2,Build:2024-10-5");
        QTest::newRow("empty text, no date") << QByteArray() << 0u << QByteArray(",Build:0-0-0");
        QTest::newRow("largest date") << QByteArray("X") << 0xFFFFFFFFu << QByteArray("X,Build:65535-255-255");
        // A text without NUL ends at its field; the result is cut to 127 characters.
        QTest::newRow("text fills its field") << QByteArray(128, 'A') << 0x07E80101u << QByteArray(127, 'A');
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
        scriptVersion(5, version, date);
        // Filled with 0xAB so that a byte the read leaves unwritten shows. The expected record
        // below starts from zeros, so gaps and the space behind the texts must be zero too.
        QByteArray rec(VersionRecord::Size, char(0xAB));
        QVERIFY(c->ReadVersion(rec.data(), false));
        QCOMPARE(c->GetError(1), 0);
        QCOMPARE(describeAll(m_fake->calls()),
                 QStringList({"GetDeviceConfig 42 1 -1 592 3000", "QueryDeviceState 42 15 1000 3000"}));
        verifyReadBuffersZeroed();

        QByteArray exp(VersionRecord::Size, '\0');
        putI32(exp, VersionRecord::VideoInputs, 200);
        putI32(exp, VersionRecord::AudioInputs, 3);
        putI32(exp, VersionRecord::AlarmInputs, 250);
        putI32(exp, VersionRecord::AlarmOutputs, 7);
        // The serial is copied as raw bytes over its whole field, with no stop at a NUL. The
        // pattern contains none, so a shortened copy would differ.
        exp.replace(VersionRecord::Serial, B::DeviceConfig::SerialSize,
                    m_cfg.mid(B::DeviceConfig::SerialOffset, B::DeviceConfig::SerialSize));
        exp.replace(VersionRecord::Version, expected.size(), expected);
        QCOMPARE(rec, exp);
        // A version read also leaves these values in the client. ReadNetwork puts the card count
        // into its own record, and ReadEncode the audio count and the video standard.
        QCOMPARE(c->AudioInputCount(), 3);
        QCOMPARE(c->NetworkCardCount(), 2);
        QCOMPARE(c->VideoStandard(), 1);
    }

    // The key is the command or query number to be refused. The expected calls show where a read
    // stops: a refused version configuration is not followed by the information query, while
    // storage goes on to the second list. The encode page has its own failure rows in
    // readEncode_data().
    void readFailures_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("op");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("expCalls");
        const int V = int(Page::Version), N = int(Page::Network), P = int(Page::Plan), S = int(Page::Storage);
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
        scriptAllPages(1);
        if (key == FakeSdk::AnyKey) {
            m_fake->script(Op(op), B::QueryDisks, fail());
            m_fake->script(Op(op), B::QueryNetDisks, fail());
        } else {
            // The refused call also offers 64 bytes of data. A client that built its result
            // directly in the caller's buffer would leave them in the record.
            m_fake->script(Op(op), key, fail(KV_ERR_REFUSED, pattern(64, 77)));
        }
        const Page p = Page(page);
        QByteArray rec(recordSize(p), char(0xAB));
        // The copy shares its bytes with rec only until rec.data() is called below, which detaches
        // rec, so the comparison afterwards is a real one.
        const QByteArray untouched = rec;
        QVERIFY(!readPage(c, p, rec.data(), false));
        QCOMPARE(c->GetError(1), 1);
        QCOMPARE(rec, untouched);
        QCOMPARE(describeAll(m_fake->calls()), expCalls);

        // Nothing was cached: the next load asks the device again.
        scriptAllPages(1);
        m_fake->clearCalls();
        // Refresh is off, so a record wrongly kept from the failed read would be returned here
        // without a call.
        QVERIFY(readPage(c, p, rec.data(), false));
        QVERIFY(m_fake->calls().size() > 0);
    }

    void cacheRules_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("version") << int(Page::Version);
        QTest::newRow("network") << int(Page::Network);
        QTest::newRow("encode") << int(Page::Encode);
        QTest::newRow("record plan") << int(Page::Plan);
        QTest::newRow("storage") << int(Page::Storage);
    }
    // Takes each page through the same life of a cache: filled by the first read, used without a
    // call, replaced by a refresh and kept when a refresh fails. The steps build on each other,
    // because each one checks the cache that the step before has left.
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
        // The device now holds different data, so equality with the first record proves that the
        // answer came from the cache. Cleared calls make even a single query visible.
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
        // Guards the test itself: if both seeds gave the same record, the checks for old and new
        // data would pass without meaning anything.
        QVERIFY(second != first);

        // A failed refresh keeps the out buffer and the cache as they were.
        breakPage(p);
        QByteArray failed(size, char(0xAB));
        const QByteArray untouched = failed;
        // The whole read has to succeed before either the caller's buffer or the cache is written.
        // A partly filled record would mix old and new settings.
        QVERIFY(!readPage(c, p, failed.data(), true));
        QCOMPARE(failed, untouched);
        QCOMPARE(c->GetError(1), 1);
        m_fake->clearCalls();
        QByteArray cached(size, '\0');
        QVERIFY(readPage(c, p, cached.data(), false));
        QCOMPARE(m_fake->calls().size(), 0);
        // The cache still holds the second record, neither the first nor a trace of the failed
        // attempt. Reading it also sets the operation result back from 1 to 0.
        QCOMPARE(cached, second);
        QCOMPARE(c->GetError(1), 0);
    }

    // The address sets are optional, so the read succeeds even when they are refused. Their result
    // is kept as it is, 5 as well as 1, and 0 marks the block as absent.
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
            QByteArray v(VersionRecord::Size, '\0');
            QVERIFY(c->ReadVersion(v.data(), true));
        }
        // These replace the replies of scriptAllPages so that the test holds the exact bytes to
        // look for in the record.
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
        // The card count is not part of the network replies. It comes from an earlier version
        // read, where the scripted device has 2 cards, and is 0 if there has been none.
        putI32(exp, TcpIpRecord::CardCount, versionFirst ? 2 : 0);
        exp.replace(TcpIpRecord::NetworkBlock, B::NetworkSize, net);
        exp.replace(TcpIpRecord::DnsBlock, B::DnsSize, dns);
        putI32(exp, TcpIpRecord::AddressSetFlag, setsResult);
        // When the result is 0 the block must stay zero in the record, although the scripted reply
        // offers data.
        if (setsResult) exp.replace(TcpIpRecord::AddressSetBlock, B::AddressSetsSize, sets);
        QCOMPARE(rec, exp);
    }

    // One row per path through the encode read. The first columns set up the device, expCalls
    // gives the exact sequence, and the last three give the two flags of the record and whether
    // local data is in it. The queries build on each other: the type decides about the limits, and
    // the counts decide which of the local and network parts are read.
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
        // Lists the ability word queries for n channels in a row. words(4, 3) gives channels 4, 5
        // and 6, the network channels behind four local ones.
        auto words = [](int first, int n) {
            QStringList l;
            for (int i = 0; i < n; ++i) l << QString("QueryNetAbilityWord 42 %1 1").arg(first + i);
            return l;
        };
        const QStringList localOnly = QStringList({head, counts, model}) + localPart;

        QTest::newRow("local only") << 1 << QByteArray("NORMAL") << 0u << 1 << 1 << 4 << 0 << 1 << -1 << 1 << 1 << 1
                                    << true << localOnly << 1 << 0 << true;
        // The refused counts block says 0 local and 5 network channels. Neither number may be
        // used: without valid counts the device is treated as a purely local one.
        QTest::newRow("channel counts fail: local only") << 1 << QByteArray("NORMAL") << 0u << 1 << 0 << 0 << 5 << 1
                                                         << -1 << 1 << 1 << 1 << true << localOnly << 1 << 0 << true;
        QTest::newRow("network only") << 1 << QByteArray("NORMAL") << 0u << 1 << 1 << 0 << 2 << 1 << -1 << 1 << 1
                                      << 1 << true << QStringList({head, counts, model}) + netPart + words(0, 2)
                                      << 0 << 1 << false;
        // With both kinds present the local blocks are read, but only the network flag is set. The
        // local flag stays 0 because it stands for a device without network channels, and
        // SaveEncode decides by it which calls to make.
        QTest::newRow("local and network") << 1 << QByteArray("NORMAL") << 0u << 1 << 1 << 4 << 3 << 1 << -1 << 1
                                           << 1 << 1 << true << localOnly + netPart + words(4, 3) << 0 << 1 << true;
        // The record has room for 32 network channels, so of the 40 only channels 8 to 39 are
        // asked.
        QTest::newRow("40 network channels: 32 words") << 1 << QByteArray("NORMAL") << 0u << 1 << 1 << 8 << 40 << 1
                                                       << -1 << 1 << 1 << 1 << true
                                                       << localOnly + netPart + words(8, 32) << 0 << 1 << true;
        // A refused word does not fail the read. Channel 1 keeps a zero slot and channel 2 is
        // still asked.
        QTest::newRow("refused ability word stays zero") << 1 << QByteArray("NORMAL") << 0u << 1 << 1 << 0 << 3
                                                         << 1 << 1 << 1 << 1 << 1 << true
                                                         << QStringList({head, counts, model}) + netPart + words(0, 3)
                                                         << 0 << 1 << false;
        // The limits are asked only if the type query succeeded, the mode text is CHANNEL and bit
        // 0x200 is set in the flags. The rows that follow take away one of these at a time.
        QTest::newRow("per-channel limits") << 1 << QByteArray("CHANNEL") << 0x200u << 1 << 1 << 4 << 0 << 1 << -1
                                            << 1 << 1 << 1 << true
                                            << QStringList({head, limits, counts, model}) + localPart << 1 << 0
                                            << true;
        // The flags have every bit set, so 0x200 is tested as a bit and not as the whole value. A
        // refused limits query is not fatal; it only leaves the valid flag at 0.
        QTest::newRow("limits query fails") << 1 << QByteArray("CHANNEL") << 0xFFFFFFFFu << 0 << 1 << 4 << 0 << 1
                                            << -1 << 1 << 1 << 1 << true
                                            << QStringList({head, limits, counts, model}) + localPart << 1 << 0
                                            << true;
        // The mode has to match as a whole; a text that merely starts with CHANNEL does not count.
        QTest::newRow("CHANNEL with more characters") << 1 << QByteArray("CHANNEL2") << 0x200u << 1 << 1 << 4 << 0
                                                      << 1 << -1 << 1 << 1 << 1 << true << localOnly << 1 << 0
                                                      << true;
        // 0xFFFFFDFF has every bit set except 0x200.
        QTest::newRow("CHANNEL without the limits bit") << 1 << QByteArray("CHANNEL") << 0xFFFFFDFFu << 1 << 1 << 4
                                                        << 0 << 1 << -1 << 1 << 1 << 1 << true << localOnly << 1
                                                        << 0 << true;
        // The refused block holds the right text and the right bit, so asking for the limits here
        // would mean that the type result was ignored.
        QTest::newRow("device type fails") << 0 << QByteArray("CHANNEL") << 0x200u << 1 << 1 << 4 << 0 << 1 << -1
                                           << 1 << 1 << 1 << true << localOnly << 1 << 0 << true;
        QTest::newRow("no encode ability") << 1 << QByteArray("NORMAL") << 0u << 1 << 1 << 4 << 0 << 0 << -1 << 1
                                           << 1 << 1 << true << localOnly << 1 << 0 << true;
        // Valid counts of 0 and 0 leave nothing to read. The query sequence stops after the model
        // text and the read fails, unlike the row where the counts themselves are refused.
        QTest::newRow("no channels at all") << 1 << QByteArray("NORMAL") << 0u << 1 << 1 << 0 << 0 << 1 << -1 << 1
                                            << 1 << 1 << false << QStringList({head, counts, model}) << 0 << 0
                                            << false;
        // Counts below zero are treated like none. Taken at face value they would reach the
        // channel numbers and the loop over the words.
        QTest::newRow("negative counts") << 1 << QByteArray("NORMAL") << 0u << 1 << 1 << -1 << -3 << 1 << -1 << 1
                                         << 1 << 1 << false << QStringList({head, counts, model}) << 0 << 0 << false;
        QTest::newRow("local blocks fail") << 1 << QByteArray("NORMAL") << 0u << 1 << 1 << 4 << 0 << 1 << -1 << 0
                                           << 1 << 1 << false << localOnly << 0 << 0 << false;
        // All network queries are made before their results decide, so the words are asked
        // although a configuration was refused.
        QTest::newRow("network sub config fails") << 1 << QByteArray("NORMAL") << 0u << 1 << 1 << 0 << 2 << 1 << -1
                                                  << 1 << 1 << 0 << false
                                                  << QStringList({head, counts, model}) + netPart + words(0, 2) << 0
                                                  << 0 << false;
        QTest::newRow("network main config fails") << 1 << QByteArray("NORMAL") << 0u << 1 << 1 << 0 << 2 << 1
                                                   << -1 << 1 << 0 << 1 << false
                                                   << QStringList({head, counts, model}) + netPart + words(0, 2)
                                                   << 0 << 0 << false;
        // The network part is still asked after the local blocks were refused, but one failed part
        // is enough to fail the whole read. No record with only half of the settings is handed
        // out.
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
        // Has to come before the encode read, which takes both values from the client and does not
        // ask the device for them.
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
        // Drops the version calls, so that expCalls covers the encode read alone.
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

        // Taken from the expected calls, so the tables need no further column. If the limits were
        // not asked their flag is 0, even though limitsResult is 1 in most such rows.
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
        // Copied without a condition, since the model query is scripted as a failure in every row
        // and its text is still expected in the record.
        exp.replace(E::ModelText, E::ModelTextSize, d.model);
        putI32(exp, E::LocalSettingsFlag, expLocalFlag);
        putI32(exp, E::NetworkFlag, expNetFlag);
        // The ability is optional within the local part: with result 0 its block stays zero while
        // the channel blocks are still filled in.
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
            // The slot in the record counts from 0, while the device counts its network channels
            // behind the local ones. With 4 local channels, slot 2 holds the word of channel 6.
            for (int i = 0; i < qMin(net, E::MaxNetChannels); ++i) {
                const int32_t ch = local + i;
                if (ch == failingWord) continue;
                // Only a section of each reply is the word itself; the bytes around it must not
                // reach the record.
                exp.replace(E::NetAbilityWords + i * E::NetAbilityWordSize, E::NetAbilityWordSize,
                            d.word(ch).mid(B::NetAbilityWordOffset, B::NetAbilityWordSize));
            }
        }
        // Compared in pieces of 4096 bytes so that a failure names the area of the record where it
        // lies. The last piece may be shorter, which mid() allows.
        for (int off = 0; off < E::Size; off += 4096)
            QVERIFY2(rec.mid(off, 4096) == exp.mid(off, 4096), qPrintable(QString("differs in [%1, +4096)").arg(off)));
    }

    // The plan block alone comes from the device. The channel count in front of it is the one
    // remembered from the login, so no version read is needed first.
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
        putI32(exp, RecordPlanRecord::ChannelCount, kChannels);
        exp.replace(RecordPlanRecord::PlanBlock, RecordPlanRecord::PlanBlockSize, plan);
        QCOMPARE(rec, exp);
    }

    // The lists are independent and one answer is enough. A result such as 7 goes into the record
    // as it is, and only two refusals make the read fail.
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
        // Each list has its own answered flag followed by its block. A refused list shows as flag
        // 0 with an empty block, which sets it apart from a list that was answered but holds no
        // disks.
        putI32(exp, StorageRecord::FirstList + StorageRecord::ListAnswered, firstResult);
        if (firstResult) exp.replace(StorageRecord::FirstList + StorageRecord::ListBlock, B::DiskListSize, first);
        putI32(exp, StorageRecord::SecondList + StorageRecord::ListAnswered, secondResult);
        if (secondResult) exp.replace(StorageRecord::SecondList + StorageRecord::ListBlock, B::DiskListSize, second);
        QCOMPARE(rec, exp);
        // The last 16 bytes belong to a disk command and are not read from the device. They must
        // be zero, so that a freshly read record carries no leftover command.
        QCOMPARE(rec.mid(StorageRecord::TargetList), QByteArray(16, '\0'));
    }

    // The network block goes first, and a refusal there means that the DNS block is not sent. In
    // the last row the network block has already been accepted when the save fails.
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
        // The record before the save, needed to show what the cache holds after a refused one.
        QByteArray old(TcpIpRecord::Size, '\0');
        QVERIFY(c->ReadNetwork(old.data(), true));

        m_fake->script(Op::SetDeviceConfig, B::CmdNetwork, ok(QByteArray(), networkResult));
        m_fake->script(Op::SetDeviceConfig, B::CmdDns, ok(QByteArray(), dnsResult));
        m_fake->clearCalls();
        const QByteArray rec = pattern(TcpIpRecord::Size, 80);
        QCOMPARE(c->SaveNetwork(rec.constData()), expOk);
        QCOMPARE(c->GetError(1), expOk ? 0 : 1);
        const QStringList all = {"SetDeviceConfig 42 2 -1 1928 3000", "SetDeviceConfig 42 28 -1 288 3000"};
        QCOMPARE(describeAll(m_fake->calls()), all.mid(0, expCallCount));
        const auto calls = m_fake->calls();
        // Just the two blocks are sent. The card count and the address sets belong to the record
        // but are read-only here and appear in no call.
        QCOMPARE(calls[0].data, rec.mid(TcpIpRecord::NetworkBlock, TcpIpRecord::NetworkBlockSize));
        if (expCallCount > 1) QCOMPARE(calls[1].data, rec.mid(TcpIpRecord::DnsBlock, TcpIpRecord::DnsBlockSize));

        // The next load without refresh shows the saved record, or the old one after a failure.
        m_fake->clearCalls();
        QByteArray shown(TcpIpRecord::Size, '\0');
        QVERIFY(c->ReadNetwork(shown.data(), false));
        QCOMPARE(m_fake->calls().size(), 0);
        // The cache takes the new record only when both writes were accepted. It then holds the
        // caller's record unchanged, including the parts that were not sent.
        QCOMPARE(shown, expOk ? rec : old);
    }

    // A save does not depend on an earlier read. It fills an empty cache with the whole record,
    // which the next load returns without asking the device.
    void saveNetworkWithoutCacheCreatesIt()
    {
        DeviceClient* c = loggedIn();
        QVERIFY(c);
        // Scripted without a command number, so that one reply serves both the network and the DNS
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
    // Follows the same rule as the network save with a single block: the plan is sent without the
    // channel count in front of it, and the cache changes only if the device accepts.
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
        QCOMPARE(m_fake->calls()[0].data, rec.mid(RecordPlanRecord::PlanBlock, RecordPlanRecord::PlanBlockSize));
        m_fake->clearCalls();
        QByteArray shown(RecordPlanRecord::Size, '\0');
        QVERIFY(c->ReadRecordPlan(shown.data(), false));
        QCOMPARE(m_fake->calls().size(), 0);
        QCOMPARE(shown, result ? rec : old);
    }

    // The two flags of the record choose the way to save, and the local flag is looked at first.
    // It sends the local blocks alone, with a timeout of 5000 ms. The network way sends main, then
    // sub, then the local blocks with 3000 ms if there are local channels. The first refusal ends
    // the sequence, and a record with neither flag fails without a call.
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
        const QString local5000 = "SetDeviceConfig 42 3 -1 12288 5000";
        const QString local3000 = "SetDeviceConfig 42 3 -1 12288 3000";
        const QString main = "SetNetEncodeConfig 42 0", sub = "SetNetEncodeConfig 42 1";
        QTest::newRow("local settings") << 1 << 0 << 4 << 1 << 1 << 1 << true << QStringList({local5000});
        // Even with four local channels and the network flag set, the stream configurations are
        // not sent, because the local flag is decided first.
        QTest::newRow("both flags: local blocks only") << 1 << 1 << 4 << 1 << 1 << 1 << true
                                                      << QStringList({local5000});
        QTest::newRow("local write refused") << 1 << 0 << 4 << 1 << 1 << 0 << false << QStringList({local5000});
        QTest::newRow("network only device") << 0 << 1 << 0 << 1 << 1 << 1 << true << QStringList({main, sub});
        // The local blocks come last, and only because the count is 2; the row above with a count
        // of 0 ends after the sub stream.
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

        m_fake->script(Op::SetNetEncodeConfig, 0, ok(QByteArray(), mainResult));
        m_fake->script(Op::SetNetEncodeConfig, 1, ok(QByteArray(), subResult));
        m_fake->script(Op::SetDeviceConfig, B::CmdLocalEncode, ok(QByteArray(), localResult));
        m_fake->clearCalls();
        // The pattern puts nonzero values everywhere, so the flags and the count that steer the
        // save are set by hand afterwards.
        QByteArray rec = pattern(E::Size, 83);
        putI32(rec, E::LocalSettingsFlag, localFlag);
        putI32(rec, E::NetworkFlag, netFlag);
        // The count is read from the channel counts inside the record that is being saved, not
        // from the device, so the save makes no query of its own.
        putI32(rec, E::ChannelCounts + E::CountsLocal, localCount);
        QCOMPARE(c->SaveEncode(rec.constData()), expOk);
        QCOMPARE(c->GetError(1), expOk ? 0 : 1);
        QCOMPARE(describeAll(m_fake->calls()), expCalls);
        // Checks that each call got its own part of the record. SetDeviceConfig is used only for
        // the local blocks here, and the stream number tells main from sub. In the row without
        // calls the loop has nothing to do.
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
        // After a refusal the cache still shows the old record, even in the rows where an earlier
        // part of the save was accepted.
        QVERIFY(shown == (expOk ? rec : old));
    }

    // The target picks the command: 0 sends command 2 and 1 sends command 103, both with a timeout
    // of 50000 ms. Other targets make no call and fail. For a refusal, lastError is what the
    // library reports afterwards.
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
        // The first list has no exception for work in progress: the refusal counts as it is, and
        // the last error is not even asked for.
        QTest::newRow("first list refused, even in progress") << 0 << 0 << 0 << 2 << false << QStringList({local});
        QTest::newRow("second list") << 1 << 2 << 1 << 0 << true << QStringList({net});
        // Operation 0 on the second list may be refused with last error 2 because the device is
        // still at work, and that counts as a success. The next row shows that a timeout, error 3,
        // does not.
        QTest::newRow("second list format in progress") << 1 << 0 << 0 << 2 << true
                                                        << QStringList({net, "GetSdkLastError"});
        QTest::newRow("second list format timed out") << 1 << 0 << 0 << 3 << false
                                                      << QStringList({net, "GetSdkLastError"});
        // The last error is 2 here as well, but the exception holds only for operation 0, so the
        // command fails without asking for the error.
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
        QVERIFY(c->ReadStorage(cached.data(), true));

        Reply r = ok(QByteArray(), result);
        r.lastError = lastError;
        m_fake->script(Op::ControlDevice, r);
        m_fake->clearCalls();
        QByteArray rec = cached;
        putI32(rec, StorageRecord::TargetList, target);
        // Four different bytes, so that a command sent from a wrong offset or in a wrong byte
        // order fails the comparison below.
        putI32(rec, StorageRecord::Command, 0x11223344);
        putI32(rec, StorageRecord::CommandDisk, 3);
        putI32(rec, StorageRecord::CommandOperation, operation);
        QCOMPARE(c->RunDiskCommand(rec.constData()), expOk);
        QCOMPARE(c->GetError(1), expOk ? 0 : 1);
        QCOMPARE(describeAll(m_fake->calls()), expCalls);
        // The list number only chooses the command and is not sent. The block begins at the
        // command field behind it.
        if (!expCalls.isEmpty())
            QCOMPARE(m_fake->calls()[0].data, rec.mid(StorageRecord::Command, B::DiskCommandSize));

        // The storage cache is left as the last read made it.
        m_fake->clearCalls();
        QByteArray shown(StorageRecord::Size, '\0');
        QVERIFY(c->ReadStorage(shown.data(), false));
        QCOMPARE(m_fake->calls().size(), 0);
        // A command does not touch the cache, whether it succeeds or fails, and its own fields do
        // not get in either. A load that should show the new state of the disks has to ask for a
        // refresh.
        QCOMPARE(shown, cached);
    }
};

// Needs no window system. The moc file below is included because the test class with its Q_OBJECT
// is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDeviceClient)
#include "tst_deviceclient.moc"
