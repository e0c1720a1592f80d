// A hostile crowd for tests: one connection from each of many loopback addresses that sends
// a greeting and never finishes its login, reconnected at once whenever it is closed or
// refused. Runs on a thread of its own, so the test's own client is not paused by it, and
// stops by itself after maxSeconds or maxConnects connections.
#ifndef LOGINFLOOD_H
#define LOGINFLOOD_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QStringList>
#include <atomic>
#include <memory>

class QObject;
class QThread;
class QTcpSocket;

class LoginFlood
{
public:
    LoginFlood(const QStringList& addresses, quint16 port, const QByteArray& greeting, int maxSeconds = 300,
               quint64 maxConnects = 20000000);
    ~LoginFlood();
    LoginFlood(const LoginFlood&) = delete;
    LoginFlood& operator=(const LoginFlood&) = delete;

    void start();
    void stop();

    // Connections tried so far, and those that were connected and then closed by the server.
    quint64 connects() const { return m_connects.load(); }
    quint64 closed() const { return m_closed.load(); }

private:
    void open(QTcpSocket* socket, const QString& from);

    const QStringList m_addresses;
    const quint16 m_port;
    const QByteArray m_greeting;
    const int m_maxSeconds;
    const quint64 m_maxConnects;
    std::unique_ptr<QThread> m_thread;
    QObject* m_context = nullptr; // lives on m_thread; the sockets are its children
    QElapsedTimer m_started;
    std::atomic<quint64> m_connects{0};
    std::atomic<quint64> m_closed{0};
    std::atomic<bool> m_running{false};
};

#endif
