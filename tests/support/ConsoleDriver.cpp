/*
 * Finds an entry of the console's tree by its text, hands its index to the window's click slot,
 * and tells when the window has settled. The lookup reads only the tree's model, while the
 * predicates combine the tree's enabled state with the window's own lock, operation state and
 * current page.
 */
#include "support/ConsoleDriver.h"

#include "console/ConsoleRules.h"
#include "console/OrvConsole.h"
#include "pages/OrvDlg.h"
#include "support/ModalAnswer.h"

#include <QAbstractItemModel>
#include <QMetaObject>
#include <QTreeView>

namespace ConsoleDriver {

QModelIndex itemByText(QTreeView* tree, const QString& text)
{
    QAbstractItemModel* model = tree->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex group = model->index(row, 0);
        if (group.data().toString() == text)
            return group;
    }
    // Children wait for a second pass: with a child "X" under row 0 and a group "X" at row 1, the
    // group is returned.
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex group = model->index(row, 0);
        for (int child = 0; child < model->rowCount(group); ++child) {
            const QModelIndex index = model->index(child, 0, group);
            if (index.data().toString() == text)
                return index;
        }
    }
    return QModelIndex();
}

bool click(OrvConsole* console, const QString& text)
{
    const QModelIndex index = itemByText(console->tree(), text);
    // The slot is found by name at run time, so renaming it still compiles and makes this return
    // false.
    return index.isValid() && QMetaObject::invokeMethod(console, "tree_view_click", Q_ARG(QModelIndex, index));
}

bool treeUsable(QWidget* window)
{
    auto* console = qobject_cast<OrvConsole*>(window);
    return console && console->tree()->isEnabled() && !console->treeLocked();
}

namespace {

bool isIdle(OrvConsole* console)
{
    return console->tree()->isEnabled() && !console->treeLocked() && console->operationState() == ConsoleRules::StateIdle
        && !console->operationRunning();
}

}

bool idle(OrvConsole* console)
{
    return isIdle(console) || ModalAnswer::unexpectedCount() > 0;
}

bool loaded(OrvConsole* console)
{
    return (isIdle(console) && console->currentPage() && console->currentPage()->isEnabled())
        || ModalAnswer::unexpectedCount() > 0;
}

}
