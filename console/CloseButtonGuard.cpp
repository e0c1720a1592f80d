#include "console/CloseButtonGuard.h"

#include "tree/NavigationTree.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

CloseButtonGuard::CloseButtonGuard(QWidget* closeButton, NavigationTree* tree)
    : QObject(closeButton), m_button(closeButton), m_tree(tree)
{
    closeButton->installEventFilter(this);
    // The Tab key goes to whatever has the focus before it, so only the application sees it.
    qApp->installEventFilter(this);
}

namespace {

bool isTab(int key)
{
    return key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

bool pressesButton(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_Select;
}

} // namespace

bool CloseButtonGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_button) {
        if (event->type() == QEvent::KeyPress && isTab(static_cast<QKeyEvent*>(event)->key()) && !m_tabKeyDown) {
            m_tabKeyDown = true;
            QTimer::singleShot(0, this, [this] { m_tabKeyDown = false; });
        }
        return false;
    }
    switch (event->type()) {
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool byTab = (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && m_tabKeyDown;
        m_onPurpose = byTab || reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason;
        // The tree keeps the focus even while locked, so a screen reader stays on the item.
        if (!m_onPurpose && m_tree->isEnabled() && m_tree->isVisible())
            m_tree->setFocus(Qt::OtherFocusReason);
        return false;
    }
    case QEvent::FocusOut:
        m_onPurpose = false;
        return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Tab that leaves the focus here (nothing else takes it) reaches the button too.
        if (isTab(key))
            m_onPurpose = true;
        return pressesButton(key) && !m_onPurpose;
    }
    default:
        return false;
    }
}
