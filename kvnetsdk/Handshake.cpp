#include "kvnetsdk/Handshake.h"

#include "kvnetsdk/kvnetsdk.h"
#include "kvnetsdk/proto/Auth.h"
#include "kvnetsdk/proto/Frame.h"
#include "kvnetsdk/proto/LoginMessages.h"

#include <cstring>

namespace kvsdk {

using KvProto::Frame;
using KvProto::FrameDecoder;
using KvProto::LoginMessages;

namespace {

bool parsePort(const std::string& text, uint16_t* port)
{
    // Five digits give at most 99999, so the sum below cannot overflow. Leading zeros count as
    // digits: "00080" is 80, "000080" is refused.
    if (text.empty() || text.size() > 5)
        return false;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + unsigned(c - '0');
    }
    // Port 0 is refused here because parseTarget() uses 0 to mean that the address named no port.
    if (value < 1 || value > 65535)
        return false;
    *port = uint16_t(value);
    return true;
}

// Login codes a recorder may answer with; anything else means it does not speak our protocol.
bool isDeviceLoginCode(int32_t status)
{
    // Codes for local outcomes, such as KV_LOGIN_TIMEOUT, are not in the list, so a recorder that
    // sends one is reported as a failed handshake.
    switch (status) {
    case KV_LOGIN_BAD_PASSWORD:
    case KV_LOGIN_UNKNOWN_USER:
    case KV_LOGIN_TOO_MANY_SESSIONS:
    case KV_LOGIN_LOCKED:
    case KV_LOGIN_INVALID_USER:
    case KV_LOGIN_BUSY:
        return true;
    default:
        return false;
    }
}

}

bool Handshake::parseTarget(const char* address, uint16_t port, Target* out)
{
    if (!address || !*address || std::strlen(address) > 255)
        return false;
    std::string text(address);
    std::string host = text;
    uint16_t addressPort = 0;
    if (text[0] == '[') {
        // For "[::1]:9000" the bracket is found at 4, the host is "::1" and the rest is ":9000". A
        // bracket at 1 means "[]", an empty host.
        const size_t close = text.find(']');
        if (close == std::string::npos || close == 1)
            return false;
        host = text.substr(1, close - 1);
        const std::string after = text.substr(close + 1);
        if (!after.empty() && (after[0] != ':' || !parsePort(after.substr(1), &addressPort)))
            return false;
    } else {
        const size_t colon = text.find(':');
        // More than one colon: a bare IPv6 address without a port.
        if (colon != std::string::npos && text.find(':', colon + 1) == std::string::npos) {
            host = text.substr(0, colon);
            if (host.empty() || !parsePort(text.substr(colon + 1), &addressPort))
                return false;
        }
    }
    // Written only after all checks, so a refused address leaves *out untouched.
    out->host = host;
    out->port = addressPort ? addressPort : (port ? port : uint16_t(KV_DEFAULT_PORT));
    return true;
}

int Handshake::exchange(uint16_t type, uint32_t id, const QByteArray& payload, QByteArray* replyPayload)
{
    // One deadline covers the sending and all the receiving, so an answer that trickles in does
    // not extend the wait.
    const Deadline deadline = Deadline::in(LoginTimeoutMs);
    Frame request;
    request.type = type;
    request.requestId = id;
    request.payload = payload;
    switch (connection->sendAll(request.encode(), deadline)) {
    case Connection::Result::Ok: break;
    case Connection::Result::Timeout: return KV_LOGIN_TIMEOUT;
    default: return KV_LOGIN_CONNECTION_LOST;
    }
    for (;;) {
        // The decoder is asked before the socket, because a complete answer may already be
        // buffered; waiting for more bytes first could then run into the timeout.
        Frame answer;
        const FrameDecoder::Result d = decoder.next(&answer);
        if (d == FrameDecoder::Result::Error)
            return KV_LOGIN_HANDSHAKE_FAILED;
        if (d == FrameDecoder::Result::Ready) {
            // Only one request is under way during the login, so a frame with another type or id
            // cannot be a late answer and ends the attempt.
            if (answer.type != uint16_t(type | KvProto::ReplyFlag) || answer.requestId != id)
                return KV_LOGIN_HANDSHAKE_FAILED;
            if (answer.status != KV_LOGIN_OK)
                return isDeviceLoginCode(answer.status) ? answer.status : KV_LOGIN_HANDSHAKE_FAILED;
            *replyPayload = answer.payload;
            return KV_LOGIN_OK;
        }
        switch (connection->receive(decoder, deadline)) {
        case Connection::Result::Ok: break;
        case Connection::Result::Timeout: return KV_LOGIN_TIMEOUT;
        case Connection::Result::BadStream: return KV_LOGIN_HANDSHAKE_FAILED;
        default: return KV_LOGIN_CONNECTION_LOST;
        }
    }
}

int Handshake::run(const Target& target, const QByteArray& user, const QByteArray& password, int mode)
{
    // The decoder is not reset along with the connection, so each attempt needs a Handshake of its
    // own.
    connection.reset(new Connection);
    switch (connection->open(target.host, target.port, Deadline::in(LoginTimeoutMs))) {
    case Connection::Result::Ok: break;
    case Connection::Result::Timeout: return KV_LOGIN_TIMEOUT;
    default: return KV_LOGIN_CANNOT_CONNECT;
    }

    LoginMessages::Hello hello;
    hello.mode = uint16_t(mode);
    // In admin mode the name stays empty, and the proof below is computed with that same empty
    // name.
    hello.user = mode == KV_LOGIN_MODE_ADMIN ? QByteArray() : user;
    QByteArray payload;
    int code = exchange(KvProto::MsgHello, 1, LoginMessages::encodeHello(hello), &payload);
    if (code != KV_LOGIN_OK)
        return code;
    LoginMessages::Challenge challenge;
    if (!LoginMessages::decodeChallenge(payload, &challenge))
        return KV_LOGIN_HANDSHAKE_FAILED;
    // Salt and iteration count come with the challenge, so the key cannot be computed before the
    // first round is over.
    QByteArray key = KvAuth::deriveKey(password, challenge.salt, int(challenge.iterations));
    LoginMessages::Auth auth;
    auth.clientNonce = KvAuth::randomBytes(KvAuth::NonceSize);
    // Bound to the name this hello sent: the recorder never says which account it chose.
    auth.proof = KvAuth::proof(key, challenge.serverNonce, auth.clientNonce, hello.user);
    // The key has no use once the proof exists, so it is overwritten before the second round,
    // which may wait up to 5 s.
    key.fill('\0');
    code = exchange(KvProto::MsgAuth, 2, LoginMessages::encodeAuth(auth), &payload);
    if (code != KV_LOGIN_OK)
        return code;
    if (!LoginMessages::decodeWelcome(payload, &loginInfo))
        return KV_LOGIN_HANDSHAKE_FAILED;
    return KV_LOGIN_OK;
}

}
