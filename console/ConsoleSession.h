// The console's conversation with the recorder, apart from its window: the operation state,
// the hand-over of page records between the threads, the worker thread with its tick and
// wake-ups, login and its retries, and the ordered close (the call under way ends, logout,
// cleanup). It touches no widget, so it runs and is tested without one.
#ifndef CONSOLESESSION_H
#define CONSOLESESSION_H

#include "console/ConsoleRules.h"
#include "console/PageRequest.h"
#include "secrets/SecretText.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>

class QThread;
class QTimer;

class ConsoleSession : public QObject
{
    Q_OBJECT
public:
    // Copies the login parameters and hands them to the device client.
    ConsoleSession(const char* address, int port, const char* user, const char* password, QObject* parent);
    // Ends a session still running: the call under way ends, then logout and cleanup.
    ~ConsoleSession() override;
    ConsoleSession(const ConsoleSession&) = delete;
    ConsoleSession& operator=(const ConsoleSession&) = delete;

    // Starts the worker thread in the login state; its first login comes at once, on the
    // thread itself, whether or not workerTick is connected yet.
    void start();
    // After an ended session: the same parameters again, nothing left of the old one.
    // Call start() afterwards.
    void prepareRestart();

    int state() const { return m_state.load(); }
    bool loggingIn() const { return m_state.load() == ConsoleRules::StateLogin; }
    bool hasWorker() const { return m_worker != nullptr; }
    // True after the session was closed and released.
    bool ended() const { return m_ended; }
    // True from the start of a close until the device client has been released.
    bool closing() const { return m_closing.load(); }
    // True while a load, refresh or save has not been reported back yet.
    bool operationRunning() const { return m_operationRunning; }
    // A page operation can be asked for: logged in, idle, not closing.
    bool acceptsRequest() const;
    // The device client is there to be asked; false once released, so that a late wake-up
    // never creates a fresh one.
    bool clientAvailable() const;

    // User-interface thread: hands REQUEST to the worker as STATE (load, save or refresh).
    void request(int state, std::unique_ptr<PageRequest> request);
    // The poll asks the worker to log in again (after a disconnect was shown).
    void relogin();
    // The device client is logged in (no loss reported since).
    bool connected() const;
    // After the connection was lost: log in again, as at the start.
    void reconnect();

    // The worker's tick (worker thread): one login or one page operation.
    void tick();

    enum class LoginPoll { Pending, LoggedIn, Failed, Disconnected, Retry };
    // User-interface thread: how the last login attempt ended; MESSAGE gets the text to show
    // for Failed and Disconnected. A disconnect is reported once.
    LoginPoll pollLogin(QString* message);
    // The code of the last login attempt (the client's login error).
    int loginCode() const;
    // User-interface thread: true once the worker finished the page operation; RESULT is the
    // client's operation result, FINISHED the record read, if any, or the read that failed.
    bool takeOutcome(int* result, std::unique_ptr<PageRequest>* finished);

    // Closing: no new device call from now on; the call under way runs to its end.
    void beginClose();
    // Joins the worker and releases the device client; emits released().
    void finishClose();
    // Both, for a close that may wait for the call under way without a limit.
    void end();
    // After beginClose: finishes at once when the worker has already stopped, otherwise when
    // it stops; keeps the caller's events flowing meanwhile. False when the session was
    // destroyed during the wait.
    bool closeAndWait();
    // Keeps the host's events flowing until no session is still releasing its client, so
    // that a new session never overlaps the end of the previous one.
    static void waitForClosingSessions();

Q_SIGNALS:
    // Worker thread, at every tick and wake-up: connect it directly to the tick's entry.
    void workerTick();
    // Worker thread: an outcome is ready for the poll (connect it queued).
    void outcomeReady();
    // The closing session has logged out and the device library is released.
    void released();

private:
    void setUpClient();
    void wakeWorker();
    bool waitForRelease();
    void workerLogin();
    void workerPageOperation(int state);
    std::unique_ptr<PageRequest> takePending();
    void putPending(std::unique_ptr<PageRequest> request);
    std::unique_ptr<PageRequest> takeFinished();
    void putFinished(std::unique_ptr<PageRequest> request);

    std::atomic<int> m_state{ConsoleRules::StateIdle};
    // Set at the start of a close until the session is released; the worker starts no new call.
    std::atomic<bool> m_closing{false};
    QTimer* m_workerTimer = nullptr;
    QThread* m_worker = nullptr;

    // Hand-over slots: the mutex guards only the pointer swaps, never a device call.
    std::mutex m_handoff;
    std::unique_ptr<PageRequest> m_pending;
    std::unique_ptr<PageRequest> m_finished;

    // User-interface thread only.
    bool m_operationRunning = false;
    bool m_ended = false;

    // Kept so that a closed session can log in again.
    QByteArray m_address;
    int m_port = 0;
    QByteArray m_user;
    bool m_userWasNull = false;
    // The one copy of the password outside the device client; no implicitly shared copy of
    // it is ever made.
    SecretText m_password;
};

#endif
