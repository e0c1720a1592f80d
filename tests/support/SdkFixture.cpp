/*
 * Runs the client library against a simulated recorder in the same process. startLibrary()
 * initialises the library and starts the simulator, resetLibrary() restores both between tests,
 * and stopLibrary() shuts them down. Library callbacks are collected in a mutex-guarded list that
 * tests query by handle. Blocking client calls go through runWhileServing(), which keeps this
 * thread's event loop turning meanwhile.
 */
#include "support/SdkFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QtTest>

#include <atomic>

namespace {

QMutex g_callbackMutex;
// Nothing here clears the list, so records from earlier tests remain and callers select by handle.
QVector<SdkFixture::CallbackRecord> g_callbacks;
int g_userMarker = 0; // its address is the user value given to InitSdk

} // namespace

const QByteArray SdkFixture::UserPassword("Kestrel-41-blue");
const QByteArray SdkFixture::AdminPassword("Harbour+Lamp7");

// Only the LoginDevice call is timed. The results stay in the object, to be read once run() has
// finished.
void SdkFixture::LoginCall::run()
{
    QElapsedTimer t;
    t.start();
    handle = LoginDevice(address.constData(), port, nullUser ? nullptr : user.constData(), password.constData(),
                         mode, 0, info.data(), &error);
    elapsedMs = t.elapsed();
}

bool SdkFixture::initLibrary()
{
    return InitSdk(
        [](int32_t handle, int32_t reason, int32_t, void* user) {
            // The lock allows for callbacks on another thread; the thread id is recorded so that
            // tests can check which one it was.
            QMutexLocker lock(&g_callbackMutex);
            g_callbacks.append({handle, reason, user, std::this_thread::get_id()});
        },
        &g_userMarker, 0, 0);
}

void* SdkFixture::userMarker()
{
    return &g_userMarker;
}

QVector<SdkFixture::CallbackRecord> SdkFixture::callbacksFor(int32_t handle)
{
    QMutexLocker lock(&g_callbackMutex);
    QVector<CallbackRecord> out;
    for (const CallbackRecord& r : g_callbacks)
        if (r.handle == handle)
            out << r;
    return out;
}

void SdkFixture::startLibrary()
{
    QVERIFY(initLibrary());
    startSim(m_sim);
}

void SdkFixture::stopLibrary()
{
    CleanupSdk();
    m_sim.stop();
}

void SdkFixture::resetLibrary()
{
    m_sim.setFaults(sim::SimFaults());
    QVERIFY(initLibrary()); // again after a test that cleaned the library up
}

// The accounts are added before the simulator listens, so the first client already finds them.
// Port 0 lets the system choose a free port, which callers get from port().
void SdkFixture::startSim(sim::RecorderSim& s, const QString& profile)
{
    QString error;
    QVERIFY2(s.model().loadProfile(profile, &error), qPrintable(error));
    s.model().addAccount(QStringLiteral("operator"), UserPassword, sim::AccountRole::Operator);
    s.model().addAccount(QStringLiteral("lockme"), UserPassword, sim::AccountRole::Operator);
    s.model().addAccount(QStringLiteral("crowd"), UserPassword, sim::AccountRole::Operator);
    s.model().addAccount(QStringLiteral("chief"), AdminPassword, sim::AccountRole::Administrator);
    QVERIFY2(s.start(QHostAddress::LocalHost, 0, &error), qPrintable(error));
}

int32_t SdkFixture::login(const QByteArray& user, const QByteArray& password, int32_t* error, sim::RecorderSim* on)
{
    sim::RecorderSim& s = on ? *on : m_sim;
    // Preset so that a call that leaves the code unwritten does not look like success.
    int32_t code = -1;
    char info[KV_LOGININFO_SIZE] = {};
    const int32_t h = LoginDevice("127.0.0.1", s.port(), user.constData(), password.constData(), KV_LOGIN_MODE_NORMAL,
                                  0, info, &code);
    if (error)
        *error = code;
    return h;
}

// The work runs on a second thread while this one processes events, so objects living on this
// thread can answer it. A blocking call made here directly would stop those events. The join
// before returning keeps the captured references valid.
void SdkFixture::runWhileServing(const std::function<void()>& work)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < HealthyMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    worker.join();
}

void SdkFixture::loginWhileServing(LoginCall& call)
{
    runWhileServing([&call] { call.run(); });
}

KvProto::Frame SdkFixture::frame(uint16_t type, uint32_t id, const QByteArray& payload)
{
    KvProto::Frame f;
    f.type = type;
    f.requestId = id;
    f.payload = payload;
    return f;
}
