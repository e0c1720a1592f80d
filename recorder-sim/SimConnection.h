// One client connection of the simulator: the login steps, then requests served from the
// device model. Lives on the server's thread. Bytes from the client are untrusted: a frame
// that breaks the framing closes this connection only, and before login nothing but the two
// login steps is answered.
#ifndef SIM_SIMCONNECTION_H
#define SIM_SIMCONNECTION_H

#include "kvnetsdk/proto/Frame.h"
#include "kvnetsdk/proto/FrameDecoder.h"
#include "kvnetsdk/proto/LoginMessages.h"
#include "recorder-sim/DeviceModel.h"
#include "recorder-sim/SimFaults.h"
#include "recorder-sim/SimLimits.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QTcpSocket;
class QTimer;

namespace sim {

class SessionRequests;

class SimConnection : public QObject
{
    Q_OBJECT
public:
    // A client that reads nothing cannot make the server buffer more than this.
    static constexpr qint64 MaxPendingWrite = 1024 * 1024;
    // Time left to a closing connection to take its last answer.
    static constexpr int FlushLimitMs = 5000;

    // serial orders the connections by age (smaller is older).
    SimConnection(QTcpSocket* socket, DeviceModel& model, std::function<SimFaults()> faults, const SimLimits& limits,
                  quint64 serial, QObject* parent);
    ~SimConnection() override;

    bool isLoggedIn() const { return m_state == State::LoggedIn; }
    // Still true once a logged-in connection has closed.
    bool hasLoggedIn() const { return m_loggedIn; }
    bool isClosed() const { return m_done; }
    const QString& peer() const { return m_peer; }
    // What the pre-login limits count this connection under (the server's choice).
    const QString& source() const { return m_source; }
    void setSource(const QString& source) { m_source = source; }
    quint64 serial() const { return m_serial; }
    // The client's address as the login guard counts it (IPv4-mapped addresses as IPv4).
    static QString peerKey(const QTcpSocket* socket);

    void close();

signals:
    void finished(sim::SimConnection* connection);
    // The login succeeded: the connection no longer holds a pre-login place.
    void loggedIn();

private slots:
    void onReadyRead();
    void onDisconnected();
    void onTimeout();

private:
    enum class State { Start, Challenged, Checking, LoggedIn, Closing };

    void handle(const KvProto::Frame& frame, const SimFaults& faults);
    void handleHello(const KvProto::Frame& frame, const SimFaults& faults);
    void handleAuth(const KvProto::Frame& frame, const SimFaults& faults);
    // Checks the proof once the login guard lets it, then answers.
    void checkProof(const KvProto::Frame& frame, const KvProto::LoginMessages::Auth& auth);
    // Sends now or after the configured delay; closeAfter ends the connection once sent.
    // WORKDONE: the delay includes the work the request started (a format), which the answer
    // must not precede.
    void answer(const KvProto::Frame& reply, const SimFaults& faults, bool countsAsRequest, bool closeAfter,
                bool workDone = false);
    void write(const KvProto::Frame& reply, bool countsAsRequest, bool closeAfter);
    void endSession();

    QTcpSocket* m_socket;
    DeviceModel& m_model;
    std::function<SimFaults()> m_faults;
    const SimLimits m_limits;
    const quint64 m_serial;
    const QString m_peer;
    QString m_source;
    KvProto::FrameDecoder m_decoder;
    QTimer* m_timer; // the login window until login, then the idle limit, then the flush limit
    State m_state = State::Start;
    QString m_user;  // as the hello named it; empty for the password-only login
    QByteArray m_serverNonce;
    LoginSession m_session;
    std::unique_ptr<SessionRequests> m_requests;
    bool m_sessionOpen = false;
    bool m_closePending = false;  // the last answer is on its way, then the connection ends
    bool m_done = false;          // closed and reported
    bool m_loggedIn = false;
    int m_answered = 0;
};

}

#endif
