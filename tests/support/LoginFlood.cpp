/*
 * Keeps a set of sockets connecting to a local port from a worker thread, one socket per source
 * address. start builds the sockets inside that thread, and each one reopens itself through open
 * whenever it falls back to the unconnected state, until a limit is reached or stop is called. The
 * counters and the running flag are atomic because the caller's thread reads or sets them
 * meanwhile.
 */
#include "support/LoginFlood.h"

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
    // Moved before the thread starts, so the call queued below runs over there and the sockets it
    // creates belong to that thread.
    m_context->moveToThread(m_thread.get());
    QObject::connect(m_thread.get(), &QThread::finished, m_context, &QObject::deleteLater);
    m_running = true;
    m_started.start();
    m_thread->start();
    QMetaObject::invokeMethod(m_context, [this] {
        for (const QString& from : m_addresses) {
            auto* s = new QTcpSocket(m_context);
            QObject::connect(s, &QTcpSocket::connected, s, [this, s] { s->write(m_greeting); });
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
    // A failed bind brings no return to the unconnected state that would trigger a reopen, so a
    // timer tries again after 10 ms. The attempt has already been counted.
    if (!s->bind(QHostAddress(from), 0)) {
        QTimer::singleShot(10, s, [this, s, from] { open(s, from); });
        return;
    }
    s->connectToHost(QHostAddress::LocalHost, m_port);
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
