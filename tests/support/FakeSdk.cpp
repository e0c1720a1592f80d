/*
 * Answers the device library's function table from a script and keeps a list of the calls made.
 * The table holds plain function pointers with no object argument, so its functions find the one
 * live FakeSdk through a global pointer. Most of them fill in a Call and pass it to reply, which
 * copies the buffer's incoming bytes, takes the scripted answer, writes its block and appends the
 * call. Script, call list, last error and callbacks share one mutex, which is released before a
 * registered callback runs.
 */
#include "support/FakeSdk.h"

#include "records/DeviceBlocks.h"

#include <atomic>
#include <cstring>
#include <thread>

namespace {
// Null while no fake is alive; atomic, so that table functions can read it on a thread other than
// the one that built the fake.
std::atomic<FakeSdk*> g_current{nullptr};

// qFatal ends the process, so a call made before the fake exists or after it is gone shows up here
// and not as a null dereference. The reference does not keep the fake alive: it must outlive the
// call that uses it.
FakeSdk& current()
{
    FakeSdk* fake = g_current.load();
    if (!fake) qFatal("FakeSdk: a library call arrived with no FakeSdk alive");
    return *fake;
}

// Makes a deep copy, so a recorded call keeps its bytes after the caller reuses or frees the
// buffer. A null buffer or a size of zero or less gives an empty array.
QByteArray bytesOf(const void* buffer, int32_t size)
{
    if (!buffer || size <= 0) return QByteArray();
    return QByteArray(static_cast<const char*>(buffer), size);
}
} // namespace

// Static members have ordinary function addresses, which is what the table stores, and as a nested
// type they can reach the fake's private lock, callbacks and reply.
struct FakeSdk::Entry
{
    using Op = FakeSdk::Op;

    static KV_BOOL InitSdk(KvDisconnectCallback cb, void* user, int32_t r1, int32_t r2)
    {
        FakeSdk& f = current();
        Call c;
        c.op = Op::InitSdk;
        c.userValue = user;
        c.callbackSet = cb != nullptr;
        c.reserved = r1;
        c.reserved2 = r2;
        {
            // This block must end before reply runs: take and record lock the same mutex, which is
            // not recursive, so holding it here would deadlock. The callback is stored whatever
            // result is scripted, even 0.
            std::lock_guard<std::mutex> lock(f.m_lock);
            f.m_disconnect = cb;
            f.m_disconnectUser = user;
        }
        return f.reply(Op::InitSdk, 0, c, nullptr, 0);
    }
    static KV_BOOL SetMessageCallback(KvMessageCallback cb, void* user)
    {
        FakeSdk& f = current();
        Call c;
        c.op = Op::SetMessageCallback;
        c.userValue = user;
        c.callbackSet = cb != nullptr;
        {
            std::lock_guard<std::mutex> lock(f.m_lock);
            f.m_message = cb;
            f.m_messageUser = user;
        }
        return f.reply(Op::SetMessageCallback, 0, c, nullptr, 0);
    }
    static void CleanupSdk()
    {
        FakeSdk& f = current();
        Call c;
        c.op = Op::CleanupSdk;
        {
            // After this fireDisconnect returns false and fireMessage returns -12345 until a
            // callback is registered again.
            std::lock_guard<std::mutex> lock(f.m_lock);
            f.m_disconnect = nullptr;
            f.m_disconnectUser = nullptr;
            f.m_message = nullptr;
            f.m_messageUser = nullptr;
        }
        f.reply(Op::CleanupSdk, 0, c, nullptr, 0);
    }
    // Calls take and record itself because it needs the whole Reply: reply returns only the
    // result, and the login error has to reach the caller too.
    static int32_t LoginDevice(const char* address, uint16_t port, const char* user, const char* password,
                               int32_t mode, int32_t reserved, void* info, int32_t* error)
    {
        FakeSdk& f = current();
        Call c;
        c.op = Op::LoginDevice;
        c.address = address ? QByteArray(address) : QByteArray();
        // A null user and an empty one both give an empty array below, so this flag is what tells
        // them apart.
        c.userNull = user == nullptr;
        c.user = user ? QByteArray(user) : QByteArray();
        c.password = password ? QByteArray(password) : QByteArray();
        c.port = port;
        c.mode = mode;
        c.reserved = reserved;
        c.size = KV_LOGININFO_SIZE;
        c.nullBuffer = info == nullptr;
        c.nullReturned = error == nullptr;
        // Copied before the memcpy below, so the record shows what the caller handed in and not
        // the scripted answer.
        c.data = bytesOf(info, KV_LOGININFO_SIZE);
        const Reply r = f.take(Op::LoginDevice, 0);
        // The shorter length wins: a longer block is cut to the buffer, and a shorter one leaves
        // the buffer's tail as the caller had it.
        if (info) std::memcpy(info, r.block.constData(), size_t(qMin(r.block.size(), int(KV_LOGININFO_SIZE))));
        if (error) *error = r.loginError;
        f.record(c);
        return r.result;
    }
    static KV_BOOL LogoutDevice(int32_t handle)
    {
        Call c;
        c.op = Op::LogoutDevice;
        c.handle = handle;
        return current().reply(Op::LogoutDevice, 0, c, nullptr, 0);
    }
    static KV_BOOL GetDeviceConfig(int32_t handle, int32_t command, int32_t channel, void* buffer, int32_t size,
                                   int32_t* returned, int32_t timeout)
    {
        Call c;
        c.op = Op::GetDeviceConfig;
        c.handle = handle;
        c.number = command;
        c.channel = channel;
        c.size = size;
        c.timeout = timeout;
        c.nullReturned = returned == nullptr;
        const int32_t r = current().reply(Op::GetDeviceConfig, command, c, buffer, size);
        // A nonzero result reports the whole buffer as filled, even when the scripted block is
        // shorter; a zero result reports 0 although the block was still copied.
        if (returned) *returned = r ? size : 0;
        return r;
    }
    static KV_BOOL SetDeviceConfig(int32_t handle, int32_t command, int32_t channel, const void* buffer,
                                   int32_t size, int32_t timeout)
    {
        Call c;
        c.op = Op::SetDeviceConfig;
        c.handle = handle;
        c.number = command;
        c.channel = channel;
        c.size = size;
        c.timeout = timeout;
        // The minus sign marks a buffer that is only read: for a size of 64, reply gets -64,
        // records 64 bytes and skips its memcpy, so the const_cast leads to no write.
        return current().reply(Op::SetDeviceConfig, command, c, const_cast<void*>(buffer), -size);
    }
    static KV_BOOL QueryDeviceState(int32_t handle, int32_t query, void* buffer, int32_t size, int32_t* returned,
                                    int32_t timeout)
    {
        Call c;
        c.op = Op::QueryDeviceState;
        c.handle = handle;
        c.number = query;
        c.size = size;
        c.timeout = timeout;
        c.nullReturned = returned == nullptr;
        const int32_t r = current().reply(Op::QueryDeviceState, query, c, buffer, size);
        if (returned) *returned = r ? size : 0;
        return r;
    }
    // Does not go through take, which would replace m_lastError with that of the reply it found.
    // Reading the error therefore leaves it in place for a second read, and a reply scripted for
    // this operation has no effect.
    static int32_t GetSdkLastError()
    {
        FakeSdk& f = current();
        Call c;
        c.op = Op::GetSdkLastError;
        int32_t error;
        {
            std::lock_guard<std::mutex> lock(f.m_lock);
            error = f.m_lastError;
        }
        f.record(c);
        return error;
    }
    static KV_BOOL ControlDevice(int32_t handle, int32_t command, const void* param, int32_t timeout)
    {
        Call c;
        c.op = Op::ControlDevice;
        c.handle = handle;
        c.number = command;
        // The call has no size argument, so the fixed size is recorded, and a non-null param must
        // point to at least that many bytes because reply copies them all.
        c.size = DeviceBlocks::DiskCommandSize;
        c.timeout = timeout;
        return current().reply(Op::ControlDevice, command, c, const_cast<void*>(param),
                               -DeviceBlocks::DiskCommandSize);
    }
    // Shared by the queries whose block size is fixed by the operation. They are looked up under
    // key 0, so a script for them needs key 0 or AnyKey.
    static int32_t fixedBlock(Op op, int32_t handle, void* block, int32_t size)
    {
        Call c;
        c.op = op;
        c.handle = handle;
        c.size = size;
        return current().reply(op, 0, c, block, size);
    }
    static int32_t QueryChannelCounts(int32_t h, void* b) { return fixedBlock(Op::QueryChannelCounts, h, b, DeviceBlocks::ChannelCountsSize); }
    static int32_t QueryDeviceType(int32_t h, void* b) { return fixedBlock(Op::QueryDeviceType, h, b, DeviceBlocks::DeviceTypeSize); }
    static int32_t QueryChannelLimits(int32_t h, void* b) { return fixedBlock(Op::QueryChannelLimits, h, b, DeviceBlocks::ChannelLimitsSize); }
    static int32_t QueryAddressSets(int32_t h, void* b) { return fixedBlock(Op::QueryAddressSets, h, b, DeviceBlocks::AddressSetsSize); }
    static KV_BOOL streamBlock(Op op, int32_t handle, void* block, int32_t size, int32_t stream)
    {
        Call c;
        c.op = op;
        c.handle = handle;
        // The setter passes its size negated for reply's sake; the record keeps the positive
        // length, while reply below still gets the signed one.
        c.size = size < 0 ? -size : size;
        c.stream = stream;
        return current().reply(op, stream, c, block, size);
    }
    static KV_BOOL GetNetEncodeAbility(int32_t h, void* b, int32_t s) { return streamBlock(Op::GetNetEncodeAbility, h, b, DeviceBlocks::NetEncodeAbilitySize, s); }
    static KV_BOOL GetNetEncodeConfig(int32_t h, void* b, int32_t s) { return streamBlock(Op::GetNetEncodeConfig, h, b, DeviceBlocks::NetEncodeConfigSize, s); }
    static KV_BOOL SetNetEncodeConfig(int32_t h, const void* b, int32_t s) { return streamBlock(Op::SetNetEncodeConfig, h, const_cast<void*>(b), -DeviceBlocks::NetEncodeConfigSize, s); }
    static int32_t QueryNetAbilityWord(int32_t handle, void* block, int32_t channel, int32_t reserved)
    {
        Call c;
        c.op = Op::QueryNetAbilityWord;
        c.handle = handle;
        c.channel = channel;
        c.reserved = reserved;
        c.size = DeviceBlocks::NetAbilityBlockSize;
        // The channel doubles as the script key, so channels can be given different answers.
        return current().reply(Op::QueryNetAbilityWord, channel, c, block, DeviceBlocks::NetAbilityBlockSize);
    }
};

namespace {
// Filled by position, so the order must follow the members of SdkApi. Swapping two functions of
// the same signature, such as QueryChannelCounts and QueryDeviceType, would still compile.
const SdkApi g_fakeTable = {
    &FakeSdk::Entry::InitSdk,
    &FakeSdk::Entry::SetMessageCallback,
    &FakeSdk::Entry::CleanupSdk,
    &FakeSdk::Entry::LoginDevice,
    &FakeSdk::Entry::LogoutDevice,
    &FakeSdk::Entry::GetDeviceConfig,
    &FakeSdk::Entry::SetDeviceConfig,
    &FakeSdk::Entry::QueryDeviceState,
    &FakeSdk::Entry::GetSdkLastError,
    &FakeSdk::Entry::ControlDevice,
    &FakeSdk::Entry::QueryChannelCounts,
    &FakeSdk::Entry::QueryDeviceType,
    &FakeSdk::Entry::QueryChannelLimits,
    &FakeSdk::Entry::QueryAddressSets,
    &FakeSdk::Entry::GetNetEncodeAbility,
    &FakeSdk::Entry::GetNetEncodeConfig,
    &FakeSdk::Entry::QueryNetAbilityWord,
    &FakeSdk::Entry::SetNetEncodeConfig,
};
} // namespace

FakeSdk::FakeSdk()
{
    FakeSdk* expected = nullptr;
    // The exchange succeeds only while the pointer is null, so testing and claiming it are one
    // step and a second fake ends the process.
    if (!g_current.compare_exchange_strong(expected, this)) qFatal("FakeSdk: only one may be alive");
}

FakeSdk::~FakeSdk()
{
    FakeSdk* expected = this;
    // Clears the pointer only if it still names this fake.
    g_current.compare_exchange_strong(expected, nullptr);
}

const SdkApi* FakeSdk::api() const { return &g_fakeTable; }

void FakeSdk::script(Op op, int32_t key, const Reply& reply)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_script.insert(qMakePair(int(op), key), reply);
}

void FakeSdk::setDefaultReply(const Reply& reply)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_default = reply;
}

void FakeSdk::setLastError(int32_t error)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_lastError = error;
}

// Returns a copy taken under the lock, so a test can walk through it while other threads go on
// adding calls.
QVector<FakeSdk::Call> FakeSdk::calls() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_calls;
}

QVector<FakeSdk::Call> FakeSdk::calls(Op op) const
{
    QVector<Call> out;
    // Filters the copy without holding the lock; taking it here as well would deadlock inside
    // calls().
    for (const Call& c : calls())
        if (c.op == op) out.append(c);
    return out;
}

int FakeSdk::count(Op op) const { return calls(op).size(); }

// Only the list is emptied; scripts, default reply, last error and callbacks stay.
void FakeSdk::clearCalls()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_calls.clear();
}

void* FakeSdk::disconnectUser() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_disconnectUser;
}

bool FakeSdk::fireDisconnect(int32_t handle, bool onOwnThread)
{
    KvDisconnectCallback cb;
    void* user;
    {
        // The callback and its user value are copied as a pair and called after the lock is
        // released, because a callback that makes a library call would need this mutex again.
        std::lock_guard<std::mutex> lock(m_lock);
        cb = m_disconnect;
        user = m_disconnectUser;
    }
    if (!cb) return false;
    if (onOwnThread) {
        std::thread t([cb, handle, user] { cb(handle, 0, 0, user); });
        // Joined before returning, so the callback has finished when the caller sees true. A
        // callback that waits for the calling thread would hang here.
        t.join();
    } else {
        cb(handle, 0, 0, user);
    }
    return true;
}

bool FakeSdk::fireDisconnectWithUser(int32_t handle, void* user)
{
    KvDisconnectCallback cb;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        cb = m_disconnect;
    }
    if (!cb) return false;
    // Passes the given value in place of the registered one, which stays as it was.
    cb(handle, 0, 0, user);
    return true;
}

int32_t FakeSdk::fireMessage(int32_t command)
{
    KvMessageCallback cb;
    void* user;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        cb = m_message;
        user = m_messageUser;
    }
    return cb ? cb(command, 0, 0, 0, 0, 0, user) : -12345;
}

// Looks for the exact key, then AnyKey, then falls back to the default. With one reply scripted
// for AnyKey and another for command 5, command 5 gets its own and command 6 the general one.
FakeSdk::Reply FakeSdk::take(Op op, int32_t key)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_script.constFind(qMakePair(int(op), key));
    if (it == m_script.constEnd()) it = m_script.constFind(qMakePair(int(op), AnyKey));
    const Reply r = it == m_script.constEnd() ? m_default : *it;
    // Set on success too, so a value from setLastError lasts only until the next call answered
    // here.
    m_lastError = r.lastError;
    return r;
}

// Locks separately from take, so with several threads the list follows the order in which calls
// finish, not the order in which they were answered.
void FakeSdk::record(const Call& call)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_calls.append(call);
}

// size > 0: a buffer the library fills; size < 0: a buffer it only reads (-size bytes).
int32_t FakeSdk::reply(Op op, int32_t key, Call call, void* buffer, int32_t size)
{
    const int32_t len = size < 0 ? -size : size;
    // Flagged only where a buffer was expected: operations without one pass a null pointer with
    // size 0 and stay false.
    call.nullBuffer = buffer == nullptr && len > 0;
    // Must come before the memcpy below, which overwrites the bytes being recorded.
    call.data = bytesOf(buffer, len);
    const Reply r = take(op, key);
    if (buffer && size > 0)
        std::memcpy(buffer, r.block.constData(), size_t(qMin(r.block.size(), int(size))));
    record(call);
    return r.result;
}

QString FakeSdk::opName(Op op)
{
    // Indexed by the enum's value, so the names must keep the order of Op, and a new operation
    // needs its name at the same position.
    static const char* const names[] = {
        "InitSdk", "SetMessageCallback", "CleanupSdk", "LoginDevice", "LogoutDevice", "GetDeviceConfig",
        "SetDeviceConfig", "QueryDeviceState", "GetSdkLastError", "ControlDevice", "QueryChannelCounts",
        "QueryDeviceType", "QueryChannelLimits", "QueryAddressSets", "GetNetEncodeAbility", "GetNetEncodeConfig",
        "QueryNetAbilityWord", "SetNetEncodeConfig"};
    return QString::fromLatin1(names[int(op)]);
}
