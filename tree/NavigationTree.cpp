#include "tree/NavigationTree.h"

#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTimer>

NavigationTree::NavigationTree(QWidget* parent)
    : QTreeView(parent)
{
    m_rest = new QTimer(this);
    m_rest->setSingleShot(true);
    m_rest->setInterval(RestMs);
    connect(m_rest, &QTimer::timeout, this, [this] {
        // The tree is disabled while a page loads; a move made before that waits for nothing.
        if (currentIndex().isValid() && isEnabled())
            Q_EMIT itemChosen(currentIndex());
    });
}

void NavigationTree::keyPressEvent(QKeyEvent* event)
{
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

void NavigationTree::focusInEvent(QFocusEvent* event)
{
    QTreeView::focusInEvent(event);
    // Arriving by Tab, the item of the page shown is marked, so the user sees where the
    // cursor starts; it is the page already open, so nothing loads.
    const bool byKey = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    if (byKey && currentIndex().isValid() && selectionModel() && !selectionModel()->hasSelection())
        selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect);
}
