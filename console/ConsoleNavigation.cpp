#include "console/ConsoleNavigation.h"

#include "console/OrvConsole.h"
#include "tree/ItemDelegate.h"
#include "tree/NavigationTree.h"
#include "tree/TreeModel.h"

#include <QItemSelectionModel>

namespace {

constexpr int TreeIndentation = 14;

const char* const TreeStyle =
    "QTreeView{border:1px solid rgb(220, 228, 235);background:rgb(241,245,251);}"
    "QTreeView::item{height:24px;border:none;background:transparent;color:black;}"
    "QTreeView::item:hover{background:qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(229, 229, 229), "
    "stop:0.5 rgb(229, 229, 229), stop:1.0 rgb(229, 229, 229));}"
    "QTreeView::item:selected{background:qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(164, 172, 184), "
    "stop:0.5 rgb(164, 172, 184), stop:1.0 rgb(164, 172, 184));color:white;}"
    "QTreeView::branch:open:has-children{image:url(:/deviceTree/Resources/deviceTree/branch-open.png);}"
    "QTreeView::branch:closed:has-children{image:url(:/deviceTree/Resources/deviceTree/branch-closed.png);}"
    // Where the keyboard is: the items never draw a focus frame, so the tree's own frame shows it.
    "QTreeView:focus{border:1px solid rgb(0, 110, 200);}";

} // namespace

ConsoleNavigation::ConsoleNavigation(QWidget* window)
{
    m_tree = new NavigationTree(window);
    m_tree->setAccessibleName(OrvConsole::tr("Configuration pages"));
    m_delegate = new ItemDelegate(window);
    m_model = new TreeModel(window);
    m_model->loadMenu();
    m_tree->setHeaderHidden(true);
    m_tree->setAnimated(true);
    m_tree->setAttribute(Qt::WA_MouseTracking, true);
    m_tree->setExpandsOnDoubleClick(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_tree->setMinimumWidth(TreeMinimumWidth);
    // The widest page leaves the tree its minimum; a smaller step per level keeps the longest
    // item texts within it.
    m_tree->setIndentation(TreeIndentation);
    m_tree->setModel(m_model);
    m_delegate->setView(m_tree);
    m_tree->setItemDelegate(m_delegate);
}

void ConsoleNavigation::applyStyle()
{
    m_tree->setStyleSheet(TreeStyle);
}

QModelIndex ConsoleNavigation::openFirstGroup()
{
    const QModelIndex first = m_tree->indexAt(QPoint(0, 0));
    // Not animated: the window is not on screen yet, and the animation would draw the tree
    // into a picture first, on the stretch that already holds the host's thread.
    m_tree->setAnimated(false);
    m_tree->expand(first);
    m_tree->setAnimated(true);
    return first;
}

QModelIndex ConsoleNavigation::itemIndex(int id) const
{
    const QModelIndexList found =
        m_model->match(m_model->index(0, 0), Qt::UserRole, id, 1, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? QModelIndex() : found.first();
}

void ConsoleNavigation::selectItem(int id)
{
    const QModelIndex item = itemIndex(id);
    if (item.isValid())
        m_tree->setCurrentIndex(item);
}

QModelIndex ConsoleNavigation::followShownItem(int id)
{
    const QModelIndex item = itemIndex(id);
    const QModelIndex cursor = m_tree->currentIndex();
    if (item.isValid() && (!cursor.isValid() || cursor.data(Qt::UserRole).toInt() != id))
        m_tree->selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
    else if (item.isValid() && !m_tree->selectionModel()->isSelected(item))
        m_tree->selectionModel()->select(item, QItemSelectionModel::ClearAndSelect);
    return item;
}
