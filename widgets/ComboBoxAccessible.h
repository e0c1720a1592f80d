#ifndef COMBOBOXACCESSIBLE_H
#define COMBOBOXACCESSIBLE_H

#include "widgets/ValueTextAccessible.h"

class QComboBox;

// A list box as the combobox pattern has it: its name is its label (Qt 5 on Linux would name
// it by its current item), its value the current item, its one child the list it opens.
class ComboBoxAccessible : public ValueTextAccessible
{
public:
    explicit ComboBoxAccessible(QComboBox* box);

    QString valueText() const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    QComboBox* box() const;
};

#endif
