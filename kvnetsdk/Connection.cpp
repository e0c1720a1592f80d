/*
 * Opens a TCP connection and moves bytes over it, with every wait passing through pollUntil(), so
 * one Deadline bounds a whole call however often it wakes. open() has to succeed first: until it
 * has stored a descriptor, sendAll(), receive() and readAvailable() answer Closed. Sending goes on
 * until the kernel has taken the last byte. Received chunks go straight into the caller's decoder,
 * which does the framing, so an Ok from receive() means new bytes, not a complete frame.
 */
#include "kvnetsdk/Connection.h"

#include "kvnetsdk/proto/FrameDecoder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvsdk {

namespace {

// Upper bound of one recv(), and so of what a single readOnce() adds to the decoder.
constexpr int ReadChunk = 64 * 1024;

// poll() that restarts after signals and keeps waiting until the deadline.
int pollUntil(int fd, short events, const Deadline& deadline, short* revents)
{
    for (;;) {
        pollfd p{fd, events, 0};
        // The time left is worked out anew on each turn: a signal 2 s into a 5 s wait leaves 3 s,
        // not another 5.
        const int rc = ::poll(&p, 1, deadline.remainingMs());
        if (rc < 0 && errno == EINTR)
            continue;
        // remainingMs() is capped at the largest int, so poll() can time out before a very distant
        // deadline. A result of 0 therefore reaches the caller only when the deadline has really
        // passed.
        if (rc == 0 && !deadline.passed())
            continue;
        *revents = p.revents;
        return rc;
    }
}

}

Connection::~Connection()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

Connection::Result Connection::open(const std::string& host, uint16_t port, const Deadline& deadline)
{
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG | AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &list) != 0 || !list)
        return Result::CannotConnect;

    Result result = Result::CannotConnect;
    for (addrinfo* ai = list; ai; ai = ai->ai_next) {
        if (deadline.passed()) {
            result = Result::Timeout;
            break;
        }
        // Non-blocking from the start, so that connect() returns at once and the deadline, not the
        // kernel's own connect timeout, limits the wait.
        const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0)
            continue;
        int rc = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
        if (rc < 0 && errno == EINPROGRESS) {
            short revents = 0;
            rc = pollUntil(fd, POLLOUT, deadline, &revents);
            if (rc == 0) {
                ::close(fd);
                // The deadline is used up, so the check at the top of the loop ends the search if
                // more addresses follow.
                result = Result::Timeout;
                continue;
            }
            // A socket becomes writable when the connect attempt ends, whether it worked or not.
            // SO_ERROR tells which: 0 means connected, anything else is the reason it failed.
            int soError = 0;
            socklen_t len = sizeof soError;
            if (rc < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) < 0 || soError != 0)
                rc = -1;
            else
                rc = 0;
        }
        if (rc != 0) {
            ::close(fd);
            // The result stays as it was, so a host whose addresses all refuse quickly yields
            // CannotConnect, not Timeout.
            continue;
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Stored only once connected; from here on the destructor closes it.
        m_fd = fd;
        result = Result::Ok;
        break;
    }
    ::freeaddrinfo(list);
    return result;
}

Connection::Result Connection::sendAll(const QByteArray& data, const Deadline& deadline)
{
    if (m_fd < 0)
        return Result::Closed;
    const char* p = data.constData();
    size_t left = size_t(data.size());
    while (left > 0) {
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE,
        // which by default ends the host process. With it the call fails with EPIPE and becomes
        // Closed.
        const ssize_t n = ::send(m_fd, p, left, MSG_NOSIGNAL);
        if (n > 0) {
            p += n;
            left -= size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            short revents = 0;
            const int rc = pollUntil(m_fd, POLLOUT, deadline, &revents);
            if (rc == 0)
                return Result::Timeout;
            if (rc < 0)
                return Result::Reset;
            // Also reached when poll() reports an error on the socket; the next send() then
            // returns that error.
            continue;
        }
        return (n < 0 && errno == ECONNRESET) ? Result::Reset : Result::Closed;
    }
    return Result::Ok;
}

Connection::Result Connection::readOnce(KvProto::FrameDecoder& decoder, bool* wouldBlock)
{
    *wouldBlock = false;
    char buffer[ReadChunk];
    for (;;) {
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n > 0)
            return decoder.feed(buffer, int(n)) ? Result::Ok : Result::BadStream;
        if (n == 0)
            return Result::Closed;
        if (errno == EINTR)
            continue;
        // Ok together with wouldBlock means that nothing was waiting; Ok without it means the
        // decoder took a chunk.
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            *wouldBlock = true;
            return Result::Ok;
        }
        return errno == ECONNRESET ? Result::Reset : Result::Closed;
    }
}

Connection::Result Connection::receive(KvProto::FrameDecoder& decoder, const Deadline& deadline)
{
    if (m_fd < 0)
        return Result::Closed;
    for (;;) {
        short revents = 0;
        const int rc = pollUntil(m_fd, POLLIN, deadline, &revents);
        if (rc == 0)
            return Result::Timeout;
        if (rc < 0)
            return Result::Reset;
        bool wouldBlock = false;
        const Result r = readOnce(decoder, &wouldBlock);
        if (r != Result::Ok || !wouldBlock)
            return r;
        // Woken without data (spurious or error reported through recv next time).
        if (revents & (POLLERR | POLLNVAL))
            return Result::Reset;
    }
}

Connection::Result Connection::readAvailable(KvProto::FrameDecoder& decoder, bool* gotData)
{
    *gotData = false;
    if (m_fd < 0)
        return Result::Closed;
    bool wouldBlock = false;
    const Result r = readOnce(decoder, &wouldBlock);
    *gotData = r == Result::Ok && !wouldBlock;
    return r;
}

void Connection::shutdown()
{
    // A receive() waiting in another thread wakes, and once buffered bytes are used up its recv()
    // returns 0, which it reports as Closed.
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

}
