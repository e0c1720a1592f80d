#include "console/OperationLock.h"

#include "console/PageHost.h"
#include "pages/OrvDlg.h"
#include "tree/NavigationTree.h"

#include <QApplication>

OperationLock::OperationLock(QWidget* window, QWidget* closeButton, NavigationTree* tree, PageHost* host)
    : m_window(window), m_exit(closeButton), m_tree(tree), m_host(host)
{
}

void OperationLock::holdFocus()
{
    // Only a focus that fell to the close button is moved: to the tree,
    // whose item names the page waited for. The close button itself stays as it is, so a
    // screen reader hears no change of the window's controls.
    if (QApplication::focusWidget() != m_exit)
        return;
    if (m_tree->isEnabled() && m_tree->isVisible())
        m_tree->setFocus(Qt::OtherFocusReason);
    else
        m_window->setFocus(Qt::OtherFocusReason);
}

void OperationLock::releaseFocusHold()
{
    if (QApplication::focusWidget() == m_window && m_tree->isEnabled() && !m_tree->isLocked() && m_window->isVisible())
        m_tree->setFocus(Qt::OtherFocusReason);
}

void OperationLock::lock()
{
    // A click during a refresh or save (a day's settings, another channel) would work on a
    // record about to be replaced: the page and the tree wait for the outcome, as for a load.
    m_pageWasEnabled = m_host->current() && m_host->current()->isEnabled();
    QWidget* focus = QApplication::focusWidget();
    m_focusBefore = (focus && m_window->isAncestorOf(focus)) ? focus : nullptr;
    m_tree->setLocked(true);
    // The page's controls are disabled; the focus waits on the page's item, not wherever
    // Qt would send it.
    if (focus && m_host->current() && m_host->current()->isAncestorOf(focus))
        m_tree->setFocus(Qt::OtherFocusReason);
    if (m_host->current())
        m_host->current()->setEnabled(false);
    holdFocus();
}

void OperationLock::unlock(bool pageToo)
{
    m_tree->setLocked(false);
    m_tree->setEnabled(true);
    if (pageToo && m_host->current())
        m_host->current()->setEnabled(true);
    // Disabling took the focus away; a keyboard user goes on from where they were.
    if (m_focusBefore && m_focusBefore->isEnabled() && m_focusBefore->isVisible())
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    m_focusBefore = nullptr;
    // Back on the item that opened the page: said as the item, not as the whole tree.
    if (m_tree->hasFocus())
        m_tree->announceCurrentItem();
    m_pageWasEnabled = false;
    releaseFocusHold();
}
