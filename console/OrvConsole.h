#ifndef ORVCONSOLE_H
#define ORVCONSOLE_H

#include "client/SecretText.h"
#include "console/ConsoleRules.h"
#include "console/PageRequest.h"
#include "widgets/DropShadowWidget.h"

#include <QByteArray>
#include <QModelIndex>
#include <atomic>
#include <memory>
#include <mutex>

class ItemDelegate;
class OrvDlg;
class PushButton;
class QGridLayout;
class QLabel;
class QMovie;
class QThread;
class QTimer;
class QTreeView;
class TreeModel;

// The "Remote Config" window: navigation tree, the pages, and the worker thread that
// carries every conversation with the recorder.
class OrvConsole : public DropShadowWidget
{
    Q_OBJECT
public:
    OrvConsole(char* address, int port, char* user, char* password, QWidget* parent);
    ~OrvConsole() override;

    // True after the exit button ended the device session.
    bool sessionEnded() const { return m_sessionEnded; }
    // True from the exit button until the device session has been released.
    bool sessionClosing() const { return m_closing.load(); }
    // Starts a new device session with the parameters the console was built with.
    void restartSession();
    // Keeps the host's events flowing until no console is still releasing its session, so
    // that a new session never overlaps the end of the previous one.
    static void waitForClosingSessions();

    int operationState() const { return m_state.load(); }
    // True while a load, refresh or save has not been reported back yet.
    bool operationRunning() const { return m_operationRunning; }
    int currentItemId() const { return m_currentId.load(); }
    OrvDlg* currentPage() const { return m_current; }
    QTreeView* tree() const { return m_tree; }

Q_SIGNALS:
    // The closing session has logged out and the device library is released.
    void sessionReleased();

protected:
    void paintEvent(QPaintEvent* event) override;
    // Only the exit button and Escape close the console: Return and Enter act on the
    // focused push button alone, never on the dialog's default button.
    void keyPressEvent(QKeyEvent* event) override;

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
    void setUpClient();
    void setUpBusyIndicator();
    void setUpWorker();
    void teardown();
    void beginTeardown();
    void finishTeardown();
    bool waitForRelease();
    void wakeWorker();
    void wakePoll();
    void startBusy(int pollMs);
    void stopBusy();
    void startPageBusy();
    bool busyRunning() const;
    void requestLoad();
    std::unique_ptr<PageRequest> requestForCurrentPage() const;
    OrvDlg* pageFor(ConsoleRules::PageKind kind) const;
    void pollLogin();
    void pollOperation();
    // Shows a message box; false when the console was destroyed while it was open, and
    // then the caller must not touch the console again.
    bool showError(const QString& text);
    void workerLogin();
    void workerPageOperation(int state);
    std::unique_ptr<PageRequest> takePending();
    void putPending(std::unique_ptr<PageRequest> request);
    std::unique_ptr<PageRequest> takeFinished();
    void putFinished(std::unique_ptr<PageRequest> request);

    // Window
    PushButton* m_exit = nullptr;
    QLabel* m_title = nullptr;
    QGridLayout* m_grid = nullptr;

    // Navigation
    QTreeView* m_tree = nullptr;
    ItemDelegate* m_delegate = nullptr;
    TreeModel* m_model = nullptr;
    OrvDlg* m_current = nullptr;
    OrvDlg* m_versionPage = nullptr;
    OrvDlg* m_tcpIpPage = nullptr;
    OrvDlg* m_encodePage = nullptr;
    OrvDlg* m_recordPlanPage = nullptr;
    OrvDlg* m_storagePage = nullptr;
    std::atomic<int> m_state{ConsoleRules::StateIdle};
    std::atomic<int> m_currentId{-1};
    // Set by the exit button until the session is released; the worker starts no new call.
    std::atomic<bool> m_closing{false};

    // Operations
    QMovie* m_movie = nullptr;
    QLabel* m_busy = nullptr;
    QTimer* m_poll = nullptr;
    QTimer* m_workerTimer = nullptr;
    QThread* m_worker = nullptr;

    // Hand-over slots: the mutex guards only the pointer swaps, never a device call.
    std::mutex m_handoff;
    std::unique_ptr<PageRequest> m_pending;
    std::unique_ptr<PageRequest> m_finished;

    // User-interface thread only.
    bool m_operationRunning = false; // a load, refresh or save is under way
    bool m_loadQueued = false;       // the page was switched during an operation
    bool m_inMessage = false;        // a message box is open inside the poll
    bool m_pollMissed = false;       // a poll was skipped while the box was open
    bool m_sessionEnded = false;

    // Kept so that a console closed by its exit button can log in again.
    QByteArray m_address;
    int m_port = 0;
    QByteArray m_user;
    bool m_userWasNull = false;
    // The one copy of the password outside the device client; no implicitly shared copy of
    // it is ever made.
    SecretText m_password;
};

#endif
