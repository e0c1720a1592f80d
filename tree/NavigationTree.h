#ifndef NAVIGATIONTREE_H
#define NAVIGATIONTREE_H

#include <QTreeView>

class QTimer;

// The console's navigation tree with its keyboard use: the arrow keys move the cursor, and
// the item under it is asked for once the cursor has rested there a moment, so that running
// through the items does not load every page passed; Return, Enter and Space ask at once.
class NavigationTree : public QTreeView
{
    Q_OBJECT
public:
    static constexpr int RestMs = 250;

    explicit NavigationTree(QWidget* parent = nullptr);

Q_SIGNALS:
    // The user chose INDEX by keyboard: its page is to be shown as for a click.
    void itemChosen(const QModelIndex& index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QTimer* m_rest = nullptr;
};

#endif
