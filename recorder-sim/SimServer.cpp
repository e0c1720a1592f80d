#include "recorder-sim/SimServer.h"

#include "recorder-sim/SimConnection.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace sim {

SimServer::SimServer(DeviceModel& model, std::function<SimFaults()> faults, QObject* parent)
    : QObject(parent), m_model(model), m_faults(std::move(faults)), m_server(new QTcpServer(this))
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

void SimServer::onNewConnection()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        if (m_connections.size() >= MaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* c = new SimConnection(socket, m_model, m_faults, this);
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
