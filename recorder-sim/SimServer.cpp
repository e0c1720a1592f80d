#include "recorder-sim/SimServer.h"

#include "recorder-sim/PeerPrefix.h"
#include "recorder-sim/SimConnection.h"

#include <QHash>
#include <algorithm>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

namespace sim {

SimServer::SimServer(DeviceModel& model, std::function<SimFaults()> faults, const SimLimits& limits,
                     std::shared_ptr<PendingBudget> budget, QObject* parent)
    : QObject(parent), m_model(model), m_faults(std::move(faults)), m_limits(limits), m_server(new QTcpServer(this)),
      m_gate(limits),
      m_budget(budget ? std::move(budget) : PendingBudget::forOpenFileLimit(1, limits.maxPending))
{
    m_clock.start();
    connect(m_server, &QTcpServer::newConnection, this, &SimServer::onNewConnection);
    // Qt stops accepting after an accept error; nothing else would start it again.
    connect(m_server, &QTcpServer::acceptError, this, &SimServer::onAcceptError);
}

SimServer::~SimServer()
{
    shutdown();
}

bool SimServer::listen(const QHostAddress& address, quint16 port, QString* error)
{
    if (m_server->listen(address, port)) {
        // Qt listens with a queue of 50: a crowd that reconnects at once can fill it, and the
        // kernel then drops a newcomer's connect, which retries only a second or more later.
        // Listening again only makes the queue longer (within the system's somaxconn).
        ::listen(int(m_server->socketDescriptor()), AcceptQueue);
        return true;
    }
    if (error)
        *error = m_server->errorString();
    return false;
}

quint16 SimServer::port() const
{
    return m_server->serverPort();
}

void SimServer::onAcceptError()
{
    QTimer::singleShot(AcceptRetryMs, this, [this] {
        if (m_server->isListening())
            m_server->resumeAccepting();
    });
}

void SimServer::shutdown()
{
    m_server->close();
    const QSet<SimConnection*> connections = m_connections;
    m_connections.clear();
    m_reserved.clear();
    m_adminReserved.clear();
    m_budget->giveBack(m_borrowed);
    m_borrowed = 0;
    m_budget->giveBackConnections(connections.size());
    for (SimConnection* c : connections) {
        disconnect(c, nullptr, this, nullptr);
        c->close();
        delete c;
    }
}

SimConnection* SimServer::victim(Scope scope) const
{
    QHash<QString, SimConnection*> oldestOf; // per source, its oldest connection not logged in
    QHash<QString, int> pendingOf;
    for (SimConnection* c : qAsConst(m_connections)) {
        if (c->isLoggedIn() || c->isClosed() || (scope == Scope::Outside && m_reserved.contains(c))
            || (scope == Scope::NotAdmin && m_adminReserved.contains(c)))
            continue;
        ++pendingOf[c->source()];
        SimConnection*& oldest = oldestOf[c->source()];
        if (!oldest || c->serial() < oldest->serial())
            oldest = c;
    }
    SimConnection* chosen = nullptr;
    int most = 0;
    for (auto it = pendingOf.constBegin(); it != pendingOf.constEnd(); ++it) {
        SimConnection* oldest = oldestOf.value(it.key());
        if (it.value() > most || (it.value() == most && oldest->serial() < chosen->serial())) {
            most = it.value();
            chosen = oldest;
        }
    }
    return chosen;
}

int SimServer::pendingCount() const
{
    int pending = 0;
    for (SimConnection* c : qAsConst(m_connections))
        pending += !c->isLoggedIn() && !c->isClosed();
    return pending;
}

void SimServer::settle()
{
    const int beyond = std::max(0, pendingCount() - m_budget->share());
    if (beyond < m_borrowed) {
        m_budget->giveBack(m_borrowed - beyond);
        m_borrowed = beyond;
    }
}

bool SimServer::makeRoom(const QString& source, DeviceModel::Remembered remembered)
{
    int pending = 0, outside = 0, notAdmin = 0, ofPeer = 0;
    SimConnection* oldestOfPeer = nullptr;
    for (SimConnection* c : qAsConst(m_connections)) {
        if (c->isLoggedIn() || c->isClosed())
            continue;
        ++pending;
        outside += !m_reserved.contains(c);
        notAdmin += !m_adminReserved.contains(c);
        if (c->source() == source) {
            ++ofPeer;
            if (!oldestOfPeer || c->serial() < oldestOfPeer->serial())
                oldestOfPeer = c;
        }
    }
    if (ofPeer >= m_limits.maxPendingPerPeer) {
        oldestOfPeer->close(); // reports finished, which removes it from m_connections
        return m_connections.size() < m_limits.maxConnections;
    }
    bool displace = false;
    Scope scope = Scope::Any;
    if (remembered == DeviceModel::Remembered::No) {
        const StartupGate::Verdict v = m_gate.decide(source, outside, m_clock.elapsed());
        if (v == StartupGate::Verdict::Refuse)
            return false;
        displace = v == StartupGate::Verdict::Displace;
        scope = Scope::Outside;
    } else if (remembered == DeviceModel::Remembered::Yes) {
        displace = notAdmin >= m_limits.maxPending - std::max(0, m_limits.adminReservedPending);
        scope = Scope::NotAdmin;
    }
    // Beyond its share a recorder borrows from the process's pool; with none left it makes
    // room among its own pending connections as at its own cap.
    const bool overBudget = pending >= m_budget->share() && m_budget->poolLeft() <= 0;
    if (displace || overBudget || pending >= m_limits.maxPending || m_connections.size() >= m_limits.maxConnections) {
        // A newcomer outside a reserve never ends a connection inside it.
        SimConnection* gone = victim(scope);
        if (!gone)
            return false;
        gone->close();
    }
    return m_connections.size() < m_limits.maxConnections;
}

bool SimServer::claimPlaces()
{
    // Beyond the share, a place from the process's pool; and always one of its connection
    // places, so that a descriptor stays free to accept with.
    const bool borrow = pendingCount() >= m_budget->share();
    if (borrow && !m_budget->take())
        return false;
    if (!m_budget->takeConnection()) {
        if (borrow)
            m_budget->giveBack(1);
        return false;
    }
    m_borrowed += borrow;
    return true;
}

void SimServer::onNewConnection()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        const QString peer = SimConnection::peerKey(socket);
        const DeviceModel::Remembered remembered = m_model.remembered(peer);
        // A remembered address counts by itself; others by their network.
        const QString source = remembered == DeviceModel::Remembered::No ? PeerPrefix::of(peer) : peer;
        if (!makeRoom(source, remembered) || !claimPlaces()) {
            m_gate.ended(source, m_clock.elapsed());
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* c = new SimConnection(socket, m_model, m_faults, m_limits, ++m_accepted, this);
        c->setSource(source);
        m_connections.insert(c);
        if (remembered != DeviceModel::Remembered::No)
            m_reserved.insert(c);
        if (remembered == DeviceModel::Remembered::Administrator)
            m_adminReserved.insert(c);
        connect(c, &SimConnection::finished, this, &SimServer::onFinished);
        connect(c, &SimConnection::loggedIn, this, &SimServer::onLoggedIn);
    }
}

void SimServer::onFinished(SimConnection* connection)
{
    if (!connection->hasLoggedIn())
        m_gate.ended(connection->source(), m_clock.elapsed());
    m_reserved.remove(connection);
    m_adminReserved.remove(connection);
    if (m_connections.remove(connection)) {
        connection->deleteLater();
        m_budget->giveBackConnections(1);
    }
    settle();
}

void SimServer::onLoggedIn()
{
    settle();
}

}
