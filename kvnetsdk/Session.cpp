#include "kvnetsdk/Session.h"

#include "kvnetsdk/kvnetsdk.h"
#include "kvnetsdk/proto/Frame.h"

namespace kvsdk {

using KvProto::Frame;
using KvProto::FrameDecoder;

namespace {

constexpr int SendStallMs = 1000; // a ping or goodbye that cannot leave in this time is dropped

// Clears the flag on every return path of transact(). It is declared after the lock there, so it
// is reset before m_io is released.
class BusyMark
{
public:
    explicit BusyMark(std::atomic<bool>& flag) : m_flag(flag) { m_flag = true; }
    ~BusyMark() { m_flag = false; }

private:
    std::atomic<bool>& m_flag;
};

}

Session::Session(int32_t handle, std::unique_ptr<Connection> connection, FrameDecoder decoder,
                 uint32_t firstRequestId, std::function<void()> onLost)
    : m_handle(handle), m_connection(std::move(connection)), m_onLost(std::move(onLost)),
      m_decoder(std::move(decoder)), m_nextId(firstRequestId), m_lastReceived(Deadline::Clock::now())
{
}

Session::~Session() = default;

int32_t Session::reasonFor(Connection::Result r) const
{
    switch (r) {
    case Connection::Result::Closed: return KV_DISCONNECT_CLOSED;
    case Connection::Result::BadStream: return KV_DISCONNECT_PROTOCOL;
    // Reached when a send stalls past its deadline; a receive timeout in transact() does not end
    // the session.
    case Connection::Result::Timeout: return KV_DISCONNECT_KEEPALIVE;
    default: return KV_DISCONNECT_RESET;
    }
}

void Session::markLost(int32_t reason)
{
    // Only the first caller gets past the exchange, so a later failure cannot replace the reason,
    // and nothing is reported once close() has set the flag.
    if (m_lost.exchange(true))
        return;
    m_lostReason = reason;
    m_connection->shutdown();
    if (m_onLost)
        m_onLost();
}

void Session::noteReceived()
{
    m_lastReceived = Deadline::Clock::now();
    m_pingOutstanding = false;
}

Session::Take Session::takeFrames(uint32_t wantedId, Frame* answer)
{
    for (;;) {
        Frame frame;
        const FrameDecoder::Result r = m_decoder.next(&frame);
        if (r == FrameDecoder::Result::NeedMore)
            return Take::None;
        if (r == FrameDecoder::Result::Error)
            return Take::Bad;
        // Any complete frame proves the peer alive and settles an outstanding ping, not just a
        // pong.
        noteReceived();
        // Pongs and answers to requests that already timed out are dropped here.
        if (wantedId != 0 && frame.isReply() && frame.requestId == wantedId) {
            *answer = frame;
            return Take::Answer;
        }
    }
}

int Session::transact(uint16_t type, const QByteArray& payload, int timeoutMs, int32_t* status, QByteArray* reply)
{
    std::lock_guard<std::mutex> io(m_io);
    if (m_lost)
        return KV_ERR_CONNECTION_LOST;
    BusyMark busy(m_busy);
    // The time limit starts once the I/O lock is held; waiting for another request to finish is
    // not counted.
    const Deadline deadline = Deadline::in(timeoutMs);

    Frame request;
    request.type = type;
    request.requestId = m_nextId++;
    // Id 0 is skipped on wrap-around because takeFrames() reads it as waiting for no answer.
    if (m_nextId == 0)
        m_nextId = 1;
    request.payload = payload;
    const QByteArray bytes = request.encode();
    if (bytes.isEmpty())
        return KV_ERR_BAD_ARGUMENT;

    const Connection::Result sent = m_connection->sendAll(bytes, deadline);
    if (sent != Connection::Result::Ok) {
        // A frame cut off half-way leaves the stream without framing: the session is gone.
        markLost(reasonFor(sent));
        return sent == Connection::Result::Timeout ? KV_ERR_TIMEOUT : KV_ERR_CONNECTION_LOST;
    }
    for (;;) {
        Frame answer;
        // The decoder is asked before the socket, since an earlier read may already have brought
        // in the whole answer.
        const Take t = takeFrames(request.requestId, &answer);
        if (t == Take::Bad) {
            markLost(KV_DISCONNECT_PROTOCOL);
            return KV_ERR_PROTOCOL;
        }
        if (t == Take::Answer) {
            if (answer.type != uint16_t(type | KvProto::ReplyFlag))
                return KV_ERR_PROTOCOL;
            *status = answer.status;
            *reply = answer.payload;
            return KV_ERR_NONE;
        }
        const Connection::Result r = m_connection->receive(m_decoder, deadline);
        // The stream is still in step here, so the session stays usable. If request 7 times out
        // and request 8 follows, a late reply 7 fails the id check and is dropped.
        if (r == Connection::Result::Timeout)
            return KV_ERR_TIMEOUT;
        if (r != Connection::Result::Ok) {
            markLost(reasonFor(r));
            return r == Connection::Result::BadStream ? KV_ERR_PROTOCOL : KV_ERR_CONNECTION_LOST;
        }
    }
}

void Session::service(bool readable)
{
    // The monitor serves all sessions from one thread, so it skips a session in use instead of
    // waiting for its request.
    std::unique_lock<std::mutex> io(m_io, std::try_to_lock);
    if (!io.owns_lock() || m_lost)
        return;
    if (readable) {
        // A bounded number of chunks per pass, taking the frames out between them.
        for (int i = 0; i < 16; ++i) {
            bool gotData = false;
            const Connection::Result r = m_connection->readAvailable(m_decoder, &gotData);
            if (r != Connection::Result::Ok) {
                markLost(reasonFor(r));
                return;
            }
            Frame ignored;
            if (takeFrames(0, &ignored) == Take::Bad) {
                markLost(KV_DISCONNECT_PROTOCOL);
                return;
            }
            if (!gotData)
                break;
        }
    }
    const auto now = Deadline::Clock::now();
    if (m_pingOutstanding) {
        // With a peer gone silent, the ping goes out 2000 ms after the last frame and the session
        // is lost 4000 ms later, so after about 6 seconds plus the monitor's tick.
        if (now - m_pingSent >= std::chrono::milliseconds(PingAnswerMs))
            markLost(KV_DISCONNECT_KEEPALIVE);
        return;
    }
    if (now - m_lastReceived >= std::chrono::milliseconds(PingIdleMs)) {
        Frame ping;
        ping.type = KvProto::MsgPing;
        ping.requestId = m_nextId++;
        if (m_nextId == 0)
            m_nextId = 1;
        const Connection::Result r = m_connection->sendAll(ping.encode(), Deadline::in(SendStallMs));
        if (r != Connection::Result::Ok) {
            markLost(reasonFor(r));
            return;
        }
        m_pingOutstanding = true;
        m_pingSent = now;
    }
}

void Session::close()
{
    {
        // Taken before m_io is tried: once the gate is passed, no callback is running on another
        // thread and none can start.
        std::lock_guard<std::recursive_mutex> gate(m_callbackGate);
        m_callbacksOff = true;
    }
    {
        // Say goodbye when the connection is free; a request still running on another
        // thread is ended by the shutdown below instead.
        std::unique_lock<std::mutex> io(m_io, std::try_to_lock);
        if (io.owns_lock() && !m_lost) {
            Frame bye;
            bye.type = KvProto::MsgLogout;
            bye.requestId = m_nextId++;
            m_connection->sendAll(bye.encode(), Deadline::in(SendStallMs / 4));
        }
    }
    // Set directly rather than through markLost(), so the owner's hook is not called for a
    // deliberate close.
    m_lost = true;
    m_connection->shutdown();
}

void Session::fireDisconnect(const std::function<void(int32_t, int32_t)>& callback)
{
    std::lock_guard<std::recursive_mutex> gate(m_callbackGate);
    if (m_callbacksOff || m_callbackDone)
        return;
    // Set before the call, so that a nested call from inside the callback does not run it again.
    m_callbackDone = true;
    callback(m_handle, m_lostReason.load());
}

}
