// The device library as a table of its 18 operations. DeviceClient calls the library only
// through such a table, so a test can put a scripted fake in its place.
#ifndef SDKAPI_H
#define SDKAPI_H

#include "kvnetsdk/kvnetsdk.h"

struct SdkApi
{
    KV_BOOL (*InitSdk)(KvDisconnectCallback callback, void* user, int32_t reserved1, int32_t reserved2);
    KV_BOOL (*SetMessageCallback)(KvMessageCallback callback, void* user);
    void (*CleanupSdk)();
    int32_t (*LoginDevice)(const char* address, uint16_t port, const char* user, const char* password,
                           int32_t mode, int32_t reserved, void* loginInfo, int32_t* error);
    KV_BOOL (*LogoutDevice)(int32_t handle);
    KV_BOOL (*GetDeviceConfig)(int32_t handle, int32_t command, int32_t channel, void* buffer, int32_t size,
                               int32_t* returned, int32_t timeoutMs);
    KV_BOOL (*SetDeviceConfig)(int32_t handle, int32_t command, int32_t channel, const void* buffer,
                               int32_t size, int32_t timeoutMs);
    KV_BOOL (*QueryDeviceState)(int32_t handle, int32_t query, void* buffer, int32_t size, int32_t* returned,
                                int32_t timeoutMs);
    int32_t (*GetSdkLastError)();
    KV_BOOL (*ControlDevice)(int32_t handle, int32_t command, const void* param, int32_t timeoutMs);
    int32_t (*QueryChannelCounts)(int32_t handle, void* block);
    int32_t (*QueryDeviceType)(int32_t handle, void* block);
    int32_t (*QueryChannelLimits)(int32_t handle, void* block);
    int32_t (*QueryAddressSets)(int32_t handle, void* block);
    KV_BOOL (*GetNetEncodeAbility)(int32_t handle, void* block, int32_t stream);
    KV_BOOL (*GetNetEncodeConfig)(int32_t handle, void* block, int32_t stream);
    int32_t (*QueryNetAbilityWord)(int32_t handle, void* block, int32_t channel, int32_t reserved);
    KV_BOOL (*SetNetEncodeConfig)(int32_t handle, const void* block, int32_t stream);

    // The table bound to the real kvnetsdk library.
    static const SdkApi& library();
};

#endif
