#include "ModalAnswer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <algorithm>
#include <deque>

namespace {

const int kPollMs = 10;
const int kDefaultTimeoutMs = 5000;

// The control character stands in for a literal ampersand while the mnemonic marks are removed, so
// "&Save && Exit" becomes "Save & Exit".
QString plainCaption(QString text)
{
    // "&&" is a literal ampersand, a single '&' marks a mnemonic.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// Buttons of a dialog that is a child of w are left out by the window() test, since findChildren
// also descends into child windows.
QList<QAbstractButton*> visibleButtons(QWidget* w)
{
    QList<QAbstractButton*> result;
    const auto all = w->findChildren<QAbstractButton*>();
    for (QAbstractButton* b : all) {
        if (b->isVisibleTo(w) && b->window() == w)
            result.append(b);
    }
    // Buttons whose tops share an 8-pixel band count as one row and are ordered by x. Tops at 10
    // and 14 both give band 1, while 15 and 16 give bands 1 and 2 and are ordered by y.
    std::stable_sort(result.begin(), result.end(), [w](QAbstractButton* a, QAbstractButton* b) {
        const QPoint pa = a->mapTo(w, QPoint(0, 0));
        const QPoint pb = b->mapTo(w, QPoint(0, 0));
        return pa.y() / 8 != pb.y() / 8 ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return result;
}

// Both captions are normalised, so "No" finds a button labelled "&No". With duplicate captions the
// first in visibleButtons() order wins, and null keeps the job waiting in poll().
QAbstractButton* findButton(QWidget* w, const QString& text)
{
    const QString wanted = plainCaption(text);
    const auto buttons = visibleButtons(w);
    for (QAbstractButton* b : buttons) {
        if (b->isEnabled() && plainCaption(b->text()) == wanted)
            return b;
    }
    return nullptr;
}

QWidget* topModal()
{
    QWidget* w = QApplication::activeModalWidget();
    if (w && w->isVisible())
        return w;
    // Fallback for platforms that keep no modal stack: any visible modal top-level.
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget* t : tops) {
        if (t->isVisible() && t->isModal())
            return t;
    }
    return nullptr;
}

// Takes the whole snapshot by value, image included, so the record stays valid after the widget is
// gone.
ModalAnswer::Shown describe(QWidget* w)
{
    ModalAnswer::Shown s;
    s.className = QString::fromLatin1(w->metaObject()->className());
    s.title = w->windowTitle();
    if (s.title.isEmpty()) {
        if (QLabel* label = w->findChild<QLabel*>())
            s.title = label->text();
    }
    s.text = w->accessibleDescription();
    if (s.text.isEmpty()) {
        if (QMessageBox* mb = qobject_cast<QMessageBox*>(w))
            s.text = mb->text();
    }
    s.geometry = w->geometry();
    const auto buttons = visibleButtons(w);
    for (QAbstractButton* b : buttons) {
        ModalAnswer::Button info;
        info.text = plainCaption(b->text());
        info.geometry = QRect(b->mapTo(w, QPoint(0, 0)), b->size());
        s.buttons.append(info);
    }
    s.image = w->grab().toImage();
    return s;
}

// Escape pressed and released on MODAL's focus widget, as a user's key would be.
void pressEscape(QWidget* modal)
{
    QWidget* receiver = modal->focusWidget();
    if (!receiver || receiver->window() != modal)
        receiver = modal;
    QPointer<QWidget> guard(receiver);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(receiver, &press);
    if (guard) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(guard, &release);
    }
}

struct Job {
    enum Kind { Click, Escape, Action } kind = Click;
    QString text;
    // Empty accepts a widget of any class.
    QByteArray className;
    std::function<void(QWidget*)> action;
    int delayMs = 0;
    bool started = false;
    QElapsedTimer clock;  // runs from the moment the job reached the head of the queue
};

class Answerer : public QObject
{
public:
    explicit Answerer(QObject* parent) : QObject(parent) {}

    std::deque<Job> queue;
    QList<ModalAnswer::Shown> shown;
    int timedOut = 0;
    int timeoutMs = kDefaultTimeoutMs;
    bool pollScheduled = false;
    bool watching = false;
    int unexpected = 0;

    void enqueue(Job job)
    {
        queue.push_back(std::move(job));
        schedule();
    }

    void schedule()
    {
        if (pollScheduled || (queue.empty() && !watching))
            return;
        pollScheduled = true;
        // A fresh single-shot timer each time: a repeating timer is not re-entered while
        // its own slot runs, which would stall answers needed inside a nested modal loop.
        QTimer::singleShot(kPollMs, this, [this]() {
            pollScheduled = false;
            poll();
        });
    }

    // Whether the head of the queue can ever answer MODAL.
    bool headFits(QWidget* modal) const
    {
        if (queue.empty())
            return false;
        const Job& head = queue.front();
        if (!head.className.isEmpty() && !modal->inherits(head.className.constData()))
            return false;
        return head.kind != Job::Click || findButton(modal, head.text);
    }

    // A message box none of the queued answers is for: the test did not expect it.
    bool failUnexpected()
    {
        QWidget* modal = topModal();
        if (!watching || !modal || !modal->inherits("KvMessageBox") || headFits(modal))
            return false;
        ModalAnswer::Shown record = describe(modal);
        record.answer = QStringLiteral("unexpected");
        shown.append(record);
        ++unexpected;
        const QByteArray message = QStringLiteral("a message box came that no answer was queued for: \"%1\": \"%2\"")
                                       .arg(record.title, record.text)
                                       .toUtf8();
        QTest::qFail(message.constData(), __FILE__, __LINE__);
        schedule();
        pressEscape(modal);
        return true;
    }

    void poll()
    {
        if (failUnexpected() || queue.empty()) {
            schedule();
            return;
        }
        Job& head = queue.front();
        if (!head.started) {
            head.started = true;
            head.clock.start();
        }
        const qint64 elapsed = head.clock.elapsed();
        if (elapsed < head.delayMs) {
            schedule();
            return;
        }

        QWidget* modal = topModal();
        if (modal && !head.className.isEmpty() && !modal->inherits(head.className.constData()))
            modal = nullptr;
        QAbstractButton* button = nullptr;
        if (modal && head.kind == Job::Click) {
            button = findButton(modal, head.text);
            if (!button)
                modal = nullptr;
        }

        if (!modal) {
            if (elapsed >= head.delayMs + timeoutMs) {
                qWarning("ModalAnswer: no modal widget to answer within %d ms", timeoutMs);
                ++timedOut;
                queue.pop_front();
            }
            schedule();
            return;
        }

        // Take the job off the queue and keep the poll chain alive before acting: the
        // action may run a nested event loop that needs the next answer.
        Job job = std::move(queue.front());
        queue.pop_front();
        ModalAnswer::Shown record = describe(modal);
        schedule();

        QPointer<QWidget> target(modal);
        switch (job.kind) {
        case Job::Click:
            record.answer = plainCaption(button->text());
            shown.append(record);
            button->click();
            break;
        case Job::Escape:
            record.answer = QStringLiteral("Escape");
            shown.append(record);
            pressEscape(modal);
            break;
        case Job::Action:
            record.answer = QStringLiteral("action");
            shown.append(record);
            if (job.action)
                job.action(target);
            break;
        }
    }
};

// The QPointer turns null when the application object deletes the Answerer, so answerer() creates
// a new one under a later application object.
QPointer<Answerer>& answererSlot()
{
    static QPointer<Answerer> slot;
    return slot;
}

Answerer* answerer()
{
    QPointer<Answerer>& slot = answererSlot();
    if (!slot) {
        Q_ASSERT(QCoreApplication::instance());
        // Owned by the application object, so it goes away with it.
        slot = new Answerer(QCoreApplication::instance());
    }
    return slot;
}

}  // namespace

QStringList ModalAnswer::Shown::buttonTexts() const
{
    QStringList list;
    for (const Button& b : buttons)
        list.append(b.text);
    return list;
}

void ModalAnswer::clickButtonLater(const QString& text, int delayMs)
{
    Job job;
    job.kind = Job::Click;
    job.text = text;
    job.delayMs = delayMs;
    answerer()->enqueue(std::move(job));
}

void ModalAnswer::pressEscapeLater(int delayMs, const char* className)
{
    Job job;
    job.kind = Job::Escape;
    job.className = className ? QByteArray(className) : QByteArray();
    job.delayMs = delayMs;
    answerer()->enqueue(std::move(job));
}

void ModalAnswer::actLater(const std::function<void(QWidget*)>& action, int delayMs,
                           const char* className)
{
    Job job;
    job.kind = Job::Action;
    job.action = action;
    job.className = className ? QByteArray(className) : QByteArray();
    job.delayMs = delayMs;
    answerer()->enqueue(std::move(job));
}

QList<ModalAnswer::Shown> ModalAnswer::shown()
{
    return answerer()->shown;
}

int ModalAnswer::shownCount()
{
    return answerer()->shown.size();
}

ModalAnswer::Shown ModalAnswer::lastShown()
{
    const auto& list = answerer()->shown;
    return list.isEmpty() ? Shown() : list.last();
}

int ModalAnswer::pendingCount()
{
    return int(answerer()->queue.size());
}

int ModalAnswer::timedOutCount()
{
    return answerer()->timedOut;
}

// Runs short local event loops so that the poll timers can fire. One timed-out job since the last
// reset() makes the result false, even if it was dropped before this call.
bool ModalAnswer::waitDone(int timeoutMs)
{
    Answerer* a = answerer();
    QElapsedTimer clock;
    clock.start();
    while (!a->queue.empty() && clock.elapsed() < timeoutMs) {
        QEventLoop loop;
        QTimer::singleShot(kPollMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return a->queue.empty() && a->timedOut == 0;
}

void ModalAnswer::reset()
{
    Answerer* a = answerer();
    a->queue.clear();
    a->shown.clear();
    a->timedOut = 0;
    a->unexpected = 0;
    a->timeoutMs = kDefaultTimeoutMs;
}

void ModalAnswer::watchUnexpected(bool on)
{
    Answerer* a = answerer();
    // A suite without widgets has no boxes to watch.
    a->watching = on && qobject_cast<QApplication*>(QCoreApplication::instance());
    a->unexpected = 0;
    a->schedule();
}

int ModalAnswer::unexpectedCount()
{
    return answerer()->unexpected;
}

// poll() reads the value each time, so a change also applies to jobs already queued.
void ModalAnswer::setTimeout(int ms)
{
    answerer()->timeoutMs = ms;
}

int ModalAnswer::timeout()
{
    return answerer()->timeoutMs;
}
