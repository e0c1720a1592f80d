/*
 * Sits between a client and the recorder as a local TCP relay and drops the connection at a chosen
 * configuration write, after the recorder has answered it but before the client hears of it. start
 * opens a listening port and a thread; serve accepts one client at a time, connects it to the
 * recorder and hands both sockets to relay. relay counts writes on the way in and withholds the
 * matching reply on the way back. Returning from relay is what cuts the link, since serve then
 * closes both sockets.
 */
#include "support/LossyLink.h"

#include "kvnetsdk/proto/Frame.h"

#include <QByteArray>
#include <QtEndian>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Bounds how long the thread can wait in poll before it looks at the stop flag again.
constexpr int PollMs = 50;

bool sendAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return instead of a signal that would end the test program.
        const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// The length of the whole frame at the start of buffer, 0 while it is incomplete, -1 when
// the bytes are no frame.
qint64 frameLength(const QByteArray& buffer)
{
    if (buffer.size() < KvProto::HeaderSize)
        return 0;
    const auto* b = reinterpret_cast<const uchar*>(buffer.constData());
    // The payload length sits at byte 16 of the header and is checked against the maximum before
    // it is used, so a corrupt length is rejected rather than waited for.
    const quint32 payload = qFromLittleEndian<quint32>(b + 16);
    if (qFromLittleEndian<quint32>(b) != KvProto::Magic || payload > quint32(KvProto::MaxPayload))
        return -1;
    const qint64 whole = KvProto::HeaderSize + qint64(payload);
    return buffer.size() >= whole ? whole : 0;
}

quint16 frameType(const QByteArray& frame)
{
    // Reads at a fixed offset without a length check, so the caller must pass a whole frame, as
    // relay does.
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(frame.constData()) + 6);
}

quint32 frameId(const QByteArray& frame)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(frame.constData()) + 8);
}

} // namespace

LossyLink::LossyLink(uint16_t recorderPort, int cutAtWrite) : m_recorderPort(recorderPort), m_cutAtWrite(cutAtWrite) {}

LossyLink::~LossyLink()
{
    // The thread polls the listening socket, so it is stopped and joined before that socket is
    // closed.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listen >= 0)
        ::close(m_listen);
}

bool LossyLink::start()
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The port in the address is 0, so the system picks a free one and getsockname reads it back.
    // Listening begins before the thread starts, so a client may connect as soon as this returns
    // true. After a failure the destructor closes the socket.
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listen, 8) != 0
        || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return false;
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] { serve(); });
    return true;
}

void LossyLink::serve()
{
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, PollMs) <= 0)
            continue;
        const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        const int recorder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(m_recorderPort);
        // relay blocks until this connection ends; further clients wait in the listen queue. If
        // the recorder cannot be reached, the client is simply closed.
        if (recorder >= 0 && ::connect(recorder, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
            relay(client, recorder);
        if (recorder >= 0)
            ::close(recorder);
        ::close(client);
    }
}

void LossyLink::relay(int client, int recorder)
{
    QByteArray fromClient;     // parsed to count the writes; passed on as it comes
    QByteArray fromRecorder;   // passed on a whole frame at a time
    bool cutPending = false;
    quint32 cutId = 0;
    char chunk[16384];
    while (!m_stop) {
        pollfd p[2] = {{client, POLLIN, 0}, {recorder, POLLIN, 0}};
        if (::poll(p, 2, PollMs) <= 0)
            continue;
        for (int side = 0; side < 2; ++side) {
            // A hang-up or error also goes on to recv, which delivers any remaining bytes first
            // and then reports the end.
            if (!(p[side].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::recv(p[side].fd, chunk, sizeof chunk, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            if (side == 0) {
                // Passed on before it is parsed, so the write chosen for the cut still reaches the
                // recorder.
                if (!sendAll(recorder, chunk, n))
                    return;
                fromClient.append(chunk, int(n));
                for (qint64 len = frameLength(fromClient); len > 0; len = frameLength(fromClient)) {
                    const QByteArray frame = fromClient.left(int(len));
                    fromClient.remove(0, int(len));
                    const quint16 type = frameType(frame);
                    if (type == KvProto::MsgSetConfig || type == KvProto::MsgSetNetEncodeConfig) {
                        // The count is not reset per connection, so it runs on across reconnects.
                        // With a cut at 2, the first write passes normally and the second one's id
                        // is remembered.
                        if (++m_writes == m_cutAtWrite) {
                            cutPending = true;
                            cutId = frameId(frame);
                        }
                    }
                }
                if (frameLength(fromClient) < 0)
                    return;
                continue;
            }
            fromRecorder.append(chunk, int(n));
            for (qint64 len = frameLength(fromRecorder); len > 0; len = frameLength(fromRecorder)) {
                const QByteArray frame = fromRecorder.left(int(len));
                fromRecorder.remove(0, int(len));
                // Only the reply carrying the remembered id triggers the cut; other frames, even
                // those received in the same chunk ahead of it, are still delivered. Forwarding
                // whole frames ensures that no part of the withheld answer has already gone out.
                if (cutPending && (frameType(frame) & KvProto::ReplyFlag) && frameId(frame) == cutId) {
                    m_cut = true;
                    return;   // the recorder has done the write; its answer goes nowhere
                }
                if (!sendAll(client, frame.constData(), frame.size()))
                    return;
            }
            if (frameLength(fromRecorder) < 0)
                return;
        }
    }
}
