/*
 * Runs one SimServer on a thread of its own for a caller on another thread. start() builds the
 * pair and has the server listen through a blocking queued call, so the result and the bound port
 * are known when it returns. stop() shuts down the same way and would deadlock if called on the
 * server's own thread. The server works on the model and fault set held here, so the destructor
 * stops it first.
 */
#include "recorder-sim/RecorderSim.h"

#include "recorder-sim/SimServer.h"

#include <QMetaObject>
#include <QThread>

namespace sim {

RecorderSim::RecorderSim() = default;

RecorderSim::~RecorderSim()
{
    stop();
}

DeviceModel& RecorderSim::model()
{
    return m_model;
}

bool RecorderSim::start(const QHostAddress& address, quint16 port, QString* error)
{
    if (m_thread) {
        if (error)
            *error = QStringLiteral("the simulator is already running");
        return false;
    }
    m_thread.reset(new QThread);
    m_thread->setObjectName(QStringLiteral("recorder-sim"));
    m_server = new SimServer(m_model, [this] { return faults(); }, m_limits);
    m_server->moveToThread(m_thread.get());
    QObject::connect(m_thread.get(), &QThread::finished, m_server, &QObject::deleteLater);
    m_thread->start();

    bool ok = false;
    QString why;
    quint16 bound = 0;
    SimServer* server = m_server;
    QMetaObject::invokeMethod(
        server, [server, &ok, &why, &bound, address, port] {
            ok = server->listen(address, port, &why);
            bound = server->port();
        },
        Qt::BlockingQueuedConnection);
    if (!ok) {
        // Takes the thread down as well, so isRunning() is false again and start() can be retried.
        stop();
        if (error)
            *error = why;
        return false;
    }
    m_port = bound;
    return true;
}

quint16 RecorderSim::port() const
{
    return m_port;
}

void RecorderSim::stop()
{
    if (!m_thread)
        return;
    SimServer* server = m_server;
    // Has to run while the thread's event loop still turns, hence before quit().
    QMetaObject::invokeMethod(server, [server] { server->shutdown(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    m_thread.reset();
    m_server = nullptr; // deleted on its thread as it finished
    m_port = 0;
}

void RecorderSim::setFaults(const SimFaults& faults)
{
    m_faults.set(faults);
}

SimFaults RecorderSim::faults() const
{
    return m_faults.get();
}

}
