/*
 * Adapts a tree of TreeItem nodes, where each menu node holds only an ID, to Qt's model interface.
 * Loading parses the menu text into m_tools, then setupModelData() hangs one node per entry below
 * a root that views never see. Indexes carry the node's pointer; data() goes from node to ID and
 * from ID to the entry in m_tools. m_icons and m_iconMade run parallel to m_tools, so all three
 * are replaced together inside a model reset.
 */
#include "tree/TreeModel.h"

#include "tree/MenuText.h"
#include "tree/TreeItem.h"

#include <QCoreApplication>
#include <QIcon>

TreeModel::TreeModel(QObject* parent)
    : QAbstractItemModel(parent),
      m_rootItem(new TreeItem(QList<QVariant>() << QStringLiteral("Title")))
{
}

TreeModel::~TreeModel()
{
    delete m_rootItem;
}

void TreeModel::loadMenu()
{
    loadMenuText(MenuText::menuText());
}

void TreeModel::loadMenuText(const QString& text)
{
    // A reset keeps any attached view from holding indexes into the items replaced here.
    beginResetModel();
    m_rootItem->removeChildren();
    m_tools = MenuText::parseTools(text);
    m_icons = QVector<QIcon>(m_tools.size());
    m_iconMade = QVector<bool>(m_tools.size(), false);
    setupModelData();
    endResetModel();
}

QString TreeModel::iconPath(const QString& toolicon)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Resources/toolicon/") + toolicon;
}

// Traced on the built-in menu: 800 looks for parent 899, finds none and goes under the root; 805
// then finds 800 and becomes its child at row 0.
void TreeModel::setupModelData()
{
    for (const ToolInfo& tool : qAsConst(m_tools)) {
        // Only items made so far can be found, so a child must follow its parent.
        TreeItem* parentItem = findItem(m_rootItem, tool.parentID);
        if (!parentItem)
            parentItem = m_rootItem;
        parentItem->appendChild(new TreeItem(QList<QVariant>() << tool.ID, parentItem));
    }
}

TreeItem* TreeModel::findItem(TreeItem* item, int id) const
{
    // Pre-order, depth first. Only integer IDs match, so the root's header text never does.
    const QVariant value = item->data(0);
    if (value.type() == QVariant::Int && value.toInt() == id)
        return item;
    for (int row = 0; row < item->childCount(); ++row) {
        if (TreeItem* found = findItem(item->child(row), id))
            return found;
    }
    return nullptr;
}

// The cast relies on index() and parent() storing a TreeItem pointer in each index they create; an
// invalid index stands for the root.
TreeItem* TreeModel::itemFor(const QModelIndex& index) const
{
    if (!index.isValid())
        return m_rootItem;
    return static_cast<TreeItem*>(index.internalPointer());
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // Rejects negative or too large positions by way of rowCount() and columnCount().
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    TreeItem* childItem = itemFor(parent)->child(row);
    if (!childItem)
        return QModelIndex();
    return createIndex(row, column, childItem);
}

QModelIndex TreeModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    TreeItem* parentItem = itemFor(index)->parentItem();
    // A top-level item reports no parent, since the root has no index of its own.
    if (!parentItem || parentItem == m_rootItem)
        return QModelIndex();
    return createIndex(parentItem->row(), 0, parentItem);
}

int TreeModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0)
        return 0;
    return itemFor(parent)->childCount();
}

int TreeModel::columnCount(const QModelIndex& parent) const
{
    return itemFor(parent)->columnCount();
}

QVariant TreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const QVariant idValue = itemFor(index)->data(0);
    if (idValue.type() != QVariant::Int)
        return QVariant();
    const int id = idValue.toInt();

    for (int i = 0; i < m_tools.size(); ++i) {
        const ToolInfo& tool = m_tools.at(i);
        // With a duplicate ID, the first entry answers for every item that carries it.
        if (tool.ID != id)
            continue;
        switch (role) {
        case Qt::DisplayRole:
            return tool.text;
        case Qt::DecorationRole:
            // The flag, not a null icon, marks the work as done, so an entry without an icon is
            // not tried again.
            if (!m_iconMade.at(i)) {
                // Without a file name the path names the icon folder, which has no picture.
                if (!tool.toolicon.isEmpty())
                    m_icons[i] = QIcon(iconPath(tool.toolicon));
                m_iconMade[i] = true;
            }
            return m_icons.at(i);
        case Qt::ToolTipRole:
            return tool.tooltip;
        case Qt::UserRole:
            return tool.ID;
        default:
            return QVariant();
        }
    }
    return QVariant();
}

QVariant TreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Section 0 gives "Title"; any other section is outside the root's data and gives an invalid
    // QVariant.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_rootItem->data(section);
    return QVariant();
}

Qt::ItemFlags TreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return QAbstractItemModel::flags(index);
}
