#ifndef ORVCONSOLE_H
#define ORVCONSOLE_H

#include "console/ConsoleRules.h"
#include "console/PageRequest.h"
#include "records/PageRegistry.h"
#include "widgets/DropShadowWidget.h"

#include <QByteArray>
#include <QHash>
#include <QModelIndex>
#include <QPointer>
#include <atomic>
#include <memory>
#include <thread>

class ConsoleSession;
class ItemDelegate;
class NavigationTree;
class OrvDlg;
class PageNotice;
class PushButton;
class QGridLayout;
class QLabel;
class QMovie;
class QPushButton;
class StatusLine;
class QTimer;
class QTreeView;
class TreeModel;

// The "Remote Config" window: navigation tree, the pages, the busy indicator and the message
// boxes. Its conversation with the recorder is a ConsoleSession, which its slots drive.
class OrvConsole : public DropShadowWidget
{
    Q_OBJECT
public:
    OrvConsole(char* address, int port, char* user, char* password, QWidget* parent);
    ~OrvConsole() override;

    // True after the exit button ended the device session.
    bool sessionEnded() const;
    // True from the exit button until the device session has been released.
    bool sessionClosing() const;
    // Starts a new device session with the parameters the console was built with.
    void restartSession();
    // Keeps the host's events flowing until no console is still releasing its session, so
    // that a new session never overlaps the end of the previous one.
    static void waitForClosingSessions();

    int operationState() const;
    // True while a load, refresh or save has not been reported back yet.
    bool operationRunning() const;
    int currentItemId() const { return m_currentId.load(); }
    OrvDlg* currentPage() const { return m_current; }
    QTreeView* tree() const { return m_tree; }
    // True while the tree takes no choice: the login or a page load is under way.
    bool treeLocked() const;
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
    // What starts before the window is made, so that it runs beside the making: the session
    // with its login, and the reading of the window's pictures.
    struct EarlyStart {
        ConsoleSession* session = nullptr;
        std::thread imageFormats;
    };
    OrvConsole(EarlyStart early, QWidget* parent);
    static EarlyStart startEarly(char* address, int port, char* user, char* password);
    void setUpBusyIndicator();
    void stopBusyForClose();
    void startBusy(int pollMs, const QString& what);
    void showBusyText(const QString& what);
    static QString loggingInText();
    // After a final login failure: the page area says what happened and what to do.
    void showLoginFailure(int code, const QString& message);
    void hideLoginFailure();
    // A notice in the page's place, and the page back in its own.
    void showInPagePlace(QWidget* notice);
    void givePagePlaceBack(QWidget* notice);
    // After a failed load: the page area says why, and its Retry button loads the page again.
    void showLoadFailure(const QString& reason);
    void hideLoadFailure();
    void retryLoad();
    void stopBusy();
    void startPageBusy();
    bool busyRunning() const;
    void requestLoad();
    // Unsaved edits: a page has them when what its GetConfig collects differs from what it
    // collected when its record was last shown or saved.
    enum class Leave { None, Item, Hide, Close };
    QByteArray collect(OrvDlg* page, PageKind kind) const;
    // What a Save of the page would send: the record the recorder holds with the settings the
    // user changed since it was shown; COLLECTED as the page's GetConfig gave it. Empty
    // while the page has no record of the recorder's.
    QByteArray toSend(PageKind kind, const QByteArray& collected) const;
    void rememberShown(PageKind kind);
    bool hasUnsavedEdits() const;
    // True to go on at once; otherwise the user stays, or a save runs and the leaving
    // follows its success.
    bool mayLeave(Leave action, int item);
    void finishLeaving();
    // The tree's item of the current item ID.
    QModelIndex currentItemIndex() const;
    void selectCurrentItem();
    // After a save read back: "Saved" or the page's own words (RUNSON: the recorder goes on
    // with the work), or which settings the recorder stored differently.
    void showSaveOutcome(PageKind kind, const QByteArray& before, const QByteArray& sent, const QByteArray& stored,
                         bool runsOn);
    void hideSaveOutcome();
    // Along the page's button strip, from the tree's edge to the page's first button.
    void placeSaveOutcome();
    void showOutcomeDetails();
    // While the page is disabled the keyboard focus could fall to the title bar's close
    // button, where Return or Space would end the session: it goes to the tree instead.
    void holdFocus();
    void releaseFocusHold();
    // Escape or the close button while the recorder is still answering: true when the
    // leaving waits for the outcome (and then asks as usual).
    bool deferLeaving(Leave action);
    void leaveWhenIdle();
    void lockForOperation();
    void unlockAfterOperation(bool pageToo);
    std::unique_ptr<PageRequest> requestForCurrentPage() const;
    // The page of KIND, built now if it was not yet; null for no page.
    OrvDlg* page(PageKind kind);
    // The page of KIND if it was built.
    OrvDlg* pageFor(PageKind kind) const;
    void scheduleNextPage();
    void buildNextPage();
    // Widens the pages' column to what a page needs, for every page alike.
    void fitPageColumn(OrvDlg* page);
    // A page switch holds the window's repaint until its record is shown, for a few
    // milliseconds at most, so that a record from the cache is painted once.
    void holdPaint();
    void releasePaint();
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
    QTreeView* m_tree = nullptr;
    NavigationTree* m_navigation = nullptr; // the same tree
    ItemDelegate* m_delegate = nullptr;
    TreeModel* m_model = nullptr;
    OrvDlg* m_current = nullptr;
    OrvDlg* m_pages[PageRegistry::Count] = {}; // by page kind, each built when first needed
    std::atomic<int> m_currentId{-1};

    // Operations
    QMovie* m_movie = nullptr;
    QLabel* m_busy = nullptr;
    QTimer* m_poll = nullptr;
    StatusLine* m_busyText = nullptr;    // what the busy indicator waits for
    QLabel* m_loginFailure = nullptr;    // made at the first final login failure
    PageNotice* m_loadFailure = nullptr; // made at the first failed load
    StatusLine* m_saveOutcome = nullptr; // made at the first save
    QPushButton* m_outcomeDetails = nullptr; // opens the whole outcome when it has several lines
    QString m_outcomeText;                   // every line of the last outcome
    QTimer* m_saveOutcomeTimer = nullptr;

    ConsoleSession* m_session = nullptr;

    // User-interface thread only.
    bool m_loadQueued = false;       // the page was switched during an operation
    bool m_inMessage = false;        // a message box is open inside the poll
    bool m_pollMissed = false;       // a poll was skipped while the box was open
    // The pages not shown first: built once the first page's outcome has been painted.
    enum class PageBuilds { NotYet, AfterNextPaint, Building, Done };
    PageBuilds m_pageBuilds = PageBuilds::NotYet;
    QHash<int, QByteArray> m_shown;   // by page kind: what GetConfig collected when last shown
    QHash<int, QByteArray> m_held;    // by page kind: the record the page last got, as the recorder holds it
    QByteArray m_sending;             // the record of the save under way
    PageKind m_sendingKind = PageKind::None;
    Leave m_leave = Leave::None;      // what the save under way was asked for on the way out
    Leave m_leaveWhenDone = Leave::None; // Escape or close asked for during a save
    bool m_saveRunning = false;       // the operation under way is a save or a disk command
    int m_leaveItem = -1;
    bool m_pageWasEnabled = false;   // the page was usable before the refresh or save
    QPointer<QWidget> m_focusBefore; // where the focus was before the operation took it
    bool m_paintHeld = false;
    bool m_paintDeferred = false;    // an update request came while the paint was held
};

#endif
