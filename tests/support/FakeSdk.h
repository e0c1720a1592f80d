// A scripted stand-in for the device library. It records every call with its arguments and
// answers each with a scripted result, block and last error. Install it with
// DeviceClient::setSdkApi(fake.api()) before DeviceClient::Instance. One FakeSdk at a time.
#ifndef FAKESDK_H
#define FAKESDK_H

#include "client/SdkApi.h"

#include <QByteArray>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVector>
#include <mutex>

class FakeSdk
{
public:
    enum class Op {
        InitSdk, SetMessageCallback, CleanupSdk, LoginDevice, LogoutDevice, GetDeviceConfig, SetDeviceConfig,
        QueryDeviceState, GetSdkLastError, ControlDevice, QueryChannelCounts, QueryDeviceType, QueryChannelLimits,
        QueryAddressSets, GetNetEncodeAbility, GetNetEncodeConfig, QueryNetAbilityWord, SetNetEncodeConfig
    };

    // One recorded call. Fields an operation does not have stay at their defaults.
    struct Call {
        Op op = Op::InitSdk;
        int32_t handle = 0;
        int32_t number = 0;    // command (Get/SetDeviceConfig, ControlDevice) or query (QueryDeviceState)
        int32_t channel = 0;   // channel argument (Get/SetDeviceConfig); channel number (QueryNetAbilityWord)
        int32_t size = 0;      // buffer size passed, or the fixed block size of the operation
        int32_t timeout = 0;
        int32_t stream = 0;    // net encode operations
        int32_t reserved = 0;  // last argument of QueryNetAbilityWord, reserved of LoginDevice, reserved1 of InitSdk
        int32_t reserved2 = 0; // reserved2 of InitSdk
        bool nullBuffer = false;
        bool nullReturned = false; // the out-length pointer was null
        QByteArray data;       // the buffer's bytes on entry: what a write sent, what a read handed in
        // LoginDevice
        QByteArray address, user, password;
        bool userNull = false;
        uint16_t port = 0;
        int32_t mode = 0;
        // InitSdk / SetMessageCallback
        void* userValue = nullptr;
        bool callbackSet = false;
    };

    // The answer to a call. The block (up to the buffer's size) is written into the buffer
    // even when the result is 0, so tests can see that a failed block is not used.
    struct Reply {
        int32_t result = 0;
        QByteArray block;
        int32_t lastError = KV_ERR_NONE; // GetSdkLastError afterwards
        int32_t loginError = 0;          // LoginDevice's out error code
    };

    static constexpr int32_t AnyKey = INT32_MIN;

    FakeSdk();
    ~FakeSdk();
    FakeSdk(const FakeSdk&) = delete;
    FakeSdk& operator=(const FakeSdk&) = delete;

    // The table whose functions forward to this fake.
    const SdkApi* api() const;

    // Scripts the reply for an operation and key, replacing an earlier one. The key is the
    // command (Get/SetDeviceConfig, ControlDevice), the query (QueryDeviceState), the stream
    // (net encode operations) or the channel number (QueryNetAbilityWord); AnyKey matches
    // every key not scripted on its own. Unscripted calls get the default reply.
    void script(Op op, int32_t key, const Reply& reply);
    void script(Op op, const Reply& reply) { script(op, AnyKey, reply); }
    void setDefaultReply(const Reply& reply);
    void setLastError(int32_t error);

    QVector<Call> calls() const;
    QVector<Call> calls(Op op) const;
    int count(Op op) const;
    void clearCalls();

    // The callbacks the client registered; null until InitSdk / SetMessageCallback.
    void* disconnectUser() const;
    // Calls the registered disconnect callback with the registered user value (or with the
    // given one), optionally from a thread of its own as the real library does. False when
    // no callback is registered.
    bool fireDisconnect(int32_t handle, bool onOwnThread = false);
    bool fireDisconnectWithUser(int32_t handle, void* user);
    // Calls the registered message callback; returns its result (or -12345 when none).
    int32_t fireMessage(int32_t command);

    static QString opName(Op op);

    // Entry points of the table; public only so the table can name them.
    struct Entry;

private:
    Reply take(Op op, int32_t key);
    void record(const Call& call);
    int32_t reply(Op op, int32_t key, Call call, void* buffer, int32_t size);

    mutable std::mutex m_lock;
    QVector<Call> m_calls;
    QMap<QPair<int, int32_t>, Reply> m_script;
    Reply m_default;
    int32_t m_lastError = KV_ERR_NONE;
    KvDisconnectCallback m_disconnect = nullptr;
    void* m_disconnectUser = nullptr;
    KvMessageCallback m_message = nullptr;
    void* m_messageUser = nullptr;

    friend struct Entry;
};

#endif
