/*
 * Offers a control's value to assistive tools as read-only text, with the content supplied by the
 * subclass's valueText().
 */
#include "widgets/ValueTextAccessible.h"

ValueTextAccessible::ValueTextAccessible(QWidget* widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role)
{
}

QString ValueTextAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return valueText();
    return QAccessibleWidget::text(t);
}

void* ValueTextAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast selects the second base's subobject; a plain THIS turned into void* would carry the
    // wrong address.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

void ValueTextAccessible::selection(int, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

QString ValueTextAccessible::text(int startOffset, int endOffset) const
{
    const QString value = valueText();
    // A negative or too large end means the end of the value: for "12345", offsets 2 and -1 give
    // "345".
    if (endOffset < 0 || endOffset > value.size())
        endOffset = value.size();
    if (startOffset < 0 || startOffset >= endOffset)
        return QString();
    return value.mid(startOffset, endOffset - startOffset);
}

QString ValueTextAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = offset;
    *endOffset = offset;
    return QString();
}
