/*
 * Walks Qt's circular focus chain from a starting widget until a candidate accepts Tab or the walk
 * comes back around.
 */
#include "pages/FocusChain.h"

#include <QWidget>

namespace FocusChain {

QWidget* neighbour(QWidget* from, bool next, const QWidget* skip)
{
    if (!from)
        return nullptr;
    QWidget* window = from->window();
    for (QWidget* w = next ? from->nextInFocusChain() : from->previousInFocusChain(); w && w != from;
         w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (skip && (w == skip || skip->isAncestorOf(w)))
            continue;
        if (w->window() != window || !w->isVisibleTo(window) || !w->isEnabled())
            continue;
        // A control that hands its focus on is judged by the widget that takes it.
        QWidget* target = w;
        while (target->focusProxy())
            target = target->focusProxy();
        // A proxy leading back to the start would leave the focus where it is.
        if (target == from || !(target->focusPolicy() & Qt::TabFocus))
            continue;
        // Returns w, not target, since setFocus on w follows the proxy itself.
        return w;
    }
    return nullptr;
}

}
