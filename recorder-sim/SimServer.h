// The simulator's TCP server: accepts connections and gives each one a SimConnection.
// Lives on the thread RecorderSim starts for it.
#ifndef SIM_SIMSERVER_H
#define SIM_SIMSERVER_H

#include "recorder-sim/DeviceModel.h"
#include "recorder-sim/PendingBudget.h"
#include "recorder-sim/SimFaults.h"
#include "recorder-sim/SimLimits.h"
#include "recorder-sim/StartupGate.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

class QTcpServer;

namespace sim {

class SimConnection;

class SimServer : public QObject
{
    Q_OBJECT
public:
    // A failed accept (no descriptor left, say) is tried again this much later, not at once:
    // the waiting connection keeps the listening socket readable, so at once would spin.
    static constexpr int AcceptRetryMs = 100;
    // Connections the kernel may hold for this server before it accepts them.
    static constexpr int AcceptQueue = 1024;

    // budget: the process's pre-login places, shared with the other recorders it serves;
    // null: a budget of this recorder's own under the process's open-file limit.
    SimServer(DeviceModel& model, std::function<SimFaults()> faults, const SimLimits& limits = SimLimits(),
              std::shared_ptr<PendingBudget> budget = nullptr, QObject* parent = nullptr);
    ~SimServer() override;

    bool listen(const QHostAddress& address, quint16 port, QString* error);
    quint16 port() const;
    int connectionCount() const { return m_connections.size(); }
    // Stops listening and closes every connection.
    void shutdown();

private slots:
    void onNewConnection();
    void onFinished(sim::SimConnection* connection);
    void onLoggedIn();
    void onAcceptError();

private:
    // Which pending connections a newcomer may end to make room: one from an address not
    // remembered only those outside the reserve, one remembered for other accounts only those
    // outside the administrators' reserve, an administrator's address any.
    enum class Scope { Outside, NotAdmin, Any };

    // Ends a not-yet-logged-in connection when the newcomer from source would exceed a
    // limit; false when the newcomer is refused. remembered: the address logged in lately,
    // so it may use the reserved pre-login slots.
    bool makeRoom(const QString& source, DeviceModel::Remembered remembered);
    // The pending connection to end for a newcomer: one of the source holding the most, among
    // equals the one waiting longest, among those scope allows.
    SimConnection* victim(Scope scope) const;
    int pendingCount() const;
    // The newcomer's places in the process's budget; false when there is none.
    bool claimPlaces();
    // Gives the pool back what this recorder no longer holds beyond its share.
    void settle();

    DeviceModel& m_model;
    std::function<SimFaults()> m_faults;
    const SimLimits m_limits;
    quint64 m_accepted = 0;
    QTcpServer* m_server;
    QSet<SimConnection*> m_connections;
    QSet<SimConnection*> m_reserved; // admitted for an address that logged in lately
    QSet<SimConnection*> m_adminReserved; // ... that an administrator logged in from
    StartupGate m_gate;
    std::shared_ptr<PendingBudget> m_budget;
    int m_borrowed = 0; // pre-login places held beyond the budget's share
    QElapsedTimer m_clock;
};

}

#endif
