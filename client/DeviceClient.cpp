#include "client/DeviceClient.h"

#include "records/DeviceBlocks.h"
#include "records/EncodeLayout.h"
#include "records/RecordBytes.h"
#include "records/RecordPlanRecord.h"
#include "records/StorageRecord.h"
#include "records/TcpIpRecord.h"
#include "records/VersionRecord.h"
#include "secrets/SecretText.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace B = DeviceBlocks;
namespace RB = RecordBytes;

namespace {

// Guards g_instance; each access to the pointer happens while this is held.
std::mutex g_instanceLock;
DeviceClient* g_instance = nullptr;
// Null selects the library's own function table. Only the pointer is stored, so a substitute table
// has to outlive its use.
std::atomic<const SdkApi*> g_sdkApi{nullptr};

// A query buffer, zeroed as the library expects.
using Block = std::vector<unsigned char>;

// Copies text into a field of fieldSize bytes; false (field left empty) when it does not fit.
bool copyText(char* field, size_t fieldSize, const char* text)
{
    // A null text leaves the field as it is, which means empty only because SetLoginParams has
    // wiped the fields before.
    if (!text) return true;
    const size_t len = std::strlen(text);
    // The comparison includes equality to keep room for the NUL: a 16-byte field takes at most 15
    // characters.
    if (len >= fieldSize) return false;
    std::memcpy(field, text, len + 1);
    return true;
}

} // namespace

// Creates the client on first use, and with it starts the library. The result is null when there
// is no memory for the client.
DeviceClient* DeviceClient::Instance()
{
    std::lock_guard<std::mutex> lock(g_instanceLock);
    if (!g_instance) {
        const SdkApi* api = g_sdkApi.load();
        g_instance = new (std::nothrow) DeviceClient(api ? *api : SdkApi::library());
    }
    return g_instance;
}

// Detaches the client under the lock, so two callers cannot delete the same one. Pointers obtained
// from Instance before this are invalid afterwards; the next Instance call builds a new client.
void DeviceClient::Release()
{
    DeviceClient* client = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_instanceLock);
        client = g_instance;
        g_instance = nullptr;
    }
    // Outside the lock: logging out may block for a while.
    delete client;
}

// Takes effect when Instance next creates a client; one that already exists keeps its table. Call
// it before the first Instance or after Release.
void DeviceClient::setSdkApi(const SdkApi* api)
{
    g_sdkApi.store(api);
}

DeviceClient::DeviceClient(const SdkApi& sdk)
    : m_sdk(sdk)
{
    // The object's own address is the callback's user value, which is how the static onDisconnect
    // finds its client.
    m_sdk.InitSdk(&DeviceClient::onDisconnect, this, 0, 0);
    m_sdk.SetMessageCallback(&DeviceClient::onMessage, this);
}

DeviceClient::~DeviceClient()
{
    m_versionCache.reset();
    m_networkCache.reset();
    m_encodeCache.reset();
    m_recordPlanCache.reset();
    m_storageCache.reset();
    for (Cache& cache : m_flatCaches)
        cache.reset();
    const int32_t handle = m_handle.exchange(0);
    if (handle > 0) m_sdk.LogoutDevice(handle);
    m_sdk.CleanupSdk();
    SecretText::wipe(m_password, sizeof m_password);
}

// Called by the library, possibly while Login is still waiting for LoginDevice to return. It
// touches atomics only and leaves the caches alone.
void DeviceClient::onDisconnect(int32_t loginHandle, int32_t, int32_t, void* user)
{
    auto* client = static_cast<DeviceClient*>(user);
    if (!client) return;
    // Stored before the other two, so that Login, which overwrites those and then looks at
    // m_lostHandle, cannot miss the loss.
    client->m_lostHandle.store(loginHandle);
    client->m_handle.store(0);
    client->m_loginError.store(LoginDisconnected);
}

int32_t DeviceClient::onMessage(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, void*)
{
    return 0;
}

// Also prepares the fields for copyText, which relies on finding them empty when it is given a
// null text.
void DeviceClient::clearLoginTexts()
{
    SecretText::wipe(m_address, sizeof m_address);
    SecretText::wipe(m_user, sizeof m_user);
    SecretText::wipe(m_password, sizeof m_password);
}

// Takes all three texts or none: one that is too long wipes the others too and makes the next
// Login fail with KV_LOGIN_BAD_ARGUMENT. Nothing is sent here, and an open session goes on
// unchanged.
bool DeviceClient::SetLoginParams(const char* address, int32_t port, const char* user, const char* password)
{
    clearLoginTexts();
    m_port = port;
    const bool fits = copyText(m_address, sizeof m_address, address) && copyText(m_user, sizeof m_user, user)
                      && copyText(m_password, sizeof m_password, password);
    if (!fits) clearLoginTexts();
    m_paramsValid = fits;
    return fits;
}

bool DeviceClient::Login()
{
    // An open session is kept, so changed parameters count only from the next real attempt.
    if (loggedIn()) return true;
    if (!m_paramsValid) {
        m_loginError.store(KV_LOGIN_BAD_ARGUMENT);
        return false;
    }

    unsigned char info[KV_LOGININFO_SIZE] = {};
    int32_t error = 0;
    m_lostHandle.store(0); // only a loss reported during this attempt concerns it
    int32_t result;
    // Port 1 is a marker and not a port to connect to: it selects the admin mode, which passes
    // port 0 and no user name.
    if (m_port == 1)
        result = m_sdk.LoginDevice(m_address, 0, nullptr, m_password, KV_LOGIN_MODE_ADMIN, 0, info, &error);
    else
        result = m_sdk.LoginDevice(m_address, static_cast<uint16_t>(m_port), m_user, m_password,
                                   KV_LOGIN_MODE_NORMAL, 0, info, &error);

    if (result > 0) {
        m_handle.store(result);
        // Kept for ReadEncode and ReadRecordPlan, which store it in their records.
        m_channelCount = RB::u8(info, KV_LOGININFO_SIZE, KV_LOGININFO_CHANNELS_OFFSET);
        m_loginError.store(KV_LOGIN_OK);
        // The library may report this session lost before LoginDevice has even returned;
        // that report must not be overwritten by the success above.
        if (m_lostHandle.load() == result) {
            m_handle.store(0);
            m_loginError.store(LoginDisconnected);
        }
        return true;
    }
    // Not logged in whatever the library said; a code of 0 or below would read as success
    // or as "no attempt yet" to the console.
    m_handle.store(0);
    // An error of 0 or less is replaced with KV_LOGIN_CANNOT_CONNECT, so a failed attempt always
    // leaves a positive code or that constant.
    m_loginError.store(error > 0 ? error : KV_LOGIN_CANNOT_CONNECT);
    return false;
}

// Kind 0 is the login state, kind 1 the result of the last read or write, and any other kind asks
// the library for its own last error.
int32_t DeviceClient::GetError(int32_t kind) const
{
    switch (kind) {
    case 0: return m_loginError.load();
    case 1: return m_operationResult.load();
    default: return m_sdk.GetSdkLastError();
    }
}

// For kind 0 the value is not used: the login state goes back to "not tried". Kinds other than 0
// and 1 change nothing.
void DeviceClient::SetError(int32_t kind, int32_t value)
{
    if (kind == 0)
        m_loginError.store(LoginNotTried);
    else if (kind == 1)
        m_operationResult.store(value);
}

// Resets the state only if it still equals the code the caller has seen. If a disconnect has
// replaced that code in the meantime, the newer one stays and the result is false.
bool DeviceClient::ClearLoginError(int32_t code)
{
    int32_t expected = code;
    return m_loginError.compare_exchange_strong(expected, LoginNotTried);
}

// --- reads -----------------------------------------------------------------------------------

DeviceClient::ReadStart DeviceClient::beginRead(void* out, bool refresh, const Cache& cache, int size)
{
    // A caller without a session is refused even when the cache could answer.
    if (!loggedIn() || !out) {
        m_operationResult.store(ResultFailed);
        return ReadStart::Refused;
    }
    // Only a filled cache can answer, and the device is not contacted. With refresh set the cache
    // is passed over but not dropped, so it survives a failed read.
    if (!refresh && cache) {
        std::memcpy(out, cache.get(), size_t(size));
        m_operationResult.store(ResultOk);
        return ReadStart::FromCache;
    }
    return ReadStart::AskDevice;
}

// A failed read, or one without memory for the cache, leaves out untouched, and an existing cache
// keeps its last good record. Callers pass a null record along with ok false, since it is not
// looked at then.
bool DeviceClient::finishRead(bool ok, void* out, Cache& cache, const unsigned char* record, int size)
{
    if (ok) {
        // The buffer is allocated once and then reused, which holds because each cache is used
        // with one record size only.
        if (!cache) cache.reset(new (std::nothrow) unsigned char[size_t(size)]);
        if (!cache) ok = false;
    }
    if (ok) {
        std::memcpy(cache.get(), record, size_t(size));
        std::memcpy(out, cache.get(), size_t(size));
    }
    m_operationResult.store(ok ? ResultOk : ResultFailed);
    return ok;
}

// Builds the version record from two blocks and also remembers values that ReadNetwork and
// ReadEncode need. An answer from the cache returns early and leaves those values as they were.
bool DeviceClient::ReadVersion(void* out, bool refresh)
{
    constexpr int size = VersionRecord::Size;
    if (const ReadStart start = beginRead(out, refresh, m_versionCache, size); start != ReadStart::AskDevice)
        return start == ReadStart::FromCache;

    const int32_t h = m_handle.load();
    int32_t returned = 0;
    Block cfg(B::DeviceConfigSize, 0);
    Block info(B::DeviceInfoSize, 0);
    // The second query is skipped when the first fails; both are required.
    const bool ok = m_sdk.GetDeviceConfig(h, B::CmdDeviceConfig, B::AllChannels, cfg.data(), B::DeviceConfigSize,
                                          &returned, B::TimeoutConfig)
                    && m_sdk.QueryDeviceState(h, B::QueryDeviceInfo, info.data(), B::DeviceInfoSize, &returned,
                                              B::TimeoutDeviceInfo);
    if (!ok) return finishRead(false, out, m_versionCache, nullptr, size);

    namespace DC = B::DeviceConfig;
    const int cs = B::DeviceConfigSize;
    Block rec(size, 0);
    // The device sends these counts as single bytes, while the record holds them as 32-bit
    // integers.
    RB::setI32(rec.data(), size, VersionRecord::VideoInputs, RB::u8(cfg.data(), cs, DC::VideoInputs));
    RB::setI32(rec.data(), size, VersionRecord::AudioInputs, RB::u8(cfg.data(), cs, DC::AudioInputs));
    RB::setI32(rec.data(), size, VersionRecord::AlarmInputs, RB::u8(cfg.data(), cs, DC::AlarmInputs));
    RB::setI32(rec.data(), size, VersionRecord::AlarmOutputs, RB::u8(cfg.data(), cs, DC::AlarmOutputs));
    RB::copyIn(rec.data(), size, VersionRecord::Serial, cfg.data() + DC::SerialOffset, DC::SerialSize);

    const QByteArray version =
        RB::text(info.data(), B::DeviceInfoSize, B::DeviceInfo::VersionOffset, B::DeviceInfo::VersionSize);
    // The year is in the upper 16 bits, then one byte each for month and day: 0x07D00102 gives
    // "Build:2000-1-2", without leading zeros.
    const uint32_t date = RB::u32(info.data(), B::DeviceInfoSize, B::DeviceInfo::BuildDate);
    char text[VersionRecord::VersionSize] = {};
    // snprintf cuts a long version text to the record's field and still ends it with a NUL.
    std::snprintf(text, sizeof text, "%s,Build:%d-%d-%d", version.constData(), int(date >> 16),
                  int((date >> 8) & 0xff), int(date & 0xff));
    RB::setText(rec.data(), size, VersionRecord::Version, VersionRecord::VersionSize, QByteArray(text));

    // Set only after both queries have succeeded, so a failed read keeps the earlier values.
    m_audioCount = RB::u8(cfg.data(), cs, DC::AudioInputs);
    m_cardCount = RB::u8(cfg.data(), cs, DC::NetworkCards);
    m_videoStandard = RB::u8(cfg.data(), cs, DC::VideoStandard);
    return finishRead(true, out, m_versionCache, rec.data(), size);
}

// The network and DNS blocks are required, since SaveNetwork sends both back from the record. The
// address sets are extra, and the read succeeds without them.
bool DeviceClient::ReadNetwork(void* out, bool refresh)
{
    constexpr int size = TcpIpRecord::Size;
    if (const ReadStart start = beginRead(out, refresh, m_networkCache, size); start != ReadStart::AskDevice)
        return start == ReadStart::FromCache;

    const int32_t h = m_handle.load();
    int32_t returned = 0;
    Block net(B::NetworkSize, 0);
    Block dns(B::DnsSize, 0);
    Block sets(B::AddressSetsSize, 0);
    const bool ok = m_sdk.GetDeviceConfig(h, B::CmdNetwork, B::AllChannels, net.data(), B::NetworkSize, &returned,
                                          B::TimeoutConfig)
                    && m_sdk.GetDeviceConfig(h, B::CmdDns, B::AllChannels, dns.data(), B::DnsSize, &returned,
                                             B::TimeoutConfig);
    if (!ok) return finishRead(false, out, m_networkCache, nullptr, size);
    // Not part of ok: the answer goes into the record as a flag, and the block is copied only when
    // it is nonzero.
    const int32_t setsValid = m_sdk.QueryAddressSets(h, sets.data());

    Block rec(size, 0);
    // Comes from ReadVersion, not from the blocks read here.
    RB::setI32(rec.data(), size, TcpIpRecord::CardCount, m_cardCount);
    RB::copyIn(rec.data(), size, TcpIpRecord::NetworkBlock, net.data(), B::NetworkSize);
    RB::copyIn(rec.data(), size, TcpIpRecord::DnsBlock, dns.data(), B::DnsSize);
    RB::setI32(rec.data(), size, TcpIpRecord::AddressSetFlag, setsValid);
    if (setsValid) RB::copyIn(rec.data(), size, TcpIpRecord::AddressSetBlock, sets.data(), B::AddressSetsSize);
    return finishRead(true, out, m_networkCache, rec.data(), size);
}

// Collects the encode record from many queries. Which ones are made depends on the channel counts:
// local settings, network settings or both. Descriptive blocks may be missing and are marked by a
// valid flag or stay zero, but a settings block that was asked for has to arrive.
bool DeviceClient::ReadEncode(void* out, bool refresh)
{
    namespace E = EncodeLayout;
    constexpr int size = E::Size;
    if (const ReadStart start = beginRead(out, refresh, m_encodeCache, size); start != ReadStart::AskDevice)
        return start == ReadStart::FromCache;

    const int32_t h = m_handle.load();
    int32_t returned = 0;

    Block devType(B::DeviceTypeSize, 0);
    const int32_t typeValid = m_sdk.QueryDeviceType(h, devType.data());

    Block limits(B::ChannelLimitsSize, 0);
    int32_t limitsValid = 0;
    // The limits are asked for only when the device type block has the mode text "CHANNEL" and the
    // matching flag bit. In other cases limitsValid stays 0 and the block is not copied.
    if (typeValid
        && RB::text(devType.data(), B::DeviceTypeSize, E::DevModeText, E::DevModeTextSize) == "CHANNEL"
        && (RB::u32(devType.data(), B::DeviceTypeSize, E::DevFlags) & E::DevFlagChannelLimits))
        limitsValid = m_sdk.QueryChannelLimits(h, limits.data());

    Block counts(B::ChannelCountsSize, 0);
    const int32_t countsValid = m_sdk.QueryChannelCounts(h, counts.data());
    // Without an answer the buffer's content is ignored and both counts are 0.
    const int32_t localCount = countsValid ? RB::i32(counts.data(), B::ChannelCountsSize, E::CountsLocal) : 0;
    const int32_t netCount = countsValid ? RB::i32(counts.data(), B::ChannelCountsSize, E::CountsNetwork) : 0;

    Block model(B::ModelTextSize, 0);
    // The result is not checked; the text is informative and does not decide whether the read
    // succeeds.
    m_sdk.QueryDeviceState(h, B::QueryModelText, model.data(), B::ModelTextSize, &returned, B::TimeoutModelText);

    // A device without channel counts is taken as local only.
    const bool readLocal = !countsValid || localCount > 0;
    // If the device answers with both counts 0, neither readLocal nor readNet is set and the read
    // fails below.
    const bool readNet = countsValid && netCount > 0;

    Block ability(B::EncodeAbilitySize, 0);
    Block local(B::LocalEncodeSize, 0);
    int32_t abilityValid = 0;
    bool localOk = false;
    if (readLocal) {
        // The ability may be missing, which the record notes in EncodeAbilityValid; only localOk
        // counts for success.
        abilityValid = m_sdk.QueryDeviceState(h, B::QueryEncodeAbility, ability.data(), B::EncodeAbilitySize,
                                              &returned, B::TimeoutEncodeAbility);
        localOk = m_sdk.GetDeviceConfig(h, B::CmdLocalEncode, B::AllChannels, local.data(), B::LocalEncodeSize,
                                        &returned, B::TimeoutConfig);
    }

    Block netAbMain(B::NetEncodeAbilitySize, 0);
    Block netAbSub(B::NetEncodeAbilitySize, 0);
    Block netCfgMain(B::NetEncodeConfigSize, 0);
    Block netCfgSub(B::NetEncodeConfigSize, 0);
    // One slot for each possible network channel, packed by position. A channel whose query fails
    // keeps its zeros, so the later ones do not shift.
    Block words(size_t(E::MaxNetChannels) * E::NetAbilityWordSize, 0);
    bool netOk = false;
    if (readNet) {
        m_sdk.GetNetEncodeAbility(h, netAbMain.data(), 0);
        m_sdk.GetNetEncodeAbility(h, netAbSub.data(), 1);
        // Both configurations are requested before the results are combined, so a failed first
        // call does not skip the second.
        const bool mainOk = m_sdk.GetNetEncodeConfig(h, netCfgMain.data(), 0);
        const bool subOk = m_sdk.GetNetEncodeConfig(h, netCfgSub.data(), 1);
        netOk = mainOk && subOk;
        // The count comes from the device, so the loop is also bounded by the room in words.
        for (int i = 0; i < netCount && i < E::MaxNetChannels; ++i) {
            Block word(B::NetAbilityBlockSize, 0);
            // Network channels are numbered after the local ones: with 4 local channels the first
            // network channel is 4. The sum is unsigned because the counts come from the device,
            // and signed overflow would be undefined.
            const int32_t channel = int32_t(uint32_t(localCount) + uint32_t(i));
            if (m_sdk.QueryNetAbilityWord(h, word.data(), channel, 1))
                std::memcpy(words.data() + size_t(i) * E::NetAbilityWordSize, word.data() + B::NetAbilityWordOffset,
                            size_t(B::NetAbilityWordSize));
        }
    }

    // Every settings block the record carries must have been read: the save writes them back
    // whole, and a zeroed stand-in would overwrite the device's settings.
    const bool ok = (readLocal || readNet) && (!readLocal || localOk) && (!readNet || netOk);
    if (!ok) return finishRead(false, out, m_encodeCache, nullptr, size);

    Block rec(size, 0);
    unsigned char* r = rec.data();
    RB::setI32(r, size, E::VideoStandard, m_videoStandard);
    RB::setI32(r, size, E::ChannelCount, m_channelCount);
    RB::setI32(r, size, E::AudioCount, m_audioCount);
    RB::setI32(r, size, E::DeviceTypeValid, typeValid);
    if (typeValid) RB::copyIn(r, size, E::DeviceType, devType.data(), B::DeviceTypeSize);
    RB::setI32(r, size, E::ChannelLimitsValid, limitsValid);
    if (limitsValid) RB::copyIn(r, size, E::ChannelLimits, limits.data(), B::ChannelLimitsSize);
    RB::setI32(r, size, E::ChannelCountsValid, countsValid);
    RB::copyIn(r, size, E::ModelText, model.data(), B::ModelTextSize);

    // Exactly one of the two flags ends up as 1, and SaveEncode chooses its path by them. Network
    // channels take precedence: 4 local and 8 network channels give netFlag 1 and localFlag 0,
    // while without counts the device is local.
    int32_t netFlag = 0;
    int32_t localFlag = 1;
    if (countsValid) {
        RB::copyIn(r, size, E::ChannelCounts, counts.data(), B::ChannelCountsSize);
        netFlag = netCount > 0 ? 1 : 0;
        localFlag = netFlag ? 0 : 1;
    }
    RB::setI32(r, size, E::NetworkFlag, netFlag);
    RB::setI32(r, size, E::LocalSettingsFlag, localFlag);

    // Covers local-only devices and those with both kinds of channels, which are the cases where
    // the local blocks were read above.
    if (localFlag || (netFlag && localCount > 0)) {
        RB::setI32(r, size, E::EncodeAbilityValid, abilityValid);
        if (abilityValid) RB::copyIn(r, size, E::EncodeAbility, ability.data(), B::EncodeAbilitySize);
        RB::copyIn(r, size, E::LocalChannels, local.data(), B::LocalEncodeSize);
    }
    if (netFlag && netCount > 0) {
        RB::copyIn(r, size, E::NetAbilityMain, netAbMain.data(), B::NetEncodeAbilitySize);
        RB::copyIn(r, size, E::NetAbilitySub, netAbSub.data(), B::NetEncodeAbilitySize);
        RB::copyIn(r, size, E::NetConfigMain, netCfgMain.data(), B::NetEncodeConfigSize);
        RB::copyIn(r, size, E::NetConfigSub, netCfgSub.data(), B::NetEncodeConfigSize);
        RB::copyIn(r, size, E::NetAbilityWords, words.data(), int(words.size()));
    }
    return finishRead(true, out, m_encodeCache, r, size);
}

// The record is the plan block as the device sent it, with the channel count from Login added.
bool DeviceClient::ReadRecordPlan(void* out, bool refresh)
{
    constexpr int size = RecordPlanRecord::Size;
    if (const ReadStart start = beginRead(out, refresh, m_recordPlanCache, size); start != ReadStart::AskDevice)
        return start == ReadStart::FromCache;

    int32_t returned = 0;
    Block plan(B::RecordPlanSize, 0);
    if (!m_sdk.GetDeviceConfig(m_handle.load(), B::CmdRecordPlan, B::AllChannels, plan.data(), B::RecordPlanSize,
                               &returned, B::TimeoutConfig))
        return finishRead(false, out, m_recordPlanCache, nullptr, size);

    Block rec(size, 0);
    RB::setI32(rec.data(), size, RecordPlanRecord::ChannelCount, m_channelCount);
    RB::copyIn(rec.data(), size, RecordPlanRecord::PlanBlock, plan.data(), B::RecordPlanSize);
    return finishRead(true, out, m_recordPlanCache, rec.data(), size);
}

// Asks for two disk lists, of which one is enough; the read fails only when neither is answered.
bool DeviceClient::ReadStorage(void* out, bool refresh)
{
    namespace S = StorageRecord;
    constexpr int size = S::Size;
    if (const ReadStart start = beginRead(out, refresh, m_storageCache, size); start != ReadStart::AskDevice)
        return start == ReadStart::FromCache;

    const int32_t h = m_handle.load();
    int32_t returned = 0;
    Block first(B::DiskListSize, 0);
    Block second(B::DiskListSize, 0);
    // Kept as integers and not as bool, because they are also stored in the record as its
    // "answered" fields.
    const int32_t firstOk =
        m_sdk.QueryDeviceState(h, B::QueryDisks, first.data(), B::DiskListSize, &returned, B::TimeoutDisks);
    const int32_t secondOk =
        m_sdk.QueryDeviceState(h, B::QueryNetDisks, second.data(), B::DiskListSize, &returned, B::TimeoutDisks);
    if (!firstOk && !secondOk) return finishRead(false, out, m_storageCache, nullptr, size);

    // An unanswered list stays all zero, whatever the library left in its buffer.
    Block rec(size, 0);
    RB::setI32(rec.data(), size, S::FirstList + S::ListAnswered, firstOk);
    if (firstOk) RB::copyIn(rec.data(), size, S::FirstList + S::ListBlock, first.data(), B::DiskListSize);
    RB::setI32(rec.data(), size, S::SecondList + S::ListAnswered, secondOk);
    if (secondOk) RB::copyIn(rec.data(), size, S::SecondList + S::ListBlock, second.data(), B::DiskListSize);
    return finishRead(true, out, m_storageCache, rec.data(), size);
}

// --- read-backs -----------------------------------------------------------------------------

bool DeviceClient::readBlock(int32_t command, unsigned char* record, int recordSize, int offset, int size)
{
    if (offset < 0 || size <= 0 || offset > recordSize - size)
        return false;
    std::memset(record + offset, 0, size_t(size));
    int32_t returned = 0;
    return m_sdk.GetDeviceConfig(m_handle.load(), command, B::AllChannels, record + offset, size, &returned,
                                 B::TimeoutConfig);
}

template <typename Read>
bool DeviceClient::readBack(void* out, Cache& cache, int size, Read read)
{
    if (!loggedIn() || !out)
        return finishRead(false, out, cache, nullptr, size);
    Block rec(cache.get(), cache.get() + size); // the saved record, as finishWrite kept it
    return finishRead(read(rec.data()), out, cache, rec.data(), size);
}

bool DeviceClient::ReadBackNetwork(void* out)
{
    namespace T = TcpIpRecord;
    if (!m_networkCache)
        return ReadNetwork(out, true);
    return readBack(out, m_networkCache, T::Size, [this](unsigned char* rec) {
        return readBlock(B::CmdNetwork, rec, T::Size, T::NetworkBlock, T::NetworkBlockSize)
            && readBlock(B::CmdDns, rec, T::Size, T::DnsBlock, T::DnsBlockSize);
    });
}

bool DeviceClient::ReadBackEncode(void* out)
{
    namespace E = EncodeLayout;
    if (!m_encodeCache)
        return ReadEncode(out, true);
    return readBack(out, m_encodeCache, E::Size, [this](unsigned char* rec) {
        const int32_t h = m_handle.load();
        if (RB::i32(rec, E::Size, E::LocalSettingsFlag))
            return readBlock(B::CmdLocalEncode, rec, E::Size, E::LocalChannels, E::LocalChannelsSize);
        if (!RB::i32(rec, E::Size, E::NetworkFlag))
            return false;
        // As the save wrote them: both camera streams, then the local channels if any.
        std::memset(rec + E::NetConfigMain, 0, size_t(E::NetConfigSize));
        std::memset(rec + E::NetConfigSub, 0, size_t(E::NetConfigSize));
        bool ok = m_sdk.GetNetEncodeConfig(h, rec + E::NetConfigMain, 0)
                  && m_sdk.GetNetEncodeConfig(h, rec + E::NetConfigSub, 1);
        if (ok && RB::i32(rec, E::Size, E::ChannelCounts + E::CountsLocal) >= 1)
            ok = readBlock(B::CmdLocalEncode, rec, E::Size, E::LocalChannels, E::LocalChannelsSize);
        return ok;
    });
}

bool DeviceClient::ReadBackRecordPlan(void* out)
{
    // The plan block is the whole record but for the channel count.
    return ReadRecordPlan(out, true);
}

bool DeviceClient::ReadBackStorage(void* out)
{
    return ReadStorage(out, true);
}

// --- writes ----------------------------------------------------------------------------------

bool DeviceClient::finishWrite(bool ok, Cache* cache, const void* record, int size)
{
    // The saved record becomes the cached one, so the next load without refresh shows it without
    // asking the device. After a failure the cache stays as it was.
    if (ok && cache) {
        if (!*cache) cache->reset(new (std::nothrow) unsigned char[size_t(size)]);
        // Without room for the copy the next load reads the device again, which is still right.
        if (*cache) std::memcpy(cache->get(), record, size_t(size));
    }
    m_operationResult.store(ok ? ResultOk : ResultFailed);
    return ok;
}

// Sends only the network and DNS blocks; the card count and the address sets in the record are
// never sent.
bool DeviceClient::SaveNetwork(const void* record)
{
    if (!loggedIn() || !record) return finishWrite(false, nullptr, nullptr, 0);
    const auto* rec = static_cast<const unsigned char*>(record);
    const int32_t h = m_handle.load();
    bool ok = m_sdk.SetDeviceConfig(h, B::CmdNetwork, B::AllChannels, rec + TcpIpRecord::NetworkBlock,
                                    TcpIpRecord::NetworkBlockSize, B::TimeoutConfig);
    // DNS is sent only after the network block was accepted, and the cache takes the record only
    // when both were.
    if (ok)
        ok = m_sdk.SetDeviceConfig(h, B::CmdDns, B::AllChannels, rec + TcpIpRecord::DnsBlock,
                                   TcpIpRecord::DnsBlockSize, B::TimeoutConfig);
    return finishWrite(ok, &m_networkCache, record, TcpIpRecord::Size);
}

// The flags that ReadEncode put in the record choose what is sent, so it has to start from a
// record read from the device. With neither flag set nothing is sent and the result is a failure.
bool DeviceClient::SaveEncode(const void* record)
{
    namespace E = EncodeLayout;
    if (!loggedIn() || !record) return finishWrite(false, nullptr, nullptr, 0);
    const auto* rec = static_cast<const unsigned char*>(record);
    const int32_t h = m_handle.load();
    bool ok = false;
    // Tested first, so the network path is taken only when this flag is 0.
    if (RB::i32(rec, E::Size, E::LocalSettingsFlag)) {
        ok = m_sdk.SetDeviceConfig(h, B::CmdLocalEncode, B::AllChannels, rec + E::LocalChannels,
                                   E::LocalChannelsSize, B::TimeoutLocalEncodeSave);
    } else if (RB::i32(rec, E::Size, E::NetworkFlag)) {
        ok = m_sdk.SetNetEncodeConfig(h, rec + E::NetConfigMain, 0);
        if (ok) ok = m_sdk.SetNetEncodeConfig(h, rec + E::NetConfigSub, 1);
        // A device with both kinds of channels also gets its local block, last and only if both
        // network configurations were accepted.
        if (ok && RB::i32(rec, E::Size, E::ChannelCounts + E::CountsLocal) >= 1)
            ok = m_sdk.SetDeviceConfig(h, B::CmdLocalEncode, B::AllChannels, rec + E::LocalChannels,
                                       E::LocalChannelsSize, B::TimeoutConfig);
    }
    return finishWrite(ok, &m_encodeCache, record, E::Size);
}

// Only the plan block is sent; the channel count in front of it serves the program alone.
bool DeviceClient::SaveRecordPlan(const void* record)
{
    if (!loggedIn() || !record) return finishWrite(false, nullptr, nullptr, 0);
    const auto* rec = static_cast<const unsigned char*>(record);
    const bool ok = m_sdk.SetDeviceConfig(m_handle.load(), B::CmdRecordPlan, B::AllChannels,
                                          rec + RecordPlanRecord::PlanBlock, RecordPlanRecord::PlanBlockSize,
                                          B::TimeoutConfig);
    return finishWrite(ok, &m_recordPlanCache, record, RecordPlanRecord::Size);
}

bool DeviceClient::RunDiskCommand(const void* record)
{
    namespace S = StorageRecord;
    m_diskCommandRunsOn.store(false);
    if (!loggedIn() || !record) return finishWrite(false, nullptr, nullptr, 0);
    const auto* rec = static_cast<const unsigned char*>(record);
    const int32_t h = m_handle.load();
    const int32_t target = RB::i32(rec, S::Size, S::TargetList);
    if (target != 0 && target != 1) return finishWrite(false, nullptr, record, S::Size);
    bool ok = m_sdk.ControlDevice(h, target == 0 ? B::CtrlDisk : B::CtrlNetDisk, rec + S::Command, B::TimeoutControl);
    // A format of a network disk goes on after the call returns; "in progress" is its success.
    if (!ok && target == 1 && RB::i32(rec, S::Size, S::CommandOperation) == B::DiskCommand::OpFormat
        && m_sdk.GetSdkLastError() == KV_ERR_IN_PROGRESS) {
        ok = true;
        m_diskCommandRunsOn.store(true);
    }
    // Whatever the answer, the command may have changed the disks (a refusal can come after a
    // timeout), so the next storage load asks the device instead of showing the old lists.
    m_storageCache.reset();
    return finishWrite(ok, nullptr, record, S::Size);
}

namespace {

// By page kind, in the registry's order.
struct PageCalls
{
    PageKind kind;
    bool (DeviceClient::*read)(void*, bool);
    bool (DeviceClient::*save)(const void*);
    bool (DeviceClient::*readBack)(void*);
};
constexpr PageCalls kPageCalls[] = {
    {PageKind::Version, &DeviceClient::ReadVersion, nullptr, nullptr},
    {PageKind::TcpIp, &DeviceClient::ReadNetwork, &DeviceClient::SaveNetwork, &DeviceClient::ReadBackNetwork},
    {PageKind::Encode, &DeviceClient::ReadEncode, &DeviceClient::SaveEncode, &DeviceClient::ReadBackEncode},
    {PageKind::RecordPlan, &DeviceClient::ReadRecordPlan, &DeviceClient::SaveRecordPlan,
     &DeviceClient::ReadBackRecordPlan},
    {PageKind::Storage, &DeviceClient::ReadStorage, &DeviceClient::RunDiskCommand, &DeviceClient::ReadBackStorage},
};
// The pages before the flat ones, which the registry's command serves.
constexpr int CalledPages = int(sizeof(kPageCalls) / sizeof(kPageCalls[0]));
static_assert(CalledPages <= PageRegistry::Count, "a page's calls in kind order");

const PageCalls* callsFor(PageKind kind)
{
    const int i = int(kind);
    return i >= 0 && i < CalledPages && kPageCalls[i].kind == kind ? &kPageCalls[i] : nullptr;
}

// A flat page's registry entry; null for the others.
const PageInfo* flat(PageKind kind)
{
    const PageInfo* p = PageRegistry::find(kind);
    return p && p->command != 0 && !callsFor(kind) ? p : nullptr;
}

} // namespace

bool DeviceClient::ReadFlat(const PageInfo& page, void* out, bool refresh)
{
    if (!PageRegistry::find(page.kind) || page.recordSize <= 0) return finishRead(false, out, m_flatCaches[0], nullptr, 0);
    Cache& cache = m_flatCaches[size_t(page.kind)];
    const int size = page.recordSize;
    if (const ReadStart start = beginRead(out, refresh, cache, size); start != ReadStart::AskDevice)
        return start == ReadStart::FromCache;
    int32_t returned = 0;
    Block rec(size_t(size), 0);
    const bool ok = m_sdk.GetDeviceConfig(m_handle.load(), page.command, B::AllChannels, rec.data(), size, &returned,
                                          B::TimeoutConfig);
    return finishRead(ok, out, cache, rec.data(), size);
}

bool DeviceClient::SaveFlat(const PageInfo& page, const void* record)
{
    if (!loggedIn() || !record || !PageRegistry::find(page.kind)) return finishWrite(false, nullptr, nullptr, 0);
    const bool ok = m_sdk.SetDeviceConfig(m_handle.load(), page.command, B::AllChannels, record, page.recordSize,
                                          B::TimeoutConfig);
    return finishWrite(ok, &m_flatCaches[size_t(page.kind)], record, page.recordSize);
}

bool DeviceClient::readPage(PageKind kind, void* out, bool refresh)
{
    if (const PageInfo* page = flat(kind))
        return ReadFlat(*page, out, refresh);
    const PageCalls* calls = callsFor(kind);
    return calls && (this->*calls->read)(out, refresh);
}

bool DeviceClient::savePage(PageKind kind, const void* record)
{
    if (const PageInfo* page = flat(kind))
        return page->save == PageSave::Record && SaveFlat(*page, record);
    const PageCalls* calls = callsFor(kind);
    return calls && calls->save && (this->*calls->save)(record);
}

bool DeviceClient::readBackPage(PageKind kind, void* out)
{
    // A flat page's save wrote its one block: the whole record.
    if (const PageInfo* page = flat(kind))
        return page->save == PageSave::Record && ReadFlat(*page, out, true);
    const PageCalls* calls = callsFor(kind);
    return calls && calls->readBack && (this->*calls->readBack)(out);
}
