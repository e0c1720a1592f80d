#ifndef TREEITEM_H
#define TREEITEM_H

#include <QList>
#include <QVariant>

// One node of the navigation tree. Menu items hold one value, their ID; the root holds
// the header text. An item owns its children.
class TreeItem
{
public:
    explicit TreeItem(const QList<QVariant>& data, TreeItem* parent = nullptr);
    ~TreeItem();

    TreeItem(const TreeItem&) = delete;
    TreeItem& operator=(const TreeItem&) = delete;

    void appendChild(TreeItem* child);
    void removeChildren();

    TreeItem* child(int row) const;
    int childCount() const;
    int columnCount() const;
    QVariant data(int column) const;
    TreeItem* parentItem() const;
    int row() const;

private:
    QList<TreeItem*> m_children;
    QList<QVariant> m_itemData;
    TreeItem* m_parentItem;
};

#endif
