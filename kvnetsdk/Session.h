// One logged-in connection. Requests run on the caller's thread, one at a time (the I/O
// lock); while no request runs, the library's monitor thread keeps the connection alive
// and notices when it drops. Answers are matched by request id, so a late answer to a
// request that already timed out is recognised and dropped.
#ifndef KVNETSDK_SESSION_H
#define KVNETSDK_SESSION_H

#include "kvnetsdk/Connection.h"
#include "kvnetsdk/Deadline.h"
#include "kvnetsdk/proto/FrameDecoder.h"

#include <QByteArray>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace kvsdk {

class Session
{
public:
    static constexpr int PingIdleMs = 2000;     // ping after this long without traffic
    static constexpr int PingAnswerMs = 4000;   // lost when a ping stays unanswered this long

    Session(int32_t handle, std::unique_ptr<Connection> connection, KvProto::FrameDecoder decoder,
            uint32_t firstRequestId, std::function<void()> onLost);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    int32_t handle() const { return m_handle; }
    int fd() const { return m_connection->fd(); }

    // One request and its answer. Returns a KV_ERR_* code: the answer's status, or what
    // went wrong on the way; *status and *reply hold the answer when it arrived.
    int transact(uint16_t type, const QByteArray& payload, int timeoutMs, int32_t* status, QByteArray* reply);

    // Monitor thread: reads what arrived, sends keep-alive pings, detects a silent peer.
    // Does nothing while a request runs.
    void service(bool readable);
    bool busy() const { return m_busy.load(); }
    bool lost() const { return m_lost.load(); }
    int32_t lostReason() const { return m_lostReason.load(); }

    // Logout: no more callbacks once this returns (a callback already running on another
    // thread is waited for), then the connection is told goodbye and shut down.
    void close();
    // Runs the disconnect callback once, unless close() came first.
    void fireDisconnect(const std::function<void(int32_t handle, int32_t reason)>& callback);

private:
    void markLost(int32_t reason);
    void noteReceived();
    int32_t reasonFor(Connection::Result r) const;
    // Takes the frames the decoder holds; the answer to wantedId (if nonzero) is returned.
    enum class Take { None, Answer, Bad };
    Take takeFrames(uint32_t wantedId, KvProto::Frame* answer);

    const int32_t m_handle;
    std::unique_ptr<Connection> m_connection;
    std::function<void()> m_onLost;

    std::mutex m_io;                   // one request or monitor pass at a time
    KvProto::FrameDecoder m_decoder;   // guarded by m_io
    uint32_t m_nextId;                 // guarded by m_io
    Deadline::Clock::time_point m_lastReceived; // guarded by m_io
    bool m_pingOutstanding = false;    // guarded by m_io
    Deadline::Clock::time_point m_pingSent;     // guarded by m_io

    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_lost{false};
    std::atomic<int32_t> m_lostReason{0};

    // Held while the disconnect callback runs; recursive so that a callback may log out.
    std::recursive_mutex m_callbackGate;
    bool m_callbacksOff = false;       // guarded by m_callbackGate
    bool m_callbackDone = false;       // guarded by m_callbackGate
};

}

#endif
