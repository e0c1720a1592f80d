/*
 * Runs the recorders' servers on a shared pool of threads. start creates the threads, moves one
 * server per model onto them and then has each listen on its port; stop reverses this. Server
 * calls are posted to the owning thread and waited for, so they need its event loop running. The
 * models stay with the fleet, so start can be called again after stop.
 */
#include "recorder-sim/SimFleet.h"

#include "recorder-sim/SimServer.h"

#include <QMetaObject>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>

namespace sim {

SimFleet::SimFleet() = default;

SimFleet::~SimFleet()
{
    stop();
}

DeviceModel& SimFleet::add()
{
    m_models.push_back(std::make_unique<DeviceModel>());
    return *m_models.back();
}

bool SimFleet::start(const QHostAddress& address, quint16 port, QString* error, int threads)
{
    if (!m_threads.empty() || m_models.empty()) {
        if (error)
            *error = m_models.empty() ? QStringLiteral("no recorder to serve") : QStringLiteral("already running");
        return false;
    }
    if (threads <= 0)
        threads = std::max(1, QThread::idealThreadCount());
    // Servers are dealt out in turn: with 8 threads, recorder 10 runs on thread 10 % 8 = 2.
    threads = std::min(threads, size());
    for (int t = 0; t < threads; ++t) {
        m_threads.push_back(std::make_unique<QThread>());
        m_threads.back()->setObjectName(QStringLiteral("recorder-fleet"));
        m_threads.back()->start();
    }
    const auto faults = [this] { return this->faults(); };
    const SimLimits limits;
    // One bound for the whole process, so that the recorders together keep descriptors to
    // accept with and for logged-in sessions.
    m_budget = PendingBudget::forOpenFileLimit(size(), limits.maxPending);
    for (int i = 0; i < size(); ++i) {
        auto* server = new SimServer(model(i), faults, limits, m_budget);
        QThread* thread = m_threads[size_t(i % threads)].get();
        server->moveToThread(thread);
        // The server has no parent, as moveToThread requires, so this connection is what deletes
        // it, on its own thread.
        QObject::connect(thread, &QThread::finished, server, &QObject::deleteLater);
        m_servers.push_back(server);
    }
    bool ok = false;
    if (port != 0) {
        ok = listenAll(address, port, error);
    } else {
        // A random start spreads fleets started at once over the range.
        const int span = 65535 - 20000 - size();
        // For 1000 recorders span is 44535, so the highest start is 64534 and the last port 65533.
        for (int attempt = 0; !ok && attempt < PortTries && span > 0; ++attempt)
            ok = listenAll(address, quint16(20000 + QRandomGenerator::global()->bounded(span)), error);
        if (!ok && span <= 0 && error)
            *error = QStringLiteral("too many recorders to find a free run of ports");
    }
    if (!ok) {
        stop();
        return false;
    }
    m_firstPort = port != 0 ? port : m_servers.front()->port();
    return true;
}

bool SimFleet::listenAll(const QHostAddress& address, quint16 port, QString* error)
{
    for (int i = 0; i < size(); ++i) {
        SimServer* server = m_servers[size_t(i)];
        const quint16 p = quint16(port + i);
        bool ok = false;
        QString why;
        // Capturing ok and why by reference works because this thread blocks until the call has
        // run.
        QMetaObject::invokeMethod(server, [server, &ok, &why, address, p] { ok = server->listen(address, p, &why); },
                                  Qt::BlockingQueuedConnection);
        if (!ok) {
            if (error)
                *error = QStringLiteral("port %1: %2").arg(p).arg(why);
            // Releases the ports already taken, so the next try starts with none held.
            closeAll();
            return false;
        }
    }
    return true;
}

void SimFleet::closeAll()
{
    for (SimServer* server : m_servers)
        QMetaObject::invokeMethod(server, [server] { server->shutdown(); }, Qt::BlockingQueuedConnection);
}

void SimFleet::stop()
{
    if (m_threads.empty())
        return;
    // Must precede quit(): a blocking call to a thread whose event loop has ended would never
    // return.
    closeAll();
    for (auto& thread : m_threads) {
        thread->quit();
        thread->wait();
    }
    m_threads.clear();
    m_servers.clear(); // deleted on their threads as those finished
    m_firstPort = 0;
}

void SimFleet::setFaults(const SimFaults& faults)
{
    m_faults.set(faults);
}

SimFaults SimFleet::faults() const
{
    return m_faults.get();
}

}
