// Our declarations of the recorder maker's network library: 18 operations.
// Integers are 32-bit; a BOOL result is nonzero on success; buffers are caller-owned.
// The user values are pointer-sized so that a client object can be passed through them.
#ifndef KVNETSDK_H
#define KVNETSDK_H

#include <stdint.h>

#if defined(KVNETSDK_BUILD)
#define KVNETSDK_API __attribute__((visibility("default")))
#else
#define KVNETSDK_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t KV_BOOL;

// Called from a thread of the library when a session's connection is lost (reason:
// KV_DISCONNECT_*). Never called for a handle once LogoutDevice(handle) or CleanupSdk returned.
typedef void (*KvDisconnectCallback)(int32_t loginHandle, int32_t reason, int32_t reserved, void* user);
// Device messages (alarms and the like); the library ignores the return value.
typedef int32_t (*KvMessageCallback)(int32_t command, int32_t loginHandle, int32_t a, int32_t b,
                                     int32_t c, int32_t d, void* user);

enum {
    KV_LOGININFO_SIZE = 56,
    KV_LOGININFO_SERIAL_OFFSET = 0,
    KV_LOGININFO_SERIAL_SIZE = 48,
    KV_LOGININFO_CHANNELS_OFFSET = 52
};

// Login modes of LoginDevice.
enum {
    KV_LOGIN_MODE_NORMAL = 0,
    // Password-only login to the recorder's administrator account; port 0 means the
    // default service port (KV_DEFAULT_PORT); the address may carry ":PORT" instead.
    KV_LOGIN_MODE_ADMIN = 9
};
enum { KV_DEFAULT_PORT = 8000 };

// LoginDevice gives up (KV_LOGIN_TIMEOUT) when connecting, or either exchange of the login,
// waits more than 5000 ms for the recorder. A session pings the recorder after 2 s without
// traffic and counts as lost when a ping stays unanswered 4 s longer.
// Error codes left by LoginDevice in its out error code.
enum {
    KV_LOGIN_OK = 0,
    KV_LOGIN_BAD_PASSWORD = 1,
    KV_LOGIN_UNKNOWN_USER = 2,
    KV_LOGIN_TIMEOUT = 3,          // no answer in time: worth trying again
    KV_LOGIN_TOO_MANY_SESSIONS = 4,
    KV_LOGIN_LOCKED = 5,
    KV_LOGIN_INVALID_USER = 6,     // the account may not log in remotely
    KV_LOGIN_BUSY = 7,             // the recorder is not ready yet: try again
    KV_LOGIN_CONNECTION_LOST = 8,  // the connection closed during the handshake: try again
    KV_LOGIN_HANDSHAKE_FAILED = 9, // the peer does not speak our protocol
    KV_LOGIN_CANNOT_CONNECT = 10,  // refused, unreachable or unresolvable address
    KV_LOGIN_NOT_INITIALIZED = 11,
    KV_LOGIN_BAD_ARGUMENT = 12
};

// Codes of GetSdkLastError (last error of the calling thread; every call sets it).
// A timeout argument <= 0, and the operations without one, use 3000 ms.
enum {
    KV_ERR_NONE = 0,
    KV_ERR_NOT_INITIALIZED = 1,
    KV_ERR_IN_PROGRESS = 2,        // accepted; the recorder is still carrying it out
    KV_ERR_TIMEOUT = 3,
    KV_ERR_INVALID_HANDLE = 4,
    KV_ERR_CONNECTION_LOST = 5,
    KV_ERR_BAD_ARGUMENT = 6,
    KV_ERR_SIZE_MISMATCH = 7,      // the recorder's block has another size
    KV_ERR_REFUSED = 8,            // the recorder refused the command or its contents
    KV_ERR_PROTOCOL = 9,
    KV_ERR_UNSUPPORTED = 10,       // the recorder does not know the command
    KV_ERR_NO_MEMORY = 11,
    KV_ERR_NOT_PERMITTED = 12      // the account logged in may not do this (a viewer writing)
};

// Reasons passed to the disconnect callback.
enum {
    KV_DISCONNECT_CLOSED = 1,     // the recorder closed the connection
    KV_DISCONNECT_RESET = 2,      // reset or another network error
    KV_DISCONNECT_KEEPALIVE = 3,  // no answer to keep-alives (or a request that could not be sent)
    KV_DISCONNECT_PROTOCOL = 4    // the recorder sent bytes that are not our protocol
};

KVNETSDK_API KV_BOOL InitSdk(KvDisconnectCallback callback, void* user, int32_t reserved1, int32_t reserved2);
KVNETSDK_API KV_BOOL SetMessageCallback(KvMessageCallback callback, void* user);
KVNETSDK_API void CleanupSdk(void);
KVNETSDK_API int32_t LoginDevice(const char* address, uint16_t port, const char* user, const char* password,
                                 int32_t mode, int32_t reserved, void* loginInfo, int32_t* error);
KVNETSDK_API KV_BOOL LogoutDevice(int32_t handle);
KVNETSDK_API KV_BOOL GetDeviceConfig(int32_t handle, int32_t command, int32_t channel, void* buffer,
                                     int32_t size, int32_t* returned, int32_t timeoutMs);
KVNETSDK_API KV_BOOL SetDeviceConfig(int32_t handle, int32_t command, int32_t channel, const void* buffer,
                                     int32_t size, int32_t timeoutMs);
KVNETSDK_API KV_BOOL QueryDeviceState(int32_t handle, int32_t query, void* buffer, int32_t size,
                                      int32_t* returned, int32_t timeoutMs);
KVNETSDK_API int32_t GetSdkLastError(void);
KVNETSDK_API KV_BOOL ControlDevice(int32_t handle, int32_t command, const void* param, int32_t timeoutMs);
KVNETSDK_API int32_t QueryChannelCounts(int32_t handle, void* block);
KVNETSDK_API int32_t QueryDeviceType(int32_t handle, void* block);
KVNETSDK_API int32_t QueryChannelLimits(int32_t handle, void* block);
KVNETSDK_API int32_t QueryAddressSets(int32_t handle, void* block);
KVNETSDK_API KV_BOOL GetNetEncodeAbility(int32_t handle, void* block, int32_t stream);
KVNETSDK_API KV_BOOL GetNetEncodeConfig(int32_t handle, void* block, int32_t stream);
KVNETSDK_API int32_t QueryNetAbilityWord(int32_t handle, void* block, int32_t channel, int32_t reserved);
KVNETSDK_API KV_BOOL SetNetEncodeConfig(int32_t handle, const void* block, int32_t stream);

#ifdef __cplusplus
}
#endif

#endif
