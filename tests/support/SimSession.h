// A recorder simulator on loopback with a one-off account, and the console a test opens on
// it, for the end-to-end suites.
#ifndef SIMSESSION_H
#define SIMSESSION_H

#include "recorder-sim/DeviceModel.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <memory>

class OrvConsole;
namespace sim { class RecorderSim; }

class SimSession
{
public:
    // A console's login and page load take a few seconds; on a machine busy with other work
    // many times that. Waits for a healthy recorder use this limit; only a test of a
    // deliberately silent one picks a short deadline of its own.
    static constexpr int LoadTimeoutMs = 60000;

    struct Options {
        sim::AccountRole role = sim::AccountRole::Administrator;
        // Top-level fields that replace the profile's own, such as "login" or "adapt".
        QJsonObject profileFields;
        // How long a disk format takes on the recorder; negative keeps the simulator's own.
        int formatTimeMs = -1;
    };

    SimSession();
    explicit SimSession(const Options& options);
    // Closes the console, releases the device client and stops the simulator.
    ~SimSession();
    SimSession(const SimSession&) = delete;
    SimSession& operator=(const SimSession&) = delete;

    // A compiled-in profile by name ("local8", "hybrid", "channel-mode") or a profile file,
    // for a test to alter; empty when it cannot be read.
    static QJsonObject profileJson(const QString& profile);

    // Loads the profile (a compiled-in name or a path) with the options, adds the account, listens.
    bool start(const QString& profile, QString* error);
    sim::RecorderSim& recorder() const { return *m_sim; }
    sim::DeviceModel& model() const;
    quint16 port() const;
    const QByteArray& user() const { return m_user; }
    const QByteArray& password() const { return m_password; }
    // The session's account as a profile's "accounts" entry, for a simulator run as a program.
    QJsonObject accountEntry() const;

    // A new console logged in with the session's account, shown and not waited for; it
    // replaces the one open.
    OrvConsole* openConsole();
    // A new console with its first page loaded and then, when given, ITEM's page; null when
    // either did not load within LoadTimeoutMs.
    OrvConsole* openPage(const QString& item = QString());
    // Chooses ITEM in the open console's tree and waits for its page to load.
    bool showPage(const QString& item);
    // Until the open console is idle with its page loaded; false at LoadTimeoutMs, or at once
    // when a message box came that the test queued no answer for (the session watches for
    // them: see ModalAnswer::watchUnexpected).
    bool waitLoaded() const;
    // Closes the console and releases the device client, as a host ending the session would.
    void closeConsole();
    OrvConsole* console() const { return m_console.get(); }

private:
    Options m_options;
    std::unique_ptr<sim::RecorderSim> m_sim;
    std::unique_ptr<OrvConsole> m_console;
    QByteArray m_user;
    QByteArray m_password;
};

#endif
