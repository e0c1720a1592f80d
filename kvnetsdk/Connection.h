// One TCP connection to a recorder over plain POSIX sockets, so the library needs no event
// loop: a non-blocking socket whose every wait is a poll() bounded by a deadline.
#ifndef KVNETSDK_CONNECTION_H
#define KVNETSDK_CONNECTION_H

#include "kvnetsdk/Deadline.h"

#include <QByteArray>
#include <cstdint>
#include <string>

namespace KvProto { class FrameDecoder; }

namespace kvsdk {

class Connection
{
public:
    enum class Result { Ok, Timeout, Closed, Reset, CannotConnect, BadStream };

    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Tries every address the host resolves to. CannotConnect: refused, unreachable or
    // unresolvable; Timeout: no address answered before the deadline.
    Result open(const std::string& host, uint16_t port, const Deadline& deadline);
    Result sendAll(const QByteArray& data, const Deadline& deadline);
    // Waits for bytes until the deadline and hands what arrived to the decoder.
    // BadStream: the decoder refused the bytes.
    Result receive(KvProto::FrameDecoder& decoder, const Deadline& deadline);
    // Hands one chunk of the bytes already waiting to the decoder without blocking;
    // *gotData tells whether there was any. The caller takes the frames out between
    // chunks, so a flooding peer cannot grow the decoder's buffer.
    Result readAvailable(KvProto::FrameDecoder& decoder, bool* gotData);
    // Ends both directions; a thread waiting on the socket wakes up. The descriptor stays
    // valid until destruction, so it can never be reused under another thread's poll().
    void shutdown();

    int fd() const { return m_fd; }

private:
    Result readOnce(KvProto::FrameDecoder& decoder, bool* wouldBlock);

    int m_fd = -1;
};

}

#endif
