// The library's global state: whether it is initialised, the callbacks, the sessions by
// handle and the monitor thread that watches idle sessions and runs the disconnect
// callback. The table lock is never held across a network wait or a callback.
#ifndef KVNETSDK_SDK_H
#define KVNETSDK_SDK_H

#include "kvnetsdk/kvnetsdk.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kvsdk {

class Session;
class Handshake;

class Sdk
{
public:
    static Sdk& instance();

    bool init(KvDisconnectCallback callback, void* user);
    bool setMessageCallback(KvMessageCallback callback, void* user);
    void cleanup();

    bool initialized() const;
    // Takes over a logged-in connection; returns its handle (0 when not initialised).
    int32_t addSession(Handshake& handshake);
    // KV_ERR_NONE and the session, or KV_ERR_NOT_INITIALIZED / KV_ERR_INVALID_HANDLE.
    int find(int32_t handle, std::shared_ptr<Session>* session) const;
    int remove(int32_t handle);

private:
    Sdk() = default;
    void monitorLoop(uint64_t generation, int wakeFd);
    void wake();
    void closeWakePipe();
    std::vector<std::shared_ptr<Session>> snapshot() const;

    mutable std::mutex m_mutex;
    bool m_initialized = false;
    KvDisconnectCallback m_disconnect = nullptr;
    void* m_disconnectUser = nullptr;
    KvMessageCallback m_message = nullptr;
    void* m_messageUser = nullptr;
    std::map<int32_t, std::shared_ptr<Session>> m_sessions;
    int32_t m_lastHandle = 0;

    std::thread m_monitor;
    std::atomic<uint64_t> m_generation{0}; // changes at every init and cleanup
    std::mutex m_wakeMutex;                 // guards the wake pipe's descriptors
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
};

}

#endif
