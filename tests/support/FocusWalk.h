// What a keyboard or screen-reader user meets in a window, for the keyboard and
// accessibility suites: the Tab chain as the keys walk it, the reading order of a row of
// controls, and the focusable controls that a screen reader could not name.
#ifndef FOCUSWALK_H
#define FOCUSWALK_H

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace FocusWalk {

// A name for W in test messages: its object name, else its class.
QString describe(const QWidget* w);
// Types KEY (with MODIFIERS) into the application's focus widget; false when none has focus.
bool typeKey(int key, int modifiers = 0);
// Tab (or Shift+Tab) from the focus widget until TARGET holds the focus, at most LIMIT keys.
bool tabTo(const QWidget* target, int limit = 80, bool back = false);
// The focus widgets met by pressing Tab from the focus widget until the focus leaves SCOPE,
// comes round again or LIMIT keys are typed, the first one included when it lies inside
// SCOPE; *LEFT tells whether the focus left SCOPE at the end.
QList<QWidget*> tabChainInside(const QWidget* scope, int limit = 80, bool* left = nullptr);
// Empty when the controls follow reading order inside FRAME (row by row, top to bottom,
// left to right within a row); otherwise the first pair out of order.
QString readingOrderFault(const QList<QWidget*>& controls, const QWidget* frame);
// The controls under ROOT that take the focus and are shown, yet give a screen reader no
// name; "name (class)" each.
QStringList unnamedControls(const QWidget* root);

}

#endif
