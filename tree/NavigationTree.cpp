#include "tree/NavigationTree.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QTimer>

NavigationTree::NavigationTree(QWidget* parent)
    : QTreeView(parent)
{
    // One column, so it looks the same; but Qt's accessible item would select rows by its row
    // under its parent, which is another row of the tree: a screen reader's Toggle on a
    // group's item chose the group above it.
    setSelectionBehavior(QAbstractItemView::SelectItems);
    m_rest = new QTimer(this);
    m_rest->setSingleShot(true);
    m_rest->setInterval(RestMs);
    connect(m_rest, &QTimer::timeout, this, [this] {
        // The tree is locked while a page loads; a move made before that waits for nothing.
        if (currentIndex().isValid() && isEnabled() && !m_locked)
            Q_EMIT itemChosen(currentIndex());
    });
}

void NavigationTree::setLocked(bool locked)
{
    m_locked = locked;
    if (locked)
        m_rest->stop();
}

void NavigationTree::keyPressEvent(QKeyEvent* event)
{
    if (m_locked) {
        switch (event->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape:
            event->ignore();
            QTreeView::keyPressEvent(event);
            return;
        default:
            event->accept();
            return;
        }
    }
    const QScopedValueRollback<bool> own(m_selectingOwn, true);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Select:
        m_rest->stop();
        if (currentIndex().isValid())
            Q_EMIT itemChosen(currentIndex());
        event->accept();
        return;
    default:
        break;
    }
    // Only a move by key waits for the rest: a click loads through the view's own signal.
    const QModelIndex before = currentIndex();
    QTreeView::keyPressEvent(event);
    if (currentIndex() != before && currentIndex().isValid())
        m_rest->start();
}

bool NavigationTree::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        if (m_locked) {
            event->accept();
            return true;
        }
        const QScopedValueRollback<bool> own(m_selectingOwn, true);
        return QTreeView::viewportEvent(event);
    }
    default:
        return QTreeView::viewportEvent(event);
    }
}

void NavigationTree::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    if (m_selectingOwn || m_locked || selected.indexes().size() != 1)
        return;
    // Nothing of the tree's own selected it: an assistive tool did, through the selection
    // of the accessible tree. The console itself only moves the cursor, never selects.
    const QModelIndex chosen = selected.indexes().first();
    if (chosen == currentIndex())
        return;
    {
        const QScopedValueRollback<bool> own(m_selectingOwn, true);
        setCurrentIndex(chosen);
    }
    Q_EMIT itemChosen(chosen);
}

void NavigationTree::announceCurrentItem()
{
    if (!QAccessible::isActive() || !hasFocus() || !currentIndex().isValid())
        return;
    // The view tells it when its cursor moves; the same event, for the cursor where it is.
    QTreeView::currentChanged(currentIndex(), QModelIndex());
}

void NavigationTree::focusInEvent(QFocusEvent* event)
{
    QTreeView::focusInEvent(event);
    announceCurrentItem();
    // Arriving by Tab, the item of the page shown is marked, so the user sees where the
    // cursor starts; it is the page already open, so nothing loads.
    const bool byKey = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    if (byKey && currentIndex().isValid() && selectionModel() && !selectionModel()->hasSelection())
        selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect);
}
