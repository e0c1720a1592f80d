#include "recorder-sim/SimServer.h"

#include "recorder-sim/SimConnection.h"

#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>

namespace sim {

SimServer::SimServer(DeviceModel& model, std::function<SimFaults()> faults, const SimLimits& limits,
                     QObject* parent)
    : QObject(parent), m_model(model), m_faults(std::move(faults)), m_limits(limits), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &SimServer::onNewConnection);
}

SimServer::~SimServer()
{
    shutdown();
}

bool SimServer::listen(const QHostAddress& address, quint16 port, QString* error)
{
    if (m_server->listen(address, port))
        return true;
    if (error)
        *error = m_server->errorString();
    return false;
}

quint16 SimServer::port() const
{
    return m_server->serverPort();
}

void SimServer::shutdown()
{
    m_server->close();
    const QSet<SimConnection*> connections = m_connections;
    m_connections.clear();
    for (SimConnection* c : connections) {
        disconnect(c, nullptr, this, nullptr);
        c->close();
        delete c;
    }
}

bool SimServer::makeRoom(const QString& peer)
{
    QHash<QString, SimConnection*> oldestOf; // per peer, its oldest connection not logged in
    QHash<QString, int> pendingOf;
    int pending = 0;
    for (SimConnection* c : qAsConst(m_connections)) {
        if (c->isLoggedIn() || c->isClosed())
            continue;
        ++pending;
        ++pendingOf[c->peer()];
        SimConnection*& oldest = oldestOf[c->peer()];
        if (!oldest || c->serial() < oldest->serial())
            oldest = c;
    }
    SimConnection* victim = nullptr;
    if (pendingOf.value(peer) >= m_limits.maxPendingPerPeer) {
        victim = oldestOf.value(peer);
    } else if (pending >= m_limits.maxPending || m_connections.size() >= m_limits.maxConnections) {
        if (pending == 0)
            return false;
        // The peer holding the most gives way; among equals the one waiting longest.
        int most = 0;
        for (auto it = pendingOf.constBegin(); it != pendingOf.constEnd(); ++it) {
            SimConnection* oldest = oldestOf.value(it.key());
            if (it.value() > most || (it.value() == most && oldest->serial() < victim->serial())) {
                most = it.value();
                victim = oldest;
            }
        }
    }
    if (victim)
        victim->close(); // reports finished, which removes it from m_connections
    return m_connections.size() < m_limits.maxConnections;
}

void SimServer::onNewConnection()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        if (!makeRoom(SimConnection::peerKey(socket))) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* c = new SimConnection(socket, m_model, m_faults, m_limits, ++m_accepted, this);
        m_connections.insert(c);
        connect(c, &SimConnection::finished, this, &SimServer::onFinished);
    }
}

void SimServer::onFinished(SimConnection* connection)
{
    if (m_connections.remove(connection))
        connection->deleteLater();
}

}
