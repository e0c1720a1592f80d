// A simulated recorder that can be embedded in a program or a test: a device model and a
// TCP server that serves it on a thread of its own.
#ifndef SIM_RECORDERSIM_H
#define SIM_RECORDERSIM_H

#include "recorder-sim/DeviceModel.h"
#include "recorder-sim/SharedFaults.h"
#include "recorder-sim/SimFaults.h"
#include "recorder-sim/SimLimits.h"

#include <QHostAddress>
#include <QString>
#include <memory>

class QThread;

namespace sim {

class SimServer;

class RecorderSim
{
public:
    RecorderSim();
    ~RecorderSim();
    RecorderSim(const RecorderSim&) = delete;
    RecorderSim& operator=(const RecorderSim&) = delete;

    // Load the profile and add accounts before start().
    DeviceModel& model();

    // Port 0 picks a free port; port() tells which.
    bool start(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0, QString* error = nullptr);
    quint16 port() const;
    bool isRunning() const { return m_thread != nullptr; }
    // Closes every connection and ends the server's thread.
    void stop();

    // Set before start().
    void setLimits(const SimLimits& limits) { m_limits = limits; }
    const SimLimits& limits() const { return m_limits; }

    // Takes effect for the next frame each connection receives.
    void setFaults(const SimFaults& faults);
    SimFaults faults() const;

private:
    DeviceModel m_model;
    SharedFaults m_faults;
    SimLimits m_limits;
    std::unique_ptr<QThread> m_thread;
    SimServer* m_server = nullptr;
    quint16 m_port = 0;
};

}

#endif
