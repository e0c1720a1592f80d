/*
 * Checks the path from menu text to tree: MenuText writes entries as XML and parses them back, and
 * TreeModel loads that text and serves it as rows, roles and flags. Built-in entries are compared
 * with two sources, the fixed table kShipped for the old ones and PageRegistry for whatever pages
 * exist now. Hand-made entries from tool() and raw XML from wrap() cover what the built-in menu
 * does not contain, such as markup characters, duplicate IDs and broken text. Each test builds its
 * own models, so none depends on what another test loaded; the application's translators and the
 * icon folder on disk are shared, and the tests that touch them clean up.
 */
#include "records/PageRegistry.h"
#include "tree/MenuText.h"
#include "tree/ToolInfo.h"
#include "tree/TreeModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>
#include <algorithm>

// parseTools_data() passes whole entry lists through a test data column, and both addColumn() and
// QFETCH need the type known to Qt's meta-type system.
Q_DECLARE_METATYPE(ToolInfo)
Q_DECLARE_METATYPE(QList<ToolInfo>)

namespace {

// The parent's ID comes first, then the entry's own, as in kShipped. An omitted tooltip or icon
// stays a null string, which QString treats as equal to an empty one.
ToolInfo tool(int parentID, int id, const QString& text, const QString& tooltip = QString(),
              const QString& toolicon = QString())
{
    ToolInfo t;
    t.parentID = parentID;
    t.ID = id;
    t.text = text;
    t.tooltip = tooltip;
    t.toolicon = toolicon;
    return t;
}

// The body goes in unescaped, so a test row can hold comments, stray text or a raw ampersand
// exactly as the parser would meet them.
QString wrap(const QString& body)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><tools grouporder=\"Configuration\">")
        + body + QStringLiteral("</tools>");
}

// Replaces two of the menu's translations with texts holding markup characters.
class MarkupTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        // Only the context and the source text decide the result. A null string means "no
        // translation here", and Qt then falls back to the source text, so the rest of the menu
        // stays English.
        Q_UNUSED(disambiguation)
        Q_UNUSED(n)
        if (qstrcmp(context, "TreeModel") != 0)
            return QString();
        // This source text is both the text and the tooltip of group 800, so
        // markupTranslationKeepsMenu() expects the replacement in both roles.
        if (qstrcmp(sourceText, "System Config") == 0)
            return QStringLiteral("System <Config> & \"more\"");
        // This source text is only a tooltip, that of item 101. The item's display text is another
        // source text and must stay untranslated.
        if (qstrcmp(sourceText, "Audio and Video Streams") == 0)
            return QStringLiteral("Audio & Video");
        return QString();
    }
    // A QTranslator that has loaded no file reports itself empty, and installTranslator() then
    // returns false, which markupTranslationKeepsMenu() would take as a failure.
    bool isEmpty() const override { return false; }
};

// The entries the menu has shown since its first release, in display order. A page added
// later needs no line here: its group and item are checked against the page registry.
struct ShippedEntry
{
    // For a group this is a number that no entry carries, such as 899 for group 800, and that is
    // what puts it at the top level. For an item it is the group's ID.
    int parentID;
    // The key shipped() searches by, so it must stay unique within the table. 0 is an ordinary ID
    // here, not a mark for "none".
    int ID;
    // The English source text. It is compared directly with what the model shows, so these tests
    // expect to run with no translation installed.
    const char* text;
    const char* tooltip;
};
// Each group stands directly before its one item, and builtInEntries() compares the order as well
// as the contents, so moving a line changes what is expected.
const ShippedEntry kShipped[] = {
    {899, 800, "System Config", "System Config"},
    {800, 805, "Version", "Version"},
    {99, 0, "Net Config", "Net Config"},
    {0, 1, "TCP/IP", "TCP/IP"},
    {199, 100, "Encode Config", "Encode Config"},
    {100, 101, "Encode Config", "Audio and Video Streams"},
    {999, 900, "Rcord Config", "Rcord Config"},
    {900, 901, "Rcord Config", "Rcord Config"},
    {1099, 1000, "Storage Config", "Storage Config"},
    {1000, 1001, "Storage Management", "Storage Management"},
};

// Returns null for an ID that is not in the table, which is how callers tell an entry of a later
// page from one whose texts are fixed.
const ShippedEntry* shipped(int id)
{
    for (const ShippedEntry& e : kShipped)
        if (e.ID == id)
            return &e;
    return nullptr;
}

// The top-level item of KIND's page, found by its group ID; invalid when there is none.
QModelIndex groupOf(const QAbstractItemModel& model, PageKind kind)
{
    // An unregistered kind gives a null page; the loop condition tests it before each row, so the
    // function falls through to the invalid index.
    const PageInfo* page = PageRegistry::find(kind);
    for (int row = 0; page && row < model.rowCount(); ++row)
        if (model.index(row, 0).data(Qt::UserRole) == QVariant(page->groupId))
            return model.index(row, 0);
    return QModelIndex();
}

// createIndex() is protected in QAbstractItemModel. This subclass opens it so that
// rowAndColumnCounts() can build an index that index() refuses to give.
class ProbeModel : public TreeModel
{
public:
    QModelIndex indexAt(int row, int column, void* item) const { return createIndex(row, column, item); }
};

} // namespace

namespace QTest {
// QCOMPARE calls this to print both entries when they differ. It must be a specialization inside
// QTest to be found, and the result must come from qstrdup() because QtTest frees it with
// delete[].
template<>
char* toString(const ToolInfo& t)
{
    // The three strings go in through one arg() call, which replaces %3 to %5 in a single pass.
    // With chained calls a text that itself contained "%4" would be filled in by the next
    // argument.
    return qstrdup(QStringLiteral("{%1, %2, \"%3\", \"%4\", \"%5\"}")
                       .arg(t.parentID).arg(t.ID).arg(t.text, t.tooltip, t.toolicon)
                       .toUtf8().constData());
}
} // namespace QTest

// QtTest runs the private slots in the order declared here. A slot whose name ends in _data is not
// a test itself: it supplies the rows for the slot of the same name, which then runs once per row.
class TestTreeModel : public QObject
{
    Q_OBJECT
private slots:
    void menuTextShape();
    void builtInEntries();
    void builtInTree_data();
    void builtInTree();
    void roles();
    void otherRolesAndInvalidIndex();
    void decorationFromIconFolder();
    void rowAndColumnCounts();
    void headerData_data();
    void headerData();
    void flags();
    void indexAndParent();
    void parseTools_data();
    void parseTools();
    void markupRoundTrips();
    void markupTranslationKeepsMenu();
    void parentMustPrecedeChild();
    void deeperLevelsAndDuplicateIds();
    void malformedTextGivesNoRows();
    void reloadResetsAttachedViews();
};

void TestTreeModel::menuTextShape()
{
    const QString text = MenuText::menuText();
    QVERIFY(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>")));

    // The text is read with QDomDocument rather than MenuText::parseTools(), so the written format
    // is checked without relying on the project's own reader.
    QDomDocument doc;
    QVERIFY(doc.setContent(text));
    const QDomElement root = doc.documentElement();
    QCOMPARE(root.tagName(), QStringLiteral("tools"));
    QCOMPARE(root.attribute(QStringLiteral("grouporder")), QStringLiteral("Configuration"));

    // Compared as a list, so the order of the fields counts too. There is no toolicon because the
    // built-in entries name no icons.
    const QStringList expectedFields = { "parentID", "ID", "text", "tooltip" };
    int tools = 0;
    for (QDomElement t = root.firstChildElement(); !t.isNull(); t = t.nextSiblingElement()) {
        QCOMPARE(t.tagName(), QStringLiteral("tool"));
        QStringList fields;
        for (QDomElement f = t.firstChildElement(); !f.isNull(); f = f.nextSiblingElement())
            fields << f.tagName();
        QCOMPARE(fields, expectedFields);
        ++tools;
    }
    // Every page has a group and an item, and nothing else is in the menu.
    QCOMPARE(tools, 2 * PageRegistry::Count);
    // The built-in texts need no escaping.
    QVERIFY(text.contains(QStringLiteral("<text>Storage Management</text>")));
    QVERIFY(text.contains(QStringLiteral("<tooltip>Audio and Video Streams</tooltip>")));
}

void TestTreeModel::builtInEntries()
{
    // A new model is empty until loadMenu() is called; the constructor loads nothing.
    TreeModel model;
    QCOMPARE(model.tools().size(), 0);
    QCOMPARE(model.rowCount(), 0);
    model.loadMenu();
    const QList<ToolInfo> tools = model.tools();
    QCOMPARE(tools.size(), 2 * PageRegistry::Count);

    // The shipped entries, whole and in their order.
    QList<ToolInfo> expected, found;
    for (const ShippedEntry& e : kShipped)
        expected << tool(e.parentID, e.ID, e.text, e.tooltip);
    // Filtering by ID keeps the order of the loaded menu, so entries of later pages may stand
    // between the shipped ones, while a swap of two shipped entries still fails.
    for (const ToolInfo& t : tools)
        if (shipped(t.ID))
            found << t;
    // The sizes must match before the loop: a failed QCOMPARE leaves the function, which keeps
    // at(i) within both lists.
    QCOMPARE(found.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(found.at(i), expected.at(i));

    // Each page's group, whose parent ID names no entry, right before its one item.
    for (const PageInfo& p : PageRegistry::all()) {
        int group = -1;
        for (int i = 0; i < tools.size(); ++i)
            if (tools.at(i).ID == p.groupId)
                group = i;
        // The item is expected at group + 1, so this also rules out a group in last place before
        // that position is read. The page's name is the message, since the loop covers all pages
        // in one test.
        QVERIFY2(group >= 0 && group + 1 < tools.size(), p.name);
        // If any entry carried this ID, the group could be taken for that entry's child instead of
        // a top-level row.
        for (const ToolInfo& t : tools)
            QVERIFY2(t.ID != tools.at(group).parentID, p.name);
        QCOMPARE(tools.at(group + 1).parentID, p.groupId);
        QCOMPARE(tools.at(group + 1).ID, p.itemId);
        QVERIFY2(!tools.at(group).text.isEmpty() && !tools.at(group + 1).text.isEmpty(), p.name);
        QVERIFY2(!tools.at(group).tooltip.isEmpty() && !tools.at(group + 1).tooltip.isEmpty(), p.name);
    }
}

void TestTreeModel::builtInTree_data()
{
    // The kind travels as an int and is cast back in builtInTree(); the page's name labels the row
    // in the test output.
    QTest::addColumn<int>("kind");
    for (const PageInfo& p : PageRegistry::all())
        QTest::newRow(p.name) << int(p.kind);
}

void TestTreeModel::builtInTree()
{
    QFETCH(int, kind);
    const PageInfo* page = PageRegistry::find(PageKind(kind));
    QVERIFY(page);

    TreeModel model;
    model.loadMenu();
    QCOMPARE(model.rowCount(), PageRegistry::Count);

    // Groups show in the menu's order: a group's row counts the top-level entries before it.
    const QList<ToolInfo> tools = model.tools();
    // Looks through the whole list for a parent, while the tree accepts only a parent that came
    // earlier. For the built-in menu both give the same answer, because builtInEntries() checks
    // that each group precedes its item.
    const auto topLevel = [&tools](const ToolInfo& t) {
        return std::none_of(tools.begin(), tools.end(), [&t](const ToolInfo& o) { return o.ID == t.parentID; });
    };
    // Counts the top-level entries before the group. With the shipped entries alone, group 100 is
    // preceded by 800, 805, 0 and 1; of these 800 and 0 are top-level, so its row is 2.
    int row = 0;
    for (int i = 0; i < tools.size() && tools.at(i).ID != page->groupId; ++i)
        row += topLevel(tools.at(i)) ? 1 : 0;
    const QModelIndex group = model.index(row, 0);
    QVERIFY(group.isValid());
    // The row worked out from the menu's order and the row found by group ID must be the same
    // index.
    QCOMPARE(group, groupOf(model, page->kind));
    // The type is checked apart from the value because toInt() would also convert a number held as
    // a string.
    QCOMPARE(group.data(Qt::UserRole).type(), QVariant::Int);
    QCOMPARE(group.data(Qt::UserRole).toInt(), page->groupId);
    QCOMPARE(model.rowCount(group), 1);
    QVERIFY(model.hasChildren(group));

    const QModelIndex child = model.index(0, 0, group);
    QVERIFY(child.isValid());
    QCOMPARE(child.data(Qt::UserRole).toInt(), page->itemId);
    QCOMPARE(model.rowCount(child), 0);
    QVERIFY(!model.hasChildren(child));
    QVERIFY(!model.index(1, 0, group).isValid());

    for (const QModelIndex& index : {group, child}) {
        // Null for a page added after the table was written; such an entry only has to have some
        // text and some tooltip.
        const ShippedEntry* e = shipped(index.data(Qt::UserRole).toInt());
        const QString text = index.data(Qt::DisplayRole).toString();
        const QString tooltip = index.data(Qt::ToolTipRole).toString();
        QVERIFY(!text.isEmpty() && !tooltip.isEmpty());
        if (e) {
            QCOMPARE(text, QString::fromLatin1(e->text));
            QCOMPARE(tooltip, QString::fromLatin1(e->tooltip));
        }
    }
}

void TestTreeModel::roles()
{
    TreeModel model;
    model.loadMenu();
    const QModelIndex net = groupOf(model, PageKind::TcpIp);
    const QModelIndex tcpip = model.index(0, 0, net);
    // The net group's ID is 0, which toInt() would also return for an invalid variant, so the
    // variants themselves are compared.
    QCOMPARE(net.data(Qt::UserRole), QVariant(0));
    QCOMPARE(tcpip.data(Qt::UserRole), QVariant(1));
    QCOMPARE(tcpip.data(Qt::DisplayRole), QVariant(QStringLiteral("TCP/IP")));

    // The built-in menu names no icons: the decoration names the folder and has no picture.
    const QVariant decoration = tcpip.data(Qt::DecorationRole);
    QCOMPARE(decoration.userType(), qMetaTypeId<QIcon>());
    QVERIFY(decoration.value<QIcon>().availableSizes().isEmpty());
    QVERIFY(decoration.value<QIcon>().pixmap(16, 16).isNull());

    QCOMPARE(TreeModel::iconPath(QStringLiteral("net.png")),
             QCoreApplication::applicationDirPath() + QStringLiteral("/Resources/toolicon/net.png"));
    // The name is simply appended to the folder, so an empty name gives the folder's path with its
    // closing slash.
    QCOMPARE(TreeModel::iconPath(QString()),
             QCoreApplication::applicationDirPath() + QStringLiteral("/Resources/toolicon/"));
}

void TestTreeModel::otherRolesAndInvalidIndex()
{
    TreeModel model;
    model.loadMenu();
    const QModelIndex group = model.index(0, 0);
    // A role the model does not serve must give an invalid variant, which a view takes as "use
    // your default". UserRole + 1 shows that only UserRole itself carries the ID.
    QVERIFY(!group.data(Qt::EditRole).isValid());
    QVERIFY(!group.data(Qt::SizeHintRole).isValid());
    QVERIFY(!group.data(Qt::UserRole + 1).isValid());
    QVERIFY(!model.data(QModelIndex(), Qt::DisplayRole).isValid());
    QVERIFY(!model.data(QModelIndex(), Qt::UserRole).isValid());
}

void TestTreeModel::decorationFromIconFolder()
{
    const QString resources = QCoreApplication::applicationDirPath() + QStringLiteral("/Resources");
    const QString folder = resources + QStringLiteral("/toolicon");
    // Noted before mkpath() creates anything, so that the test later removes only the folders it
    // made and leaves an existing icon folder in place.
    const bool madeResources = !QDir(resources).exists();
    const bool madeFolder = !QDir(folder).exists();
    QVERIFY(QDir().mkpath(folder));
    const QString name = QStringLiteral("tst_treemodel_icon.png");
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(folder + QLatin1Char('/') + name));

    TreeModel model;
    // No entry has ID 1, so both tools become top-level, at rows 0 and 1.
    model.loadMenuText(MenuText::menuTextFor({ tool(1, 2, "With icon", "tip", name),
                                               tool(1, 3, "Without icon") }));
    const QIcon withIcon = model.index(0, 0).data(Qt::DecorationRole).value<QIcon>();
    const QIcon withoutIcon = model.index(1, 0).data(Qt::DecorationRole).value<QIcon>();

    // The folders are tidied before the icons are checked, because a failed check returns from the
    // function at once. rmdir() removes only empty folders, hence the file first, then the inner
    // folder, then the outer one.
    QFile::remove(folder + QLatin1Char('/') + name);
    if (madeFolder)
        QDir().rmdir(folder);
    if (madeResources)
        QDir().rmdir(resources);

    QVERIFY(!withIcon.isNull());
    // Both sides are brought to 32-bit ARGB, so the pixel compares with the colour's value
    // whatever format the pixmap uses. The point (8, 8) lies in the middle of the 16 by 16 image.
    QCOMPARE(withIcon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32).pixel(8, 8),
             QColor(Qt::red).rgba());
    QVERIFY(withoutIcon.pixmap(16, 16).isNull());
}

void TestTreeModel::rowAndColumnCounts()
{
    ProbeModel model;
    model.loadMenu();
    QCOMPARE(model.rowCount(QModelIndex()), PageRegistry::Count);
    QCOMPARE(model.columnCount(QModelIndex()), 1);

    const QModelIndex group = model.index(0, 0);
    QCOMPARE(model.columnCount(group), 1);
    QCOMPARE(model.rowCount(group), 1);
    QVERIFY(!model.index(0, 1).isValid());

    // The model has one column, so an index in column 1 on the same item is made by hand.
    const QModelIndex column1 = model.indexAt(0, 1, group.internalPointer());
    QVERIFY(column1.isValid());
    // By Qt's convention only column 0 has children. The index points at the same item as the
    // group, which has one child, so a rowCount() that ignored the column would answer 1.
    QCOMPARE(model.rowCount(column1), 0);
}

void TestTreeModel::headerData_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("role");
    // Held as a QVariant so that "no header" can be expected as an invalid variant, distinct from
    // an empty string.
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("horizontal display") << 0 << int(Qt::Horizontal) << int(Qt::DisplayRole) << QVariant(QStringLiteral("Title"));
    QTest::newRow("horizontal section 1") << 1 << int(Qt::Horizontal) << int(Qt::DisplayRole) << QVariant();
    QTest::newRow("horizontal negative") << -1 << int(Qt::Horizontal) << int(Qt::DisplayRole) << QVariant();
    QTest::newRow("vertical") << 0 << int(Qt::Vertical) << int(Qt::DisplayRole) << QVariant();
    QTest::newRow("tooltip role") << 0 << int(Qt::Horizontal) << int(Qt::ToolTipRole) << QVariant();
}

void TestTreeModel::headerData()
{
    QFETCH(int, section);
    QFETCH(int, orientation);
    QFETCH(int, role);
    QFETCH(QVariant, expected);

    TreeModel model;
    model.loadMenu();
    const QVariant value = model.headerData(section, Qt::Orientation(orientation), role);
    // Validity is compared on its own, so the result does not hang on how QVariant compares an
    // invalid value with an empty one.
    QCOMPARE(value.isValid(), expected.isValid());
    QCOMPARE(value, expected);
}

void TestTreeModel::flags()
{
    TreeModel model;
    model.loadMenu();
    // The comparison is exact: an added flag, such as one for editing or dragging, fails as surely
    // as a missing one.
    const Qt::ItemFlags expected = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const QModelIndex group = groupOf(model, PageKind::Encode);
    QCOMPARE(model.flags(group), expected);
    QCOMPARE(model.flags(model.index(0, 0, group)), expected);
    QCOMPARE(model.flags(QModelIndex()), Qt::ItemFlags(Qt::NoItemFlags));
}

void TestTreeModel::indexAndParent()
{
    TreeModel model;
    model.loadMenu();
    QCOMPARE(model.rowCount(), PageRegistry::Count);
    for (int row = 0; row < PageRegistry::Count; ++row) {
        const QModelIndex group = model.index(row, 0);
        QVERIFY(!model.parent(group).isValid());
        const QModelIndex child = model.index(0, 0, group);
        // Going down to the child and back up must give an index equal to the group's, or views
        // would lose their selection and expansion state.
        QCOMPARE(model.parent(child), group);
        QCOMPARE(model.parent(child).row(), row);
        QCOMPARE(model.parent(child).column(), 0);
    }
    QVERIFY(!model.parent(QModelIndex()).isValid());
    // Rows run from 0 to Count - 1, so Count is the first one out of range and -1 lies just below
    // it.
    QVERIFY(!model.index(PageRegistry::Count, 0).isValid());
    QVERIFY(!model.index(-1, 0).isValid());
    QVERIFY(!model.index(0, 1).isValid());
    // Read from the inside out: the first group, its item, then a child of that item. The item has
    // no children, so the last step must give an invalid index.
    QVERIFY(!model.index(0, 0, model.index(0, 0, model.index(0, 0))).isValid());
}

void TestTreeModel::parseTools_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<ToolInfo>>("expected");

    QTest::newRow("empty") << QString() << QList<ToolInfo>();
    QTest::newRow("not xml") << QStringLiteral("menu") << QList<ToolInfo>();
    // The tool itself is complete, but the root is not closed. Text that is not well-formed gives
    // no entries at all, not the ones read before the error.
    QTest::newRow("unclosed")
        << QStringLiteral("<tools><tool><parentID>1</parentID><ID>2</ID></tool>") << QList<ToolInfo>();
    QTest::newRow("all fields")
        << wrap("<tool><parentID>7</parentID><ID>8</ID><text>T</text><tooltip>Tip</tooltip>"
                "<toolicon>i.png</toolicon></tool>")
        << QList<ToolInfo>{ tool(7, 8, "T", "Tip", "i.png") };
    QTest::newRow("field order free, unknown tags ignored")
        << wrap("<tool><text>T</text><extra>x</extra><ID>8</ID><parentID>7</parentID></tool>")
        << QList<ToolInfo>{ tool(7, 8, "T") };
    QTest::newRow("whitespace kept inside text")
        << wrap("<tool>\n  <parentID>7</parentID>\n  <ID>8</ID>\n  <text> T </text>\n</tool>\n")
        << QList<ToolInfo>{ tool(7, 8, " T ") };
    // "12a" gives 0, not 12, as QString::toInt() does for a string that is not a number
    // throughout. The entry is kept, since the element is present; compare the rows below where ID
    // or parentID is absent and the entry is dropped.
    QTest::newRow("not a number gives 0")
        << wrap("<tool><parentID>x</parentID><ID>12a</ID><text>T</text></tool>")
        << QList<ToolInfo>{ tool(0, 0, "T") };
    // Text and TOOLTIP count as unknown tags, so both fields stay empty. Unlike the two IDs, they
    // are not required for an entry to be kept.
    QTest::newRow("tags are case-sensitive")
        << wrap("<tool><parentID>1</parentID><ID>2</ID><Text>T</Text><TOOLTIP>X</TOOLTIP></tool>")
        << QList<ToolInfo>{ tool(1, 2, QString()) };
    QTest::newRow("comment under root skipped")
        << wrap("<!-- note --><tool><parentID>1</parentID><ID>2</ID><text>A</text></tool>")
        << QList<ToolInfo>{ tool(1, 2, "A") };
    QTest::newRow("comment inside tool ignored")
        << wrap("<tool><parentID>1</parentID><!-- c --><ID>2</ID><text>A</text></tool>")
        << QList<ToolInfo>{ tool(1, 2, "A") };
    QTest::newRow("non-tool element skipped")
        << wrap("<group><parentID>1</parentID><ID>3</ID><text>G</text></group>"
                "<tool><parentID>1</parentID><ID>2</ID><text>A</text></tool>")
        << QList<ToolInfo>{ tool(1, 2, "A") };
    QTest::newRow("tool without ID skipped")
        << wrap("<tool><parentID>1</parentID><text>A</text></tool>"
                "<tool><parentID>1</parentID><ID>2</ID><text>B</text></tool>")
        << QList<ToolInfo>{ tool(1, 2, "B") };
    QTest::newRow("tool without parentID skipped")
        << wrap("<tool><ID>0</ID><text>A</text></tool>"
                "<tool><parentID>1</parentID><ID>2</ID><text>B</text></tool>")
        << QList<ToolInfo>{ tool(1, 2, "B") };
    QTest::newRow("empty tool skipped") << wrap("<tool/>") << QList<ToolInfo>();
    QTest::newRow("stray text under root")
        << wrap("junk<tool><parentID>1</parentID><ID>2</ID></tool>")
        << QList<ToolInfo>{ tool(1, 2, QString()) };
    QTest::newRow("root name not examined")
        << QStringLiteral("<menu><tool><parentID>1</parentID><ID>2</ID><text>A</text></tool></menu>")
        << QList<ToolInfo>{ tool(1, 2, "A") };
    // The reason MenuText has to escape what it writes: a single bare "&" in one text would cost
    // the whole menu.
    QTest::newRow("raw ampersand breaks the text")
        << wrap("<tool><parentID>1</parentID><ID>2</ID><text>A & B</text></tool>") << QList<ToolInfo>();
}

void TestTreeModel::parseTools()
{
    QFETCH(QString, text);
    QFETCH(QList<ToolInfo>, expected);

    const QList<ToolInfo> tools = MenuText::parseTools(text);
    // Comparing the sizes first reports a missing or surplus entry plainly and keeps the loop
    // within both lists.
    QCOMPARE(tools.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(tools.at(i), expected.at(i));
}

void TestTreeModel::markupRoundTrips()
{
    // The first entry's parent 9 does not exist, so it is the top-level row and the second its
    // child. The tooltip's literal "&amp;" must return as those five characters; escaping it twice
    // or not at all would change it.
    const QList<ToolInfo> tools = {
        tool(9, 1, QStringLiteral("<b>"), QStringLiteral("A & B")),
        tool(1, 2, QStringLiteral("a < b > c"), QStringLiteral("\"quoted\" 'single' &amp;"),
             QStringLiteral("x&y.png")),
    };
    const QString text = MenuText::menuTextFor(tools);
    // The raw tag must be gone from the written text; otherwise it would be read as an element
    // instead of as the entry's text.
    QVERIFY(!text.contains(QStringLiteral("<b>")));

    const QList<ToolInfo> parsed = MenuText::parseTools(text);
    QCOMPARE(parsed.size(), tools.size());
    for (int i = 0; i < tools.size(); ++i)
        QCOMPARE(parsed.at(i), tools.at(i));

    TreeModel model;
    model.loadMenuText(text);
    QCOMPARE(model.rowCount(), 1);
    const QModelIndex group = model.index(0, 0);
    QCOMPARE(group.data(Qt::DisplayRole).toString(), QStringLiteral("<b>"));
    QCOMPARE(group.data(Qt::ToolTipRole).toString(), QStringLiteral("A & B"));
    QCOMPARE(model.index(0, 0, group).data(Qt::DisplayRole).toString(), QStringLiteral("a < b > c"));
}

void TestTreeModel::markupTranslationKeepsMenu()
{
    MarkupTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    TreeModel model;
    model.loadMenu();
    // Texts are translated while loadMenu() runs and kept in the model, so the checks below still
    // see them with the translator gone. Removing it before the first check also keeps it out of
    // later tests if one fails.
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(model.tools().size(), 2 * PageRegistry::Count);
    QCOMPARE(model.rowCount(), PageRegistry::Count);
    const QModelIndex system = groupOf(model, PageKind::Version);
    QCOMPARE(system.data(Qt::DisplayRole).toString(), QStringLiteral("System <Config> & \"more\""));
    QCOMPARE(system.data(Qt::ToolTipRole).toString(), QStringLiteral("System <Config> & \"more\""));
    const QModelIndex encodeChild = model.index(0, 0, groupOf(model, PageKind::Encode));
    QCOMPARE(encodeChild.data(Qt::ToolTipRole).toString(), QStringLiteral("Audio & Video"));
    QCOMPARE(encodeChild.data(Qt::DisplayRole).toString(), QStringLiteral("Encode Config"));
}

void TestTreeModel::parentMustPrecedeChild()
{
    TreeModel model;
    // 6 names 5 before 5 exists; 7 names itself; 8 follows its parent 5.
    model.loadMenuText(MenuText::menuTextFor({ tool(5, 6, "Early child"),
                                               tool(1, 5, "Parent"),
                                               tool(7, 7, "Self"),
                                               tool(5, 8, "Late child") }));
    // Entries 6, 5 and 7 end up at the top level in the order given. A child that comes too early
    // is shown there instead of being dropped, and it is not moved once its parent appears.
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Early child"));
    QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("Parent"));
    QCOMPARE(model.index(2, 0).data().toString(), QStringLiteral("Self"));
    QCOMPARE(model.rowCount(model.index(0, 0)), 0);
    // An entry naming itself is not yet known when its parent is looked up, so it becomes a plain
    // top-level row rather than a loop.
    QCOMPARE(model.rowCount(model.index(2, 0)), 0);
    const QModelIndex parent = model.index(1, 0);
    QCOMPARE(model.rowCount(parent), 1);
    QCOMPARE(model.index(0, 0, parent).data().toString(), QStringLiteral("Late child"));
}

void TestTreeModel::deeperLevelsAndDuplicateIds()
{
    TreeModel model;
    // -1 matches no ID here and so marks a top-level entry. Two entries share ID 20, and the last
    // one names 20 as its parent when both already exist.
    model.loadMenuText(MenuText::menuTextFor({ tool(-1, 10, "Top"),
                                               tool(10, 20, "Middle"),
                                               tool(20, 30, "Bottom"),
                                               tool(-1, 20, "Second twenty"),
                                               tool(20, 40, "Under first twenty") }));
    QCOMPARE(model.rowCount(), 2);
    const QModelIndex top = model.index(0, 0);
    const QModelIndex middle = model.index(0, 0, top);
    QCOMPARE(middle.data().toString(), QStringLiteral("Middle"));
    // Entry 40 goes to the first item with ID 20, beside entry 30; the second such item stays
    // childless, as checked at the end.
    QCOMPARE(model.rowCount(middle), 2);
    const QModelIndex bottom = model.index(0, 0, middle);
    QCOMPARE(bottom.data().toString(), QStringLiteral("Bottom"));
    QCOMPARE(model.parent(bottom), middle);
    QCOMPARE(model.parent(model.parent(bottom)), top);
    QCOMPARE(model.index(1, 0, middle).data().toString(), QStringLiteral("Under first twenty"));

    // The second item with ID 20 shows the first entry that carries that ID.
    const QModelIndex second = model.index(1, 0);
    QCOMPARE(second.data(Qt::UserRole).toInt(), 20);
    QCOMPARE(second.data().toString(), QStringLiteral("Middle"));
    QCOMPARE(model.rowCount(second), 0);
}

void TestTreeModel::malformedTextGivesNoRows()
{
    TreeModel model;
    model.loadMenu();
    QCOMPARE(model.rowCount(), PageRegistry::Count);
    // The built-in menu is loaded beforehand so that the test shows a failed load clearing the old
    // rows, not merely adding none.
    model.loadMenuText(QStringLiteral("<tools><tool><parentID>1</parentID>"));
    QCOMPARE(model.tools().size(), 0);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.index(0, 0).isValid());
    // The column count and header do not depend on the rows, so an attached view keeps its layout
    // when the menu is empty.
    QCOMPARE(model.columnCount(), 1);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Title"));

    model.loadMenuText(QString());
    QCOMPARE(model.rowCount(), 0);
}

void TestTreeModel::reloadResetsAttachedViews()
{
    TreeModel model;
    model.loadMenu();
    // Attached after the first load, so the spy counts only the reload. There must be exactly one
    // reset, the signal that makes views drop the indexes they hold into the old items.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.loadMenuText(MenuText::menuTextFor({ tool(0, 1, "Only") }));
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 1);
}

// Creates the application object that applicationDirPath(), translators and pixmaps need, then
// runs the slots. The moc output is included after it because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_MAIN(TestTreeModel)
#include "tst_treemodel.moc"
