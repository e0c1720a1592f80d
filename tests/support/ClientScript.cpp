/*
 * Scripts a fake device library so that tests can drive DeviceClient through login, page reads and
 * failures without a recorder. startFake() has to come first, since loggedIn() and the script
 * functions work on m_fake, and stopFake() ends the test. Reply blocks are filled by pattern()
 * from a seed and then patched where a definite value is wanted; the version and encode blocks
 * stay available for comparison with what the client returns. The calls the fake recorded can be
 * turned into text or checked for clean buffers.
 */
#include "support/ClientScript.h"

#include "client/DeviceClient.h"
#include "records/DeviceBlocks.h"
#include "records/EncodeLayout.h"
#include "records/RecordBytes.h"
#include "records/RecordPlanRecord.h"
#include "records/StorageRecord.h"
#include "records/TcpIpRecord.h"
#include "records/VersionRecord.h"

#include <QtTest>

namespace B = DeviceBlocks;
namespace RB = RecordBytes;
namespace E = EncodeLayout;

QByteArray ClientScript::EncodeDevice::word(int32_t channel) const
{
    // The seed depends on the channel alone, so a test can compute the expected block again
    // instead of storing it, and the blocks of channels 0 to 79 all differ.
    return pattern(B::NetAbilityBlockSize, 500 + channel);
}

ClientScript::ClientScript() = default;

ClientScript::~ClientScript() = default;

void ClientScript::startFake()
{
    m_fake.reset(new FakeSdk);
    // From here the client calls into m_fake, which therefore has to outlive its use by the
    // client.
    DeviceClient::setSdkApi(m_fake->api());
}

void ClientScript::stopFake()
{
    // The order matters: the client is released while the fake it may still call exists, and the
    // fake is destroyed only once the client no longer points to it.
    DeviceClient::Release();
    DeviceClient::setSdkApi(nullptr);
    m_fake.reset();
}

int ClientScript::recordSize(Page p)
{
    return PageRegistry::recordSize(p);
}

bool ClientScript::readPage(DeviceClient* c, Page p, void* out, bool refresh)
{
    return c->readPage(p, out, refresh);
}

QByteArray ClientScript::pattern(int size, int seed)
{
    QByteArray b(size, '\0');
    // The remainder is 0 to 250 for seeds from 0 up, so adding 1 rules out zero bytes. Seed 0
    // starts 8, 139, 19: for i = 2, (262 + 7) % 251 + 1 = 19. Two seeds give different bytes at
    // every position unless they differ by a multiple of 251.
    for (int i = 0; i < size; ++i) b[i] = char((i * 131 + seed * 29 + 7) % 251 + 1);
    return b;
}

void ClientScript::putI32(QByteArray& b, int off, int32_t v)
{
    // The non-const data() detaches b first, so another QByteArray sharing its bytes keeps the old
    // value.
    RB::setI32(b.data(), b.size(), off, v);
}

void ClientScript::putU32(QByteArray& b, int off, uint32_t v)
{
    RB::setU32(b.data(), b.size(), off, v);
}

void ClientScript::putU8(QByteArray& b, int off, uint8_t v)
{
    RB::setU8(b.data(), b.size(), off, v);
}

// The result is whatever the library call returns: 1 for plain success, the handle for a login, or
// 0 for a failure that still delivers a block.
ClientScript::Reply ClientScript::ok(const QByteArray& block, int32_t result)
{
    Reply r;
    r.result = result;
    r.block = block;
    return r;
}
// A block may be given with the failure, for a query that reports an error yet fills its buffer.
ClientScript::Reply ClientScript::fail(int32_t lastError, const QByteArray& block)
{
    Reply r;
    r.result = 0;
    r.lastError = lastError;
    r.block = block;
    return r;
}

QString ClientScript::describe(const FakeSdk::Call& c)
{
    // The text is the op's name and then its arguments, separated by spaces in a fixed order; a
    // logout of the scripted handle ends in 42.
    const QString n = FakeSdk::opName(c.op);
    switch (c.op) {
    case Op::InitSdk: return QStringLiteral("%1 %2 %3").arg(n).arg(c.reserved).arg(c.reserved2);
    case Op::LoginDevice:
        // A null user is printed as <null>, which keeps it apart from an empty one.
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

QStringList ClientScript::describeAll(const QVector<FakeSdk::Call>& calls)
{
    QStringList out;
    for (const auto& c : calls) out << describe(c);
    return out;
}

bool ClientScript::isReadOp(Op op)
{
    switch (op) {
    case Op::GetDeviceConfig: case Op::QueryDeviceState: case Op::QueryChannelCounts: case Op::QueryDeviceType:
    case Op::QueryChannelLimits: case Op::QueryAddressSets: case Op::GetNetEncodeAbility:
    case Op::GetNetEncodeConfig: case Op::QueryNetAbilityWord: return true;
    // A read op missing from the list above would be skipped by verifyReadBuffersZeroed() without
    // notice.
    default: return false;
    }
}

DeviceClient* ClientScript::loggedIn()
{
    // The login information is all zero except for the channel byte, and the reply's result
    // becomes the handle.
    QByteArray info(KV_LOGININFO_SIZE, '\0');
    putU8(info, KV_LOGININFO_CHANNELS_OFFSET, kChannels);
    m_fake->script(Op::LoginDevice, ok(info, kHandle));
    DeviceClient* c = DeviceClient::Instance();
    c->SetLoginParams("192.0.2.10", 8000, "admin", "secret");
    // After a failed login the recorded calls are kept, so the test can still look at them.
    if (!c->Login()) return nullptr;
    m_fake->clearCalls();
    return c;
}

void ClientScript::scriptVersion(int seed, const QByteArray& version, uint32_t date)
{
    m_cfg = pattern(B::DeviceConfigSize, seed);
    // 200 and 250 lie above 127 on purpose of range: read as signed bytes they would come out as
    // -56 and -6.
    putU8(m_cfg, B::DeviceConfig::VideoInputs, 200);
    putU8(m_cfg, B::DeviceConfig::AudioInputs, 3);
    putU8(m_cfg, B::DeviceConfig::AlarmInputs, 250);
    putU8(m_cfg, B::DeviceConfig::AlarmOutputs, 7);
    putU8(m_cfg, B::DeviceConfig::NetworkCards, 2);
    putU8(m_cfg, B::DeviceConfig::VideoStandard, 1);
    m_info = pattern(B::DeviceInfoSize, seed + 1);
    // The text area is zeroed first so that a shorter version ends at a NUL instead of running
    // into the pattern. Both replacements put in as many bytes as they take out, which keeps the
    // later offsets valid; version must therefore fit in VersionSize.
    m_info.replace(B::DeviceInfo::VersionOffset, B::DeviceInfo::VersionSize, QByteArray(B::DeviceInfo::VersionSize, '\0'));
    m_info.replace(B::DeviceInfo::VersionOffset, version.size(), version);
    putU32(m_info, B::DeviceInfo::BuildDate, date);
    m_fake->script(Op::GetDeviceConfig, B::CmdDeviceConfig, ok(m_cfg));
    m_fake->script(Op::QueryDeviceState, B::QueryDeviceInfo, ok(m_info));
}

void ClientScript::scriptEncode(EncodeDevice& d, int seed)
{
    // Fills d as well as the fake, so d holds the expected bytes afterwards. Its mode, flags,
    // counts and results are read here and must be set before the call. The ten blocks use seed to
    // seed + 9, so one copied into another's place shows up.
    d.devType = pattern(B::DeviceTypeSize, seed);
    d.devType.replace(E::DevModeText, E::DevModeTextSize, QByteArray(E::DevModeTextSize, '\0'));
    d.devType.replace(E::DevModeText, d.mode.size(), d.mode);
    putU32(d.devType, E::DevFlags, d.flags);
    d.limits = pattern(B::ChannelLimitsSize, seed + 1);
    d.counts = pattern(B::ChannelCountsSize, seed + 2);
    // Written over the pattern, which would otherwise give arbitrary channel counts.
    putI32(d.counts, E::CountsLocal, d.local);
    putI32(d.counts, E::CountsNetwork, d.net);
    d.model = pattern(B::ModelTextSize, seed + 3);
    d.ability = pattern(B::EncodeAbilitySize, seed + 4);
    d.localBlocks = pattern(B::LocalEncodeSize, seed + 5);
    d.abMain = pattern(B::NetEncodeAbilitySize, seed + 6);
    d.abSub = pattern(B::NetEncodeAbilitySize, seed + 7);
    d.cfgMain = pattern(B::NetEncodeConfigSize, seed + 8);
    d.cfgSub = pattern(B::NetEncodeConfigSize, seed + 9);
    // A result of 0 here still comes with a filled block, so a client that used the block without
    // looking at the result would be noticed.
    m_fake->script(Op::QueryDeviceType, ok(d.devType, d.typeValid));
    m_fake->script(Op::QueryChannelLimits, ok(d.limits, d.limitsResult));
    m_fake->script(Op::QueryChannelCounts, ok(d.counts, d.countsResult));
    // The model text's result is ignored: scripted as a failure that still fills the block.
    m_fake->script(Op::QueryDeviceState, B::QueryModelText, fail(KV_ERR_UNSUPPORTED, d.model));
    m_fake->script(Op::QueryDeviceState, B::QueryEncodeAbility, ok(d.ability, d.abilityResult));
    m_fake->script(Op::GetDeviceConfig, B::CmdLocalEncode, ok(d.localBlocks, d.localResult));
    // The second argument is the stream: 0 for main, 1 for sub.
    m_fake->script(Op::GetNetEncodeAbility, 0, ok(d.abMain));
    m_fake->script(Op::GetNetEncodeAbility, 1, fail(KV_ERR_UNSUPPORTED, d.abSub)); // result ignored
    m_fake->script(Op::GetNetEncodeConfig, 0, ok(d.cfgMain, d.mainCfgResult));
    m_fake->script(Op::GetNetEncodeConfig, 1, ok(d.cfgSub, d.subCfgResult));
    // The channel equal to failingWordChannel answers 0 but still delivers its block. The default
    // of -1 matches no channel, so all 80 succeed.
    for (int32_t ch = 0; ch < 80; ++ch)
        m_fake->script(Op::QueryNetAbilityWord, ch, ok(d.word(ch), ch == d.failingWordChannel ? 0 : 1));
}

void ClientScript::scriptAllPages(int seed)
{
    // The seeds are spread so that the groups do not overlap: the version blocks use seed and seed
    // + 1, the blocks below seed + 10 to seed + 15, and the encode device seed + 20 to seed + 29.
    scriptVersion(seed);
    m_fake->script(Op::GetDeviceConfig, B::CmdNetwork, ok(pattern(B::NetworkSize, seed + 10)));
    m_fake->script(Op::GetDeviceConfig, B::CmdDns, ok(pattern(B::DnsSize, seed + 11)));
    m_fake->script(Op::QueryAddressSets, ok(pattern(B::AddressSetsSize, seed + 12)));
    m_fake->script(Op::GetDeviceConfig, B::CmdRecordPlan, ok(pattern(B::RecordPlanSize, seed + 13)));
    m_fake->script(Op::QueryDeviceState, B::QueryDisks, ok(pattern(B::DiskListSize, seed + 14)));
    m_fake->script(Op::QueryDeviceState, B::QueryNetDisks, ok(pattern(B::DiskListSize, seed + 15)));
    // Pages with a command are read as one block, so a single reply of the record's size is
    // enough; a command of 0 marks pages that have no such block.
    for (const PageInfo& page : PageRegistry::all())
        if (page.command != 0)
            m_fake->script(Op::GetDeviceConfig, page.command, ok(pattern(page.recordSize, seed + 30 + int(page.kind))));
    // The replies hold their own QByteArrays, so d may go out of scope. A test that needs the
    // expected encode blocks has to call scriptEncode() with its own device.
    EncodeDevice d;
    scriptEncode(d, seed + 20);
}

void ClientScript::breakPage(Page p)
{
    // Only the queries named here are made to fail, with the default error and no block; the
    // page's other queries are left as they were scripted.
    switch (p) {
    case Page::Version: m_fake->script(Op::QueryDeviceState, B::QueryDeviceInfo, fail()); break;
    case Page::TcpIp: m_fake->script(Op::GetDeviceConfig, B::CmdNetwork, fail()); break;
    case Page::Encode: m_fake->script(Op::GetDeviceConfig, B::CmdLocalEncode, fail()); break;
    case Page::RecordPlan: m_fake->script(Op::GetDeviceConfig, B::CmdRecordPlan, fail()); break;
    case Page::Storage:
        m_fake->script(Op::QueryDeviceState, B::QueryDisks, fail());
        m_fake->script(Op::QueryDeviceState, B::QueryNetDisks, fail());
        break;
    // A page with neither a case above nor a command is left unbroken.
    default:
        // A flat page reads its one block.
        if (const PageInfo* page = PageRegistry::find(p); page && page->command != 0)
            m_fake->script(Op::GetDeviceConfig, page->command, fail());
        break;
    }
}

void ClientScript::verifyReadBuffersZeroed()
{
    // A failed QVERIFY2 returns from this function only, so the calling test runs on unless it
    // checks QTest::currentTestFailed(). With no read among the calls, the check passes.
    for (const auto& c : m_fake->calls()) {
        if (!isReadOp(c.op)) continue;
        // Checked before the contents, because empty data would equal the empty array it is
        // compared with.
        QVERIFY2(!c.nullBuffer, qPrintable(describe(c)));
        QVERIFY2(c.data == QByteArray(c.data.size(), '\0'), qPrintable(describe(c) + " got a dirty buffer"));
        QVERIFY2(!c.nullReturned, qPrintable(describe(c)));
    }
}
