// Connects to a recorder and runs the challenge-response login on the calling thread.
#ifndef KVNETSDK_HANDSHAKE_H
#define KVNETSDK_HANDSHAKE_H

#include "kvnetsdk/Connection.h"
#include "kvnetsdk/proto/FrameDecoder.h"

#include <QByteArray>
#include <cstdint>
#include <memory>
#include <string>

namespace kvsdk {

class Handshake
{
public:
    // Each step of the login (resolve and connect, then each of the two exchanges) may
    // wait this long for the recorder; a recorder silent longer is reported as
    // KV_LOGIN_TIMEOUT. One limit per step, so a recorder that is slow on every answer
    // still logs in.
    static constexpr int LoginTimeoutMs = 5000;
    // Request ids 1 and 2 belong to the login steps.
    static constexpr uint32_t FirstSessionRequestId = 3;

    struct Target {
        std::string host;
        uint16_t port = 0;
    };
    // Splits "host", "host:port", "[v6]" or "[v6]:port"; a port in the address wins over
    // the argument, and no port at all means the default service port.
    static bool parseTarget(const char* address, uint16_t port, Target* out);

    // KV_LOGIN_* code; on success the connection, the decoder (which may already hold
    // bytes that followed the answer) and the recorder's LoginInfo.
    int run(const Target& target, const QByteArray& user, const QByteArray& password, int mode);

    std::unique_ptr<Connection> connection;
    KvProto::FrameDecoder decoder;
    QByteArray loginInfo;

private:
    int exchange(uint16_t type, uint32_t id, const QByteArray& payload, QByteArray* replyPayload);
};

}

#endif
