#include "support/SimSession.h"

#include "client/DeviceClient.h"
#include "console/OrvConsole.h"
#include "recorder-sim/RecorderSim.h"

#include <QDateTime>
#include <QHostAddress>

SimSession::SimSession()
    : m_sim(std::make_unique<sim::RecorderSim>()), m_user("e2e-tester")
{
    m_password = QByteArray::number(QDateTime::currentMSecsSinceEpoch(), 36) + "-e2e";
}

SimSession::~SimSession()
{
    closeConsole();
    m_sim.reset();
}

bool SimSession::start(const QString& profile, QString* error)
{
    if (!m_sim->model().loadProfile(profile, error))
        return false;
    m_sim->model().addAccount(QString::fromLatin1(m_user), m_password, sim::AccountRole::Administrator);
    return m_sim->start(QHostAddress::LocalHost, 0, error);
}

OrvConsole* SimSession::openConsole()
{
    m_console.reset();
    m_console = std::make_unique<OrvConsole>(const_cast<char*>("127.0.0.1"), m_sim->port(), m_user.data(),
                                             m_password.data(), nullptr);
    m_console->show();
    return m_console.get();
}

void SimSession::closeConsole()
{
    m_console.reset();
    DeviceClient::Release();
}
