// One client connection of the simulator: the login steps, then requests served from the
// device model. Lives on the server's thread. Bytes from the client are untrusted: a frame
// that breaks the framing closes this connection only.
#ifndef SIM_SIMCONNECTION_H
#define SIM_SIMCONNECTION_H

#include "kvnetsdk/proto/Frame.h"
#include "kvnetsdk/proto/FrameDecoder.h"
#include "recorder-sim/SimFaults.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

class QTcpSocket;
class QTimer;

namespace sim {

class DeviceModel;

class SimConnection : public QObject
{
    Q_OBJECT
public:
    // A connection that has not logged in within this time is closed.
    static constexpr int LoginWindowMs = 10000;
    // A logged-in connection silent this long is closed. Clients ping every 2 s when idle;
    // the limit stays above the longest request timeout (50 s disk commands).
    static constexpr int IdleLimitMs = 90000;
    // A client that reads nothing cannot make the server buffer more than this.
    static constexpr qint64 MaxPendingWrite = 1024 * 1024;
    // Time left to a closing connection to take its last answer.
    static constexpr int FlushLimitMs = 5000;

    SimConnection(QTcpSocket* socket, DeviceModel& model, std::function<SimFaults()> faults, QObject* parent);
    ~SimConnection() override;

    void close();

signals:
    void finished(sim::SimConnection* connection);

private slots:
    void onReadyRead();
    void onDisconnected();
    void onIdle();

private:
    enum class State { Start, Challenged, LoggedIn, Closing };

    void handle(const KvProto::Frame& frame, const SimFaults& faults);
    void handleHello(const KvProto::Frame& frame, const SimFaults& faults);
    void handleAuth(const KvProto::Frame& frame, const SimFaults& faults);
    void handleRequest(const KvProto::Frame& frame, const SimFaults& faults);
    int serve(uint16_t type, int32_t arg0, int32_t arg1, const QByteArray& block, QByteArray* reply, int* workMs);
    // Sends now or after the configured delay; closeAfter ends the connection once sent.
    void answer(const KvProto::Frame& reply, const SimFaults& faults, bool countsAsRequest, bool closeAfter);
    void write(const KvProto::Frame& reply, bool countsAsRequest, bool closeAfter);
    void endSession();

    QTcpSocket* m_socket;
    DeviceModel& m_model;
    std::function<SimFaults()> m_faults;
    KvProto::FrameDecoder m_decoder;
    QTimer* m_idle;
    State m_state = State::Start;
    QString m_user;
    QByteArray m_serverNonce;
    bool m_sessionOpen = false;
    bool m_closePending = false;  // the last answer is on its way, then the connection ends
    bool m_done = false;          // closed and reported
    int m_answered = 0;
};

}

#endif
