// What the console says about its operations: the busy indicator with the words of what it
// waits for, a Save's outcome along the page's button strip, and the notices that take the
// page's place after a final login failure or a failed load.
#ifndef OPERATIONFEEDBACK_H
#define OPERATIONFEEDBACK_H

#include "records/PageRegistry.h"

#include <QString>
#include <functional>

class OrvDlg;
class PageHost;
class PageNotice;
class QByteArray;
struct PageRequest;
class QGridLayout;
class QLabel;
class QMovie;
class QPushButton;
class QTimer;
class QWidget;
class StatusLine;

class OperationFeedback
{
public:
    // Its widgets are WINDOW's, the notices in GRID's page cell in place of HOST's page;
    // RETRY runs when a failed load's Retry button is chosen.
    OperationFeedback(QWidget* window, QGridLayout* grid, PageHost* host, std::function<void()> retry);
    ~OperationFeedback();
    OperationFeedback(const OperationFeedback&) = delete;
    OperationFeedback& operator=(const OperationFeedback&) = delete;

    // The timer that polls for an operation's outcome while the indicator turns.
    QTimer* pollTimer() const { return m_poll; }
    void startBusy(int pollMs, const QString& what);
    void showBusyText(const QString& what);
    void stopBusy();
    // As stopBusy, for a console that is going: nothing is assumed to be running.
    void stopBusyForClose();
    bool busyRunning() const;
    // The animation alone, as show_state asks.
    void showSpinner();
    static QString loggingInText();
    // What a save of PAGE waits for: the page's own words for RECORD ("Formatting Disk-2…"),
    // else "Saving…"; "Reading…" when SAVE says a save only reads.
    static QString savingText(OrvDlg* page, PageSave save, const QByteArray& record);

    // After a final login failure: the page area says what happened and what to do.
    void showLoginFailure(int code, const QString& message);
    void hideLoginFailure();
    // After a failed load: the page area says why, and its Retry button loads the page again.
    void showLoadFailure(const QString& reason);
    void hideLoadFailure();
    // Null until the first failed load.
    PageNotice* loadFailure() const { return m_loadFailure; }

    // After a save read back (SAVED's record is what the recorder holds): "Saved" or the
    // page's own words (the recorder may go on with the work), or which settings the
    // recorder stored differently; true for the latter.
    bool showSaveOutcome(const PageRequest& saved);
    void hideSaveOutcome();
    // The last outcome whole, in a box; false when the window went while it was open.
    bool showOutcomeDetails();

    // Keeps the busy line and the outcome in the page's foot when the window's size changes,
    // which moves the page and its buttons.
    void follow();

private:
    // LINE along the page's button strip, from the page's left edge (right of the tree) to
    // its first button, with DETAILS (when shown) at its right end.
    void placeInFoot(QLabel* line, QPushButton* details);

    QWidget* m_window;
    QGridLayout* m_grid;
    PageHost* m_host;
    std::function<void()> m_retry;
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
};

#endif
