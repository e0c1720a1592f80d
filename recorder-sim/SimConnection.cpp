/*
 * Turns socket bytes into frames and walks each one through a state machine: Start, Challenged,
 * Checking, LoggedIn, Closing. onReadyRead feeds the decoder and passes each frame to handle,
 * which picks a login step or a request; replies go through answer, which may delay them, and then
 * write, which sends and counts them. One timer serves as login window, idle limit and flush limit
 * in turn, so restarting it also changes what its expiry means. Every ending passes through close,
 * at once or after the last answer has been flushed, and the model's session is released on that
 * path exactly once.
 */
#include "recorder-sim/SimConnection.h"

#include "kvnetsdk/kvnetsdk.h"
#include "kvnetsdk/proto/Auth.h"
#include "kvnetsdk/proto/RequestMessage.h"
#include "recorder-sim/SessionRequests.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace sim {

using KvProto::Frame;
using KvProto::FrameDecoder;
using KvProto::LoginMessages;
using KvProto::RequestMessage;

QString SimConnection::peerKey(const QTcpSocket* socket)
{
    const QHostAddress address = socket->peerAddress();
    bool v4 = false;
    // The flag also comes back true for an IPv4-mapped IPv6 address, so a host counts under one
    // key whether the listening socket is IPv4 or dual-stack.
    const quint32 ip = address.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip).toString() : address.toString();
}

SimConnection::SimConnection(QTcpSocket* socket, DeviceModel& model, std::function<SimFaults()> faults,
                             const SimLimits& limits, quint64 serial, QObject* parent)
    : QObject(parent), m_socket(socket), m_model(model), m_faults(std::move(faults)), m_limits(limits),
      m_serial(serial), m_peer(peerKey(socket)), m_source(m_peer), m_timer(new QTimer(this))
{
    m_socket->setParent(this);
    // Once 256 KiB lie unread, Qt stops taking bytes from the system and TCP flow control holds
    // the sender back.
    m_socket->setReadBufferSize(256 * 1024);
    m_timer->setSingleShot(true);
    // Counted from accept: frames sent meanwhile, however slowly, do not extend it.
    m_timer->start(m_limits.loginWindowMs);
    connect(m_timer, &QTimer::timeout, this, &SimConnection::onTimeout);
    connect(m_socket, &QTcpSocket::readyRead, this, &SimConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &SimConnection::onDisconnected);
}

SimConnection::~SimConnection()
{
    endSession();
}

// Reached from write, close and the destructor, often more than once for a connection; the flag
// lets only the first call log the account out.
void SimConnection::endSession()
{
    if (m_sessionOpen) {
        m_sessionOpen = false;
        m_model.logout(m_session.account);
    }
}

void SimConnection::close()
{
    if (m_done)
        return;
    // Set before abort(), which can emit disconnected at once and re-enter here through
    // onDisconnected. The guard then returns, so finished is emitted once, after the session and
    // socket are done with.
    m_done = true;
    m_state = State::Closing;
    endSession();
    m_timer->stop();
    m_socket->abort();
    emit finished(this);
}

void SimConnection::onDisconnected()
{
    close();
}

void SimConnection::onTimeout()
{
    close();
}

void SimConnection::onReadyRead()
{
    while (m_state != State::Closing && m_socket->bytesAvailable() > 0) {
        const QByteArray chunk = m_socket->read(64 * 1024);
        if (chunk.isEmpty())
            break;
        if (!m_decoder.feed(chunk)) {
            close();
            return;
        }
        // Read once per chunk, so the frames completed by one chunk share the same fault settings.
        const SimFaults faults = m_faults();
        for (;;) {
            Frame frame;
            const FrameDecoder::Result r = m_decoder.next(&frame);
            if (r == FrameDecoder::Result::NeedMore)
                break;
            if (r == FrameDecoder::Result::Error) {
                close();
                return;
            }
            handle(frame, faults);
            if (m_state == State::Closing)
                return;
        }
    }
}

void SimConnection::handle(const Frame& frame, const SimFaults& faults)
{
    // The closing answer may still be waiting out its delay; frames that arrive meanwhile are
    // dropped, so nothing is answered after it.
    if (m_closePending)
        return;
    if (m_state != State::LoggedIn) {
        // Before login only the two steps, in order; anything else ends the connection
        // without an answer, so an idle or probing peer learns nothing and keeps no slot.
        if (frame.type == KvProto::MsgHello && m_state == State::Start && !faults.silent)
            handleHello(frame, faults);
        else if (frame.type == KvProto::MsgAuth && m_state == State::Challenged && !faults.silent)
            handleAuth(frame, faults);
        else if (!faults.silent)
            close();
        return;
    }
    // Any frame from a logged-in client counts as activity, even when the silent fault then leaves
    // it unanswered.
    m_timer->start(m_limits.idleLimitMs);
    if (faults.silent)
        return;
    // Normally write closes the connection with the last allowed answer. This check covers the
    // rest: with dropAfter 0 the login succeeds and the next frame ends the connection, as it does
    // when the limit is lowered below the count already reached.
    if (faults.dropAfter >= 0 && m_answered >= faults.dropAfter) {
        close();
        return;
    }
    switch (frame.type) {
    case KvProto::MsgPing:
        // Goes straight to write, so a ping is neither delayed nor counted towards dropAfter.
        write(frame.reply(KV_ERR_NONE), false, false);
        return;
    case KvProto::MsgHello:
    case KvProto::MsgAuth:
        answer(frame.reply(KV_ERR_PROTOCOL), faults, false, true);
        return;
    case KvProto::MsgLogout:
        close();
        return;
    default:
        break;
    }
    if (RequestMessage::isRequestType(frame.type)) {
        int workMs = 0; // a request the recorder answers only once the work is done
        const Frame reply = m_requests->answer(frame, faults, &workMs);
        // A copy, so the work time lengthens this answer only: a delay of 200 ms and 3000 ms of
        // work send it after 3200 ms.
        SimFaults timing = faults;
        timing.delayMs += workMs;
        answer(reply, timing, true, false, workMs > 0);
        return;
    }
    answer(frame.reply(KV_ERR_UNSUPPORTED), faults, false, false);
}

void SimConnection::handleHello(const Frame& frame, const SimFaults& faults)
{
    LoginMessages::Hello hello;
    if (!LoginMessages::decodeHello(frame.payload, &hello)
        || (hello.mode != KV_LOGIN_MODE_NORMAL && hello.mode != KV_LOGIN_MODE_ADMIN)) {
        answer(frame.reply(KV_ERR_PROTOCOL), faults, false, true);
        return;
    }
    if (faults.refuseLogin != 0) {
        answer(frame.reply(faults.refuseLogin), faults, false, true);
        return;
    }
    if (hello.mode == KV_LOGIN_MODE_NORMAL && hello.user.isEmpty()) {
        // An empty name stands for the administrator only in the password-only mode.
        answer(frame.reply(KV_LOGIN_UNKNOWN_USER), faults, false, true);
        return;
    }
    m_user = hello.mode == KV_LOGIN_MODE_ADMIN ? QString() : QString::fromUtf8(hello.user);
    const AccountChallenge account = m_model.challenge(m_user);
    LoginMessages::Challenge challenge;
    // Kept in the connection because the proof that arrives in the next frame is checked against
    // this same nonce.
    m_serverNonce = KvAuth::randomBytes(KvAuth::NonceSize);
    challenge.serverNonce = m_serverNonce;
    challenge.salt = account.salt;
    challenge.iterations = uint32_t(account.iterations);
    // From here a second hello is out of order and closes the connection.
    m_state = State::Challenged;
    answer(frame.reply(KV_LOGIN_OK, LoginMessages::encodeChallenge(challenge)), faults, false, false);
}

void SimConnection::handleAuth(const Frame& frame, const SimFaults& faults)
{
    LoginMessages::Auth auth;
    if (!LoginMessages::decodeAuth(frame.payload, &auth)) {
        answer(frame.reply(KV_ERR_PROTOCOL), faults, false, true);
        return;
    }
    // Checking accepts no frame at all, so a client that sends more while its proof waits is
    // disconnected instead of starting a second check.
    m_state = State::Checking;
    checkProof(frame, auth);
}

void SimConnection::checkProof(const Frame& frame, const LoginMessages::Auth& auth)
{
    // A waiting check can fire after the connection began to close; it must not log in then.
    if (m_state != State::Checking)
        return;
    // After wrong proofs from this peer or for this account the check waits; other
    // failures meanwhile may have made the wait longer, so it is asked again each time.
    const int wait = m_model.loginDelayMs(m_user, m_peer);
    if (wait > 0) {
        // The frame and proof are captured by value because the caller's references are gone when
        // the timer fires. The login window keeps running meanwhile, so a wait that outlasts it
        // ends in onTimeout.
        QTimer::singleShot(wait, this, [this, frame, auth] { checkProof(frame, auth); });
        return;
    }
    // Fetched anew, since the settings may have changed during the wait.
    const SimFaults faults = m_faults();
    const int code = m_model.login(m_user, m_serverNonce, auth.clientNonce, auth.proof, m_peer, &m_session);
    if (code != KV_LOGIN_OK) {
        answer(frame.reply(code), faults, false, true);
        return;
    }
    m_sessionOpen = true;
    m_loggedIn = true;
    // Must exist before the state becomes LoggedIn, because handle uses it without a null check.
    m_requests.reset(new SessionRequests(m_model, m_session.role));
    m_state = State::LoggedIn;
    m_timer->start(m_limits.idleLimitMs);
    emit loggedIn();
    answer(frame.reply(KV_LOGIN_OK, m_model.loginInfo()), faults, false, false);
}

void SimConnection::answer(const Frame& reply, const SimFaults& faults, bool countsAsRequest, bool closeAfter,
                           bool workDone)
{
    // Set when the answer is queued, not when it is sent, so that handle ignores frames during the
    // delay too.
    if (closeAfter)
        m_closePending = true;
    if (faults.delayMs <= 0) {
        write(reply, countsAsRequest, closeAfter);
        return;
    }
    // The connection is the timer's context: a connection closed meanwhile sends nothing.
    const auto send = [this, reply, countsAsRequest, closeAfter] { write(reply, countsAsRequest, closeAfter); };
    // Work done is timed precisely: a coarse timer (Qt's choice from two seconds on) may fire
    // early, and a format's answer would then come before the format has ended.
    if (workDone)
        QTimer::singleShot(faults.delayMs, Qt::PreciseTimer, this, send);
    else
        QTimer::singleShot(faults.delayMs, this, send);
}

void SimConnection::write(const Frame& reply, bool countsAsRequest, bool closeAfter)
{
    if (m_state == State::Closing)
        return;
    const QByteArray bytes = reply.encode();
    // An answer that cannot be encoded, or that would push the unsent bytes past the limit, ends
    // the connection unsent: 1,000,000 bytes queued plus 60,000 new ones exceed 1,048,576.
    if (bytes.isEmpty() || m_socket->bytesToWrite() + bytes.size() > MaxPendingWrite) {
        close();
        return;
    }
    m_socket->write(bytes);
    if (m_state == State::LoggedIn)
        m_timer->start(m_limits.idleLimitMs);
    if (countsAsRequest)
        ++m_answered;
    // Asked again here because a delayed answer may leave after the faults were changed.
    const int dropAfter = m_faults().dropAfter;
    if (closeAfter || (countsAsRequest && dropAfter >= 0 && m_answered >= dropAfter)) {
        // Not close(), whose abort() would discard the queued answer. The session ends now, but
        // finished waits for the disconnection or the flush limit.
        m_state = State::Closing;
        endSession();
        m_timer->start(FlushLimitMs);   // a client that never reads is cut off
        m_socket->disconnectFromHost(); // sends what is queued first
        // If the socket is already unconnected, no later disconnected signal can be relied on, so
        // the connection is finished here.
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            close();
    }
}

}
