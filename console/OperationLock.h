// While a refresh, save or disk command runs, the tree and the page take no input: the
// keyboard focus waits on the tree (never on the title bar's close button, where Return or
// Space would end the session) and goes back where it was when the outcome is in.
#ifndef OPERATIONLOCK_H
#define OPERATIONLOCK_H

#include <QPointer>
#include <QWidget>

class NavigationTree;
class PageHost;

class OperationLock
{
public:
    OperationLock(QWidget* window, QWidget* closeButton, NavigationTree* tree, PageHost* host);

    void lock();
    // Gives the tree back, and the page too when PAGETOO.
    void unlock(bool pageToo);
    // While the page is disabled the keyboard focus could fall to the title bar's close
    // button: it goes to the tree instead.
    void holdFocus();
    // Where the focus goes when the outcome is in.
    void returnFocusTo(QWidget* widget) { m_focusBefore = widget; }
    // The page was usable before the refresh or save.
    bool pageWasEnabled() const { return m_pageWasEnabled; }
    void setPageWasEnabled(bool enabled) { m_pageWasEnabled = enabled; }

private:
    void releaseFocusHold();

    QWidget* m_window;
    QWidget* m_exit;
    NavigationTree* m_tree;
    PageHost* m_host;
    bool m_pageWasEnabled = false;
    QPointer<QWidget> m_focusBefore; // where the focus was before the operation took it
};

#endif
