// The console's navigation tree as the window uses it: built on the menu with its look, and
// the item of the page shown kept as the tree's current one.
#ifndef CONSOLENAVIGATION_H
#define CONSOLENAVIGATION_H

#include <QModelIndex>

class ItemDelegate;
class NavigationTree;
class QWidget;
class TreeModel;

class ConsoleNavigation
{
public:
    // The pages' wide minimums would otherwise squeeze the tree below its group names.
    static constexpr int TreeMinimumWidth = 180;

    // The tree, its delegate and its model, all WINDOW's, with the menu loaded.
    explicit ConsoleNavigation(QWidget* window);

    NavigationTree* tree() const { return m_tree; }
    // The tree's style sheet, set once its connections are made.
    void applyStyle();
    // Opens the tree's first group, before the window is on screen; its index.
    QModelIndex openFirstGroup();
    // The tree's item of item ID; invalid when there is none.
    QModelIndex itemIndex(int id) const;
    void selectItem(int id);
    // The keyboard's cursor in the tree stays on the item of the page shown, however it was
    // chosen, so that Return there opens nothing else; the item is marked as chosen.
    QModelIndex followShownItem(int id);

private:
    NavigationTree* m_tree = nullptr;
    ItemDelegate* m_delegate = nullptr;
    TreeModel* m_model = nullptr;
};

#endif
