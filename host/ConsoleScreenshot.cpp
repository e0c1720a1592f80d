/*
 * Takes a console window step by step to the page wanted and pictures it. A repeating timer calls
 * poll, which takes at most one step per tick and then returns, so the event loop can carry out
 * its effects before the next. Flags record the steps already taken, and one tick counter, reset
 * after each step, spaces them. Once the time limit has passed, the steps left are skipped. finish
 * grabs the picture, and close ends the polling and the console.
 */
#include "host/ConsoleScreenshot.h"

#include "output/CommittedFile.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QMetaObject>
#include <QTimer>
#include <QTreeView>
#include <QWidget>
#include <cstdio>

namespace {
constexpr int PollMs = 100;
constexpr int GiveUpMs = 30000;
constexpr int SettleTicks = 5; // let the page lay out and the last repaint land

// Searches depth first, each row before its children, so the first of several items with the same
// text wins. The match is exact and looks at column 0 only; an invalid index means no match.
QModelIndex findItem(QAbstractItemModel* model, const QString& text, const QModelIndex& parent = QModelIndex())
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (index.data(Qt::DisplayRole).toString() == text)
            return index;
        const QModelIndex child = findItem(model, text, index);
        if (child.isValid())
            return child;
    }
    return QModelIndex();
}
}

ConsoleScreenshot::ConsoleScreenshot(const QString& file, const QString& selectItem, bool waitForLoad, int editDay,
                                     QObject* parent)
    : QObject(parent), m_file(file), m_select(selectItem), m_waitForLoad(waitForLoad), m_editDay(editDay),
      m_timer(new QTimer(this))
{
    // Ticks arrive only through the event loop, so this object can be made before the console
    // exists. The wait for the window counts toward GiveUpMs too.
    connect(m_timer, &QTimer::timeout, this, &ConsoleScreenshot::poll);
    m_timer->start(PollMs);
    m_clock.start();
}

namespace {
QWidget* visibleTopLevel(const char* className)
{
    // Compares the name of the widget's own class, so a subclass with its own Q_OBJECT does not
    // match.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qstrcmp(w->metaObject()->className(), className) == 0)
            return w;
    return nullptr;
}
}

QWidget* ConsoleScreenshot::findConsole() const
{
    return visibleTopLevel("OrvConsole");
}

QWidget* ConsoleScreenshot::findEditor() const
{
    return visibleTopLevel("TimerSetDlg");
}

// Clicks the day's settings button, as a user would, on the page now shown.
bool ConsoleScreenshot::openEditor(QWidget* console)
{
    // Day 3 looks for the object name "settingsButton3".
    auto* button = console->findChild<QAbstractButton*>(QStringLiteral("settingsButton") + QString::number(m_editDay));
    if (!button || !button->isVisible())
        return false;
    button->click();
    return true;
}

bool ConsoleScreenshot::selectItem(QWidget* console)
{
    auto* tree = console->findChild<QTreeView*>();
    if (!tree || !tree->model())
        return false;
    const QModelIndex index = findItem(tree->model(), m_select);
    if (!index.isValid())
        return false;
    tree->expand(index.parent());
    tree->setCurrentIndex(index);
    // Setting the current index sends no click, so the console's click slot is called by name. If
    // that call fails, poll treats it like a missing item.
    return QMetaObject::invokeMethod(console, "tree_view_click", Q_ARG(QModelIndex, index));
}

bool ConsoleScreenshot::selectChannel(QWidget* console)
{
    // Several boxes may share this name; the first one not hidden within the console is used.
    // Channel 1 is index 0, and a number above the box's count changes nothing.
    for (auto* box : console->findChildren<QComboBox*>(QStringLiteral("channelBox"))) {
        if (!box->isVisibleTo(console))
            continue;
        if (m_channel > box->count())
            return false;
        box->setCurrentIndex(m_channel - 1);
        return true;
    }
    return false;
}

// With item, channel and day all asked for and the page never locked, tick 1 selects, tick 6 sets
// the channel, tick 11 opens the editor and tick 16 grabs, about 1.6 seconds in all.
void ConsoleScreenshot::poll()
{
    if (m_done)
        return;
    QWidget* console = findConsole();
    if (!console)
        return;
    auto* tree = console->findChild<QTreeView*>();
    // A tree that is enabled may still be locked while the login or a load runs.
    const bool loaded = !m_waitForLoad || (tree && tree->isEnabled() && !tree->property("locked").toBool());
    const bool late = m_clock.elapsed() > GiveUpMs;
    if (!loaded && !late) {
        // Only unlocked ticks in a row count as settled, so a new load starts the count again.
        m_stableTicks = 0;
        return;
    }
    if (!m_select.isEmpty() && !m_selected && !late) {
        // Set before the call: should the slot run a nested event loop, poll could come in again
        // and must not select twice. The next tick checks the load state afresh for the new page.
        m_selected = true;
        m_stableTicks = 0;
        if (!selectItem(console)) {
            std::fprintf(stderr, "orvconfig-host: no tree item \"%s\"\n", qPrintable(m_select));
            m_itemMissing = true;
            close(console, nullptr);
        }
        return;
    }
    if (m_channel > 0 && !m_channelSelected && !late) {
        if (++m_stableTicks < SettleTicks)
            return;
        m_channelSelected = true;
        m_stableTicks = 0;
        if (!selectChannel(console))
            std::fprintf(stderr, "orvconfig-host: the page has no channel %d\n", m_channel);
        return;
    }
    if (++m_stableTicks < SettleTicks && !late)
        return;
    if (m_editDay >= 0 && !m_editorOpened && !late) {
        // Set before the click for the same reason: a modal editor would keep click() from
        // returning while polling goes on.
        m_editorOpened = true;
        m_stableTicks = 0;
        if (!openEditor(console))
            std::fprintf(stderr, "orvconfig-host: the page shown has no period editor for day %d\n", m_editDay);
        return;
    }
    if (late)
        std::fprintf(stderr, "orvconfig-host: the page did not load in time; taking the picture anyway\n");
    finish(console);
}

void ConsoleScreenshot::finish(QWidget* console)
{
    QWidget* editor = m_editDay >= 0 ? findEditor() : nullptr;
    if (m_editDay >= 0 && !editor) {
        std::fprintf(stderr, "orvconfig-host: the period editor did not open\n");
    } else {
        QBuffer buffer(&m_png);
        // Stands for a failed grab or encoding; CommittedFile::write gets it to replace with its
        // own reason.
        QString why = QStringLiteral("the picture cannot be made into a PNG");
        m_ok = buffer.open(QIODevice::WriteOnly) && (editor ? editor : console)->grab().toImage().save(&buffer, "PNG");
        if (m_ok && !m_file.isEmpty())
            m_ok = CommittedFile::write(m_file, m_png, &why);
        if (!m_ok) {
            std::fprintf(stderr, "orvconfig-host: cannot write %s: %s\n",
                         qPrintable(m_file.isEmpty() ? QStringLiteral("the screenshot") : m_file), qPrintable(why));
            // Leaves png() empty after a failure, even if the encoding itself had worked.
            m_png.clear();
        }
    }
    close(console, editor);
}

void ConsoleScreenshot::close(QWidget* console, QWidget* editor)
{
    m_done = true;
    m_timer->stop();
    // Both calls are queued, so they run after poll has returned, the editor's before the
    // console's.
    if (editor)
        QMetaObject::invokeMethod(editor, "close_plan", Qt::QueuedConnection);
    QMetaObject::invokeMethod(console, "close_dlg", Qt::QueuedConnection);
}
