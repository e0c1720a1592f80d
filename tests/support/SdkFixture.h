// The device library against a simulated recorder on loopback: the recorder with its
// accounts, logins made the library's way, and the disconnect callbacks the library made,
// for the library's suites. A suite derives from it and calls its set-up slots.
#ifndef SDKFIXTURE_H
#define SDKFIXTURE_H

#include "kvnetsdk/kvnetsdk.h"
#include "kvnetsdk/proto/Frame.h"
#include "recorder-sim/RecorderSim.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <cstdint>
#include <functional>
#include <thread>

class SdkFixture
{
public:
    struct CallbackRecord {
        int32_t handle;
        int32_t reason;
        void* user;
        std::thread::id thread;
    };

    // Runs WORK on a thread of its own while this one keeps serving its sockets and timers;
    // returns when the work is done (at the most HealthyMs, then joins it).
    static void runWhileServing(const std::function<void()>& work);

protected:
    // The limit for anything the healthy simulator or loopback does: generous, so that a busy
    // machine does not fail a test. Tests of a limit of the library's own set their own times.
    static constexpr int HealthyMs = 30000;
    static const QByteArray UserPassword;
    static const QByteArray AdminPassword;

    // A login as the library's caller makes it, timed.
    struct LoginCall {
        QByteArray address = "127.0.0.1";
        uint16_t port = 0;
        QByteArray user;
        bool nullUser = false;
        QByteArray password;
        int32_t mode = KV_LOGIN_MODE_NORMAL;
        int32_t handle = 0;
        int32_t error = -1;
        QByteArray info = QByteArray(KV_LOGININFO_SIZE, '\0');
        qint64 elapsedMs = 0;

        void run();
    };

    // For initTestCase, cleanupTestCase and init: the library with the recording callback,
    // the shared recorder started, its faults cleared.
    void startLibrary();
    void stopLibrary();
    void resetLibrary();

    // Loads the profile and the accounts operator, lockme and crowd (operators) and chief
    // (administrator), and listens.
    void startSim(sim::RecorderSim& s, const QString& profile = QStringLiteral(":/profiles/local8.json"));
    int32_t login(const QByteArray& user = "operator", const QByteArray& password = UserPassword,
                  int32_t* error = nullptr, sim::RecorderSim* on = nullptr);
    // Runs the login on another thread while this one keeps serving its own sockets.
    static void loginWhileServing(LoginCall& call);
    static KvProto::Frame frame(uint16_t type, uint32_t id, const QByteArray& payload = QByteArray());

    // The disconnect callbacks made for the handle so far.
    static QVector<CallbackRecord> callbacksFor(int32_t handle);
    // The user value the library was given, which every callback must carry.
    static void* userMarker();
    static bool initLibrary();

    sim::RecorderSim m_sim;
};

#endif
