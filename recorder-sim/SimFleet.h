// Many simulated recorders in one process, each its own device model and server on its own
// port (consecutive ports from the first), served by a few threads between them, so that a
// fleet of a thousand costs a thousand listening sockets and small models, not a thousand
// processes or threads.
#ifndef SIM_SIMFLEET_H
#define SIM_SIMFLEET_H

#include "recorder-sim/DeviceModel.h"
#include "recorder-sim/PendingBudget.h"
#include "recorder-sim/SharedFaults.h"
#include "recorder-sim/SimFaults.h"
#include "recorder-sim/SimLimits.h"

#include <QHostAddress>
#include <QString>
#include <memory>
#include <vector>

class QThread;

namespace sim {

class SimServer;

class SimFleet
{
public:
    // Tries at picking a free run of ports when asked for port 0.
    static constexpr int PortTries = 32;

    SimFleet();
    ~SimFleet();
    SimFleet(const SimFleet&) = delete;
    SimFleet& operator=(const SimFleet&) = delete;

    // A new recorder; load its profile and state before start().
    DeviceModel& add();
    int size() const { return int(m_models.size()); }
    DeviceModel& model(int index) { return *m_models[size_t(index)]; }

    // Recorder i listens on port + i; port 0 picks a free run. threads 0: one per core, at
    // most one per recorder.
    bool start(const QHostAddress& address, quint16 port, QString* error, int threads = 0);
    quint16 firstPort() const { return m_firstPort; }
    // The process's pre-login places while running; null before start().
    const PendingBudget* budget() const { return m_budget.get(); }
    void stop();

    void setFaults(const SimFaults& faults);
    SimFaults faults() const;

private:
    bool listenAll(const QHostAddress& address, quint16 port, QString* error);
    void closeAll();

    std::vector<std::unique_ptr<DeviceModel>> m_models;
    std::vector<std::unique_ptr<QThread>> m_threads;
    std::vector<SimServer*> m_servers; // each lives on its thread
    SharedFaults m_faults;
    std::shared_ptr<PendingBudget> m_budget;
    quint16 m_firstPort = 0;
};

}

#endif
