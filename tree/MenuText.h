#ifndef MENUTEXT_H
#define MENUTEXT_H

#include "tree/ToolInfo.h"

#include <QList>
#include <QString>

// The navigation menu is described as a small XML text built in code, so that every
// visible text passes through translation (context "TreeModel") before it is parsed.
namespace MenuText {

// The built-in menu entries, texts and tooltips translated now, in display order.
QList<ToolInfo> builtInTools();

// The XML description of the given entries. Texts, tooltips and icon names are
// XML-escaped so that a translation holding "<" or "&" cannot break the whole menu.
// The icon element is written only for entries that name an icon.
QString menuTextFor(const QList<ToolInfo>& tools);

// The XML description of the built-in menu.
QString menuText();

// Reads the entries of a menu description in document order. A text that is empty or
// not well-formed gives no entries. Only "tool" elements that hold both a "parentID"
// and an "ID" element become entries; other nodes under the root are skipped.
QList<ToolInfo> parseTools(const QString& text);

} // namespace MenuText

#endif
