// Placeholder until the TCP implementation lands: every operation fails cleanly.
#include "client/kvnetsdk.h"

namespace { thread_local int32_t g_lastError = KV_ERR_NONE; int32_t fail() { g_lastError = KV_ERR_NOT_INITIALIZED; return 0; } }

extern "C" {
KV_BOOL InitSdk(KvDisconnectCallback, void*, int32_t, int32_t) { return fail(); }
KV_BOOL SetMessageCallback(KvMessageCallback, void*) { return fail(); }
void CleanupSdk(void) {}
int32_t LoginDevice(const char*, uint16_t, const char*, const char*, int32_t, int32_t, void*, int32_t* error) { if (error) *error = KV_LOGIN_NOT_INITIALIZED; return fail(); }
KV_BOOL LogoutDevice(int32_t) { return fail(); }
KV_BOOL GetDeviceConfig(int32_t, int32_t, int32_t, void*, int32_t, int32_t*, int32_t) { return fail(); }
KV_BOOL SetDeviceConfig(int32_t, int32_t, int32_t, const void*, int32_t, int32_t) { return fail(); }
KV_BOOL QueryDeviceState(int32_t, int32_t, void*, int32_t, int32_t*, int32_t) { return fail(); }
int32_t GetSdkLastError(void) { return g_lastError; }
KV_BOOL ControlDevice(int32_t, int32_t, const void*, int32_t) { return fail(); }
int32_t QueryChannelCounts(int32_t, void*) { return fail(); }
int32_t QueryDeviceType(int32_t, void*) { return fail(); }
int32_t QueryChannelLimits(int32_t, void*) { return fail(); }
int32_t QueryAddressSets(int32_t, void*) { return fail(); }
KV_BOOL GetNetEncodeAbility(int32_t, void*, int32_t) { return fail(); }
KV_BOOL GetNetEncodeConfig(int32_t, void*, int32_t) { return fail(); }
int32_t QueryNetAbilityWord(int32_t, void*, int32_t, int32_t) { return fail(); }
KV_BOOL SetNetEncodeConfig(int32_t, const void*, int32_t) { return fail(); }
}
