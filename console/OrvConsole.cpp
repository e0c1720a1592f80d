#include "console/OrvConsole.h"

#include "client/DeviceClient.h"
#include "pages/OrvDlg.h"
#include "pages/TcpIpDlg.h"
#include "pages/VersionDlg.h"
#include "pages/encode/EncodeDlg.h"
#include "pages/recordplan/RecordPlanDlg.h"
#include "pages/storage/HddManageDlg.h"
#include "tree/ItemDelegate.h"
#include "tree/TreeModel.h"
#include "widgets/KvMessageBox.h"
#include "widgets/PushButton.h"

#include <QDebug>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <cstring>

using namespace ConsoleRules;

namespace {

constexpr int LoginPollMs = 1000;
constexpr int OperationPollMs = 500;
constexpr int WorkerTickMs = 1000;
constexpr int TreeMinimumWidth = 180;
constexpr int ButtonOk = 0x400;
constexpr int ButtonYes = 0x4000;
constexpr int ButtonNo = 0x10000;

const char* const TreeStyle =
    "QTreeView{border:1px solid rgb(220, 228, 235);background:rgb(241,245,251);}"
    "QTreeView::item{height:24px;border:none;background:transparent;color:black;}"
    "QTreeView::item:hover{background:qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(229, 229, 229), "
    "stop:0.5 rgb(229, 229, 229), stop:1.0 rgb(229, 229, 229));}"
    "QTreeView::item:selected{background:qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(164, 172, 184), "
    "stop:0.5 rgb(164, 172, 184), stop:1.0 rgb(164, 172, 184));color:white;}"
    "QTreeView::branch:open:has-children{image:url(:/deviceTree/Resources/deviceTree/branch-open.png);}"
    "QTreeView::branch:closed:has-children{image:url(:/deviceTree/Resources/deviceTree/branch-closed.png);}";

QByteArray copyText(const char* text)
{
    return text ? QByteArray(text) : QByteArray();
}

const char* textOrNull(const QByteArray& text, bool wasNull)
{
    return wasNull ? nullptr : text.constData();
}

// The console whose exit button is waiting for its device call to end, if any.
QPointer<OrvConsole> g_closingConsole;

bool readPage(DeviceClient* client, PageKind kind, void* out, bool refresh)
{
    switch (kind) {
    case PageKind::Version: return client->ReadVersion(out, refresh);
    case PageKind::TcpIp: return client->ReadNetwork(out, refresh);
    case PageKind::Encode: return client->ReadEncode(out, refresh);
    case PageKind::RecordPlan: return client->ReadRecordPlan(out, refresh);
    case PageKind::Storage: return client->ReadStorage(out, refresh);
    case PageKind::None: break;
    }
    return false;
}

bool savePage(DeviceClient* client, PageKind kind, const void* record)
{
    switch (kind) {
    case PageKind::TcpIp: return client->SaveNetwork(record);
    case PageKind::Encode: return client->SaveEncode(record);
    case PageKind::RecordPlan: return client->SaveRecordPlan(record);
    case PageKind::Storage: return client->RunDiskCommand(record);
    case PageKind::Version: case PageKind::None: break;
    }
    return false;
}

} // namespace

OrvConsole::OrvConsole(char* address, int port, char* user, char* password, QWidget* parent)
    : DropShadowWidget(parent, true),
      m_address(copyText(address)), m_port(port), m_user(copyText(user)), m_password(password)
{
    setMinimumSize(775, 569);
    m_userWasNull = (user == nullptr);

    setUpClient();

    m_exit = new PushButton(this);
    m_exit->setPicName(":/OrvConfig/exit");
    // As a dialog's auto-default button it would be clicked by Enter typed anywhere.
    m_exit->setAutoDefault(false);
    m_title = new QLabel(tr("Remote Config"), this);

    auto* titleRow = new QHBoxLayout;
    titleRow->addStretch();
    titleRow->addWidget(m_title, 0, Qt::AlignTop);
    titleRow->addStretch();
    titleRow->addWidget(m_exit, 0, Qt::AlignTop);
    titleRow->setSpacing(0);
    titleRow->setContentsMargins(0, 10, 15, 0);

    // Navigation tree and pages.
    m_tree = new QTreeView(this);
    m_delegate = new ItemDelegate(this);
    m_model = new TreeModel(this);
    m_model->loadMenu();
    m_tree->setHeaderHidden(true);
    m_tree->setAnimated(true);
    m_tree->setAttribute(Qt::WA_MouseTracking, true);
    m_tree->setExpandsOnDoubleClick(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The pages' wide minimums would otherwise squeeze the tree below its group names.
    m_tree->setMinimumWidth(TreeMinimumWidth);
    m_tree->setModel(m_model);
    m_delegate->setView(m_tree);
    m_tree->setItemDelegate(m_delegate);

    m_versionPage = new VersionDlg(this, 1, false);
    m_versionPage->hide();
    m_tcpIpPage = new TcpIpDlg(this, 3, false);
    m_tcpIpPage->hide();
    m_encodePage = new EncodeDlg(this, 3, false);
    m_encodePage->hide();
    m_recordPlanPage = new RecordPlanDlg(this, 3, false);
    m_recordPlanPage->hide();
    m_storagePage = new HddManageDlg(this, 5, false);
    m_storagePage->hide();
    m_current = m_versionPage;

    m_grid = new QGridLayout;
    m_grid->addWidget(m_tree, 0, 0);
    for (OrvDlg* page : {m_versionPage, m_tcpIpPage, m_encodePage, m_recordPlanPage, m_storagePage})
        if (page)
            m_grid->addWidget(page, 0, 1);
    m_grid->setColumnStretch(0, 1);
    m_grid->setColumnStretch(1, 3);
    m_grid->setContentsMargins(5, 13, 5, 0);

    auto* mainLayout = new QVBoxLayout;
    mainLayout->addLayout(titleRow);
    mainLayout->addLayout(m_grid);
    mainLayout->setSpacing(0);
    mainLayout->setContentsMargins(0, 5, 0, 5);
    setLayout(mainLayout);

    connect(m_exit, SIGNAL(clicked()), this, SLOT(close_dlg()));
    connect(m_tree, SIGNAL(expanded(QModelIndex)), this, SLOT(update_scroll_area(QModelIndex)));
    connect(m_tree, SIGNAL(collapsed(QModelIndex)), this, SLOT(update_scroll_area(QModelIndex)));
    connect(m_tree, SIGNAL(clicked(QModelIndex)), this, SLOT(tree_view_click(QModelIndex)));
    m_tree->setStyleSheet(TreeStyle);

    setUpBusyIndicator();

    const QModelIndex first = m_tree->indexAt(QPoint(0, 0));
    m_tree->expand(first);
    tree_view_click(first);

    setUpWorker();
}

OrvConsole::~OrvConsole()
{
    if (m_closing)
        finishTeardown(); // destroyed while the exit button waited: the call ends here
    else if (m_worker || !m_sessionEnded)
        teardown();
    m_busy->clear();
    delete m_movie;
}

void OrvConsole::setUpClient()
{
    DeviceClient* client = DeviceClient::Instance();
    if (client)
        client->SetLoginParams(m_address.constData(), m_port, textOrNull(m_user, m_userWasNull),
                               m_password.get());
}

void OrvConsole::setUpBusyIndicator()
{
    m_busy = new QLabel(this);
    m_busy->setStyleSheet("background-color: transparent;");
    m_busy->setGeometry(400, 250, 40, 40);
    m_busy->setScaledContents(true);
    // A press on the spinner belongs to the page beneath it, which is no place to drag from.
    m_busy->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_movie = new QMovie(":/OrvConfig/loop", QByteArray());
    m_busy->setMovie(m_movie);
    m_poll = new QTimer(this);
    connect(m_poll, SIGNAL(timeout()), this, SLOT(timer_movie()));
    startBusy(LoginPollMs);
}

void OrvConsole::setUpWorker()
{
    m_worker = new QThread(this);
    m_workerTimer = new QTimer;
    m_workerTimer->setInterval(WorkerTickMs);
    m_workerTimer->moveToThread(m_worker);
    connect(m_worker, SIGNAL(started()), m_workerTimer, SLOT(start()));
    connect(m_workerTimer, SIGNAL(timeout()), this, SLOT(timer_operate()), Qt::DirectConnection);
    // Stopped on its own thread while that thread still has its event dispatcher.
    connect(m_worker, SIGNAL(finished()), m_workerTimer, SLOT(stop()), Qt::DirectConnection);
    // Connected before the start, so an end that comes while the exit button waits is never missed.
    connect(m_worker, &QThread::finished, this, [this] {
        if (m_closing)
            finishTeardown();
    }, Qt::QueuedConnection);
    m_state = StateLogin;
    m_worker->start(QThread::InheritPriority);
    wakeWorker();
}

void OrvConsole::restartSession()
{
    if (!m_sessionEnded)
        return;
    m_sessionEnded = false;
    m_operationRunning = false;
    m_loadQueued = false;
    takePending();
    takeFinished();
    setUpClient();
    m_tree->setEnabled(false);
    if (m_current)
        m_current->setEnabled(false);
    startBusy(LoginPollMs);
    setUpWorker();
}

void OrvConsole::paintEvent(QPaintEvent* event)
{
    DropShadowWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    const int w = width();
    const int h = height();
    painter.setBrush(QColor::fromRgba(0xFFECF5FB));
    painter.drawRect(QRect(QPoint(5, 5), QPoint(w - 6, h - 6)));
    painter.setBrush(QColor::fromRgba(0xFFDCE4EB));
    painter.drawRect(QRect(5, 39, w - 10, 1));
}

void OrvConsole::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OrvDlg::clickFocusedButton(this);
        event->accept();
        return;
    }
    DropShadowWidget::keyPressEvent(event);
}

void OrvConsole::close_dlg()
{
    if (m_closing)
        return;
    // The console goes at once and the host's events keep flowing while a device call under
    // way runs to its end; the session is then released in order (the call ends, logout,
    // cleanup) and only then does the window close and Init return. Cutting the call short
    // is not an option: the recorder maker's library has no way to cancel a call, and a disk
    // command cut off would leave its outcome unknown.
    hide();
    beginTeardown();
    if (!m_worker || m_worker->isFinished())
        finishTeardown();
    else
        g_closingConsole = this;
    if (!waitForRelease())
        return; // the host destroyed the console meanwhile; its destructor ended the session
    close();
}

void OrvConsole::teardown()
{
    beginTeardown();
    finishTeardown();
}

void OrvConsole::beginTeardown()
{
    if (m_movie && m_movie->state() == QMovie::Running) {
        m_movie->stop();
        m_poll->stop();
    }
    if (m_busy)
        m_busy->hide();
    m_poll->stop();
    m_closing = true;
    if (m_worker)
        m_worker->exit(0);
}

void OrvConsole::finishTeardown()
{
    if (!m_closing)
        return;
    if (m_worker) {
        m_worker->wait(); // at once after its end was reported; in the destructor, until the call ends
        delete m_workerTimer;
        delete m_worker;
        m_workerTimer = nullptr;
        m_worker = nullptr;
    }
    DeviceClient::Release();
    m_operationRunning = false;
    m_loadQueued = false;
    m_sessionEnded = true;
    takePending();
    takeFinished();
    m_closing = false;
    Q_EMIT sessionReleased();
}

bool OrvConsole::waitForRelease()
{
    QPointer<OrvConsole> self(this);
    while (self && m_closing) {
        QEventLoop loop;
        connect(this, &OrvConsole::sessionReleased, &loop, &QEventLoop::quit);
        connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return !self.isNull();
}

void OrvConsole::waitForClosingSessions()
{
    while (g_closingConsole && g_closingConsole->sessionClosing())
        g_closingConsole->waitForRelease();
}

void OrvConsole::wakeWorker()
{
    // Sooner than the tick; the tick that comes later finds the request already served.
    if (m_workerTimer)
        QMetaObject::invokeMethod(m_workerTimer, [this] { timer_operate(); }, Qt::QueuedConnection);
}

void OrvConsole::wakePoll()
{
    // Worker thread: the outcome is read on the user-interface thread.
    QMetaObject::invokeMethod(this, [this] { timer_movie(); }, Qt::QueuedConnection);
}

void OrvConsole::update_scroll_area(QModelIndex i)
{
    m_tree->resizeColumnToContents(i.column());
}

OrvDlg* OrvConsole::pageFor(PageKind kind) const
{
    switch (kind) {
    case PageKind::Version: return m_versionPage;
    case PageKind::TcpIp: return m_tcpIpPage;
    case PageKind::Encode: return m_encodePage;
    case PageKind::RecordPlan: return m_recordPlanPage;
    case PageKind::Storage: return m_storagePage;
    case PageKind::None: break;
    }
    return nullptr;
}

void OrvConsole::tree_view_click(QModelIndex i)
{
    int id = i.data(Qt::UserRole).toInt();
    if (id == m_currentId.load() || m_state.load() == StateLogin)
        return;
    if (!pageFor(pageForItem(id)))
        id = FallbackItemId; // an item no page knows, or a page not available
    m_currentId = id;
    startPageBusy();
    m_tree->setEnabled(false);
    if (m_current) {
        m_current->setEnabled(false);
        m_current->hide();
    }
    m_current = pageFor(pageForItem(id));
    // Until its record has loaded a page shows nothing worth saving: a Save from an
    // unloaded page would write an empty record over the recorder's settings.
    m_current->setEnabled(false);
    if (m_operationRunning)
        m_loadQueued = true; // the running operation would reset the state: load when it ends
    else
        requestLoad();
    m_current->show();
}

void OrvConsole::requestLoad()
{
    putPending(requestForCurrentPage());
    m_operationRunning = true;
    m_state = StateLoad;
    wakeWorker();
}

std::unique_ptr<PageRequest> OrvConsole::requestForCurrentPage() const
{
    // The request names its page, so a tree click before the worker's tick cannot turn it
    // into an operation on another page.
    auto request = std::make_unique<PageRequest>();
    request->kind = pageForItem(m_currentId.load());
    request->page = m_current;
    return request;
}

bool OrvConsole::busyRunning() const
{
    return m_movie && m_movie->state() == QMovie::Running;
}

void OrvConsole::startBusy(int pollMs)
{
    m_movie->start();
    m_busy->show();
    m_busy->raise();
    m_poll->start(pollMs);
}

void OrvConsole::stopBusy()
{
    m_movie->stop();
    m_busy->hide();
    m_poll->stop();
}

void OrvConsole::startPageBusy()
{
    if (!busyRunning())
        startBusy(OperationPollMs);
}

void OrvConsole::show_state()
{
    m_movie->start();
    m_busy->show();
}

void OrvConsole::get_config()
{
    // One operation at a time: a second request would be lost when the first ends.
    if (m_operationRunning || m_state.load() == StateLogin || !m_worker)
        return;
    putPending(requestForCurrentPage());
    m_movie->start();
    m_busy->show();
    m_busy->raise();
    m_poll->start(OperationPollMs);
    m_operationRunning = true;
    m_state = StateRefresh;
    wakeWorker();
}

void OrvConsole::save_config()
{
    if (m_operationRunning || m_state.load() == StateLogin || !m_worker)
        return;
    const PageKind kind = pageForItem(m_currentId.load());
    if (kind == PageKind::Storage) {
        QPointer<OrvConsole> alive(this);
        const int answer = KvMessageBox::ShowMessage(
            this, tr("Warning"),
            tr("System needs to restart to activate new disk status. Would you like to restart now?"),
            ButtonYes | ButtonNo);
        if (!alive || answer != ButtonYes)
            return;
        // An operation may have started while the question was open.
        if (m_operationRunning || m_state.load() == StateLogin || !m_worker)
            return;
    }
    std::unique_ptr<PageRequest> request = requestForCurrentPage();
    const int size = recordSize(kind);
    if (m_current && size > 0 && kind != PageKind::Version) {
        request->record = QByteArray(size, '\0');
        request->getConfigResult = m_current->GetConfig(request->record.data(), size);
    }
    putPending(std::move(request));
    m_movie->start();
    m_busy->show();
    m_busy->raise();
    m_poll->start(OperationPollMs);
    m_operationRunning = true;
    m_state = StateSave;
    wakeWorker();
}

// ---- worker thread ---------------------------------------------------------------

void OrvConsole::timer_operate()
{
    if (m_closing)
        return; // the exit button was pressed: no new device call
    const int state = m_state.load();
    if (state == StateLogin)
        workerLogin();
    else if (state == StateLoad || state == StateSave || state == StateRefresh)
        workerPageOperation(state);
}

void OrvConsole::workerLogin()
{
    DeviceClient* client = DeviceClient::Instance();
    if (!client)
        return;
    qDebug() << "Login";
    if (!client->Login() && !loginRetried(client->GetError(0))) {
        // A final failure: no device operation runs until the console is closed.
        m_workerTimer->stop();
        QThread::currentThread()->exit(0);
    }
    // A retry still waits for the next tick; only the outcome is reported sooner.
    wakePoll();
}

void OrvConsole::workerPageOperation(int state)
{
    DeviceClient* client = DeviceClient::Instance();
    if (!client)
        return;
    std::unique_ptr<PageRequest> request = takePending();
    if (!request || request->kind == PageKind::None) {
        client->SetError(1, 1); // nothing the worker could act on: end the busy indicator
        m_state = StateIdle;
        wakePoll();
        return;
    }
    const PageKind kind = request->kind;
    if (state == StateSave && kind != PageKind::Version) {
        if (request->getConfigResult == 1) {
            savePage(client, kind, request->record.constData());
        } else if (kind == PageKind::Storage) {
            client->SetError(1, NothingToSave);
        } else {
            // The page handed over nothing: say the save failed rather than spin forever.
            client->SetError(1, 1);
        }
    } else {
        request->record = QByteArray(recordSize(kind), '\0');
        if (readPage(client, kind, request->record.data(), state == StateRefresh))
            putFinished(std::move(request));
    }
    m_state = StateIdle;
    wakePoll();
}

// ---- poll (user-interface thread) ------------------------------------------------

void OrvConsole::timer_movie()
{
    if (m_inMessage) {
        m_pollMissed = true; // the box's own event loop keeps this timer running
        return;
    }
    // The indicator first: a wake-up still queued after the session ended must not create a
    // fresh client.
    if (!busyRunning() || !DeviceClient::Instance())
        return;
    if (m_state.load() == StateLogin)
        pollLogin();
    else
        pollOperation();
}

void OrvConsole::pollLogin()
{
    DeviceClient* client = DeviceClient::Instance();
    const int code = client->GetError(0);
    if (code < 0)
        return;
    if (code == 0) {
        stopBusy();
        startBusy(LoginPollMs);
        requestLoad();
        return;
    }
    const QString message = loginMessage(code);
    if (!message.isEmpty() && code != DisconnectCode) {
        stopBusy();
        showError(message);
        return;
    }
    if (code == DisconnectCode) {
        client->ClearLoginError(DisconnectCode); // report this disconnect once
        if (!showError(message))
            return;
        m_state = StateLogin;
        wakeWorker();
        return;
    }
    m_state = StateLogin; // 3, 7 or 8: the worker's next tick tries again
}

void OrvConsole::pollOperation()
{
    if (m_state.load() != StateIdle)
        return; // the worker has not finished the request yet
    DeviceClient* client = DeviceClient::Instance();
    const int result = client->GetError(1);
    if (result < 0)
        return;
    stopBusy();
    m_operationRunning = false;
    std::unique_ptr<PageRequest> finished = takeFinished();
    client->SetError(1, -1);
    if (result == 0) {
        if (finished) {
            OrvDlg* page = pageFor(finished->kind);
            if (page)
                page->SetConfig(finished->record.data(), finished->record.size());
        }
        const bool loadedCurrent = finished && pageFor(finished->kind) == m_current;
        if (m_loadQueued && !loadedCurrent) {
            // The page was switched while this operation ran: load it now.
            m_loadQueued = false;
            startPageBusy();
            requestLoad();
            return;
        }
        m_loadQueued = false;
        m_tree->setEnabled(true);
        if (m_current)
            m_current->setEnabled(true);
        return;
    }
    const bool queued = m_loadQueued;
    m_loadQueued = false;
    if (!showError(result == NothingToSave ? tr("Please select operate param!") : tr("Operate Failed!")))
        return;
    if (queued && m_worker) {
        startPageBusy();
        requestLoad();
        return;
    }
    m_tree->setEnabled(true);
}

bool OrvConsole::showError(const QString& text)
{
    // The host may destroy the console while the box's own event loop runs.
    QPointer<OrvConsole> alive(this);
    m_inMessage = true;
    KvMessageBox::ShowMessage(this, tr("Error"), text, ButtonOk);
    if (!alive)
        return false;
    m_inMessage = false;
    if (m_pollMissed) {
        m_pollMissed = false;
        wakePoll(); // an outcome may have arrived while the box was open
    }
    return true;
}

// ---- hand-over -------------------------------------------------------------------

std::unique_ptr<PageRequest> OrvConsole::takePending()
{
    std::lock_guard<std::mutex> lock(m_handoff);
    return std::move(m_pending);
}

void OrvConsole::putPending(std::unique_ptr<PageRequest> request)
{
    std::lock_guard<std::mutex> lock(m_handoff);
    m_pending = std::move(request);
}

std::unique_ptr<PageRequest> OrvConsole::takeFinished()
{
    std::lock_guard<std::mutex> lock(m_handoff);
    return std::move(m_finished);
}

void OrvConsole::putFinished(std::unique_ptr<PageRequest> request)
{
    std::lock_guard<std::mutex> lock(m_handoff);
    m_finished = std::move(request);
}
