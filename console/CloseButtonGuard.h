// The title bar's close button ends the session. Qt hands it the focus on its own whenever
// the control that had it is gone or disabled: after a message box closes during an
// operation, or when the window is activated again. Such a focus goes on to the tree, and
// Return or Space close the console only when the user reached the button on purpose (a Tab
// key, a click). Qt moves the focus from a control being disabled as if by Tab, so a Tab
// counts only while a Tab key press is being handled.
#ifndef CLOSEBUTTONGUARD_H
#define CLOSEBUTTONGUARD_H

#include <QObject>

class QWidget;
class NavigationTree;

class CloseButtonGuard : public QObject
{
public:
    CloseButtonGuard(QWidget* closeButton, NavigationTree* tree);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_button;
    NavigationTree* m_tree;
    bool m_onPurpose = false;
    bool m_tabKeyDown = false; // a Tab key press is being handled, until the next turn of the loop
};

#endif
