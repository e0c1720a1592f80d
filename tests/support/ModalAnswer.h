#ifndef MODALANSWER_H
#define MODALANSWER_H

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// Answers modal dialogs for tests, so that code which blocks in QDialog::exec (for
// instance KvMessageBox::ShowMessage) can be driven from the test itself.
//
// Usage: schedule the answer first, then run the code that opens the box.
//
//     ModalAnswer::reset();
//     ModalAnswer::clickButtonLater("No");
//     const int r = KvMessageBox::ShowMessage(nullptr, "Warning", "Restart?", 0x14000);
//     QCOMPARE(r, 0x10000);
//     QCOMPARE(ModalAnswer::lastShown().text, QString("Restart?"));
//
// Answers are queued and served in order, each by the top-most visible modal widget at
// the time it is served (QApplication::activeModalWidget()). An answer waits for its
// delay, counted from the moment it reaches the head of the queue, then polls every
// 10 ms until a fitting modal widget shows up, and gives up after timeout() ms (5000 by
// default), which is counted in timedOutCount(). Polling uses fresh single-shot timers,
// so it also works in nested modal loops (a box opened from inside another box's loop).
// Everything runs on the GUI thread; a QApplication must exist.
class ModalAnswer
{
public:
    struct Button {
        QString text;    // caption, '&' mnemonics removed
        QRect geometry;  // in the modal widget's coordinates
    };

    // What one answered modal widget looked like when it was answered.
    struct Shown {
        QString className;     // e.g. "KvMessageBox"
        QString title;         // window title, else the text of its first QLabel
        QString text;          // accessible description (KvMessageBox's message), else
                               // QMessageBox::text(), else empty
        QRect geometry;        // QWidget::geometry() (global for a top-level)
        QList<Button> buttons; // visible buttons, left to right (then top to bottom)
        QImage image;          // QWidget::grab() of the whole widget, ARGB when translucent
        QString answer;        // the caption clicked, "Escape", or "action"

        QStringList buttonTexts() const;
    };

    // Clicks the visible, enabled button captioned TEXT (mnemonic '&' ignored) of the
    // top-most modal widget, waiting until a modal widget that has such a button appears.
    static void clickButtonLater(const QString& text, int delayMs = 0);

    // Sends an Escape key press/release to the top-most modal widget. With CLASSNAME set,
    // waits until the top-most modal widget inherits that class (e.g. "KvMessageBox"), so
    // that a box opened over a modal console is answered and not the console.
    static void pressEscapeLater(int delayMs = 0, const char* className = nullptr);

    // Runs ACTION with the top-most modal widget (of class CLASSNAME when set) and records
    // it with answer "action". The action may inspect the widget, send it events, or
    // close it; if it leaves it open, the next queued answer is served by the same widget.
    static void actLater(const std::function<void(QWidget*)>& action, int delayMs = 0,
                         const char* className = nullptr);

    // Every modal widget answered since the last reset(), oldest first.
    static QList<Shown> shown();
    static int shownCount();
    // The most recent entry of shown(); a default Shown when there is none.
    static Shown lastShown();

    // Answers still queued (not yet served and not timed out).
    static int pendingCount();
    // Answers dropped because no fitting modal widget appeared within timeout().
    static int timedOutCount();

    // Waits, processing events, until the queue is empty or TIMEOUTMS pass. Returns true
    // when every answer has been served (none pending, none timed out).
    static bool waitDone(int timeoutMs = 6000);

    // Clears the queue, the records and the timed-out and unexpected counts; restores the
    // timeout. The watch below stays as it is.
    static void reset();

    // A message box that no queued answer fits would hold the wait that opened it until its
    // limit runs out. With the watch on, such a KvMessageBox fails the running test at once
    // with its title and text, is recorded (answer "unexpected") and closed with Escape, and
    // counts in unexpectedCount(). Turning it on zeroes that count; without a QApplication
    // (a suite without widgets) it stays off.
    static void watchUnexpected(bool on);
    static int unexpectedCount();

    static void setTimeout(int ms);
    static int timeout();
};

#endif
