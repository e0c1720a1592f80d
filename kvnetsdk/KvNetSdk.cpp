// The 18 exported operations. Each one sets the calling thread's last error; requests run
// on the caller's thread under the session's own lock.
#include "kvnetsdk/kvnetsdk.h"

#include "kvnetsdk/Handshake.h"
#include "kvnetsdk/Sdk.h"
#include "kvnetsdk/Session.h"
#include "kvnetsdk/proto/Frame.h"
#include "kvnetsdk/proto/LoginMessages.h"
#include "kvnetsdk/proto/RequestMessage.h"
#include "records/DeviceBlocks.h"

#include <cstring>

using kvsdk::Handshake;
using kvsdk::Sdk;
using kvsdk::Session;

namespace {

// Used by the operations that take no timeout of their own.
constexpr int DefaultTimeoutMs = 3000;
// In bytes, without the terminating zero: 1024 is accepted, 1025 is refused before any connection
// is made.
constexpr int MaxPasswordSize = 1024;

// One value per thread, so calls running in parallel do not overwrite each other's error. It has
// to be read on the thread that made the call.
thread_local int32_t t_lastError = KV_ERR_NONE;

// Returns the 0 that callers see as failure, so an operation can record its error and return in
// one statement.
int32_t failWith(int32_t code)
{
    t_lastError = code;
    return 0;
}

int32_t succeed()
{
    // Success clears the error as well, so a code from an earlier call does not linger.
    t_lastError = KV_ERR_NONE;
    return 1;
}

// A status from the recorder; values it has no business sending become protocol errors.
int32_t deviceStatus(int32_t status)
{
    switch (status) {
    case KV_ERR_IN_PROGRESS:
    case KV_ERR_TIMEOUT:
    case KV_ERR_BAD_ARGUMENT:
    case KV_ERR_SIZE_MISMATCH:
    case KV_ERR_REFUSED:
    case KV_ERR_PROTOCOL:
    case KV_ERR_UNSUPPORTED:
    case KV_ERR_NO_MEMORY:
    case KV_ERR_NOT_PERMITTED:
        return status;
    default:
        return KV_ERR_PROTOCOL;
    }
}

// Sends one request; on success *reply holds the answer's block.
int32_t request(int32_t handle, uint16_t type, int32_t arg0, int32_t arg1, const void* block, int32_t blockSize,
                int32_t timeoutMs, QByteArray* reply)
{
    // A null block is fine as long as its size is 0; that is how readBlock() calls this.
    if (blockSize < 0 || (blockSize > 0 && !block))
        return KV_ERR_BAD_ARGUMENT;
    if (blockSize > KvProto::RequestMessage::maxBlockSize())
        return KV_ERR_BAD_ARGUMENT;
    // The shared pointer keeps the session object alive until the request returns, even if another
    // thread logs the handle out meanwhile.
    std::shared_ptr<Session> session;
    const int found = Sdk::instance().find(handle, &session);
    if (found != KV_ERR_NONE)
        return found;
    KvProto::RequestMessage message;
    message.arg0 = arg0;
    message.arg1 = arg1;
    // This constructor copies the bytes, so the message does not refer to the caller's buffer.
    if (blockSize > 0)
        message.block = QByteArray(static_cast<const char*>(block), blockSize);
    // Two results come back: rc tells whether the exchange itself worked, status is what the
    // recorder answered. The status counts only when rc is KV_ERR_NONE.
    int32_t status = 0;
    // A timeout of 0 or less selects the default of 3000 ms; it does not mean waiting forever or
    // not at all.
    const int rc = session->transact(type, message.encode(), timeoutMs > 0 ? timeoutMs : DefaultTimeoutMs,
                                     &status, reply);
    if (rc != KV_ERR_NONE)
        return rc;
    return status == KV_ERR_NONE ? KV_ERR_NONE : deviceStatus(status);
}

// A read into a caller's buffer of exactly `size` bytes.
int32_t readBlock(int32_t handle, uint16_t type, int32_t arg0, int32_t arg1, void* buffer, int32_t size,
                  int32_t* returned, int32_t timeoutMs)
{
    // Cleared first, so after a failure a value other than 0 can only come from a size mismatch.
    if (returned)
        *returned = 0;
    if (!buffer || size < 0)
        return failWith(KV_ERR_BAD_ARGUMENT);
    QByteArray reply;
    const int32_t rc = request(handle, type, arg0, arg1, nullptr, 0, timeoutMs, &reply);
    if (rc != KV_ERR_NONE)
        return failWith(rc);
    // Nothing is copied unless the sizes agree exactly. With a buffer of 100 bytes and an answer
    // of 120, the buffer stays as it was and *returned becomes 120, which tells the caller the
    // size the recorder uses.
    if (reply.size() != size) {
        if (returned)
            *returned = reply.size();
        return failWith(KV_ERR_SIZE_MISMATCH);
    }
    // A size of 0 is allowed and succeeds when the answer is empty too.
    if (size > 0)
        std::memcpy(buffer, reply.constData(), size_t(size));
    if (returned)
        *returned = size;
    return succeed();
}

// Sends a block with a single argument; the second one is fixed at 0. The recorder's answer counts
// only by its status, and a block that comes with it is dropped.
int32_t writeBlock(int32_t handle, uint16_t type, int32_t arg0, const void* buffer, int32_t size, int32_t timeoutMs)
{
    if (!buffer || size < 0)
        return failWith(KV_ERR_BAD_ARGUMENT);
    QByteArray reply;
    const int32_t rc = request(handle, type, arg0, 0, buffer, size, timeoutMs, &reply);
    return rc == KV_ERR_NONE ? succeed() : failWith(rc);
}

} // namespace

extern "C" {

// The last two parameters are accepted but ignored.
KVNETSDK_API KV_BOOL InitSdk(KvDisconnectCallback callback, void* user, int32_t, int32_t)
{
    return Sdk::instance().init(callback, user) ? succeed() : failWith(KV_ERR_NO_MEMORY);
}

KVNETSDK_API KV_BOOL SetMessageCallback(KvMessageCallback callback, void* user)
{
    return Sdk::instance().setMessageCallback(callback, user) ? succeed() : failWith(KV_ERR_NOT_INITIALIZED);
}

KVNETSDK_API void CleanupSdk(void)
{
    // There is no result to return, so the thread's last error is simply cleared.
    Sdk::instance().cleanup();
    t_lastError = KV_ERR_NONE;
}

KVNETSDK_API int32_t LoginDevice(const char* address, uint16_t port, const char* user, const char* password,
                                 int32_t mode, int32_t, void* loginInfo, int32_t* error)
{
    // A failed login is reported twice: the detailed login code goes to *error, if given, and a
    // general code becomes the last error. The returned 0 is not a valid handle, as handles are
    // positive.
    auto fail = [error](int32_t loginCode, int32_t lastError) {
        if (error)
            *error = loginCode;
        t_lastError = lastError;
        return 0;
    };
    // This and the argument checks below come before the handshake, so a bad call fails without
    // touching the network.
    if (!Sdk::instance().initialized())
        return fail(KV_LOGIN_NOT_INITIALIZED, KV_ERR_NOT_INITIALIZED);
    if (mode != KV_LOGIN_MODE_NORMAL && mode != KV_LOGIN_MODE_ADMIN)
        return fail(KV_LOGIN_BAD_ARGUMENT, KV_ERR_BAD_ARGUMENT);
    // A null password is refused, an empty one is passed on.
    if (!password || std::strlen(password) > size_t(MaxPasswordSize))
        return fail(KV_LOGIN_BAD_ARGUMENT, KV_ERR_BAD_ARGUMENT);
    QByteArray userName;
    // In admin mode the user argument is not looked at and may be null; the name stays empty.
    if (mode == KV_LOGIN_MODE_NORMAL) {
        if (!user || std::strlen(user) > size_t(KvProto::LoginMessages::MaxUserSize))
            return fail(KV_LOGIN_BAD_ARGUMENT, KV_ERR_BAD_ARGUMENT);
        userName = QByteArray(user);
    }
    Handshake::Target target;
    if (!Handshake::parseTarget(address, port, &target))
        return fail(KV_LOGIN_BAD_ARGUMENT, KV_ERR_BAD_ARGUMENT);

    // Local to this call: when the login fails, its destructor closes the connection.
    Handshake handshake;
    // Raw data: the caller's buffer is used in place, so no copy of the password is left behind.
    const int code = handshake.run(target, userName, QByteArray::fromRawData(password, int(std::strlen(password))), mode);
    if (code != KV_LOGIN_OK) {
        // Several login codes share one general code: not reaching the recorder and losing it both
        // become KV_ERR_CONNECTION_LOST. What remains at the end of the chain, such as a wrong
        // password or a locked account, becomes KV_ERR_REFUSED.
        const int32_t last = code == KV_LOGIN_TIMEOUT ? KV_ERR_TIMEOUT
                             : code == KV_LOGIN_CONNECTION_LOST || code == KV_LOGIN_CANNOT_CONNECT
                                 ? KV_ERR_CONNECTION_LOST
                             : code == KV_LOGIN_HANDSHAKE_FAILED ? KV_ERR_PROTOCOL
                                                                 : KV_ERR_REFUSED;
        return fail(code, last);
    }
    const int32_t handle = Sdk::instance().addSession(handshake);
    if (handle <= 0) // CleanupSdk ran meanwhile
        return fail(KV_LOGIN_NOT_INITIALIZED, KV_ERR_NOT_INITIALIZED);
    // No size is passed for this buffer, so the caller has to provide at least KV_LOGININFO_SIZE
    // bytes, or null to skip it.
    if (loginInfo)
        std::memcpy(loginInfo, handshake.loginInfo.constData(), KV_LOGININFO_SIZE);
    // Set on success too, so the caller need not initialise it.
    if (error)
        *error = KV_LOGIN_OK;
    t_lastError = KV_ERR_NONE;
    return handle;
}

KVNETSDK_API KV_BOOL LogoutDevice(int32_t handle)
{
    const int rc = Sdk::instance().remove(handle);
    return rc == KV_ERR_NONE ? succeed() : failWith(rc);
}

KVNETSDK_API KV_BOOL GetDeviceConfig(int32_t handle, int32_t command, int32_t channel, void* buffer, int32_t size,
                                     int32_t* returned, int32_t timeoutMs)
{
    // The command travels as the first argument and the channel as the second, in the same order
    // SetDeviceConfig uses.
    return readBlock(handle, KvProto::MsgGetConfig, command, channel, buffer, size, returned, timeoutMs);
}

KVNETSDK_API KV_BOOL SetDeviceConfig(int32_t handle, int32_t command, int32_t channel, const void* buffer,
                                     int32_t size, int32_t timeoutMs)
{
    // The checks of writeBlock() are repeated here because that helper has no place for the
    // channel, which has to go out as the second argument.
    if (!buffer || size < 0)
        return failWith(KV_ERR_BAD_ARGUMENT);
    QByteArray reply;
    const int32_t rc = request(handle, KvProto::MsgSetConfig, command, channel, buffer, size, timeoutMs, &reply);
    return rc == KV_ERR_NONE ? succeed() : failWith(rc);
}

KVNETSDK_API KV_BOOL QueryDeviceState(int32_t handle, int32_t query, void* buffer, int32_t size, int32_t* returned,
                                      int32_t timeoutMs)
{
    return readBlock(handle, KvProto::MsgQueryState, query, 0, buffer, size, returned, timeoutMs);
}

KVNETSDK_API int32_t GetSdkLastError(void)
{
    // Reading does not reset the value, but the next operation on this thread may replace it, so
    // fetch it right after the failure.
    return t_lastError;
}

KVNETSDK_API KV_BOOL ControlDevice(int32_t handle, int32_t command, const void* param, int32_t timeoutMs)
{
    // A format the recorder accepted but is still running fails with KV_ERR_IN_PROGRESS.
    return writeBlock(handle, KvProto::MsgControl, command, param, DeviceBlocks::DiskCommandSize, timeoutMs);
}

// The size is fixed and not passed, so the block must have room for ChannelCountsSize bytes. A
// recorder answering with another size gives KV_ERR_SIZE_MISMATCH, without telling the actual
// size. The other queries below that take only a block work alike, each with its own size.
KVNETSDK_API int32_t QueryChannelCounts(int32_t handle, void* block)
{
    return readBlock(handle, KvProto::MsgChannelCounts, 0, 0, block, DeviceBlocks::ChannelCountsSize, nullptr,
                     DefaultTimeoutMs);
}

KVNETSDK_API int32_t QueryDeviceType(int32_t handle, void* block)
{
    return readBlock(handle, KvProto::MsgDeviceType, 0, 0, block, DeviceBlocks::DeviceTypeSize, nullptr,
                     DefaultTimeoutMs);
}

KVNETSDK_API int32_t QueryChannelLimits(int32_t handle, void* block)
{
    return readBlock(handle, KvProto::MsgChannelLimits, 0, 0, block, DeviceBlocks::ChannelLimitsSize, nullptr,
                     DefaultTimeoutMs);
}

KVNETSDK_API int32_t QueryAddressSets(int32_t handle, void* block)
{
    return readBlock(handle, KvProto::MsgAddressSets, 0, 0, block, DeviceBlocks::AddressSetsSize, nullptr,
                     DefaultTimeoutMs);
}

KVNETSDK_API KV_BOOL GetNetEncodeAbility(int32_t handle, void* block, int32_t stream)
{
    // The stream takes the place of the first argument, where GetDeviceConfig puts its command.
    return readBlock(handle, KvProto::MsgNetEncodeAbility, stream, 0, block, DeviceBlocks::NetEncodeAbilitySize,
                     nullptr, DefaultTimeoutMs);
}

KVNETSDK_API KV_BOOL GetNetEncodeConfig(int32_t handle, void* block, int32_t stream)
{
    return readBlock(handle, KvProto::MsgNetEncodeConfig, stream, 0, block, DeviceBlocks::NetEncodeConfigSize,
                     nullptr, DefaultTimeoutMs);
}

KVNETSDK_API int32_t QueryNetAbilityWord(int32_t handle, void* block, int32_t channel, int32_t reserved)
{
    // Despite its name, reserved is not dropped: it goes to the recorder as the second argument.
    return readBlock(handle, KvProto::MsgNetAbilityWord, channel, reserved, block, DeviceBlocks::NetAbilityBlockSize,
                     nullptr, DefaultTimeoutMs);
}

KVNETSDK_API KV_BOOL SetNetEncodeConfig(int32_t handle, const void* block, int32_t stream)
{
    // Uses the same block size as GetNetEncodeConfig, so a block read there can be changed and
    // written back whole.
    return writeBlock(handle, KvProto::MsgSetNetEncodeConfig, stream, block, DeviceBlocks::NetEncodeConfigSize,
                      DefaultTimeoutMs);
}

} // extern "C"
