#include "console/UnsavedEditsGuard.h"

#include "console/ConsoleSession.h"
#include "console/OperationFeedback.h"
#include "console/OrvConsole.h"
#include "console/PageHost.h"
#include "console/PageRequest.h"
#include "pages/OrvDlg.h"
#include "records/FieldMerge.h"
#include "widgets/KvMessageBox.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

UnsavedEditsGuard::UnsavedEditsGuard(QWidget* window, ConsoleSession* session, PageHost* host,
                                     OperationFeedback* feedback, Actions actions)
    : m_window(window), m_session(session), m_host(host), m_feedback(feedback), m_actions(std::move(actions))
{
}

void UnsavedEditsGuard::pageGot(PageKind kind, const QByteArray& record)
{
    m_held[int(kind)] = record;
    rememberShown(kind);
}

void UnsavedEditsGuard::savedAsSent(PageKind kind, const QByteArray& sent)
{
    m_shown[int(kind)] = sent; // what was saved is what the page now has
    m_held[int(kind)] = sent;
}

void UnsavedEditsGuard::handOver(PageRequest& done)
{
    OrvDlg* page = m_host->pageFor(done.kind);
    if (page)
        page->SetConfig(done.record.data(), done.record.size());
    pageGot(done.kind, done.record);
}

bool UnsavedEditsGuard::collectSave(OrvDlg* page, PageRequest& request)
{
    const int size = PageRegistry::recordSize(request.kind);
    request.record = QByteArray(size, '\0');
    // The page may refuse with a box of its own, whose event loop lets the host run.
    QPointer<QWidget> alive(m_window);
    request.getConfigResult = page->GetConfig(request.record.data(), size);
    if (!alive)
        return false;
    if (request.getConfigResult == OrvDlg::RefusedExplained)
        return false; // told already; nothing to send
    if (request.getConfigResult == 1 && PageRegistry::tracksEdits(request.kind))
        prepareSave(request.kind, request);
    return true;
}

void UnsavedEditsGuard::prepareSave(PageKind kind, PageRequest& request)
{
    const QByteArray sending = toSend(kind, request.record);
    if (!sending.isEmpty()) {
        request.before = m_held.value(int(kind));
        request.record = sending;
    }
    m_sending = request.record;
    m_sendingKind = kind;
}

QByteArray UnsavedEditsGuard::takeSending(PageKind* kind)
{
    *kind = m_sendingKind;
    const QByteArray sent = m_sending;
    m_sendingKind = PageKind::None;
    m_sending.clear();
    return sent;
}

QByteArray UnsavedEditsGuard::collect(OrvDlg* page, PageKind kind) const
{
    const int size = PageRegistry::recordSize(kind);
    QByteArray out(size, '\0');
    return page && size > 0 && page->collectQuietly(out.data(), size) == 1 ? out : QByteArray();
}

void UnsavedEditsGuard::rememberShown(PageKind kind)
{
    OrvDlg* page = m_host->pageFor(kind);
    if (!page || !PageRegistry::tracksEdits(kind))
        return;
    // A page may finish showing its record through queued calls of its own.
    QCoreApplication::sendPostedEvents(page, QEvent::MetaCall);
    m_shown[int(kind)] = collect(page, kind);
}

QByteArray UnsavedEditsGuard::toSend(PageKind kind, const QByteArray& collected) const
{
    const QByteArray held = m_held.value(int(kind));
    const QByteArray shown = m_shown.value(int(kind));
    const int size = PageRegistry::recordSize(kind);
    if (held.size() != size || shown.size() != size || collected.size() != size)
        return QByteArray();
    return FieldMerge::apply(held, shown, collected, FieldMerge::forPage(kind));
}

bool UnsavedEditsGuard::hasUnsavedEdits() const
{
    const PageKind kind = PageRegistry::forItem(m_actions.currentItem());
    if (!PageRegistry::tracksEdits(kind) || !m_host->current() || !m_host->current()->isEnabled())
        return false;
    const auto shown = m_shown.constFind(int(kind));
    if (shown == m_shown.constEnd() || shown->isEmpty())
        return false;
    const QByteArray collected = collect(m_host->current(), kind);
    // An edit is a setting the user changed to something the recorder does not hold; a
    // value the page only shows differently is none.
    const QByteArray sending = toSend(kind, collected);
    if (!sending.isEmpty())
        return sending != m_held.value(int(kind));
    return collected != *shown;
}

bool UnsavedEditsGuard::mayLeave(Leave action, int item)
{
    if (m_leave != Leave::None)
        return false; // already saving on the way out
    if (!hasUnsavedEdits())
        return true;
    QPointer<QWidget> alive(m_window);
    const int answer = KvMessageBox::ShowMessage(
        m_window, OrvConsole::tr("Warning"),
        OrvConsole::tr("The changes on this page have not been saved. Save them now?"),
        KvMessageBox::Save | KvMessageBox::Discard | KvMessageBox::Cancel, KvMessageBox::Save);
    if (!alive)
        return false;
    if (answer == KvMessageBox::Discard)
        return true;
    if (answer == KvMessageBox::Save) {
        // Leaving follows the save's success; a failed save keeps the user on the page.
        m_leave = action;
        m_leaveItem = item;
        m_actions.save();
        if (!m_session->operationRunning())
            m_leave = Leave::None;
    }
    return false; // Cancel, Escape, or a save under way
}

void UnsavedEditsGuard::finishLeaving()
{
    const Leave action = m_leave;
    m_leave = Leave::None;
    if (action != Leave::None)
        m_actions.leave(action, m_leaveItem, false);
}

bool UnsavedEditsGuard::deferLeaving(Leave action)
{
    // A save on the way out already leaves when it has succeeded. A load or a refresh has
    // nothing to lose: the console goes at once and the call ends behind it.
    if (!m_saveRunning || !m_session->operationRunning() || m_leave != Leave::None || m_session->loggingIn())
        return false;
    const bool first = m_leaveWhenDone == Leave::None;
    // Closing outranks hiding.
    if (m_leaveWhenDone != Leave::Close)
        m_leaveWhenDone = action;
    m_feedback->showBusyText(OrvConsole::tr("Waiting for the recorder's answer, then closing\u2026"));
    if (first)
        leaveWhenIdle();
    return true;
}

void UnsavedEditsGuard::leaveWhenIdle()
{
    // Once the outcome has been shown and the page given back, the leaving runs as if asked
    // for now: with unsaved edits it asks first.
    QTimer::singleShot(100, m_window, [this] {
        if (m_leaveWhenDone == Leave::None || m_session->closing())
            return;
        if (m_session->operationRunning() || m_actions.waiting()) {
            leaveWhenIdle();
            return;
        }
        const Leave action = m_leaveWhenDone;
        m_leaveWhenDone = Leave::None;
        m_actions.leave(action, -1, true);
    });
}
