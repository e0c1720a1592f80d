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
    // For whoever sees the console only as widgets (the host's screenshot waits on it).
    Q_PROPERTY(bool locked READ isLocked)
public:
    static constexpr int RestMs = 250;

    explicit NavigationTree(QWidget* parent = nullptr);

    // While a page loads or the login runs the tree keeps the keyboard focus, so that a
    // screen reader stays on the item, but takes no choice: clicks and keys that would open
    // or move to another item are ignored. Tab and Escape go on as usual.
    void setLocked(bool locked);
    bool isLocked() const { return m_locked; }
    // Tells screen readers that the focus is on the current item, not just on the tree.
    void announceCurrentItem();

Q_SIGNALS:
    // The user chose INDEX by keyboard: its page is to be shown as for a click.
    void itemChosen(const QModelIndex& index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    // Clicks on the items, ignored while locked.
    bool viewportEvent(QEvent* event) override;
    // A row selected by an assistive tool (AT-SPI's selection) is chosen as by a click.
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    QTimer* m_rest = nullptr;
    bool m_locked = false;
    bool m_selectingOwn = false; // the tree's own clicks and keys are selecting
};

#endif
