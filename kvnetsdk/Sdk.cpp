/*
 * Keeps the table of sessions by handle and runs one monitor thread over them. init() starts the
 * thread with a wake pipe, addSession() puts a logged-in connection in the table, and find() hands
 * it to callers. The monitor loops over a snapshot of the table, services the sessions, reports
 * lost ones and then sleeps in poll() until a socket, the pipe or the tick wakes it. cleanup()
 * empties the table and ends the thread. The generation number ties a thread to its own init(), so
 * a thread left over from an earlier one stops by itself.
 */
#include "kvnetsdk/Sdk.h"

#include "kvnetsdk/Handshake.h"
#include "kvnetsdk/Session.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace kvsdk {

namespace {
constexpr int MonitorTickMs = 200; // keep-alive timing granularity
}

Sdk& Sdk::instance()
{
    // Never destroyed: a process that exits without CleanupSdk must not run a destructor
    // that joins (or terminates on) a still-running monitor thread.
    static Sdk* sdk = new Sdk;
    return *sdk;
}

// A repeated call only replaces the callback and its user pointer; the running monitor and its
// pipe are kept.
bool Sdk::init(KvDisconnectCallback callback, void* user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_disconnect = callback;
    m_disconnectUser = user;
    if (m_initialized)
        return true;
    int fds[2];
    // Non-blocking on both ends: the monitor drains the pipe until read() fails, and wake() writes
    // while holding m_wakeMutex.
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0)
        return false;
    {
        std::lock_guard<std::mutex> wakeLock(m_wakeMutex);
        m_wakeRead = fds[0];
        m_wakeWrite = fds[1];
    }
    const uint64_t generation = ++m_generation;
    try {
        m_monitor = std::thread(&Sdk::monitorLoop, this, generation, fds[0]);
    } catch (...) {
        closeWakePipe();
        return false;
    }
    m_initialized = true;
    return true;
}

bool Sdk::setMessageCallback(KvMessageCallback callback, void* user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_initialized)
        return false;
    // Kept for the interface; the recorders served here send no unsolicited messages.
    m_message = callback;
    m_messageUser = user;
    return true;
}

void Sdk::cleanup()
{
    std::map<int32_t, std::shared_ptr<Session>> sessions;
    std::thread monitor;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_initialized)
            return;
        m_initialized = false;
        ++m_generation; // tells the monitor to stop
        // Sessions and thread are moved out so that closing and joining run without m_mutex. The
        // monitor takes that lock in snapshot() and before a callback, so joining while holding it
        // would deadlock.
        sessions.swap(m_sessions);
        monitor.swap(m_monitor);
        m_disconnect = nullptr;
        m_disconnectUser = nullptr;
        m_message = nullptr;
        m_messageUser = nullptr;
    }
    // close() waits for a callback that is running on the monitor thread.
    for (auto& entry : sessions)
        entry.second->close();
    wake();
    if (monitor.get_id() == std::this_thread::get_id()) {
        // Called from a disconnect callback: the monitor cannot join itself. Its loop ends
        // as soon as the callback returns; its wake pipe is left to it.
        monitor.detach();
        std::lock_guard<std::mutex> wakeLock(m_wakeMutex);
        // With -1 stored, wake() does nothing until the next init() stores a new pipe.
        m_wakeRead = m_wakeWrite = -1;
        return;
    }
    if (monitor.joinable())
        monitor.join();
    // The pipe is closed only after the join, because the monitor polls and reads it until its
    // loop ends.
    closeWakePipe();
}

void Sdk::closeWakePipe()
{
    std::lock_guard<std::mutex> wakeLock(m_wakeMutex);
    if (m_wakeRead >= 0)
        ::close(m_wakeRead);
    if (m_wakeWrite >= 0)
        ::close(m_wakeWrite);
    m_wakeRead = m_wakeWrite = -1;
}

bool Sdk::initialized() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_initialized;
}

int32_t Sdk::addSession(Handshake& handshake)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_initialized)
        return 0;
    int32_t handle = m_lastHandle;
    do {
        // Handles run from 1 to 0x7ffffffe and then start again at 1, skipping those still in the
        // table. 0 is never given out, so it can mean failure.
        handle = handle >= 0x7ffffffe ? 1 : handle + 1;
    } while (m_sessions.count(handle));
    m_lastHandle = handle;
    // The decoder moves along with the connection, so bytes it already buffered during the
    // handshake are not lost to the session.
    auto session = std::make_shared<Session>(handle, std::move(handshake.connection), std::move(handshake.decoder),
                                             Handshake::FirstSessionRequestId, [this] { wake(); });
    m_sessions[handle] = session;
    return handle;
}

int Sdk::find(int32_t handle, std::shared_ptr<Session>* session) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_initialized)
        return KV_ERR_NOT_INITIALIZED;
    const auto it = m_sessions.find(handle);
    if (it == m_sessions.end())
        return KV_ERR_INVALID_HANDLE;
    *session = it->second;
    return KV_ERR_NONE;
}

int Sdk::remove(int32_t handle)
{
    std::shared_ptr<Session> session;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_initialized)
            return KV_ERR_NOT_INITIALIZED;
        const auto it = m_sessions.find(handle);
        if (it == m_sessions.end())
            return KV_ERR_INVALID_HANDLE;
        // The local pointer keeps the session alive after the erase. close() must run outside
        // m_mutex: it can wait for a disconnect callback, and the monitor takes m_mutex while it
        // holds that callback's gate.
        session = it->second;
        m_sessions.erase(it);
    }
    session->close();
    wake();
    return KV_ERR_NONE;
}

// Copies the pointers, so the monitor can work without the table lock and a session removed
// meanwhile lives until its pass ends.
std::vector<std::shared_ptr<Session>> Sdk::snapshot() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::shared_ptr<Session>> out;
    out.reserve(m_sessions.size());
    for (const auto& entry : m_sessions)
        out.push_back(entry.second);
    return out;
}

void Sdk::wake()
{
    std::lock_guard<std::mutex> wakeLock(m_wakeMutex);
    const int fd = m_wakeWrite;
    if (fd >= 0) {
        const char byte = 1;
        // A full pipe already holds a wake-up.
        (void)!::write(fd, &byte, 1);
    }
}

void Sdk::monitorLoop(uint64_t generation, int wakeFd)
{
    std::vector<pollfd> fds;
    std::vector<std::shared_ptr<Session>> polled;
    while (m_generation == generation) {
        const std::vector<std::shared_ptr<Session>> sessions = snapshot();
        for (const auto& s : sessions) {
            // A lost session stays in the table until it is removed, so this branch is reached on
            // each pass; fireDisconnect() lets only the first one through.
            if (s->lost()) {
                s->fireDisconnect([this](int32_t handle, int32_t reason) {
                    KvDisconnectCallback callback = nullptr;
                    void* user = nullptr;
                    {
                        std::lock_guard<std::mutex> lock(m_mutex);
                        // A session taken out of the table (logout, cleanup) gets no callback.
                        if (!m_initialized || !m_sessions.count(handle))
                            return;
                        callback = m_disconnect;
                        user = m_disconnectUser;
                    }
                    if (callback)
                        callback(handle, reason, 0, user);
                });
            } else {
                s->service(false);
            }
        }
        // A callback may have run cleanup() during the pass; checking again avoids sleeping in
        // poll() for a stopped generation.
        if (m_generation != generation)
            break;

        fds.clear();
        polled.clear();
        fds.push_back(pollfd{wakeFd, POLLIN, 0});
        for (const auto& s : sessions) {
            // A busy session is left out because its requesting thread reads the socket itself.
            // Polling it would return at once for data that service() cannot take while the I/O
            // lock is held.
            if (!s->lost() && !s->busy()) {
                fds.push_back(pollfd{s->fd(), POLLIN, 0});
                polled.push_back(s);
            }
        }
        const int rc = ::poll(fds.data(), nfds_t(fds.size()), MonitorTickMs);
        if (rc < 0 && errno != EINTR)
            break;
        if (rc > 0) {
            if (fds[0].revents & POLLIN) {
                char buffer[64];
                while (::read(wakeFd, buffer, sizeof buffer) > 0) {
                }
            }
            for (size_t i = 0; i < polled.size(); ++i) {
                // Slot 0 is the wake pipe, so polled[i] belongs to fds[i + 1]. Any event counts,
                // including hang-up and error, which the read in service() then turns into a lost
                // session.
                if (fds[i + 1].revents)
                    polled[i]->service(true);
            }
        }
    }
}

}
