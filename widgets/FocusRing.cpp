/*
 * Keeps a ring drawn around the control that has the keyboard focus inside a scope widget.
 * follow() creates the ring as a child of the scope and stores it in a property there, where later
 * lookups find it. The application's focusChanged signal drives focusMoved(), which picks the
 * target and watches it through an event filter. Both paths end in place(), which moves, shows or
 * hides the ring.
 */
#include "widgets/FocusRing.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPainter>

namespace {
const char* const RingProperty = "orvFocusRing";
const char* const WholeProperty = "orvFocusWhole";

FocusRing* ringOf(const QWidget* w)
{
    return w ? qobject_cast<FocusRing*>(w->property(RingProperty).value<QObject*>()) : nullptr;
}

// The nearest scope around W that has a ring.
const QWidget* scopeOf(const QWidget* w)
{
    // The search starts at W itself and stops at the innermost ring, so nested scopes never ring
    // the same control twice.
    for (; w; w = w->parentWidget())
        if (ringOf(w))
            return w;
    return nullptr;
}
}

FocusRing::FocusRing(QWidget* scope)
    : QWidget(scope)
{
    setObjectName(QStringLiteral("focusRing"));
    // The ring's rectangle covers the control, so mouse events have to pass through it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });
}

FocusRing* FocusRing::follow(QWidget* scope)
{
    if (!scope)
        return nullptr;
    if (FocusRing* ring = ringOf(scope))
        return ring;
    auto* ring = new FocusRing(scope);
    // Stored as QObject*, the type that ringOf() reads back.
    scope->setProperty(RingProperty, QVariant::fromValue<QObject*>(ring));
    return ring;
}

void FocusRing::markWhole(QWidget* control)
{
    if (control)
        control->setProperty(WholeProperty, true);
}

FocusRing* FocusRing::of(const QWidget* scope)
{
    return ringOf(scope);
}

QColor FocusRing::colour()
{
    return QColor(0, 84, 166);
}

QWidget* FocusRing::outermost(QWidget* focus)
{
    QWidget* w = focus;
    // Climbs one parent at a time and stops at the first that does not qualify. FOCUS must not be
    // null.
    while (QWidget* p = w->parentWidget()) {
        if (p->property(WholeProperty).toBool() || qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QComboBox*>(p))
            w = p;
        else
            break;
    }
    return w;
}

void FocusRing::focusMoved(QWidget* now)
{
    if (m_target)
        m_target->removeEventFilter(this);
    m_target = nullptr;
    // Focus on the scope itself, or under a nearer scope, leaves the target null, and place() then
    // hides the ring.
    if (now && now != parentWidget() && scopeOf(now) == parentWidget()) {
        m_target = outermost(now);
        m_target->installEventFilter(this);
    }
    place();
}

void FocusRing::place()
{
    QWidget* scope = parentWidget();
    QWidget* target = m_target;
    if (!scope || !target || !target->isVisible() || !target->parentWidget()) {
        hide();
        return;
    }
    const int out = Width + Gap;
    // Mapped through the target's parent because the target may sit several levels below the
    // scope. With OUT at 3, a 100 by 20 control at (10, 10) gets a 106 by 26 ring at (7, 7).
    const QPoint topLeft = target->parentWidget()->mapTo(scope, target->geometry().topLeft());
    setGeometry(QRect(topLeft, target->size()).adjusted(-out, -out, out, out));
    show();
    raise();
    update();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
            place();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour());
    const QRect r = rect();
    // Four bars, so that the control inside the ring shows through.
    painter.drawRect(QRect(r.left(), r.top(), r.width(), Width));
    // bottom() is the last row inside the rectangle, hence the + 1: at height 26 it is 25, and the
    // bar fills rows 24 and 25.
    painter.drawRect(QRect(r.left(), r.bottom() - Width + 1, r.width(), Width));
    painter.drawRect(QRect(r.left(), r.top() + Width, Width, r.height() - 2 * Width));
    painter.drawRect(QRect(r.right() - Width + 1, r.top() + Width, Width, r.height() - 2 * Width));
}
