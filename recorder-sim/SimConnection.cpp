#include "recorder-sim/SimConnection.h"

#include "client/kvnetsdk.h"
#include "kvnetsdk/proto/Auth.h"
#include "kvnetsdk/proto/LoginMessages.h"
#include "kvnetsdk/proto/RequestMessage.h"
#include "recorder-sim/DeviceModel.h"

#include <QTcpSocket>
#include <QTimer>

namespace sim {

using KvProto::Frame;
using KvProto::FrameDecoder;
using KvProto::LoginMessages;
using KvProto::RequestMessage;

SimConnection::SimConnection(QTcpSocket* socket, DeviceModel& model, std::function<SimFaults()> faults,
                             QObject* parent)
    : QObject(parent), m_socket(socket), m_model(model), m_faults(std::move(faults)), m_idle(new QTimer(this))
{
    m_socket->setParent(this);
    m_socket->setReadBufferSize(256 * 1024);
    m_idle->setSingleShot(true);
    m_idle->start(LoginWindowMs);
    connect(m_idle, &QTimer::timeout, this, &SimConnection::onIdle);
    connect(m_socket, &QTcpSocket::readyRead, this, &SimConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &SimConnection::onDisconnected);
}

SimConnection::~SimConnection()
{
    endSession();
}

void SimConnection::endSession()
{
    if (m_sessionOpen) {
        m_sessionOpen = false;
        m_model.logout(m_user);
    }
}

void SimConnection::close()
{
    if (m_done)
        return;
    m_done = true;
    m_state = State::Closing;
    endSession();
    m_idle->stop();
    m_socket->abort();
    emit finished(this);
}

void SimConnection::onDisconnected()
{
    close();
}

void SimConnection::onIdle()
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
    if (m_closePending)
        return;
    m_idle->start(m_state == State::LoggedIn ? IdleLimitMs : LoginWindowMs);
    if (faults.silent)
        return;
    if (m_state == State::LoggedIn && faults.dropAfter >= 0 && m_answered >= faults.dropAfter) {
        close();
        return;
    }
    switch (frame.type) {
    case KvProto::MsgPing:
        write(frame.reply(KV_ERR_NONE), false, false);
        return;
    case KvProto::MsgHello:
        handleHello(frame, faults);
        return;
    case KvProto::MsgAuth:
        handleAuth(frame, faults);
        return;
    case KvProto::MsgLogout:
        close();
        return;
    default:
        break;
    }
    if (RequestMessage::isRequestType(frame.type)) {
        handleRequest(frame, faults);
        return;
    }
    answer(frame.reply(KV_ERR_UNSUPPORTED), faults, false, false);
}

void SimConnection::handleHello(const Frame& frame, const SimFaults& faults)
{
    LoginMessages::Hello hello;
    if (m_state != State::Start || !LoginMessages::decodeHello(frame.payload, &hello)) {
        answer(frame.reply(KV_ERR_PROTOCOL), faults, false, true);
        return;
    }
    if (faults.refuseLogin != 0) {
        answer(frame.reply(faults.refuseLogin), faults, false, true);
        return;
    }
    m_user = hello.mode == KV_LOGIN_MODE_ADMIN ? m_model.adminUser() : QString::fromUtf8(hello.user);
    const AccountChallenge account = m_model.challenge(m_user);
    LoginMessages::Challenge challenge;
    m_serverNonce = KvAuth::randomBytes(KvAuth::NonceSize);
    challenge.serverNonce = m_serverNonce;
    challenge.salt = account.salt;
    challenge.iterations = uint32_t(account.iterations);
    challenge.account = m_user.toUtf8();
    m_state = State::Challenged;
    answer(frame.reply(KV_LOGIN_OK, LoginMessages::encodeChallenge(challenge)), faults, false, false);
}

void SimConnection::handleAuth(const Frame& frame, const SimFaults& faults)
{
    LoginMessages::Auth auth;
    if (m_state != State::Challenged || !LoginMessages::decodeAuth(frame.payload, &auth)) {
        answer(frame.reply(KV_ERR_PROTOCOL), faults, false, true);
        return;
    }
    const int code = m_model.login(m_user, m_serverNonce, auth.clientNonce, auth.proof);
    if (code != KV_LOGIN_OK) {
        answer(frame.reply(code), faults, false, true);
        return;
    }
    m_sessionOpen = true;
    m_state = State::LoggedIn;
    m_idle->start(IdleLimitMs);
    answer(frame.reply(KV_LOGIN_OK, m_model.loginInfo()), faults, false, false);
}

void SimConnection::handleRequest(const Frame& frame, const SimFaults& faults)
{
    if (m_state != State::LoggedIn) {
        answer(frame.reply(KV_ERR_PROTOCOL), faults, false, false);
        return;
    }
    RequestMessage request;
    if (!RequestMessage::decode(frame.payload, &request)) {
        answer(frame.reply(KV_ERR_PROTOCOL), faults, true, false);
        return;
    }
    if (faults.failsCommand(RequestMessage::operationName(frame.type), request.arg0,
                            RequestMessage::hasNumber(frame.type))) {
        answer(frame.reply(KV_ERR_REFUSED), faults, true, false);
        return;
    }
    QByteArray reply;
    int workMs = 0; // a request the recorder answers only once the work is done
    const int status = serve(frame.type, request.arg0, request.arg1, request.block, &reply, &workMs);
    SimFaults timing = faults;
    timing.delayMs += workMs;
    answer(frame.reply(status, status == KV_ERR_NONE ? reply : QByteArray()), timing, true, false);
}

int SimConnection::serve(uint16_t type, int32_t arg0, int32_t arg1, const QByteArray& block, QByteArray* reply,
                         int* workMs)
{
    switch (type) {
    case KvProto::MsgGetConfig: return m_model.getConfig(arg0, arg1, reply);
    case KvProto::MsgSetConfig: return m_model.setConfig(arg0, arg1, block);
    case KvProto::MsgQueryState: return m_model.queryState(arg0, reply);
    case KvProto::MsgControl: return m_model.control(arg0, block, workMs);
    case KvProto::MsgChannelCounts: return m_model.queryChannelCounts(reply);
    case KvProto::MsgDeviceType: return m_model.queryDeviceType(reply);
    case KvProto::MsgChannelLimits: return m_model.queryChannelLimits(reply);
    case KvProto::MsgAddressSets: return m_model.queryAddressSets(reply);
    case KvProto::MsgNetEncodeAbility: return m_model.netEncodeAbility(arg0, reply);
    case KvProto::MsgNetEncodeConfig: return m_model.netEncodeConfig(arg0, reply);
    case KvProto::MsgNetAbilityWord: return m_model.netAbilityWord(arg0, reply);
    case KvProto::MsgSetNetEncodeConfig: return m_model.setNetEncodeConfig(arg0, block);
    default: return KV_ERR_UNSUPPORTED;
    }
}

void SimConnection::answer(const Frame& reply, const SimFaults& faults, bool countsAsRequest, bool closeAfter)
{
    if (closeAfter)
        m_closePending = true;
    if (faults.delayMs <= 0) {
        write(reply, countsAsRequest, closeAfter);
        return;
    }
    // The connection is the timer's context: a connection closed meanwhile sends nothing.
    QTimer::singleShot(faults.delayMs, this, [this, reply, countsAsRequest, closeAfter] {
        write(reply, countsAsRequest, closeAfter);
    });
}

void SimConnection::write(const Frame& reply, bool countsAsRequest, bool closeAfter)
{
    if (m_state == State::Closing)
        return;
    const QByteArray bytes = reply.encode();
    if (bytes.isEmpty() || m_socket->bytesToWrite() + bytes.size() > MaxPendingWrite) {
        close();
        return;
    }
    m_socket->write(bytes);
    if (m_state == State::LoggedIn)
        m_idle->start(IdleLimitMs);
    if (countsAsRequest)
        ++m_answered;
    const int dropAfter = m_faults().dropAfter;
    if (closeAfter || (countsAsRequest && dropAfter >= 0 && m_answered >= dropAfter)) {
        m_state = State::Closing;
        endSession();
        m_idle->start(FlushLimitMs);    // a client that never reads is cut off
        m_socket->disconnectFromHost(); // sends what is queued first
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            close();
    }
}

}
