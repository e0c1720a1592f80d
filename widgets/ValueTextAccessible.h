#ifndef VALUETEXTACCESSIBLE_H
#define VALUETEXTACCESSIBLE_H

#include <QAccessibleWidget>

// A control whose accessible name is its label and whose content is read as text: screen
// readers take a control's value from its text, so the value is offered through a read-only
// text interface. Subclasses say what the value is.
class ValueTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    ValueTextAccessible(QWidget* widget, QAccessible::Role role);

    virtual QString valueText() const = 0;

    // The label: the name set on the widget, else the caption whose buddy it is.
    QString text(QAccessible::Text t) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override { return valueText().size(); }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override;
};

#endif
