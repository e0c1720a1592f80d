// Small helpers for driving an OrvConsole in tests, as a user would through its tree.
#ifndef CONSOLEDRIVER_H
#define CONSOLEDRIVER_H

#include <QModelIndex>
#include <QString>

class OrvConsole;
class QTreeView;
class QWidget;

namespace ConsoleDriver {

// The group or child item whose text is TEXT (groups are searched first).
QModelIndex itemByText(QTreeView* tree, const QString& text);
// Clicks the item as the tree would; false when there is no such item.
bool click(OrvConsole* console, const QString& text);
// The console WINDOW's tree takes a choice: enabled, and not locked for a login or a load.
bool treeUsable(QWidget* window);
// Nothing requested and nothing left to report: the tree is usable again.
// Both this and loaded() also hold once a message box no answer was queued for has failed
// the test (ModalAnswer::watchUnexpected), so that a wait ends at that box.
bool idle(OrvConsole* console);
// Idle, and the page shown has its record.
bool loaded(OrvConsole* console);

}

#endif
