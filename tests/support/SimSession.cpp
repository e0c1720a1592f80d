/*
 * Ties together a simulator in the test's own process, one account and at most one console logged
 * in to it. start fills the model and listens; only then can a console be opened, since it takes
 * the port from the simulator. Page changes go through ConsoleDriver and end in waitLoaded, which
 * also asks ModalAnswer about unexpected message boxes.
 */
#include "support/SimSession.h"

#include "client/DeviceClient.h"
#include "console/OrvConsole.h"
#include "recorder-sim/RecorderSim.h"
#include "support/ConsoleDriver.h"
#include "support/ModalAnswer.h"

#include <QDateTime>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QTest>

SimSession::SimSession() : SimSession(Options()) {}

SimSession::SimSession(const Options& options)
    : m_options(options), m_sim(std::make_unique<sim::RecorderSim>()), m_user("e2e-tester")
{
    // The clock in base 36 makes the password differ from run to run.
    m_password = QByteArray::number(QDateTime::currentMSecsSinceEpoch(), 36) + "-e2e";
    ModalAnswer::watchUnexpected(true);
}

SimSession::~SimSession()
{
    // The console goes first, while its recorder still answers.
    closeConsole();
    m_sim.reset();
    ModalAnswer::watchUnexpected(false);
}

QJsonObject SimSession::profileJson(const QString& profile)
{
    // A name without a slash is a compiled-in profile: "local8" is read from
    // ":/profiles/local8.json".
    QFile f(profile.contains(QLatin1Char('/')) ? profile : QStringLiteral(":/profiles/%1.json").arg(profile));
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

bool SimSession::start(const QString& profile, QString* error)
{
    sim::DeviceModel& m = model();
    if (m_options.profileFields.isEmpty()) {
        if (!m.loadProfile(profile, error))
            return false;
    } else {
        QJsonObject json = profileJson(profile);
        // A field is replaced whole; nested objects are not merged.
        for (auto it = m_options.profileFields.begin(); it != m_options.profileFields.end(); ++it)
            json.insert(it.key(), it.value());
        if (!m.loadProfileData(QJsonDocument(json).toJson(), error))
            return false;
    }
    if (m_options.formatTimeMs >= 0)
        m.setFormatTime(m_options.formatTimeMs);
    m.addAccount(QString::fromLatin1(m_user), m_password, m_options.role);
    // Port 0 lets the system pick a free port, which port() then tells.
    return m_sim->start(QHostAddress::LocalHost, 0, error);
}

sim::DeviceModel& SimSession::model() const
{
    return m_sim->model();
}

quint16 SimSession::port() const
{
    return m_sim->port();
}

QJsonObject SimSession::accountEntry() const
{
    return sim::DeviceModel::makeAccountEntry(QString::fromLatin1(m_user), m_password, m_options.role);
}

OrvConsole* SimSession::openConsole()
{
    // Without this the old console would live until the new one was constructed, as the assignment
    // comes last.
    m_console.reset();
    m_console = std::make_unique<OrvConsole>(const_cast<char*>("127.0.0.1"), m_sim->port(), m_user.data(),
                                             m_password.data(), nullptr);
    m_console->show();
    return m_console.get();
}

OrvConsole* SimSession::openPage(const QString& item)
{
    openConsole();
    // On failure the console stays open and can still be reached through console().
    if (!waitLoaded() || (!item.isEmpty() && !showPage(item)))
        return nullptr;
    return m_console.get();
}

bool SimSession::showPage(const QString& item)
{
    return m_console && ConsoleDriver::click(m_console.get(), item) && waitLoaded();
}

bool SimSession::waitLoaded() const
{
    OrvConsole* console = m_console.get();
    // qWaitFor keeps the event loop running, which the simulator in this thread needs to answer. A
    // loaded page still counts as failed if an unexpected box appeared.
    return console && QTest::qWaitFor([console] { return ConsoleDriver::loaded(console); }, LoadTimeoutMs)
        && ModalAnswer::unexpectedCount() == 0;
}

void SimSession::closeConsole()
{
    // The console is destroyed before the client is released.
    m_console.reset();
    DeviceClient::Release();
}
