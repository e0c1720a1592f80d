/*
 * Presents a QComboBox to assistive tools as a value with one child, the popup's view, and two
 * actions that both toggle the popup. State, child and value are read from the box at each call,
 * so they follow the popup and the text without any notification to this class.
 */
#include "widgets/ComboBoxAccessible.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>

ComboBoxAccessible::ComboBoxAccessible(QComboBox* box)
    : ValueTextAccessible(box, QAccessible::ComboBox)
{
}

QComboBox* ComboBoxAccessible::box() const
{
    // The cast holds because the constructor accepts nothing but a QComboBox.
    return static_cast<QComboBox*>(widget());
}

QString ComboBoxAccessible::valueText() const
{
    return box()->isEditable() && box()->lineEdit() ? box()->lineEdit()->text() : box()->currentText();
}

QAccessible::State ComboBoxAccessible::state() const
{
    QAccessible::State s = ValueTextAccessible::state();
    s.expandable = true;
    s.expanded = box()->view() && box()->view()->isVisible();
    s.collapsed = !s.expanded;
    s.editable = box()->isEditable();
    return s;
}

int ComboBoxAccessible::childCount() const
{
    return box()->view() ? 1 : 0;
}

QAccessibleInterface* ComboBoxAccessible::child(int index) const
{
    return index == 0 && box()->view() ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
}

int ComboBoxAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // Compares the objects behind the interfaces, so a different interface pointer for the same
    // view still gives 0; a null child gives -1.
    return child && box()->view() && child->object() == box()->view() ? 0 : -1;
}

QStringList ComboBoxAccessible::actionNames() const
{
    return {showMenuAction(), pressAction()};
}

void ComboBoxAccessible::doAction(const QString& actionName)
{
    if (actionName != showMenuAction() && actionName != pressAction())
        return;
    // The popup's visibility decides, not the action's name: the same action sent twice opens the
    // list and closes it again.
    if (box()->view() && box()->view()->isVisible())
        box()->hidePopup();
    else
        box()->showPopup();
}

QStringList ComboBoxAccessible::keyBindingsForAction(const QString& actionName) const
{
    if (actionName == showMenuAction() || actionName == pressAction())
        return {QKeySequence(Qt::ALT | Qt::Key_Down).toString(QKeySequence::NativeText)};
    return {};
}
