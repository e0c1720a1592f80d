#ifndef TREEMODEL_H
#define TREEMODEL_H

#include "tree/ToolInfo.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QList>
#include <QVector>

class TreeItem;

// Serves the navigation menu to the console's tree view. Every item carries its menu ID
// under Qt::UserRole; text, tooltip and icon come from the menu entry with that ID.
class TreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit TreeModel(QObject* parent = nullptr);
    ~TreeModel() override;

    // Builds, parses and loads the built-in menu.
    void loadMenu();
    // Replaces the entries and items by those of the given menu description.
    void loadMenuText(const QString& text);

    const QList<ToolInfo>& tools() const { return m_tools; }

    // Where an entry's icon is read from: the application directory's Resources/toolicon.
    static QString iconPath(const QString& toolicon);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    TreeItem* itemFor(const QModelIndex& index) const;
    TreeItem* findItem(TreeItem* item, int id) const;
    void setupModelData();

    TreeItem* m_rootItem;
    QList<ToolInfo> m_tools;
    // One icon an entry, made at its first use: a view asks for it on every paint, and
    // making one probes the file each time.
    mutable QVector<QIcon> m_icons;
    mutable QVector<bool> m_iconMade;
};

#endif
