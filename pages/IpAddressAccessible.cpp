#include "pages/IpAddressAccessible.h"

#include "pages/CIPLineEdit.h"

#include <QApplication>

IpAddressAccessible::IpAddressAccessible(CIPLineEdit* edit)
    : ValueTextAccessible(edit, QAccessible::EditableText)
{
}

QString IpAddressAccessible::valueText() const
{
    return static_cast<CIPLineEdit*>(widget())->address();
}

QAccessible::State IpAddressAccessible::state() const
{
    QAccessible::State s = ValueTextAccessible::state();
    s.editable = true;
    // The typing goes to a field inside; the address is focused while any of them is.
    const QWidget* focus = QApplication::focusWidget();
    s.focused = focus && (focus == widget() || widget()->isAncestorOf(focus));
    return s;
}
