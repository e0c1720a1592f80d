// The simulator's TCP server: accepts connections and gives each one a SimConnection.
// Lives on the thread RecorderSim starts for it.
#ifndef SIM_SIMSERVER_H
#define SIM_SIMSERVER_H

#include "recorder-sim/SimFaults.h"
#include "recorder-sim/SimLimits.h"
#include "recorder-sim/StartupGate.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

class QTcpServer;

namespace sim {

class DeviceModel;
class SimConnection;

class SimServer : public QObject
{
    Q_OBJECT
public:
    SimServer(DeviceModel& model, std::function<SimFaults()> faults, const SimLimits& limits = SimLimits(),
              QObject* parent = nullptr);
    ~SimServer() override;

    bool listen(const QHostAddress& address, quint16 port, QString* error);
    quint16 port() const;
    int connectionCount() const { return m_connections.size(); }
    // Stops listening and closes every connection.
    void shutdown();

private slots:
    void onNewConnection();
    void onFinished(sim::SimConnection* connection);

private:
    // Ends a not-yet-logged-in connection when the newcomer from peer would exceed a limit;
    // false when the newcomer is refused. remembered: peer logged in lately, so it may use
    // the reserved pre-login slots.
    bool makeRoom(const QString& peer, bool remembered);
    // The pending connection to end for a newcomer: one of the peer holding the most, among
    // equals the one waiting longest; outsideReserve: only among those not in the reserve.
    SimConnection* victim(bool outsideReserve) const;

    DeviceModel& m_model;
    std::function<SimFaults()> m_faults;
    const SimLimits m_limits;
    quint64 m_accepted = 0;
    QTcpServer* m_server;
    QSet<SimConnection*> m_connections;
    QSet<SimConnection*> m_reserved; // admitted for an address that logged in lately
    StartupGate m_gate;
    QElapsedTimer m_clock;
};

}

#endif
