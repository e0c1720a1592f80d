// The console's unsaved-edits guard: what each page was given and showed, what a Save of it
// sends, and the way out of a page with edits (the question, a save on the way out, and a
// leaving asked for while a save runs).
#ifndef UNSAVEDEDITSGUARD_H
#define UNSAVEDEDITSGUARD_H

#include "records/PageRegistry.h"

#include <QByteArray>
#include <QHash>
#include <functional>

class ConsoleSession;
class OperationFeedback;
class OrvDlg;
class PageHost;
class QWidget;
struct PageRequest;

class UnsavedEditsGuard
{
public:
    enum class Leave { None, Item, Hide, Close };
    struct Actions {
        std::function<int()> currentItem;
        std::function<void()> save; // the console's save_config
        // Goes on with ACTION (to ITEM for Leave::Item); ASK when it is to ask again first.
        std::function<void(Leave action, int item, bool ask)> leave;
        // True while a box is open or the tree is locked: a deferred leaving waits.
        std::function<bool()> waiting;
    };
    UnsavedEditsGuard(QWidget* window, ConsoleSession* session, PageHost* host, OperationFeedback* feedback,
                      Actions actions);

    // A page was given RECORD, as the recorder holds it.
    void pageGot(PageKind kind, const QByteArray& record);
    // An operation's record DONE goes to its page, if built, and is remembered.
    void handOver(PageRequest& done);
    // Fills REQUEST with what a Save of PAGE sends; false when there is nothing to send (the
    // page refused and said why) or the window went while the page's box was open.
    bool collectSave(OrvDlg* page, PageRequest& request);
    // A save that was not read back: what was sent is what the page and the recorder have.
    void savedAsSent(PageKind kind, const QByteArray& sent);
    // The record of the save under way, forgotten as it is taken.
    QByteArray takeSending(PageKind* kind);
    // The operation under way is a save or a disk command.
    void setSaveRunning(bool running) { m_saveRunning = running; }

    bool hasUnsavedEdits() const;
    // True to go on at once; otherwise the user stays, or a save runs and the leaving
    // follows its success.
    bool mayLeave(Leave action, int item);
    // A save asked for on the way out is under way or has just succeeded.
    bool leaving() const { return m_leave != Leave::None; }
    // A failed save keeps the user where the edits are.
    void stayAfterFailure() { m_leave = Leave::None; }
    void finishLeaving();
    // Escape or the close button while the recorder is still answering: true when the
    // leaving waits for the outcome (and then asks as usual).
    bool deferLeaving(Leave action);

private:
    // Unsaved edits: a page has them when what its GetConfig collects differs from what it
    // collected when its record was last shown or saved.
    QByteArray collect(OrvDlg* page, PageKind kind) const;
    // What a Save of the page would send: the record the recorder holds with the settings the
    // user changed since it was shown; COLLECTED as the page's GetConfig gave it. Empty
    // while the page has no record of the recorder's.
    QByteArray toSend(PageKind kind, const QByteArray& collected) const;
    void rememberShown(PageKind kind);
    // For a save of KIND whose GetConfig gave REQUEST's record: sends the recorder's record
    // with only the user's changes, and remembers what is sent.
    void prepareSave(PageKind kind, PageRequest& request);
    void leaveWhenIdle();

    QWidget* m_window;
    ConsoleSession* m_session;
    PageHost* m_host;
    OperationFeedback* m_feedback;
    Actions m_actions;
    QHash<int, QByteArray> m_shown;   // by page kind: what GetConfig collected when last shown
    QHash<int, QByteArray> m_held;    // by page kind: the record the page last got, as the recorder holds it
    QByteArray m_sending;             // the record of the save under way
    PageKind m_sendingKind = PageKind::None;
    Leave m_leave = Leave::None;      // what the save under way was asked for on the way out
    Leave m_leaveWhenDone = Leave::None; // Escape or close asked for during a save
    bool m_saveRunning = false;
    int m_leaveItem = -1;
};

#endif
