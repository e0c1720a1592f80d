// A hostile crowd for tests: one connection from each of many loopback addresses that sends
// a greeting and never finishes its login, reconnected at once whenever it is closed or
// refused. Runs on a thread of its own, so the test's own client is not paused by it, and
// stops by itself after maxSeconds or maxConnects connections. Options: each connection
// answers the challenge with a wrong proof (a guesser), or comes from the next address of
// the list each time (a crowd of ever new addresses).
#ifndef LOGINFLOOD_H
#define LOGINFLOOD_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

namespace KvProto {
class FrameDecoder;
}
class QObject;
class QThread;
class QTcpSocket;

class LoginFlood
{
public:
    struct Options {
        bool guess = false;        // send a wrong proof for the challenge
        int connections = 0;       // > 0: this many at once, each from the next address every time
        // With connections: the n-th address to connect from, in place of the list's.
        std::function<QString(quint64)> address;
    };

    LoginFlood(const QStringList& addresses, quint16 port, const QByteArray& greeting, int maxSeconds = 300,
               quint64 maxConnects = 20000000);
    LoginFlood(const QStringList& addresses, quint16 port, const QByteArray& greeting, const Options& options);
    ~LoginFlood();
    LoginFlood(const LoginFlood&) = delete;
    LoginFlood& operator=(const LoginFlood&) = delete;

    void start();
    void stop();

    // Connections tried so far, and those that were connected and then closed by the server.
    quint64 connects() const { return m_connects.load(); }
    quint64 closed() const { return m_closed.load(); }
    // Wrong proofs answered (guessers only).
    quint64 answered() const { return m_answered.load(); }

private:
    void open(QTcpSocket* socket, const QString& from);
    void answerChallenge(QTcpSocket* socket, KvProto::FrameDecoder* decoder);

    const QStringList m_addresses;
    const quint16 m_port;
    const QByteArray m_greeting;
    const int m_maxSeconds;
    const quint64 m_maxConnects;
    const Options m_options;
    quint64 m_next = 0; // the next address, for ever new ones
    std::unique_ptr<QThread> m_thread;
    QObject* m_context = nullptr; // lives on m_thread; the sockets are its children
    QElapsedTimer m_started;
    std::atomic<quint64> m_connects{0};
    std::atomic<quint64> m_closed{0};
    std::atomic<quint64> m_answered{0};
    std::atomic<bool> m_running{false};
};

#endif
