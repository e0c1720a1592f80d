// A recorder simulator on loopback with a one-off administrator account, and the console a
// test opens on it, for the end-to-end suites.
#ifndef SIMSESSION_H
#define SIMSESSION_H

#include <QByteArray>
#include <QString>
#include <memory>

class OrvConsole;
namespace sim { class RecorderSim; }

class SimSession
{
public:
    SimSession();
    // Closes the console, releases the device client and stops the simulator.
    ~SimSession();
    SimSession(const SimSession&) = delete;
    SimSession& operator=(const SimSession&) = delete;

    // Loads the profile (a name such as "local8" or a path), adds the account, listens.
    bool start(const QString& profile, QString* error);
    sim::RecorderSim& recorder() const { return *m_sim; }

    // A new console logged in with the session's account, shown; replaces the one open.
    OrvConsole* openConsole();
    // Closes the console and releases the device client, as a host ending the session would.
    void closeConsole();
    OrvConsole* console() const { return m_console.get(); }

private:
    std::unique_ptr<sim::RecorderSim> m_sim;
    std::unique_ptr<OrvConsole> m_console;
    QByteArray m_user;
    QByteArray m_password;
};

#endif
