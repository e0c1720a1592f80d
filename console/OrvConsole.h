#ifndef ORVCONSOLE_H
#define ORVCONSOLE_H

#include "console/ConsoleRules.h"
#include "console/ConsoleSession.h"
#include "console/PageRequest.h"
#include "console/UnsavedEditsGuard.h"
#include "records/PageRegistry.h"
#include "tree/NavigationTree.h"
#include "widgets/DropShadowWidget.h"

#include <QModelIndex>
#include <atomic>
#include <memory>
#include <thread>

class ConsoleNavigation;
class OperationFeedback;
class OperationLock;
class OrvDlg;
class PageHost;
class PushButton;
class QGridLayout;
class QLabel;
class QTreeView;

// The "Remote Config" window: navigation tree, the pages, the busy indicator and the message
// boxes. Its conversation with the recorder is a ConsoleSession, which its slots drive; the
// pages are a PageHost's, what it says about operations an OperationFeedback's, and the way
// out of a page with edits an UnsavedEditsGuard's.
class OrvConsole : public DropShadowWidget
{
    Q_OBJECT
public:
    OrvConsole(char* address, int port, char* user, char* password, QWidget* parent);
    ~OrvConsole() override;

    // True after the exit button ended the device session.
    bool sessionEnded() const { return m_session->ended(); }
    // True from the exit button until the device session has been released.
    bool sessionClosing() const { return m_session->closing(); }
    // Starts a new device session with the parameters the console was built with.
    void restartSession();
    // Keeps the host's events flowing until no console is still releasing its session, so
    // that a new session never overlaps the end of the previous one.
    static void waitForClosingSessions();

    int operationState() const { return m_session->state(); }
    // True while a load, refresh or save has not been reported back yet.
    bool operationRunning() const { return m_session->operationRunning(); }
    int currentItemId() const { return m_currentId.load(); }
    OrvDlg* currentPage() const;
    QTreeView* tree() const { return m_tree; }
    // True while the tree takes no choice: the login or a page load is under way.
    bool treeLocked() const { return m_navigation->isLocked(); }
    // Builds every page now; otherwise the pages not shown first are built once the first
    // page's outcome is on screen, a slice an idle moment, or when chosen.
    void buildAllPages();

Q_SIGNALS:
    // The closing session has logged out and the device library is released.
    void sessionReleased();

protected:
    void paintEvent(QPaintEvent* event) override;
    // Only the exit button and Escape close the console: Return and Enter act on the
    // focused push button alone, never on the dialog's default button.
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    // Escape: asks first when the page has unsaved edits.
    void reject() override;

private Q_SLOTS:
    void close_dlg();
    void update_scroll_area(QModelIndex i);
    void tree_view_click(QModelIndex i);
    void show_state();
    void timer_movie();
    void timer_operate();
    void save_config();
    void get_config();

private:
    using Leave = UnsavedEditsGuard::Leave;
    // What starts before the window is made, so that it runs beside the making: the session
    // with its login, and the reading of the window's pictures.
    struct EarlyStart {
        ConsoleSession* session = nullptr;
        std::thread imageFormats;
    };
    OrvConsole(EarlyStart early, QWidget* parent);
    static EarlyStart startEarly(char* address, int port, char* user, char* password);
    void retryLoad();
    void startPageBusy();
    void requestLoad();
    // Goes on with a leaving the unsaved-edits guard let through: to ITEM's page, hidden
    // (asking first when ASK) or closed.
    void leave(Leave action, int item, bool ask);
    std::unique_ptr<PageRequest> requestForCurrentPage() const;
    // Makes item ID's page (or the fallback's) the current one, disabled until its record
    // has loaded; LOAD asks for that record.
    void showItem(int id, bool load);
    void pollLogin();
    void pollOperation();
    // Shows a message box; false when the console was destroyed while it was open, and
    // then the caller must not touch the console again.
    bool showError(const QString& text);

    // Window
    PushButton* m_exit = nullptr;
    QLabel* m_title = nullptr;
    QGridLayout* m_grid = nullptr;

    // Navigation
    std::unique_ptr<ConsoleNavigation> m_nav;
    QTreeView* m_tree = nullptr;
    NavigationTree* m_navigation = nullptr; // the same tree
    std::unique_ptr<PageHost> m_host;        // the pages and the current one
    std::atomic<int> m_currentId{-1};

    // Operations
    std::unique_ptr<OperationFeedback> m_feedback; // busy indicator, outcomes, notices
    std::unique_ptr<OperationLock> m_lock;         // tree and page during an operation
    std::unique_ptr<UnsavedEditsGuard> m_guard;    // unsaved edits and the way out
    ConsoleSession* m_session = nullptr;

    // User-interface thread only.
    bool m_loadQueued = false;       // the page was switched during an operation
    bool m_inMessage = false;        // a message box is open inside the poll
    bool m_pollMissed = false;       // a poll was skipped while the box was open
};

#endif
