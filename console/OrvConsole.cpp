#include "console/OrvConsole.h"

#include "console/ConsoleNavigation.h"
#include "console/ConsoleSession.h"
#include "console/CloseButtonGuard.h"
#include "console/OperationLock.h"
#include "console/OperationFeedback.h"
#include "console/PageHost.h"
#include "console/PageNotice.h"
#include "console/UnsavedEditsGuard.h"
#include "pages/OrvDlg.h"
#include "pages/storage/DiskQuestion.h"
#include "tree/NavigationTree.h"
#include "widgets/AccessibleFactory.h"
#include "widgets/FocusRing.h"
#include "widgets/KvMessageBox.h"
#include "widgets/PushButton.h"

#include <QApplication>
#include <QGridLayout>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <thread>

using namespace ConsoleRules;

namespace {

constexpr int LoginPollMs = 1000;
constexpr int OperationPollMs = 500;
constexpr int ButtonOk = 0x400;
constexpr int ButtonYes = 0x4000;
constexpr int ButtonNo = 0x10000;

} // namespace

OrvConsole::OrvConsole(char* address, int port, char* user, char* password, QWidget* parent)
    : OrvConsole(startEarly(address, port, user, password), parent)
{
}

OrvConsole::EarlyStart OrvConsole::startEarly(char* address, int port, char* user, char* password)
{
    // Before the window's first widget, whose making in a fresh process sets up the style and
    // the fonts: the login and the image readers run beside all of that.
    EarlyStart early;
    early.session = new ConsoleSession(address, port, user, password, nullptr);
    early.session->start();
    // In a fresh process the first picture read makes Qt find and load its image format
    // plugins, which takes longer than building the rest of the window. The first text
    // measured there sets up the font database, which the window's widgets then share.
    early.imageFormats = std::thread([] {
        QFontMetrics(QGuiApplication::font()).height();
        QImageReader(QStringLiteral(":/OrvConfig/exit")).read();
        QImageReader(QStringLiteral(":/OrvConfig/loop")).read();
    });
    return early;
}

OrvConsole::OrvConsole(EarlyStart early, QWidget* parent)
    : DropShadowWidget(parent, true), m_session(early.session)
{
    AccessibleFactory::markScope(this);
    setMinimumSize(775, 569);

    // The login already runs on the worker while the window is built.
    m_session->setParent(this);
    connect(m_session, &ConsoleSession::workerTick, this, &OrvConsole::timer_operate, Qt::DirectConnection);
    connect(m_session, &ConsoleSession::outcomeReady, this, &OrvConsole::timer_movie, Qt::QueuedConnection);
    connect(m_session, &ConsoleSession::released, this, [this] {
        m_loadQueued = false;
        Q_EMIT sessionReleased();
    });

    m_exit = new PushButton(this);
    // As a dialog's auto-default button it would be clicked by Enter typed anywhere.
    m_exit->setAutoDefault(false);
    m_exit->setAccessibleName(tr("Close"));
    m_title = new QLabel(tr("Remote Config"), this);
    // The task bar and the window list name the window by its title, not by the host program.
    setWindowTitle(m_title->text());

    auto* titleRow = new QHBoxLayout;
    titleRow->addStretch();
    titleRow->addWidget(m_title, 0, Qt::AlignTop);
    titleRow->addStretch();
    titleRow->addWidget(m_exit, 0, Qt::AlignTop);
    titleRow->setSpacing(0);
    titleRow->setContentsMargins(0, 10, 15, 0);

    // Navigation tree and pages.
    m_nav = std::make_unique<ConsoleNavigation>(this);
    NavigationTree* tree = m_nav->tree();
    m_tree = tree;
    m_navigation = tree;

    m_grid = new QGridLayout;
    m_grid->addWidget(m_tree, 0, 0);
    // Only the first page is built before the window shows; the others follow, one an
    // event, once it has been painted (or at once when chosen before that).
    m_host = std::make_unique<PageHost>(this, m_grid, [this] {
        return m_session->operationRunning() || m_session->loggingIn();
    });
    m_host->setCurrent(m_host->page(PageRegistry::all().front().kind));
    m_grid->setColumnStretch(0, 1);
    m_grid->setColumnStretch(1, 3);
    m_grid->setContentsMargins(5, 13, 5, 0);

    auto* mainLayout = new QVBoxLayout;
    mainLayout->addLayout(titleRow);
    mainLayout->addLayout(m_grid);
    mainLayout->setSpacing(0);
    mainLayout->setContentsMargins(0, 5, 0, 5);
    setLayout(mainLayout);
    // The pages share one column whose width does not follow the page shown: at the smallest
    // window the tree keeps its minimum on every page, and a wider page widens it for all.
    const QMargins gridMargins = m_grid->contentsMargins();
    m_grid->setColumnMinimumWidth(1, minimumWidth() - gridMargins.left() - gridMargins.right()
                                         - std::max(0, m_grid->horizontalSpacing())
                                         - ConsoleNavigation::TreeMinimumWidth);
    m_host->fitPageColumn(currentPage());

    connect(m_exit, SIGNAL(clicked()), this, SLOT(close_dlg()));
    connect(m_tree, SIGNAL(expanded(QModelIndex)), this, SLOT(update_scroll_area(QModelIndex)));
    connect(m_tree, SIGNAL(collapsed(QModelIndex)), this, SLOT(update_scroll_area(QModelIndex)));
    connect(m_tree, SIGNAL(clicked(QModelIndex)), this, SLOT(tree_view_click(QModelIndex)));
    connect(tree, SIGNAL(itemChosen(QModelIndex)), this, SLOT(tree_view_click(QModelIndex)));
    m_nav->applyStyle();

    // Over everything else in the window, so that it is never hidden under a page.
    FocusRing::follow(this);

    early.imageFormats.join();
    m_exit->setPicName(":/OrvConfig/exit");
    m_feedback = std::make_unique<OperationFeedback>(this, m_grid, m_host.get(), [this] { retryLoad(); });
    connect(m_feedback->pollTimer(), SIGNAL(timeout()), this, SLOT(timer_movie()));
    m_feedback->startBusy(LoginPollMs, OperationFeedback::loggingInText());
    m_lock = std::make_unique<OperationLock>(this, m_exit, m_navigation, m_host.get());
    new CloseButtonGuard(m_exit, m_navigation);
    UnsavedEditsGuard::Actions actions;
    actions.currentItem = [this] { return m_currentId.load(); };
    actions.save = [this] { save_config(); };
    actions.leave = [this](Leave action, int item, bool ask) { leave(action, item, ask); };
    actions.waiting = [this] { return m_inMessage || m_navigation->isLocked(); };
    m_guard = std::make_unique<UnsavedEditsGuard>(this, m_session, m_host.get(), m_feedback.get(), std::move(actions));

    const QModelIndex first = m_nav->openFirstGroup();
    // Shown, not loaded: the login already under way loads it when it succeeds.
    showItem(first.data(Qt::UserRole).toInt(), false);
    // A keyboard user starts in the tree, and stays there while the login runs.
    m_tree->setFocus(Qt::OtherFocusReason);
    m_lock->returnFocusTo(m_tree);
    // A login that ended before the connections above told no one.
    QMetaObject::invokeMethod(this, [this] { timer_movie(); }, Qt::QueuedConnection);
}

OrvConsole::~OrvConsole()
{
    m_session->end();
}

void OrvConsole::restartSession()
{
    if (!m_session->ended())
        return;
    m_loadQueued = false;
    m_session->prepareRestart();
    m_tree->setEnabled(true);
    m_navigation->setLocked(true);
    if (currentPage())
        currentPage()->setEnabled(false);
    m_feedback->hideLoginFailure();
    m_feedback->hideLoadFailure();
    m_feedback->startBusy(LoginPollMs, OperationFeedback::loggingInText());
    m_session->start();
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
    if (m_session->closing())
        return;
    if (m_guard->deferLeaving(Leave::Close))
        return;
    if (!m_guard->mayLeave(Leave::Close, -1))
        return;
    // The console goes at once and the host's events keep flowing while a device call under
    // way runs to its end; the session is then released in order (the call ends, logout,
    // cleanup) and only then does the window close and Init return. Cutting the call short
    // is not an option: the recorder maker's library has no way to cancel a call, and a disk
    // command cut off would leave its outcome unknown.
    hide();
    m_feedback->stopBusyForClose();
    m_session->beginClose();
    QPointer<OrvConsole> alive(this);
    if (!m_session->closeAndWait() || !alive)
        return; // the host destroyed the console meanwhile; its destructor ended the session
    close();
}

void OrvConsole::waitForClosingSessions()
{
    ConsoleSession::waitForClosingSessions();
}

void OrvConsole::update_scroll_area(QModelIndex i)
{
    m_tree->resizeColumnToContents(i.column());
}

bool OrvConsole::event(QEvent* event)
{
    if (event->type() == QEvent::Resize && m_feedback) {
        // The layout has moved the page before the window hears of its new size.
        const bool done = DropShadowWidget::event(event);
        m_feedback->follow();
        return done;
    }
    if (event->type() != QEvent::UpdateRequest)
        return DropShadowWidget::event(event);
    if (m_host->deferPaint())
        return true;
    const bool painted = DropShadowWidget::event(event);
    m_host->painted();
    return painted;
}

void OrvConsole::tree_view_click(QModelIndex i)
{
    const int id = i.data(Qt::UserRole).toInt();
    if (id == m_currentId.load() || m_session->loggingIn())
        return;
    if (!m_guard->mayLeave(Leave::Item, id)) {
        m_nav->selectItem(m_currentId.load());
        return;
    }
    showItem(id, true);
}

void OrvConsole::leave(Leave action, int item, bool ask)
{
    switch (action) {
    case Leave::None:
        return;
    case Leave::Item:
        if (m_currentId.load() != item)
            showItem(item, true);
        m_nav->selectItem(m_currentId.load());
        return;
    case Leave::Hide:
        ask ? reject() : DropShadowWidget::reject();
        return;
    case Leave::Close:
        close_dlg();
        return;
    }
}

void OrvConsole::buildAllPages()
{
    m_host->buildAllPages();
}

OrvDlg* OrvConsole::currentPage() const
{
    return m_host->current();
}

void OrvConsole::reject()
{
    // Escape, from anywhere in the console.
    if (m_guard->deferLeaving(Leave::Hide))
        return;
    if (m_guard->mayLeave(Leave::Hide, -1))
        DropShadowWidget::reject();
}

void OrvConsole::showItem(int id, bool load)
{
    m_feedback->hideSaveOutcome();
    m_feedback->hideLoadFailure();
    if (!m_host->page(PageRegistry::forItem(id)))
        id = PageRegistry::all().front().itemId; // an item no page knows, or a page not available
    m_currentId = id;
    startPageBusy();
    // The tree keeps the focus while it is locked for the load, so a screen reader stays on
    // the item chosen; a focus in the page that goes away goes to that item.
    QWidget* focus = QApplication::focusWidget();
    if (load && focus && currentPage() && currentPage()->isAncestorOf(focus))
        m_tree->setFocus(Qt::OtherFocusReason);
    m_navigation->setLocked(true);
    m_lock->holdFocus();
    if (currentPage()) {
        currentPage()->setEnabled(false);
        currentPage()->hide();
    }
    m_host->setCurrent(m_host->page(PageRegistry::forItem(id)));
    const QModelIndex item = m_nav->followShownItem(id);
    // A page is named after its item, for screen readers that name the pane they enter.
    if (item.isValid())
        currentPage()->setAccessibleName(item.data(Qt::DisplayRole).toString());
    // Until its record has loaded a page shows nothing worth saving: a Save from an
    // unloaded page would write an empty record over the recorder's settings.
    currentPage()->setEnabled(false);
    if (load)
        m_host->holdPaint();
    if (load && m_session->operationRunning())
        m_loadQueued = true; // the running operation would reset the state: load when it ends
    else if (load)
        requestLoad();
    currentPage()->show();
}

void OrvConsole::requestLoad()
{
    m_lock->setPageWasEnabled(false);
    m_session->request(StateLoad, requestForCurrentPage());
}

std::unique_ptr<PageRequest> OrvConsole::requestForCurrentPage() const
{
    // The request names its page, so a tree click before the worker's tick cannot turn it
    // into an operation on another page.
    auto request = std::make_unique<PageRequest>();
    request->kind = PageRegistry::forItem(m_currentId.load());
    request->page = currentPage();
    return request;
}

void OrvConsole::retryLoad()
{
    if (!m_session->acceptsRequest())
        return;
    // The Retry button goes: the keyboard waits on the page's item in the tree, locked
    // while the page loads.
    QWidget* focus = QApplication::focusWidget();
    if (focus && m_feedback->loadFailure()->isAncestorOf(focus))
        m_tree->setFocus(Qt::OtherFocusReason);
    m_feedback->hideLoadFailure();
    m_lock->returnFocusTo(m_tree);
    m_navigation->setLocked(true);
    if (!m_session->connected()) {
        // Nothing can be read over a lost connection: log in again, which then loads the page.
        m_feedback->startBusy(LoginPollMs, OperationFeedback::loggingInText());
        m_session->reconnect();
        return;
    }
    startPageBusy();
    requestLoad();
}

void OrvConsole::startPageBusy()
{
    if (!m_feedback->busyRunning())
        m_feedback->startBusy(OperationPollMs, tr("Reading\u2026"));
}

void OrvConsole::show_state()
{
    m_feedback->showSpinner();
}

void OrvConsole::get_config()
{
    // One operation at a time: a second request would be lost when the first ends.
    if (!m_session->acceptsRequest())
        return;
    std::unique_ptr<PageRequest> request = requestForCurrentPage();
    m_feedback->hideSaveOutcome();
    m_lock->lock();
    m_feedback->startBusy(OperationPollMs, tr("Reading\u2026"));
    m_session->request(StateRefresh, std::move(request));
}

void OrvConsole::save_config()
{
    if (!m_session->acceptsRequest())
        return;
    const PageKind kind = PageRegistry::forItem(m_currentId.load());
    const int size = PageRegistry::recordSize(kind);
    const PageSave save = PageRegistry::save(kind);
    // The disk command is collected before the question, so that what is sent is the very
    // command the question named.
    QByteArray disk;
    int diskResult = 0;
    if (save == PageSave::DiskCommand) {
        if (currentPage() && size > 0) {
            disk = QByteArray(size, '\0');
            diskResult = currentPage()->GetConfig(disk.data(), size);
        }
        if (diskResult != 1) { // nothing to send: no question about it
            showError(tr("Please select operate param!"));
            return;
        }
        const void* command = disk.constData();
        QPointer<OrvConsole> alive(this);
        const int answer = KvMessageBox::ShowMessage(this, tr("Warning"), DiskQuestion::text(command, disk.size()),
                                                     ButtonYes | ButtonNo, ButtonNo);
        if (!alive || answer != ButtonYes)
            return;
        // An operation may have started while the question was open.
        if (!m_session->acceptsRequest())
            return;
    }
    std::unique_ptr<PageRequest> request = requestForCurrentPage();
    if (save == PageSave::DiskCommand) {
        request->record = disk;
        request->getConfigResult = diskResult;
    } else if (currentPage() && size > 0 && save == PageSave::Record) {
        QPointer<OrvConsole> alive(this);
        if (!m_guard->collectSave(currentPage(), *request) || !alive)
            return;
    }
    m_feedback->hideSaveOutcome();
    m_lock->lock();
    m_guard->setSaveRunning(save != PageSave::None);
    m_feedback->startBusy(OperationPollMs, OperationFeedback::savingText(currentPage(), save, request->record));
    m_session->request(StateSave, std::move(request));
}

// ---- worker thread ---------------------------------------------------------------

void OrvConsole::timer_operate()
{
    m_session->tick();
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
    if (!m_feedback->busyRunning() || !m_session->clientAvailable())
        return;
    if (m_session->loggingIn())
        pollLogin();
    else
        pollOperation();
}

void OrvConsole::pollLogin()
{
    QString message;
    switch (m_session->pollLogin(&message)) {
    case ConsoleSession::LoginPoll::Pending:
    case ConsoleSession::LoginPoll::Retry:
        return;
    case ConsoleSession::LoginPoll::LoggedIn:
        m_feedback->stopBusy();
        m_feedback->startBusy(LoginPollMs, tr("Reading\u2026"));
        requestLoad();
        return;
    case ConsoleSession::LoginPoll::Failed: {
        m_feedback->stopBusy();
        // Nothing is left to choose: only the exit button is of use now.
        m_navigation->setLocked(false);
        m_tree->setEnabled(false);
        // Nothing more happens in this window: say so where the page would be, and what to do.
        const int code = m_session->loginCode();
        QPointer<OrvConsole> alive(this);
        showError(message);
        if (alive)
            m_feedback->showLoginFailure(code, message);
        return;
    }
    case ConsoleSession::LoginPoll::Disconnected:
        if (!showError(message))
            return;
        m_session->relogin();
        return;
    }
}

void OrvConsole::pollOperation()
{
    int result = 0;
    std::unique_ptr<PageRequest> finished;
    if (!m_session->takeOutcome(&result, &finished))
        return;
    m_guard->setSaveRunning(false);
    m_host->releasePaint();
    m_feedback->stopBusy();
    m_host->outcomeArrived();
    PageKind sentKind = PageKind::None;
    const QByteArray sent = m_guard->takeSending(&sentKind);
    if (result == 0) {
        if (finished)
            m_guard->handOver(*finished);
        const bool readBack = finished && !finished->sent.isEmpty();
        const bool differs = readBack && m_feedback->showSaveOutcome(*finished);
        if (!readBack && sentKind != PageKind::None)
            m_guard->savedAsSent(sentKind, sent);
        if (m_guard->leaving() && !m_loadQueued) {
            m_lock->unlock(true);
            // The page, or the window, goes: what the recorder stored differently is said first.
            if (!differs || m_feedback->showOutcomeDetails())
                m_guard->finishLeaving();
            return;
        }
        const bool loadedCurrent = finished && m_host->pageFor(finished->kind) == currentPage();
        if (m_loadQueued && !loadedCurrent) {
            // The page was switched while this operation ran: load it now.
            m_loadQueued = false;
            startPageBusy();
            requestLoad();
            return;
        }
        m_loadQueued = false;
        m_lock->unlock(true);
        return;
    }
    const bool queued = m_loadQueued;
    m_loadQueued = false;
    m_guard->stayAfterFailure();
    // A failed load leaves its page disabled, and the page area says why and offers the way
    // out; the box says it once for the whole operation.
    const bool pageLeftUnloaded = finished && finished->readFailed && !queued && !m_lock->pageWasEnabled()
                                  && m_host->pageFor(finished->kind) == currentPage();
    if (pageLeftUnloaded)
        m_feedback->showLoadFailure(loadFailure(finished->libraryError, finished->connected));
    if (finished && finished->partlyApplied) {
        // The edits the recorder did not take are lost with the page's old record: say so.
        m_guard->handOver(*finished);
        m_lock->setPageWasEnabled(true);
    }
    if (!showError(operationFailure(result, finished.get())))
        return;
    if (queued && m_session->hasWorker()) {
        startPageBusy();
        requestLoad();
        return;
    }
    // A failed refresh or save gives the page back as it was.
    m_lock->unlock(m_lock->pageWasEnabled());
    // The keyboard goes to the way out, whose description says what happened.
    if (pageLeftUnloaded && m_feedback->loadFailure()->isVisible())
        m_feedback->loadFailure()->actionButton()->setFocus(Qt::OtherFocusReason);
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
        // An outcome may have arrived while the box was open.
        QMetaObject::invokeMethod(this, [this] { timer_movie(); }, Qt::QueuedConnection);
    }
    return true;
}

