/*
 * Keeps a tree of value lists in which deleting a node deletes everything below it. Parent links
 * do not own, and row() searches the parent's list on demand.
 */
#include "tree/TreeItem.h"

TreeItem::TreeItem(const QList<QVariant>& data, TreeItem* parent)
    : m_itemData(data), m_parentItem(parent)
{
}

TreeItem::~TreeItem()
{
    removeChildren();
}

// Takes ownership of the child but leaves its parent link alone, so it must have been constructed
// with this item as parent.
void TreeItem::appendChild(TreeItem* child)
{
    m_children.append(child);
}

void TreeItem::removeChildren()
{
    qDeleteAll(m_children);
    m_children.clear();
}

TreeItem* TreeItem::child(int row) const
{
    if (row < 0 || row >= m_children.size())
        return nullptr;
    return m_children.at(row);
}

int TreeItem::childCount() const
{
    return m_children.size();
}

int TreeItem::columnCount() const
{
    return m_itemData.size();
}

QVariant TreeItem::data(int column) const
{
    if (column < 0 || column >= m_itemData.size())
        return QVariant();
    return m_itemData.at(column);
}

TreeItem* TreeItem::parentItem() const
{
    return m_parentItem;
}

int TreeItem::row() const
{
    if (!m_parentItem)
        return 0;
    return m_parentItem->m_children.indexOf(const_cast<TreeItem*>(this));
}
