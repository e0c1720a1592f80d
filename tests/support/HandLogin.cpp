/*
 * Logs in over a bare TCP socket, frame by frame, to a recorder listening on the local host. The
 * order is fixed: the hello brings back a challenge, whose salt, iteration count and nonce go into
 * the proof sent next, and a successful login is followed by a logout. The result is the status
 * the recorder answered with, or -1 when the connection, an exchange or the decoding of the
 * challenge fails.
 */
#include "support/HandLogin.h"

#include "kvnetsdk/kvnetsdk.h"
#include "kvnetsdk/proto/Auth.h"
#include "kvnetsdk/proto/Frame.h"
#include "kvnetsdk/proto/FrameDecoder.h"
#include "kvnetsdk/proto/LoginMessages.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>

using KvProto::Frame;
using KvProto::FrameDecoder;
using KvProto::LoginMessages;

namespace {

// Sends a frame and waits for the answer to it.
bool exchange(QTcpSocket& s, FrameDecoder& decoder, uint16_t type, const QByteArray& payload, Frame* answer,
              int stepMs)
{
    Frame request;
    request.type = type;
    request.requestId = type;
    request.payload = payload;
    s.write(request.encode());
    QDeadlineTimer deadline(stepMs);
    // Asks the decoder first, so a frame already buffered is taken without waiting.
    while (decoder.next(answer) != FrameDecoder::Result::Ready) {
        if (deadline.hasExpired() || s.state() != QAbstractSocket::ConnectedState)
            return false;
        // A wait that times out is no failure; short waits let the loop check the deadline and the
        // connection in between.
        if (s.waitForReadyRead(100) && !decoder.feed(s.readAll()))
            return false;
    }
    return true;
}

}

int HandLogin::run(const QString& from, quint16 port, int mode, const QByteArray& user, const QByteArray& password,
                   int stepMs)
{
    QTcpSocket s;
    // Port 0 lets the system pick a free port, so only the source address is fixed.
    if (!s.bind(QHostAddress(from), 0))
        return -1;
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(stepMs))
        return -1;
    FrameDecoder decoder;
    LoginMessages::Hello hello;
    hello.mode = uint16_t(mode);
    // The proof below is computed over hello.user too, so it covers the same name that was sent,
    // empty in admin mode.
    hello.user = mode == KV_LOGIN_MODE_ADMIN ? QByteArray() : user;
    Frame answer;
    if (!exchange(s, decoder, KvProto::MsgHello, LoginMessages::encodeHello(hello), &answer, stepMs))
        return -1;
    LoginMessages::Challenge challenge;
    // A refusal passes on its own status; -1 is left for an accepted hello whose challenge cannot
    // be decoded.
    if (answer.status != KV_LOGIN_OK || !LoginMessages::decodeChallenge(answer.payload, &challenge))
        return answer.status != KV_LOGIN_OK ? int(answer.status) : -1;
    LoginMessages::Auth auth;
    auth.clientNonce = KvAuth::randomBytes(KvAuth::NonceSize);
    auth.proof = KvAuth::proof(KvAuth::deriveKey(password, challenge.salt, int(challenge.iterations)),
                               challenge.serverNonce, auth.clientNonce, hello.user);
    if (!exchange(s, decoder, KvProto::MsgAuth, LoginMessages::encodeAuth(auth), &answer, stepMs))
        return -1;
    if (answer.status == KV_LOGIN_OK) {
        Frame logout;
        logout.type = KvProto::MsgLogout;
        // This only queues the frame; the wait below also gives the socket time to send it.
        s.write(logout.encode());
        // Gone once the recorder has ended the session, so the next login finds it ended.
        if (s.state() == QAbstractSocket::ConnectedState)
            s.waitForDisconnected(StepMs);
    }
    return int(answer.status);
}
