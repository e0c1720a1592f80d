/*
 * Drives the keyboard through a window by sending real key clicks to whichever widget has the
 * focus, and reports what it meets as lists and texts for test messages. tabTo and tabChainInside
 * both move through typeKey and read the application's focus widget again at each step, so they
 * start from wherever the focus already is and leave it moved. The other checks only look at
 * geometry and accessible names and press no keys.
 */
#include "support/FocusWalk.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QWidget>
#include <QtTest>

namespace FocusWalk {

QString describe(const QWidget* w)
{
    if (!w)
        return QStringLiteral("(none)");
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

bool typeKey(int key, int modifiers)
{
    QWidget* w = QApplication::focusWidget();
    if (!w)
        return false;
    QTest::keyClick(w, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    return true;
}

bool tabTo(const QWidget* target, int limit, bool back)
{
    // The focus is checked before the key is typed, so a target that already has it returns true
    // without moving anything.
    for (int i = 0; i <= limit; ++i) {
        if (QApplication::focusWidget() == target)
            return true;
        if (!typeKey(back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier))
            return false;
    }
    return false;
}

QList<QWidget*> tabChainInside(const QWidget* scope, int limit, bool* left)
{
    QList<QWidget*> chain;
    if (left)
        *left = false;
    for (int i = 0; i < limit; ++i) {
        QWidget* w = QApplication::focusWidget();
        if (w && !chain.isEmpty() && !scope->isAncestorOf(w) && left)
            *left = true;
        // Widgets outside scope are tolerated while the chain is empty, so the walk may start
        // outside and Tab its way in. Once a widget inside has been met, leaving scope or meeting
        // a listed widget again ends it.
        if (!w || (!chain.isEmpty() && !scope->isAncestorOf(w)) || chain.contains(w))
            break;
        if (scope->isAncestorOf(w))
            chain << w;
        typeKey(Qt::Key_Tab);
    }
    return chain;
}

QString readingOrderFault(const QList<QWidget*>& controls, const QWidget* frame)
{
    for (int i = 1; i < controls.size(); ++i) {
        const QWidget* a = controls.at(i - 1);
        const QWidget* b = controls.at(i);
        const QRect ra(a->mapTo(frame, QPoint(0, 0)), a->size());
        const QRect rb(b->mapTo(frame, QPoint(0, 0)), b->size());
        // One row when either's middle lies within the other's height.
        const bool sameRow = (rb.center().y() >= ra.top() && rb.center().y() <= ra.bottom())
            || (ra.center().y() >= rb.top() && ra.center().y() <= rb.bottom());
        // With a spanning y 10 to 29 (middle 19) and b 14 to 33 (middle 23), 23 lies within a, so
        // they share a row and b must start further right. A b with its top at 40 is a new row,
        // fine since 40 > 19.
        const bool fine = sameRow ? rb.left() > ra.left() : rb.top() > ra.center().y();
        if (!fine)
            return QStringLiteral("%1 at (%2, %3) comes after %4 at (%5, %6)")
                .arg(describe(b)).arg(rb.x()).arg(rb.y()).arg(describe(a)).arg(ra.x()).arg(ra.y());
    }
    return QString();
}

QStringList unnamedControls(const QWidget* root)
{
    QStringList unnamed;
    QList<QWidget*> all = root->findChildren<QWidget*>();
    // findChildren returns descendants only, so root is added by hand.
    all.prepend(const_cast<QWidget*>(root));
    for (QWidget* w : all) {
        if (w->focusPolicy() == Qt::NoFocus || !w->isVisibleTo(root->window()) || w->window() != root->window())
            continue;
        // A focus proxy's owner is announced through the proxy.
        if (w->focusProxy())
            continue;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        if (!iface || iface->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << QStringLiteral("%1 (%2)").arg(describe(w), QString::fromLatin1(w->metaObject()->className()));
    }
    return unnamed;
}

}
