#include "console/ConsoleSession.h"

#include "client/DeviceClient.h"
#include "records/FieldMerge.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>

using namespace ConsoleRules;

namespace {
// A host silences these lines with QT_LOGGING_RULES="orvconfig.console.debug=false".
Q_LOGGING_CATEGORY(lcConsole, "orvconfig.console")


constexpr int WorkerTickMs = 1000;

QByteArray copyText(const char* text)
{
    return text ? QByteArray(text) : QByteArray();
}

const char* textOrNull(const QByteArray& text, bool wasNull)
{
    return wasNull ? nullptr : text.constData();
}

// The session whose close is waiting for its device call to end, if any.
QPointer<ConsoleSession> g_closingSession;

} // namespace

ConsoleSession::ConsoleSession(const char* address, int port, const char* user, const char* password,
                               QObject* parent)
    : QObject(parent), m_address(copyText(address)), m_port(port), m_user(copyText(user)),
      m_userWasNull(user == nullptr), m_password(password)
{
    setUpClient();
}

ConsoleSession::~ConsoleSession()
{
    end();
}

void ConsoleSession::setUpClient()
{
    DeviceClient* client = DeviceClient::Instance();
    if (client)
        client->SetLoginParams(m_address.constData(), m_port, textOrNull(m_user, m_userWasNull),
                               m_password.get());
}

void ConsoleSession::start()
{
    m_worker = new QThread(this);
    m_workerTimer = new QTimer;
    m_workerTimer->setInterval(WorkerTickMs);
    m_workerTimer->moveToThread(m_worker);
    connect(m_worker, SIGNAL(started()), m_workerTimer, SLOT(start()));
    connect(m_workerTimer, &QTimer::timeout, this, &ConsoleSession::workerTick, Qt::DirectConnection);
    // Stopped on its own thread while that thread still has its event dispatcher.
    connect(m_worker, SIGNAL(finished()), m_workerTimer, SLOT(stop()), Qt::DirectConnection);
    // Connected before the start, so an end that comes while a close waits is never missed.
    connect(m_worker, &QThread::finished, this, [this] {
        if (m_closing)
            finishClose();
    }, Qt::QueuedConnection);
    // The first login comes as soon as the thread runs, before anyone may listen to its ticks.
    connect(m_worker, &QThread::started, this, [this] { tick(); }, Qt::DirectConnection);
    m_state = StateLogin;
    m_worker->start(QThread::InheritPriority);
}

void ConsoleSession::prepareRestart()
{
    if (!m_ended)
        return;
    m_ended = false;
    m_operationRunning = false;
    takePending();
    takeFinished();
    setUpClient();
}

bool ConsoleSession::acceptsRequest() const
{
    return !m_operationRunning && !loggingIn() && m_worker;
}

bool ConsoleSession::clientAvailable() const
{
    return !m_ended && DeviceClient::Instance();
}

void ConsoleSession::request(int state, std::unique_ptr<PageRequest> request)
{
    putPending(std::move(request));
    m_operationRunning = true;
    m_state = state;
    wakeWorker();
}

bool ConsoleSession::connected() const
{
    DeviceClient* client = DeviceClient::Instance();
    return clientAvailable() && client->LoginHandle() > 0;
}

void ConsoleSession::reconnect()
{
    if (!m_worker || m_operationRunning)
        return;
    // The loss already reported must not read as the outcome of this login.
    DeviceClient::Instance()->SetError(0, 0);
    relogin();
}

void ConsoleSession::relogin()
{
    m_state = StateLogin;
    wakeWorker();
}

void ConsoleSession::wakeWorker()
{
    // Sooner than the tick; the tick that comes later finds the request already served.
    if (m_workerTimer)
        QMetaObject::invokeMethod(m_workerTimer, [this] { Q_EMIT workerTick(); }, Qt::QueuedConnection);
}

// ---- worker thread ---------------------------------------------------------------

void ConsoleSession::tick()
{
    if (m_closing)
        return; // closing: no new device call
    const int state = m_state.load();
    if (state == StateLogin)
        workerLogin();
    else if (state == StateLoad || state == StateSave || state == StateRefresh)
        workerPageOperation(state);
}

void ConsoleSession::workerLogin()
{
    DeviceClient* client = DeviceClient::Instance();
    if (!client)
        return;
    qCDebug(lcConsole) << "Login";
    if (!client->Login() && !loginRetried(client->GetError(0))) {
        // A final failure: no device operation runs until the session is closed.
        m_workerTimer->stop();
        QThread::currentThread()->exit(0);
    }
    // A retry still waits for the next tick; only the outcome is reported sooner.
    Q_EMIT outcomeReady();
}

void ConsoleSession::workerPageOperation(int state)
{
    DeviceClient* client = DeviceClient::Instance();
    if (!client)
        return;
    std::unique_ptr<PageRequest> request = takePending();
    if (!request || request->kind == PageKind::None) {
        client->SetError(1, 1); // nothing the worker could act on: end the busy indicator
        m_state = StateIdle;
        Q_EMIT outcomeReady();
        return;
    }
    const PageKind kind = request->kind;
    const PageSave save = PageRegistry::save(kind);
    if (state == StateSave && save != PageSave::None) {
        if (request->getConfigResult == 1) {
            if (client->savePage(kind, request->record.constData())) {
                // What the recorder holds now, which need not be what was sent: the page
                // shows that, and the console says where it differs.
                QByteArray back(PageRegistry::recordSize(kind), '\0');
                if (client->readBackPage(kind, back.data())) {
                    request->runsOn = save == PageSave::DiskCommand && client->DiskCommandRunsOn();
                    request->sent = std::move(request->record);
                    request->record = std::move(back);
                    putFinished(std::move(request));
                } else {
                    client->SetError(1, 0); // saved; only the look back failed
                }
            } else {
                // Why, taken before a look back replaces the thread's last error.
                request->writeFailed = true;
                request->libraryError = client->GetError(2);
                request->connected = client->LoginHandle() > 0;
                // A record goes out in several blocks: the first may have been taken before a
                // later one was refused. What the recorder holds then is neither the old
                // record nor the page's.
                QByteArray back(PageRegistry::recordSize(kind), '\0');
                if (!request->before.isEmpty() && client->readPage(kind, back.data(), true)
                    && !FieldMerge::changed(request->before, back, FieldMerge::forPage(kind)).isEmpty()) {
                    request->sent = std::move(request->record);
                    request->record = std::move(back);
                    request->partlyApplied = true;
                }
                putFinished(std::move(request));
                client->SetError(1, 1); // the save failed, whatever the look back found
            }
        } else if (save == PageSave::DiskCommand) {
            client->SetError(1, NothingToSave);
        } else {
            // The page handed over nothing: say the save failed rather than spin forever.
            client->SetError(1, 1);
        }
    } else {
        request->record = QByteArray(PageRegistry::recordSize(kind), '\0');
        if (!client->readPage(kind, request->record.data(), state == StateRefresh)) {
            // The library's last error belongs to this thread: taken here, said on the other.
            request->readFailed = true;
            request->libraryError = client->GetError(2);
            request->connected = client->LoginHandle() > 0;
            request->record.clear();
        }
        putFinished(std::move(request));
    }
    m_state = StateIdle;
    Q_EMIT outcomeReady();
}

// ---- outcomes (user-interface thread) --------------------------------------------

ConsoleSession::LoginPoll ConsoleSession::pollLogin(QString* message)
{
    DeviceClient* client = DeviceClient::Instance();
    const int code = client->GetError(0);
    if (code < 0)
        return LoginPoll::Pending;
    if (code == 0)
        return LoginPoll::LoggedIn;
    *message = loginMessage(code);
    if (!message->isEmpty() && code != DisconnectCode)
        return LoginPoll::Failed;
    if (code == DisconnectCode) {
        client->ClearLoginError(DisconnectCode); // report this disconnect once
        return LoginPoll::Disconnected;
    }
    m_state = StateLogin; // 3, 7 or 8: the worker's next tick tries again
    return LoginPoll::Retry;
}

int ConsoleSession::loginCode() const
{
    return DeviceClient::Instance()->GetError(0);
}

bool ConsoleSession::takeOutcome(int* result, std::unique_ptr<PageRequest>* finished)
{
    if (m_state.load() != StateIdle)
        return false; // the worker has not finished the request yet
    DeviceClient* client = DeviceClient::Instance();
    const int code = client->GetError(1);
    if (code < 0)
        return false;
    m_operationRunning = false;
    *result = code;
    *finished = takeFinished();
    client->SetError(1, -1);
    return true;
}

// ---- closing ---------------------------------------------------------------------

void ConsoleSession::beginClose()
{
    m_closing = true;
    if (m_worker)
        m_worker->exit(0);
}

void ConsoleSession::finishClose()
{
    if (!m_closing)
        return;
    if (m_worker) {
        m_worker->wait(); // at once after its end was reported; otherwise until the call ends
        delete m_workerTimer;
        delete m_worker;
        m_workerTimer = nullptr;
        m_worker = nullptr;
    }
    DeviceClient::Release();
    m_operationRunning = false;
    m_ended = true;
    takePending();
    takeFinished();
    m_closing = false;
    Q_EMIT released();
}

void ConsoleSession::end()
{
    if (m_closing) {
        finishClose(); // destroyed while a close waited: the call ends here
    } else if (m_worker || !m_ended) {
        beginClose();
        finishClose();
    }
}

bool ConsoleSession::closeAndWait()
{
    if (!m_worker || m_worker->isFinished())
        finishClose();
    else
        g_closingSession = this;
    return waitForRelease();
}

bool ConsoleSession::waitForRelease()
{
    QPointer<ConsoleSession> self(this);
    while (self && m_closing) {
        QEventLoop loop;
        connect(this, &ConsoleSession::released, &loop, &QEventLoop::quit);
        connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return !self.isNull();
}

void ConsoleSession::waitForClosingSessions()
{
    while (g_closingSession && g_closingSession->closing())
        g_closingSession->waitForRelease();
}

// ---- hand-over -------------------------------------------------------------------

std::unique_ptr<PageRequest> ConsoleSession::takePending()
{
    std::lock_guard<std::mutex> lock(m_handoff);
    return std::move(m_pending);
}

void ConsoleSession::putPending(std::unique_ptr<PageRequest> request)
{
    std::lock_guard<std::mutex> lock(m_handoff);
    m_pending = std::move(request);
}

std::unique_ptr<PageRequest> ConsoleSession::takeFinished()
{
    std::lock_guard<std::mutex> lock(m_handoff);
    return std::move(m_finished);
}

void ConsoleSession::putFinished(std::unique_ptr<PageRequest> request)
{
    std::lock_guard<std::mutex> lock(m_handoff);
    m_finished = std::move(request);
}
