// Over 600 lines: the window keeps every slot and member of its own (tree, pages, busy
// indicator, message boxes, the operation outcomes shown); its device session is ConsoleSession.
#include "console/OrvConsole.h"

#include "console/ConsoleSession.h"
#include "console/PageNotice.h"
#include "console/SavedDifferences.h"
#include "pages/OrvDlg.h"
#include "pages/PageFactory.h"
#include "pages/storage/DiskQuestion.h"
#include "records/FieldMerge.h"
#include "tree/ItemDelegate.h"
#include "tree/NavigationTree.h"
#include "tree/TreeModel.h"
#include "widgets/AccessibleFactory.h"
#include "widgets/FocusRing.h"
#include "widgets/KvMessageBox.h"
#include "widgets/PushButton.h"
#include "widgets/StatusLine.h"

#include <QCoreApplication>
#include <QApplication>
#include <QGridLayout>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <thread>

using namespace ConsoleRules;

namespace {

constexpr int LoginPollMs = 1000;
constexpr int OperationPollMs = 500;
constexpr int TreeMinimumWidth = 180;
constexpr int TreeIndentation = 14;
// How long a page switch may hold the window's repaint for its record: an answer from the
// record cache comes well within it and is painted once, in its final state; a slower one
// shows the busy state after it.
constexpr int PaintHoldMs = 8;
// Under the spinner at (400, 250, 40, 40), centred on it.
const QRect BusyTextGeometry(300, 292, 240, 20);
// Along the page's button strip, left of its buttons.
const QRect SaveOutcomeGeometry(210, 536, 380, 24);
constexpr int SavedShownMs = 4000;
// How high a wrapped outcome may grow above the button strip.
constexpr int SaveOutcomeMaxHeight = 90;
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
    "QTreeView::branch:closed:has-children{image:url(:/deviceTree/Resources/deviceTree/branch-closed.png);}"
    // Where the keyboard is: the items never draw a focus frame, so the tree's own frame shows it.
    "QTreeView:focus{border:1px solid rgb(0, 110, 200);}";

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
    auto* tree = new NavigationTree(this);
    m_tree = tree;
    m_navigation = tree;
    m_tree->setAccessibleName(tr("Configuration pages"));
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
    // The widest page leaves the tree its minimum; a smaller step per level keeps the longest
    // item texts within it.
    m_tree->setIndentation(TreeIndentation);
    m_tree->setModel(m_model);
    m_delegate->setView(m_tree);
    m_tree->setItemDelegate(m_delegate);

    m_grid = new QGridLayout;
    m_grid->addWidget(m_tree, 0, 0);
    // Only the first page is built before the window shows; the others follow, one an
    // event, once it has been painted (or at once when chosen before that).
    m_current = page(PageRegistry::all().front().kind);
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
                                         - std::max(0, m_grid->horizontalSpacing()) - TreeMinimumWidth);
    fitPageColumn(m_current);

    connect(m_exit, SIGNAL(clicked()), this, SLOT(close_dlg()));
    connect(m_tree, SIGNAL(expanded(QModelIndex)), this, SLOT(update_scroll_area(QModelIndex)));
    connect(m_tree, SIGNAL(collapsed(QModelIndex)), this, SLOT(update_scroll_area(QModelIndex)));
    connect(m_tree, SIGNAL(clicked(QModelIndex)), this, SLOT(tree_view_click(QModelIndex)));
    connect(tree, SIGNAL(itemChosen(QModelIndex)), this, SLOT(tree_view_click(QModelIndex)));
    m_tree->setStyleSheet(TreeStyle);

    // Over everything else in the window, so that it is never hidden under a page.
    FocusRing::follow(this);

    early.imageFormats.join();
    m_exit->setPicName(":/OrvConfig/exit");
    setUpBusyIndicator();

    const QModelIndex first = m_tree->indexAt(QPoint(0, 0));
    // Not animated: the window is not on screen yet, and the animation would draw the tree
    // into a picture first, on the stretch that already holds the host's thread.
    m_tree->setAnimated(false);
    m_tree->expand(first);
    m_tree->setAnimated(true);
    // Shown, not loaded: the login already under way loads it when it succeeds.
    showItem(first.data(Qt::UserRole).toInt(), false);
    // A keyboard user starts in the tree, and stays there while the login runs.
    m_tree->setFocus(Qt::OtherFocusReason);
    m_focusBefore = m_tree;
    // A login that ended before the connections above told no one.
    QMetaObject::invokeMethod(this, [this] { timer_movie(); }, Qt::QueuedConnection);
}

OrvConsole::~OrvConsole()
{
    m_session->end();
    m_busy->clear();
    delete m_movie;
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
    // Every operation starts the animation afresh; without its frames kept, each start
    // would decode the first one again.
    m_movie->setCacheMode(QMovie::CacheAll);
    m_busy->setMovie(m_movie);
    // What the spinner waits for, in words, under it.
    m_busyText = new StatusLine(this);
    m_busyText->setObjectName(QStringLiteral("busyText"));
    m_busyText->setAlignment(Qt::AlignCenter);
    m_busyText->setGeometry(BusyTextGeometry);
    m_busyText->setStyleSheet(QStringLiteral("background-color: transparent; color: rgb(80, 80, 80);"));
    m_busyText->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_busyText->hide();
    m_poll = new QTimer(this);
    connect(m_poll, SIGNAL(timeout()), this, SLOT(timer_movie()));
    startBusy(LoginPollMs, loggingInText());
}

bool OrvConsole::sessionEnded() const
{
    return m_session->ended();
}

bool OrvConsole::sessionClosing() const
{
    return m_session->closing();
}

int OrvConsole::operationState() const
{
    return m_session->state();
}

bool OrvConsole::treeLocked() const
{
    return m_navigation->isLocked();
}

bool OrvConsole::operationRunning() const
{
    return m_session->operationRunning();
}

void OrvConsole::restartSession()
{
    if (!m_session->ended())
        return;
    m_loadQueued = false;
    m_session->prepareRestart();
    m_tree->setEnabled(true);
    m_navigation->setLocked(true);
    if (m_current)
        m_current->setEnabled(false);
    hideLoginFailure();
    hideLoadFailure();
    startBusy(LoginPollMs, loggingInText());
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
    if (deferLeaving(Leave::Close))
        return;
    if (!mayLeave(Leave::Close, -1))
        return;
    // The console goes at once and the host's events keep flowing while a device call under
    // way runs to its end; the session is then released in order (the call ends, logout,
    // cleanup) and only then does the window close and Init return. Cutting the call short
    // is not an option: the recorder maker's library has no way to cancel a call, and a disk
    // command cut off would leave its outcome unknown.
    hide();
    stopBusyForClose();
    m_session->beginClose();
    QPointer<OrvConsole> alive(this);
    if (!m_session->closeAndWait() || !alive)
        return; // the host destroyed the console meanwhile; its destructor ended the session
    close();
}

void OrvConsole::stopBusyForClose()
{
    if (m_movie && m_movie->state() == QMovie::Running)
        m_movie->stop();
    if (m_busy)
        m_busy->hide();
    if (m_busyText)
        m_busyText->hide();
    m_poll->stop();
}

void OrvConsole::waitForClosingSessions()
{
    ConsoleSession::waitForClosingSessions();
}

void OrvConsole::update_scroll_area(QModelIndex i)
{
    m_tree->resizeColumnToContents(i.column());
}

OrvDlg* OrvConsole::page(PageKind kind)
{
    if (!PageRegistry::find(kind))
        return nullptr;
    OrvDlg** slot = &m_pages[int(kind)];
    if (!*slot) {
        *slot = PageFactory::make(kind, this);
        (*slot)->hide();
        m_grid->addWidget(*slot, 0, 1);
        fitPageColumn(*slot);
    }
    return *slot;
}

void OrvConsole::fitPageColumn(OrvDlg* page)
{
    if (page)
        m_grid->setColumnMinimumWidth(1, std::max(m_grid->columnMinimumWidth(1), page->minimumSizeHint().width()));
}

bool OrvConsole::event(QEvent* event)
{
    if (event->type() != QEvent::UpdateRequest)
        return DropShadowWidget::event(event);
    if (m_paintHeld) {
        m_paintDeferred = true;
        return true;
    }
    const bool painted = DropShadowWidget::event(event);
    if (m_pageBuilds == PageBuilds::AfterNextPaint) {
        // The first page is on screen: the others follow whenever the thread is idle.
        m_pageBuilds = PageBuilds::Building;
        scheduleNextPage();
    }
    return painted;
}

void OrvConsole::holdPaint()
{
    if (m_paintHeld)
        return;
    m_paintHeld = true;
    QTimer::singleShot(PaintHoldMs, this, &OrvConsole::releasePaint);
}

void OrvConsole::releasePaint()
{
    if (!m_paintHeld)
        return;
    m_paintHeld = false;
    if (m_paintDeferred) {
        m_paintDeferred = false;
        // The update request swallowed meanwhile; the window asks for no other until it has one.
        QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    }
}

void OrvConsole::buildAllPages()
{
    for (const PageInfo& p : PageRegistry::all())
        page(p.kind);
}

void OrvConsole::scheduleNextPage()
{
    // A zero timer runs once the events already waiting have been handled.
    QTimer::singleShot(0, this, &OrvConsole::buildNextPage);
}

void OrvConsole::buildNextPage()
{
    // Never while an operation waits to be shown: its outcome comes first, and the end of
    // the operation picks the building up again.
    if (m_pageBuilds != PageBuilds::Building || m_session->operationRunning() || m_session->loggingIn())
        return;
    // One slice an event: a page built, or a page polished while hidden, so that no single
    // step holds the thread for a frame and a first click on a page finds it ready. The first
    // page was built with the window.
    const auto& pages = PageRegistry::all();
    for (auto p = pages.begin() + 1; p != pages.end(); ++p) {
        const PageKind kind = p->kind;
        if (!pageFor(kind)) {
            page(kind);
            scheduleNextPage();
            return;
        }
        if (!pageFor(kind)->testAttribute(Qt::WA_WState_Polished)) {
            pageFor(kind)->ensurePolished();
            fitPageColumn(pageFor(kind));
            scheduleNextPage();
            return;
        }
    }
    m_pageBuilds = PageBuilds::Done;
}

OrvDlg* OrvConsole::pageFor(PageKind kind) const
{
    return PageRegistry::find(kind) ? m_pages[int(kind)] : nullptr;
}

void OrvConsole::tree_view_click(QModelIndex i)
{
    const int id = i.data(Qt::UserRole).toInt();
    if (id == m_currentId.load() || m_session->loggingIn())
        return;
    if (!mayLeave(Leave::Item, id)) {
        selectCurrentItem();
        return;
    }
    showItem(id, true);
}

QModelIndex OrvConsole::currentItemIndex() const
{
    const QModelIndexList found = m_model->match(m_model->index(0, 0), Qt::UserRole, m_currentId.load(), 1,
                                                 Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? QModelIndex() : found.first();
}

void OrvConsole::selectCurrentItem()
{
    const QModelIndex item = currentItemIndex();
    if (item.isValid())
        m_tree->setCurrentIndex(item);
}

QByteArray OrvConsole::collect(OrvDlg* page, PageKind kind) const
{
    const int size = PageRegistry::recordSize(kind);
    QByteArray out(size, '\0');
    return page && size > 0 && page->collectQuietly(out.data(), size) == 1 ? out : QByteArray();
}

void OrvConsole::rememberShown(PageKind kind)
{
    OrvDlg* page = pageFor(kind);
    if (!page || !PageRegistry::tracksEdits(kind))
        return;
    // A page may finish showing its record through queued calls of its own.
    QCoreApplication::sendPostedEvents(page, QEvent::MetaCall);
    m_shown[int(kind)] = collect(page, kind);
}

QByteArray OrvConsole::toSend(PageKind kind, const QByteArray& collected) const
{
    const QByteArray held = m_held.value(int(kind));
    const QByteArray shown = m_shown.value(int(kind));
    const int size = PageRegistry::recordSize(kind);
    if (held.size() != size || shown.size() != size || collected.size() != size)
        return QByteArray();
    return FieldMerge::apply(held, shown, collected, FieldMerge::forPage(kind));
}

bool OrvConsole::hasUnsavedEdits() const
{
    const PageKind kind = PageRegistry::forItem(m_currentId.load());
    if (!PageRegistry::tracksEdits(kind) || !m_current || !m_current->isEnabled())
        return false;
    const auto shown = m_shown.constFind(int(kind));
    if (shown == m_shown.constEnd() || shown->isEmpty())
        return false;
    const QByteArray collected = collect(m_current, kind);
    // An edit is a setting the user changed to something the recorder does not hold; a
    // value the page only shows differently is none.
    const QByteArray sending = toSend(kind, collected);
    if (!sending.isEmpty())
        return sending != m_held.value(int(kind));
    return collected != *shown;
}

bool OrvConsole::mayLeave(Leave action, int item)
{
    if (m_leave != Leave::None)
        return false; // already saving on the way out
    if (!hasUnsavedEdits())
        return true;
    QPointer<OrvConsole> alive(this);
    const int answer = KvMessageBox::ShowMessage(
        this, tr("Warning"), tr("The changes on this page have not been saved. Save them now?"),
        KvMessageBox::Save | KvMessageBox::Discard | KvMessageBox::Cancel, KvMessageBox::Save);
    if (!alive)
        return false;
    if (answer == KvMessageBox::Discard)
        return true;
    if (answer == KvMessageBox::Save) {
        // Leaving follows the save's success; a failed save keeps the user on the page.
        m_leave = action;
        m_leaveItem = item;
        save_config();
        if (!m_session->operationRunning())
            m_leave = Leave::None;
    }
    return false; // Cancel, Escape, or a save under way
}

void OrvConsole::finishLeaving()
{
    const Leave action = m_leave;
    m_leave = Leave::None;
    switch (action) {
    case Leave::None:
        return;
    case Leave::Item:
        if (m_currentId.load() != m_leaveItem)
            showItem(m_leaveItem, true);
        selectCurrentItem();
        return;
    case Leave::Hide:
        DropShadowWidget::reject();
        return;
    case Leave::Close:
        close_dlg();
        return;
    }
}

bool OrvConsole::deferLeaving(Leave action)
{
    // A save on the way out already leaves when it has succeeded. A load or a refresh has
    // nothing to lose: the console goes at once and the call ends behind it.
    if (!m_saveRunning || !m_session->operationRunning() || m_leave != Leave::None || m_session->loggingIn())
        return false;
    const bool first = m_leaveWhenDone == Leave::None;
    // Closing outranks hiding.
    if (m_leaveWhenDone != Leave::Close)
        m_leaveWhenDone = action;
    showBusyText(tr("Waiting for the recorder's answer, then closing\u2026"));
    if (first)
        leaveWhenIdle();
    return true;
}

void OrvConsole::leaveWhenIdle()
{
    // Once the outcome has been shown and the page given back, the leaving runs as if asked
    // for now: with unsaved edits it asks first.
    QTimer::singleShot(100, this, [this] {
        if (m_leaveWhenDone == Leave::None || m_session->closing())
            return;
        if (m_session->operationRunning() || m_inMessage || m_navigation->isLocked()) {
            leaveWhenIdle();
            return;
        }
        const Leave action = m_leaveWhenDone;
        m_leaveWhenDone = Leave::None;
        if (action == Leave::Close)
            close_dlg();
        else
            reject();
    });
}

void OrvConsole::holdFocus()
{
    // Only a focus that fell to the close button is moved: to the tree,
    // whose item names the page waited for. The close button itself stays as it is, so a
    // screen reader hears no change of the window's controls.
    if (QApplication::focusWidget() != m_exit)
        return;
    if (m_tree->isEnabled() && m_tree->isVisible())
        m_tree->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void OrvConsole::releaseFocusHold()
{
    if (QApplication::focusWidget() == this && m_tree->isEnabled() && !m_navigation->isLocked() && isVisible())
        m_tree->setFocus(Qt::OtherFocusReason);
}

void OrvConsole::reject()
{
    // Escape, from anywhere in the console.
    if (deferLeaving(Leave::Hide))
        return;
    if (mayLeave(Leave::Hide, -1))
        DropShadowWidget::reject();
}

void OrvConsole::showItem(int id, bool load)
{
    hideSaveOutcome();
    hideLoadFailure();
    if (!page(PageRegistry::forItem(id)))
        id = PageRegistry::all().front().itemId; // an item no page knows, or a page not available
    m_currentId = id;
    startPageBusy();
    // The tree keeps the focus while it is locked for the load, so a screen reader stays on
    // the item chosen; a focus in the page that goes away goes to that item.
    QWidget* focus = QApplication::focusWidget();
    if (load && focus && m_current && m_current->isAncestorOf(focus))
        m_tree->setFocus(Qt::OtherFocusReason);
    m_navigation->setLocked(true);
    holdFocus();
    if (m_current) {
        m_current->setEnabled(false);
        m_current->hide();
    }
    m_current = page(PageRegistry::forItem(id));
    // The keyboard's cursor in the tree stays on the item of the page shown, however it
    // was chosen, so that Return there opens nothing else; the item is marked as chosen.
    const QModelIndex item = currentItemIndex();
    const QModelIndex cursor = m_tree->currentIndex();
    if (item.isValid() && (!cursor.isValid() || cursor.data(Qt::UserRole).toInt() != id))
        m_tree->selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
    else if (item.isValid() && !m_tree->selectionModel()->isSelected(item))
        m_tree->selectionModel()->select(item, QItemSelectionModel::ClearAndSelect);
    // A page is named after its item, for screen readers that name the pane they enter.
    if (item.isValid())
        m_current->setAccessibleName(item.data(Qt::DisplayRole).toString());
    // Until its record has loaded a page shows nothing worth saving: a Save from an
    // unloaded page would write an empty record over the recorder's settings.
    m_current->setEnabled(false);
    if (load)
        holdPaint();
    if (load && m_session->operationRunning())
        m_loadQueued = true; // the running operation would reset the state: load when it ends
    else if (load)
        requestLoad();
    m_current->show();
}

void OrvConsole::showSaveOutcome(PageKind kind, const QByteArray& before, const QByteArray& sent,
                                 const QByteArray& stored, bool runsOn)
{
    if (!m_saveOutcome) {
        m_saveOutcome = new StatusLine(this);
        m_saveOutcome->setObjectName(QStringLiteral("saveOutcome"));
        m_saveOutcome->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // A long line wraps within the strip instead of running under the buttons.
        m_saveOutcome->setWordWrap(true);
        m_outcomeDetails = new QPushButton(tr("Details"), this);
        m_outcomeDetails->setObjectName(QStringLiteral("outcomeDetails"));
        m_outcomeDetails->setAutoDefault(false);
        m_outcomeDetails->setStyleSheet(QStringLiteral(
            "QPushButton{ border:1px solid lightgray; background:white; padding:0 8px; }"
            "QPushButton:hover{ border:1px solid lightgreen; }QPushButton:pressed{ border:1px solid blue; }"
            "QPushButton:focus{ background-color:rgb(214, 232, 250); }"));
        m_outcomeDetails->hide();
        connect(m_outcomeDetails, &QPushButton::clicked, this, &OrvConsole::showOutcomeDetails);
        m_saveOutcomeTimer = new QTimer(this);
        m_saveOutcomeTimer->setSingleShot(true);
        connect(m_saveOutcomeTimer, &QTimer::timeout, this, &OrvConsole::hideSaveOutcome);
    }
    // What the recorder holds now against what was sent, setting by setting.
    QString text;
    QStringList lines;
    bool adapted = false;
    if (PageRegistry::tracksEdits(kind) && !FieldMerge::changed(sent, stored, FieldMerge::forPage(kind)).isEmpty()) {
        lines = SavedDifferences::describe(kind, before, sent, stored);
        if (lines.isEmpty())
            lines << tr("The recorder stored some values differently; the page shows what it holds.");
        text = lines.size() == 1 ? lines.first() : tr("%1 (and %2 more)").arg(lines.first()).arg(lines.size() - 1);
        adapted = true;
    } else {
        OrvDlg* page = pageFor(kind);
        const QString own = page ? page->savedText(sent, runsOn) : QString();
        text = !own.isEmpty() ? own : PageRegistry::save(kind) == PageSave::DiskCommand ? tr("Done") : tr("Saved");
        adapted = runsOn; // still under way: it stays until the next step
        lines << text;
    }
    m_outcomeText = lines.join(QLatin1Char('\n'));
    // A long outcome grows up over the page's empty foot; a white ground keeps it legible.
    m_saveOutcome->setStyleSheet(adapted ? QStringLiteral("background-color: white; color: rgb(176, 60, 0);")
                                         : QStringLiteral("background-color: transparent; color: rgb(0, 120, 40);"));
    m_saveOutcome->setToolTip(lines.size() > 1 ? m_outcomeText : QString());
    m_outcomeDetails->setVisible(lines.size() > 1);
    m_saveOutcome->setText(text);
    placeSaveOutcome();
    // Spoken whole: a screen reader hears every line, not only the first.
    m_saveOutcome->announce(text, m_outcomeText);
    m_outcomeDetails->raise();
    // A plain "Saved" goes after a while; a value the recorder changed stays until the next step.
    if (adapted)
        m_saveOutcomeTimer->stop();
    else
        m_saveOutcomeTimer->start(SavedShownMs);
}

void OrvConsole::placeSaveOutcome()
{
    QRect strip = SaveOutcomeGeometry;
    if (m_current) {
        // The strip under the page's separator line, right of the tree's frame.
        const QRect pageRect(m_current->mapTo(this, QPoint(0, 0)), m_current->size());
        int right = pageRect.right() - 10;
        for (QPushButton* b : {m_current->refreshButton(), m_current->saveButton(), m_current->controlButton()})
            if (b && !b->isHidden())
                right = std::min(right, b->mapTo(this, QPoint(0, 0)).x() - 10);
        strip = QRect(QPoint(pageRect.left() + 10, pageRect.bottom() - 34), QPoint(right, pageRect.bottom() - 1));
    }
    if (m_outcomeDetails && m_outcomeDetails->isVisibleTo(this)) {
        const QSize hint = m_outcomeDetails->sizeHint();
        const int h = std::min(strip.height(), 23);
        m_outcomeDetails->setGeometry(strip.right() - hint.width() + 1, strip.top() + (strip.height() - h) / 2,
                                      hint.width(), h);
        strip.setRight(strip.right() - hint.width() - 8);
    }
    // Wrapped whole: a text taller than the strip takes the room above it, which every page
    // leaves empty at its foot.
    const int needed = m_saveOutcome->heightForWidth(strip.width());
    if (needed > strip.height())
        strip.setTop(strip.bottom() + 1 - std::min(needed, SaveOutcomeMaxHeight));
    m_saveOutcome->setGeometry(strip);
}

void OrvConsole::showOutcomeDetails()
{
    if (m_outcomeText.isEmpty())
        return;
    QPointer<OrvConsole> alive(this);
    KvMessageBox::ShowMessage(this, tr("Information"), m_outcomeText, ButtonOk);
    if (alive && m_outcomeDetails->isVisible())
        m_outcomeDetails->setFocus(Qt::OtherFocusReason);
}

void OrvConsole::hideSaveOutcome()
{
    if (m_saveOutcome)
        m_saveOutcome->hide();
    if (m_outcomeDetails) {
        // The focus on the button goes on to the page rather than nowhere.
        if (m_outcomeDetails->hasFocus() && m_current)
            m_current->setFocus(Qt::OtherFocusReason);
        m_outcomeDetails->hide();
    }
}

void OrvConsole::lockForOperation()
{
    hideSaveOutcome();
    // A click during a refresh or save (a day's settings, another channel) would work on a
    // record about to be replaced: the page and the tree wait for the outcome, as for a load.
    m_pageWasEnabled = m_current && m_current->isEnabled();
    QWidget* focus = QApplication::focusWidget();
    m_focusBefore = (focus && isAncestorOf(focus)) ? focus : nullptr;
    m_navigation->setLocked(true);
    // The page's controls are disabled; the focus waits on the page's item, not wherever
    // Qt would send it.
    if (focus && m_current && m_current->isAncestorOf(focus))
        m_tree->setFocus(Qt::OtherFocusReason);
    if (m_current)
        m_current->setEnabled(false);
    holdFocus();
}

void OrvConsole::unlockAfterOperation(bool pageToo)
{
    m_navigation->setLocked(false);
    m_tree->setEnabled(true);
    if (pageToo && m_current)
        m_current->setEnabled(true);
    // Disabling took the focus away; a keyboard user goes on from where they were.
    if (m_focusBefore && m_focusBefore->isEnabled() && m_focusBefore->isVisible())
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    m_focusBefore = nullptr;
    // Back on the item that opened the page: said as the item, not as the whole tree.
    if (m_tree->hasFocus())
        m_navigation->announceCurrentItem();
    m_pageWasEnabled = false;
    releaseFocusHold();
}

void OrvConsole::requestLoad()
{
    m_pageWasEnabled = false;
    m_session->request(StateLoad, requestForCurrentPage());
}

std::unique_ptr<PageRequest> OrvConsole::requestForCurrentPage() const
{
    // The request names its page, so a tree click before the worker's tick cannot turn it
    // into an operation on another page.
    auto request = std::make_unique<PageRequest>();
    request->kind = PageRegistry::forItem(m_currentId.load());
    request->page = m_current;
    return request;
}

bool OrvConsole::busyRunning() const
{
    return m_movie && m_movie->state() == QMovie::Running;
}

void OrvConsole::startBusy(int pollMs, const QString& what)
{
    m_movie->start();
    m_busy->show();
    m_busy->raise();
    showBusyText(what);
    m_poll->start(pollMs);
}

void OrvConsole::showBusyText(const QString& what)
{
    m_busyText->announce(what);
}

void OrvConsole::stopBusy()
{
    m_movie->stop();
    m_busy->hide();
    m_busyText->hide();
    m_poll->stop();
}

QString OrvConsole::loggingInText()
{
    return tr("Logging in\u2026");
}

void OrvConsole::showLoginFailure(int code, const QString& message)
{
    if (!m_loginFailure) {
        m_loginFailure = new QLabel(this);
        m_loginFailure->setObjectName(QStringLiteral("loginFailure"));
        m_loginFailure->setAlignment(Qt::AlignCenter);
        m_loginFailure->setWordWrap(true);
        m_loginFailure->setMargin(40);
        m_loginFailure->setStyleSheet(QStringLiteral("background-color: white; color: black;"));
        m_grid->addWidget(m_loginFailure, 0, 1);
    }
    const QString text = message + QStringLiteral("\n\n") + loginAdvice(code);
    m_loginFailure->setText(text);
    m_loginFailure->setAccessibleName(text);
    showInPagePlace(m_loginFailure);
}

void OrvConsole::hideLoginFailure()
{
    givePagePlaceBack(m_loginFailure);
}

void OrvConsole::showInPagePlace(QWidget* notice)
{
    if (m_current)
        m_current->hide();
    notice->show();
    notice->raise();
}

void OrvConsole::givePagePlaceBack(QWidget* notice)
{
    if (!notice || notice->isHidden())
        return;
    notice->hide();
    if (m_current)
        m_current->show();
}

void OrvConsole::showLoadFailure(const QString& reason)
{
    if (!m_loadFailure) {
        m_loadFailure = new PageNotice(tr("Retry"), this);
        m_loadFailure->setObjectName(QStringLiteral("loadFailure"));
        m_grid->addWidget(m_loadFailure, 0, 1);
        connect(m_loadFailure, &PageNotice::actionChosen, this, &OrvConsole::retryLoad);
    }
    m_loadFailure->setMessage(reason);
    // The page stays disabled beneath, out of the keyboard's way.
    showInPagePlace(m_loadFailure);
}

void OrvConsole::hideLoadFailure()
{
    givePagePlaceBack(m_loadFailure);
}

void OrvConsole::retryLoad()
{
    if (!m_session->acceptsRequest())
        return;
    // The Retry button goes: the keyboard waits on the page's item in the tree, locked
    // while the page loads.
    QWidget* focus = QApplication::focusWidget();
    if (focus && m_loadFailure->isAncestorOf(focus))
        m_tree->setFocus(Qt::OtherFocusReason);
    hideLoadFailure();
    m_focusBefore = m_tree;
    m_navigation->setLocked(true);
    if (!m_session->connected()) {
        // Nothing can be read over a lost connection: log in again, which then loads the page.
        startBusy(LoginPollMs, loggingInText());
        m_session->reconnect();
        return;
    }
    startPageBusy();
    requestLoad();
}

void OrvConsole::startPageBusy()
{
    if (!busyRunning())
        startBusy(OperationPollMs, tr("Reading\u2026"));
}

void OrvConsole::show_state()
{
    m_movie->start();
    m_busy->show();
}

void OrvConsole::get_config()
{
    // One operation at a time: a second request would be lost when the first ends.
    if (!m_session->acceptsRequest())
        return;
    std::unique_ptr<PageRequest> request = requestForCurrentPage();
    lockForOperation();
    startBusy(OperationPollMs, tr("Reading\u2026"));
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
        if (m_current && size > 0) {
            disk = QByteArray(size, '\0');
            diskResult = m_current->GetConfig(disk.data(), size);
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
    } else if (m_current && size > 0 && save == PageSave::Record) {
        request->record = QByteArray(size, '\0');
        // The page may refuse with a box of its own, whose event loop lets the host run.
        QPointer<OrvConsole> alive(this);
        request->getConfigResult = m_current->GetConfig(request->record.data(), size);
        if (!alive)
            return;
        if (request->getConfigResult == OrvDlg::RefusedExplained)
            return; // told already; nothing to send
        if (request->getConfigResult == 1 && PageRegistry::tracksEdits(kind)) {
            const QByteArray sending = toSend(kind, request->record);
            if (!sending.isEmpty()) {
                request->before = m_held.value(int(kind));
                request->record = sending;
            }
            m_sending = request->record;
            m_sendingKind = kind;
        }
    }
    lockForOperation();
    m_saveRunning = save != PageSave::None;
    const QString doing = m_current && save != PageSave::None ? m_current->savingText(request->record) : QString();
    startBusy(OperationPollMs, save == PageSave::None ? tr("Reading\u2026") : !doing.isEmpty() ? doing : tr("Saving\u2026"));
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
    if (!busyRunning() || !m_session->clientAvailable())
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
        stopBusy();
        startBusy(LoginPollMs, tr("Reading\u2026"));
        requestLoad();
        return;
    case ConsoleSession::LoginPoll::Failed: {
        stopBusy();
        // Nothing is left to choose: only the exit button is of use now.
        m_navigation->setLocked(false);
        m_tree->setEnabled(false);
        // Nothing more happens in this window: say so where the page would be, and what to do.
        const int code = m_session->loginCode();
        QPointer<OrvConsole> alive(this);
        showError(message);
        if (alive)
            showLoginFailure(code, message);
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
    m_saveRunning = false;
    releasePaint();
    stopBusy();
    if (m_pageBuilds == PageBuilds::NotYet)
        m_pageBuilds = PageBuilds::AfterNextPaint; // the first page's outcome is about to be painted
    else if (m_pageBuilds == PageBuilds::Building)
        scheduleNextPage();
    const PageKind sentKind = m_sendingKind;
    const QByteArray sent = m_sending;
    m_sendingKind = PageKind::None;
    m_sending.clear();
    const auto handOver = [this](PageRequest& done) {
        OrvDlg* page = pageFor(done.kind);
        if (page)
            page->SetConfig(done.record.data(), done.record.size());
        m_held[int(done.kind)] = done.record;
        rememberShown(done.kind);
    };
    if (result == 0) {
        if (finished)
            handOver(*finished);
        const bool readBack = finished && !finished->sent.isEmpty();
        if (readBack) {
            showSaveOutcome(finished->kind, finished->before, finished->sent, finished->record, finished->runsOn);
        } else if (sentKind != PageKind::None) {
            m_shown[int(sentKind)] = sent; // what was saved is what the page now has
            m_held[int(sentKind)] = sent;
        }
        if (m_leave != Leave::None && !m_loadQueued) {
            unlockAfterOperation(true);
            finishLeaving();
            return;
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
        unlockAfterOperation(true);
        return;
    }
    const bool queued = m_loadQueued;
    m_loadQueued = false;
    m_leave = Leave::None; // a failed save keeps the user where the edits are
    // A failed load leaves its page disabled, and the page area says why and offers the way
    // out; the box says it once for the whole operation.
    const bool pageLeftUnloaded = finished && finished->readFailed && !queued && !m_pageWasEnabled
                                  && pageFor(finished->kind) == m_current;
    if (pageLeftUnloaded)
        showLoadFailure(loadFailure(finished->libraryError, finished->connected));
    QString failure = result == NothingToSave ? tr("Please select operate param!") : tr("Operate Failed!");
    if (finished && finished->partlyApplied) {
        // The edits the recorder did not take are lost with the page's old record: say so.
        handOver(*finished);
        m_pageWasEnabled = true;
        failure += QStringLiteral("\n\n")
            + tr("Part of the save was applied. The page now shows what the recorder holds.");
    }
    if (!showError(failure))
        return;
    if (queued && m_session->hasWorker()) {
        startPageBusy();
        requestLoad();
        return;
    }
    // A failed refresh or save gives the page back as it was.
    unlockAfterOperation(m_pageWasEnabled);
    // The keyboard goes to the way out, whose description says what happened.
    if (pageLeftUnloaded && m_loadFailure->isVisible())
        m_loadFailure->actionButton()->setFocus(Qt::OtherFocusReason);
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

