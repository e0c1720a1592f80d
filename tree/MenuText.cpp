/*
 * Turns a fixed table of menu entries into translated XML and reads such XML back into ToolInfo
 * records. builtInTools() looks up the translations, menuTextFor() writes the entries as elements,
 * and parseTools() does the reverse, with the tag names as the contract between the two. Entry
 * order survives the round trip, and TreeModel depends on it because it attaches a child only to a
 * parent already made. No state is kept between calls, so a later menuText() picks up the
 * translators installed by then.
 */
#include "tree/MenuText.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QDomElement>
#include <QDomNode>
#include <QtGlobal>

namespace {

// The texts stay untranslated literals here: QT_TRANSLATE_NOOP only marks them for extraction, and
// builtInTools() does the lookup.
struct BuiltInTool
{
    // To nest an entry, this must equal the ID of an earlier row: 805 names 800, so "Version"
    // lands under "System Config".
    int parentID;
    int ID;
    const char* text;
    const char* tooltip;
};

// Parent IDs 899, 99, 199, 999 and 1099 name no entry, so those entries become groups.
const BuiltInTool kBuiltInTools[] = {
    { 899, 800, QT_TRANSLATE_NOOP("TreeModel", "System Config"), QT_TRANSLATE_NOOP("TreeModel", "System Config") },
    { 800, 805, QT_TRANSLATE_NOOP("TreeModel", "Version"), QT_TRANSLATE_NOOP("TreeModel", "Version") },
    { 99, 0, QT_TRANSLATE_NOOP("TreeModel", "Net Config"), QT_TRANSLATE_NOOP("TreeModel", "Net Config") },
    { 0, 1, QT_TRANSLATE_NOOP("TreeModel", "TCP/IP"), QT_TRANSLATE_NOOP("TreeModel", "TCP/IP") },
    { 199, 100, QT_TRANSLATE_NOOP("TreeModel", "Encode Config"), QT_TRANSLATE_NOOP("TreeModel", "Encode Config") },
    { 100, 101, QT_TRANSLATE_NOOP("TreeModel", "Encode Config"), QT_TRANSLATE_NOOP("TreeModel", "Audio and Video Streams") },
    { 999, 900, QT_TRANSLATE_NOOP("TreeModel", "Rcord Config"), QT_TRANSLATE_NOOP("TreeModel", "Rcord Config") },
    { 900, 901, QT_TRANSLATE_NOOP("TreeModel", "Rcord Config"), QT_TRANSLATE_NOOP("TreeModel", "Rcord Config") },
    { 1099, 1000, QT_TRANSLATE_NOOP("TreeModel", "Storage Config"), QT_TRANSLATE_NOOP("TreeModel", "Storage Config") },
    { 1000, 1001, QT_TRANSLATE_NOOP("TreeModel", "Storage Management"), QT_TRANSLATE_NOOP("TreeModel", "Storage Management") },
};

// Inserts the content unescaped, so callers must escape free text first; plain numbers need no
// escaping.
QString element(const char* tag, const QString& content)
{
    const QString name = QLatin1String(tag);
    return QLatin1Char('<') + name + QLatin1Char('>') + content + QLatin1String("</") + name + QLatin1Char('>');
}

} // namespace

namespace MenuText {

QList<ToolInfo> builtInTools()
{
    QList<ToolInfo> tools;
    for (const BuiltInTool& t : kBuiltInTools) {
        ToolInfo info;
        info.parentID = t.parentID;
        info.ID = t.ID;
        // The context must equal the one in the table's QT_TRANSLATE_NOOP marks, or the lookup
        // finds nothing and returns the source text.
        info.text = QCoreApplication::translate("TreeModel", t.text);
        info.tooltip = QCoreApplication::translate("TreeModel", t.tooltip);
        tools.append(info);
    }
    return tools;
}

QString menuTextFor(const QList<ToolInfo>& tools)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
    xml += QStringLiteral("<tools grouporder=\"Configuration\">\n");
    for (const ToolInfo& t : tools) {
        xml += QStringLiteral("  <tool>");
        xml += element("parentID", QString::number(t.parentID));
        xml += element("ID", QString::number(t.ID));
        // QDomElement::text() undoes this escaping in parseTools(), so a text holding "&" comes
        // back unchanged.
        xml += element("text", t.text.toHtmlEscaped());
        xml += element("tooltip", t.tooltip.toHtmlEscaped());
        if (!t.toolicon.isEmpty())
            xml += element("toolicon", t.toolicon.toHtmlEscaped());
        xml += QStringLiteral("</tool>\n");
    }
    xml += QStringLiteral("</tools>\n");
    return xml;
}

QString menuText()
{
    return menuTextFor(builtInTools());
}

QList<ToolInfo> parseTools(const QString& text)
{
    QList<ToolInfo> tools;
    if (text.isEmpty())
        return tools;

    QDomDocument doc;
    QString errorMessage;
    int errorLine = 0;
    int errorColumn = 0;
    // Namespace processing is off, so the tagName() comparisons below see each tag just as it was
    // written.
    if (!doc.setContent(text, false, &errorMessage, &errorLine, &errorColumn) || doc.isNull())
        return tools;

    const QDomElement root = doc.documentElement();
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        // Comments, text and foreign elements would otherwise turn into entries with
        // ID 0 and parent 0, which would hang a phantom item under "Net Config".
        const QDomElement tool = node.toElement();
        if (tool.isNull() || tool.tagName() != QLatin1String("tool"))
            continue;

        ToolInfo info;
        // Presence is tracked apart from the value, because 0 is a real ID ("Net Config") and
        // cannot stand for a missing element.
        bool hasParentID = false;
        bool hasID = false;
        for (QDomNode field = tool.firstChild(); !field.isNull(); field = field.nextSibling()) {
            const QDomElement e = field.toElement();
            if (e.isNull())
                continue;
            const QString tag = e.tagName();
            // Tags match case-sensitively and in any order; a repeated tag overwrites the earlier
            // value, and unknown tags are passed over.
            if (tag == QLatin1String("parentID")) {
                info.parentID = e.text().toInt(nullptr, 10);
                hasParentID = true;
            } else if (tag == QLatin1String("ID")) {
                info.ID = e.text().toInt(nullptr, 10);
                hasID = true;
            } else if (tag == QLatin1String("text")) {
                info.text = e.text();
            } else if (tag == QLatin1String("tooltip")) {
                info.tooltip = e.text();
            } else if (tag == QLatin1String("toolicon")) {
                info.toolicon = e.text();
            }
        }
        // Without both IDs there is no sound place for the entry in the tree.
        if (hasParentID && hasID)
            tools.append(info);
    }
    return tools;
}

} // namespace MenuText
