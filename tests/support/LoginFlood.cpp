#include "support/LoginFlood.h"

#include "kvnetsdk/kvnetsdk.h"
#include "kvnetsdk/proto/Auth.h"
#include "kvnetsdk/proto/Frame.h"
#include "kvnetsdk/proto/FrameDecoder.h"
#include "kvnetsdk/proto/LoginMessages.h"

#include <QHostAddress>
#include <QMetaObject>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

LoginFlood::LoginFlood(const QStringList& addresses, quint16 port, const QByteArray& greeting, int maxSeconds,
                       quint64 maxConnects)
    : m_addresses(addresses), m_port(port), m_greeting(greeting), m_maxSeconds(maxSeconds), m_maxConnects(maxConnects)
{
}

LoginFlood::LoginFlood(const QStringList& addresses, quint16 port, const QByteArray& greeting, const Options& options)
    : m_addresses(addresses), m_port(port), m_greeting(greeting), m_maxSeconds(300), m_maxConnects(20000000),
      m_options(options)
{
}

LoginFlood::~LoginFlood()
{
    stop();
}

void LoginFlood::start()
{
    if (m_thread)
        return;
    m_thread.reset(new QThread);
    m_context = new QObject;
    m_context->moveToThread(m_thread.get());
    QObject::connect(m_thread.get(), &QThread::finished, m_context, &QObject::deleteLater);
    m_running = true;
    m_started.start();
    m_thread->start();
    QMetaObject::invokeMethod(m_context, [this] {
        const int count = m_options.connections > 0 ? m_options.connections : m_addresses.size();
        for (int i = 0; i < count; ++i) {
            const QString from = m_addresses.value(i % std::max(1, int(m_addresses.size())));
            auto* s = new QTcpSocket(m_context);
            auto decoder = std::make_shared<KvProto::FrameDecoder>();
            QObject::connect(s, &QTcpSocket::connected, s, [this, s, decoder] {
                *decoder = KvProto::FrameDecoder();
                s->write(m_greeting);
            });
            if (m_options.guess)
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, decoder] { answerChallenge(s, decoder.get()); });
            QObject::connect(s, &QTcpSocket::disconnected, s, [this] { ++m_closed; });
            QObject::connect(s, &QTcpSocket::stateChanged, s, [this, s, from](QAbstractSocket::SocketState state) {
                // Queued: the socket is still inside its own close here.
                if (state == QAbstractSocket::UnconnectedState)
                    QTimer::singleShot(0, s, [this, s, from] { open(s, from); });
            });
            open(s, from);
        }
    });
}

void LoginFlood::open(QTcpSocket* s, const QString& from)
{
    if (!m_running || s->state() != QAbstractSocket::UnconnectedState)
        return;
    if (m_started.elapsed() > qint64(m_maxSeconds) * 1000 || m_connects.load() >= m_maxConnects) {
        m_running = false;
        return;
    }
    ++m_connects;
    QString address = from;
    if (m_options.connections > 0 && m_options.address)
        address = m_options.address(m_next++);
    else if (m_options.connections > 0)
        address = m_addresses.value(int(m_next++ % quint64(m_addresses.size())));
    if (!s->bind(QHostAddress(address), 0)) {
        QTimer::singleShot(10, s, [this, s, from] { open(s, from); });
        return;
    }
    s->connectToHost(QHostAddress::LocalHost, m_port);
}

void LoginFlood::answerChallenge(QTcpSocket* s, KvProto::FrameDecoder* decoder)
{
    if (!decoder->feed(s->readAll())) {
        s->abort();
        return;
    }
    KvProto::Frame frame;
    while (decoder->next(&frame) == KvProto::FrameDecoder::Result::Ready) {
        if (frame.type != (KvProto::MsgHello | KvProto::ReplyFlag) || frame.status != KV_LOGIN_OK) {
            ++m_answered; // the answer to a wrong proof; the recorder closes the connection
            continue;
        }
        KvProto::LoginMessages::Auth auth;
        auth.clientNonce = KvAuth::randomBytes(KvAuth::NonceSize);
        auth.proof = KvAuth::randomBytes(auth.clientNonce.size() * 2);
        KvProto::Frame guess;
        guess.type = KvProto::MsgAuth;
        guess.requestId = 2;
        guess.payload = KvProto::LoginMessages::encodeAuth(auth);
        s->write(guess.encode());
    }
}

void LoginFlood::stop()
{
    if (!m_thread)
        return;
    m_running = false;
    QObject* context = m_context;
    // Sockets must be aborted on their own thread, and the blocking call waits for that, so stop
    // must not be called from the worker thread. Signals are disconnected first so that abort
    // neither counts as a server close nor schedules a reopen.
    QMetaObject::invokeMethod(context, [context] {
        for (QTcpSocket* s : context->findChildren<QTcpSocket*>()) {
            QObject::disconnect(s, nullptr, nullptr, nullptr);
            s->abort();
        }
    }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    m_thread.reset();
    m_context = nullptr;
}
