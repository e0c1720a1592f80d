// The storage page on its own: rows from the two disk lists, the row-to-list mapping, the
// operation boxes and the records it hands back.
#include "pages/PageStyles.h"
#include "pages/storage/DiskQuestion.h"
#include "pages/storage/HddManageDlg.h"
#include "records/DiskRows.h"
#include "records/RecordBytes.h"
#include "records/StorageRecord.h"
#include "support/ModalAnswer.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {

namespace S = StorageRecord;
namespace RB = RecordBytes;

// The window the page is built on. Pressing the page's control button ends in save_config(), which
// tests read from the counter; get_config() does nothing, since the tests hand records to the page
// themselves.
class ConsoleStub : public QWidget
{
    Q_OBJECT
public:
    int saves = 0;
public slots:
    void get_config() {}
    void save_config() { ++saves; }
};

// One list entry in the order list() writes it: total at byte 0, free at 4, status at 8, number at
// 9, mode at 10. Total comes first here, while the page shows free space first.
struct Disk {
    uint32_t total;
    uint32_t free;
    uint8_t status;
    uint8_t number;
    int mode = -1; // the mode byte; -1 leaves it as filled
};

// A storage record built list by list; every byte not set stays as filled.
struct Record
{
    // Filled before any list is written, so a test can choose what the untouched bytes hold: zero,
    // or a pattern that shows when a wrong byte is read.
    QByteArray bytes;
    explicit Record(char fill = '\0') : bytes(S::Size, fill) {}
    char* d() { return bytes.data(); }
    // answered flag and count as given; up to 256 entries written.
    Record& list(int l, int32_t answered, uint32_t count, const QVector<Disk>& disks = {})
    {
        // Index 0 is the first list; any other value means the second.
        const int base = l == 0 ? S::FirstList : S::SecondList;
        RB::setI32(d(), S::Size, base + S::ListAnswered, answered);
        RB::setU32(d(), S::Size, base + S::ListCount, count);
        // The count written above is only a claim and need not match the entries: a test can claim
        // 1000 while the loop stops at the list's room.
        for (int i = 0; i < disks.size() && i < S::MaxEntries; ++i) {
            const int at = base + S::ListEntries + i * S::EntrySize;
            RB::setU32(d(), S::Size, at, disks[i].total);
            RB::setU32(d(), S::Size, at + 4, disks[i].free);
            RB::setU8(d(), S::Size, at + 8, disks[i].status);
            RB::setU8(d(), S::Size, at + 9, disks[i].number);
            if (disks[i].mode >= 0)
                RB::setU8(d(), S::Size, at + 10, uint8_t(disks[i].mode));
        }
        // Returning the record lets a test write both lists in one expression.
        return *this;
    }
    // Every entry of the list filled: disk number = entry index, space = 100 + index.
    Record& fullList(int l, int32_t answered, uint32_t count)
    {
        // The entries are the same whatever count is claimed, so the tests vary only the claim.
        // The last entry, index 255, has number 255, 255 free and a total of 355.
        QVector<Disk> disks;
        for (int i = 0; i < S::MaxEntries; ++i)
            disks << Disk{uint32_t(100 + i), uint32_t(i), 1, uint8_t(i)};
        return list(l, answered, count, disks);
    }
};

// First list with 2 disks, second with 1.
Record twoLists()
{
    // Both lists number their disks from 0, so disk number 0 occurs twice and a number alone does
    // not identify a disk.
    Record r('\x5a');
    r.list(0, 1, 2, {{2048, 1024, 1, 0}, {4096, 10, 0, 1}}).list(1, 1, 1, {{8000, 7000, 2, 0}});
    // Preset to the first list, so a command for the second list must visibly change it to 1.
    RB::setI32(r.d(), S::Size, S::TargetList, 0);
    RB::setI32(r.d(), S::Size, S::Command, 0x11223344); // left as received
    return r;
}

// A page on its console, with shortcuts to its widgets. console has to stay declared before page,
// because members are initialised in that order and the page's constructor receives the console.
struct Page
{
    ConsoleStub console;
    HddManageDlg* page = new HddManageDlg(&console, 5, false);

    Page()
    {
        console.resize(800, 600);
        page->resize(600, 560);
    }
    QTableWidget* table() const { return page->findChild<QTableWidget*>("diskTable"); }
    QCheckBox* box(const char* name) const { return page->findChild<QCheckBox*>(name); }
    QList<QCheckBox*> boxes() const
    {
        // The order matters: a box's position here is the operation number it puts in the record,
        // Format 0, Read/Write 1, Read Only 2 and Redundant 3.
        return {box("formatBox"), box("readWriteBox"), box("readOnlyBox"), box("redundantBox")};
    }
    QList<bool> ticked() const
    {
        QList<bool> out;
        for (QCheckBox* b : boxes())
            out << b->isChecked();
        return out;
    }
    void set(Record& r) { page->SetConfig(r.d(), r.bytes.size()); }
    // An empty result means the page had nothing to send or refused; otherwise it is the whole
    // record with the command filled in.
    QByteArray get()
    {
        QByteArray out(S::Size, '\0');
        return page->GetConfig(out.data(), out.size()) == 1 ? out : QByteArray();
    }
    QStringList row(int r) const
    {
        QStringList out;
        for (int c = 0; c < 3; ++c)
            out << (table()->item(r, c) ? table()->item(r, c)->text() : QString("<none>"));
        return out;
    }
    // A real click on the row's middle cell, as the user makes it.
    void clickRow(int r)
    {
        // visualRect() answers in the viewport's coordinates, so the click goes to the viewport
        // and not to the table around it.
        const QRect cell = table()->visualRect(table()->model()->index(r, 1));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }
    // Called first by the tests that depend on real mouse or key events or on geometry. Those that
    // only set records, invoke the slot or tick boxes in code do without it.
    void show()
    {
        console.show();
        QVERIFY(QTest::qWaitForWindowExposed(&console));
    }
};

// In the order of boxes().
const QList<bool> NoneTicked{false, false, false, false};
const QString RestartQuestion("System needs to restart to activate new disk status. Would you like to restart now?");

} // namespace

// Each test builds its own Page, so no chosen row or ticked box carries over to the next. A
// command needs three things in turn: a record, a chosen row, then a ticked box; without all of
// them get() comes back empty.
class TestHddManageDlg : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before each test and each data row, so shownCount() counts only the boxes
    // of the current one.
    void init() { ModalAnswer::reset(); }

    void construction()
    {
        Page p;
        // The literal pins the record's size; a comparison with S::Size would follow a changed
        // layout without noticing.
        QCOMPARE(p.page->RecordSize(), 6176);
        // The page acts through its control button and has no save button.
        QVERIFY(p.page->refreshButton() && p.page->controlButton() && !p.page->saveButton());
        QTableWidget* t = p.table();
        QVERIFY(t);
        QCOMPARE(t->rowCount(), 0);
        QCOMPARE(t->columnCount(), 3);
        QCOMPARE(t->horizontalHeaderItem(0)->text(), QString("Device Name"));
        QCOMPARE(t->horizontalHeaderItem(1)->text(), QString("Status"));
        QCOMPARE(t->horizontalHeaderItem(2)->text(), QString("Free/Total Space"));
        for (int c = 0; c < 3; ++c)
            QCOMPARE(t->horizontalHeader()->sectionResizeMode(c), QHeaderView::Stretch);
        QVERIFY(t->horizontalHeader()->stretchLastSection());
        QVERIFY(!t->horizontalHeader()->highlightSections());
        QVERIFY(t->verticalHeader()->isHidden());
        QCOMPARE(t->minimumSize(), QSize(500, 400));
        QCOMPARE(t->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(t->selectionMode(), QAbstractItemView::SingleSelection);
        // Tab reaches the disk list, so that the arrow keys can choose a disk.
        QCOMPARE(t->focusPolicy(), Qt::StrongFocus);
        QCOMPARE(t->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(t->alternatingRowColors());
        QVERIFY(!t->showGrid());
        QCOMPARE(t->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        // The sheet is compared as one string, so any change to the page's sheet, even a space,
        // has to be made here as well.
        QCOMPARE(t->styleSheet(),
                 QString("QHeaderView { min-height:33px;background:#f2f5fc; }QHeaderView::section{ border:none;"
                         "border-right:1px solid #c8c9cd;border-bottom:1px solid #c8c9cd;background:#f2f5fc;"
                         "color:#333333; }QHeaderView::!section{ border:none;border-right:1px solid #c8c9cd;"
                         "border-bottom:1px solid #c8c9cd;background:#f2f5fc;color:#333333; }"
                         "QHeaderView::section:first{ border-left:none; }QHeaderView::section:last{ "
                         "border-right:none; }QTableWidget::item:selected { background-color: #a4acb8}"
                         "QTableView{ border:1px solid #dddddd; }QTableView::Item{ "
                         "alternate-background-color:#eeeff1;selection-background-color:#228833;"
                         "selection-color:#ffffff; }"));
        const QStringList captions{"Format", "Read/Write", "Read Only", "Redundant"};
        // The captions tie each object name to its operation: swapping two boxes on the page would
        // otherwise send another command than the one the user reads.
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(p.boxes().at(i)->text(), captions.at(i));
            QCOMPARE(p.boxes().at(i)->styleSheet(), QString::fromLatin1(PageStyles::CheckBox));
        }
        // Before a record has arrived there is neither a row to choose nor anything to send.
        QCOMPARE(p.page->selectedRow(), -1);
        QVERIFY(p.get().isEmpty());
    }

    void layoutKeepsTableAboveBoxesAndButtons()
    {
        Page p;
        p.show();
        Record r = twoLists();
        p.set(r);
        const QRect table = p.table()->geometry();
        QCOMPARE(table.left(), 20);
        QCOMPARE(table.top(), 20);
        // QRect::right() is the last pixel inside, hence the extra 1. On a page 600 wide, a table
        // from 20 to 579 leaves 600 - 579 - 1 = 20.
        QCOMPARE(p.page->width() - table.right() - 1, 20);
        int left = -1;
        for (QCheckBox* b : p.boxes()) {
            QVERIFY(b->geometry().top() >= table.bottom() + 20);
            // left holds the right edge of the box before; it starts at -1 so that the first box
            // passes wherever it begins.
            QVERIFY(b->geometry().left() > left); // in order, left to right, not overlapping
            left = b->geometry().right();
            QVERIFY(b->geometry().bottom() < p.page->height() - 36); // above the separator
        }
        // Centred between the stretches.
        const int before = p.boxes().first()->geometry().left();
        // Without the extra 1 this is a pixel more than the real gap; the tolerance of 2 absorbs
        // that and an odd pixel left over between the stretches.
        const int after = p.page->width() - p.boxes().last()->geometry().right();
        QVERIFY(qAbs(before - after) <= 2);
        QCOMPARE(p.boxes().at(1)->geometry().left() - p.boxes().at(0)->geometry().right() - 1, 10);
    }

    // The name is the disk's number plus one. Status 0 is Sleep, 1 Run and 2 Error; anything else
    // must still give a row, with Unknown.
    void cellTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("number");
        QTest::addColumn<uint>("free");
        QTest::addColumn<uint>("total");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("running disk 0") << 1 << 0 << 1024u << 2048u << QStringList{"Disk-1", "Run", "1024/2048MB"};
        QTest::newRow("sleeping") << 0 << 4 << 0u << 0u << QStringList{"Disk-5", "Sleep", "0/0MB"};
        QTest::newRow("error") << 2 << 9 << 5u << 7u << QStringList{"Disk-10", "Error", "5/7MB"};
        QTest::newRow("unknown status") << 3 << 0 << 1u << 2u << QStringList{"Disk-1", "Unknown", "1/2MB"};
        // The largest values of each width. Read as signed, the sizes would show as -1, and adding
        // one to number 255 within a byte would give Disk-0.
        QTest::newRow("status 255, disk 255, largest space")
            << 255 << 255 << 4294967295u << 4294967295u
            << QStringList{"Disk-256", "Unknown", "4294967295/4294967295MB"};
    }

    void cellTexts()
    {
        QFETCH(int, status);
        QFETCH(int, number);
        QFETCH(uint, free);
        QFETCH(uint, total);
        QFETCH(QStringList, cells);
        Page p;
        Record r;
        // The zero fill leaves the second list unanswered, so exactly one row is expected.
        r.list(0, 1, 1, {{total, free, uint8_t(status), uint8_t(number)}});
        p.set(r);
        QCOMPARE(p.table()->rowCount(), 1);
        QCOMPARE(p.row(0), cells);
        for (int c = 0; c < 3; ++c)
            QCOMPARE(p.table()->item(0, c)->textAlignment(), int(Qt::AlignCenter));
    }

    // The first list's highest number is 1, so its names end at Disk-2 and the second list's
    // number 0 becomes Disk-3.
    void rowsFromTwoLists()
    {
        Page p;
        Record r = twoLists();
        p.set(r);
        QCOMPARE(p.table()->rowCount(), 3);
        QCOMPARE(p.row(0), QStringList({"Disk-1", "Run", "1024/2048MB"}));
        QCOMPARE(p.row(1), QStringList({"Disk-2", "Sleep", "10/4096MB"}));
        QCOMPARE(p.row(2), QStringList({"Disk-3", "Error", "7000/8000MB"}));
    }

    // The second list's names go on after the first list's highest, so no two rows share one.
    void namesOfTheTwoLists_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("two and one") << twoLists().bytes << QStringList{"Disk-1", "Disk-2", "Disk-3"};
        // Numbers 0 and 2 give Disk-1 and Disk-3. The second list goes on from the highest number
        // and not from the count of rows, which would name its first disk Disk-3 again.
        QTest::newRow("first list with a gap")
            << Record().list(0, 1, 2, {{1, 1, 1, 0}, {1, 1, 1, 2}}).list(1, 1, 2, {{1, 1, 1, 0}, {1, 1, 1, 1}}).bytes
            << QStringList{"Disk-1", "Disk-3", "Disk-4", "Disk-5"};
        // Rows keep the order of the record. The highest number counts, not the last: going on
        // from the last entry's 0 would give a second Disk-2.
        QTest::newRow("first list out of order")
            << Record().list(0, 1, 2, {{1, 1, 1, 1}, {1, 1, 1, 0}}).list(1, 1, 1, {{1, 1, 1, 0}}).bytes
            << QStringList{"Disk-2", "Disk-1", "Disk-3"};
        // The first list does hold entries with numbers up to 255, but unanswered they must not
        // push the second list's names up.
        QTest::newRow("first list unanswered") << Record().fullList(0, 0, 2).list(1, 1, 1, {{1, 1, 1, 0}}).bytes
                                               << QStringList{"Disk-1"};
        QTest::newRow("first list empty") << Record().list(0, 1, 0).list(1, 1, 2, {{1, 1, 1, 0}, {1, 1, 1, 1}}).bytes
                                          << QStringList{"Disk-1", "Disk-2"};
        // Numbers 0 to 255 in each list give Disk-1 to Disk-256 and then Disk-257 to Disk-512.
        QStringList full;
        for (int i = 0; i < 512; ++i)
            full << QString("Disk-%1").arg(i + 1);
        QTest::newRow("both lists full") << Record().fullList(0, 1, 256).fullList(1, 1, 256).bytes << full;
    }

    void namesOfTheTwoLists()
    {
        QFETCH(QByteArray, record);
        QFETCH(QStringList, names);
        Page p;
        p.page->SetConfig(record.data(), record.size());
        QStringList shown;
        for (int r = 0; r < p.table()->rowCount(); ++r)
            shown << p.table()->item(r, 0)->text();
        QCOMPARE(shown, names);
    }

    // The status cell's tooltip names the disk's mode.
    void modeInTheStatusToolTip_data()
    {
        // Modes 1 to 3 have names; every other value tried, on either side of them, reads as
        // Unknown.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("tip");
        QTest::newRow("read/write") << 1 << "Mode: Read/Write";
        QTest::newRow("read only") << 2 << "Mode: Read Only";
        QTest::newRow("redundant") << 3 << "Mode: Redundant";
        QTest::newRow("not said") << 0 << "Mode: Unknown";
        QTest::newRow("undefined") << 4 << "Mode: Unknown";
        QTest::newRow("255") << 255 << "Mode: Unknown";
    }

    void modeInTheStatusToolTip()
    {
        QFETCH(int, mode);
        QFETCH(QString, tip);
        Page p;
        // The mode under test on the second list's disk; its neighbours keep others, so a tip
        // taken from the wrong entry or the wrong byte shows.
        Record r('\x5a');
        r.list(0, 1, 1, {{2048, 1024, 1, 0, 3}}).list(1, 1, 2, {{10, 5, 0, 0, mode}, {10, 5, 2, 1, 2}});
        p.set(r);
        // The first list has one disk, so row 1 is the second list's entry 0, the one whose mode
        // varies.
        QCOMPARE(p.table()->rowCount(), 3);
        QCOMPARE(p.table()->item(1, 1)->toolTip(), tip);
        QCOMPARE(p.table()->item(0, 1)->toolTip(), QString("Mode: Redundant"));
        QCOMPARE(p.table()->item(2, 1)->toolTip(), QString("Mode: Read Only"));
        // Only the status cell carries it.
        QVERIFY(p.table()->item(1, 0)->toolTip().isEmpty());
        QVERIFY(p.table()->item(1, 2)->toolTip().isEmpty());
        // The mode changes only the tooltip; the cell texts stay the same for each mode tried.
        QCOMPARE(p.row(1), QStringList({"Disk-2", "Sleep", "5/10MB"}));
    }

    // Which disk of which list a row and a box end up commanding.
    void rowToList_data()
    {
        // list and disk are what the record should carry: 0 or 1 for the list, then the entry's
        // index within that list, which is neither its row nor the number in its name.
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("list");
        QTest::addColumn<int>("disk");
        QTest::addColumn<int>("operation");
        const QByteArray two = twoLists().bytes;
        // The first list takes rows 0 and 1, so row 2 is entry 2 - 2 = 0 of the second list.
        QTest::newRow("row 2 Format") << two << 3 << 2 << "formatBox" << 1 << 0 << 0;
        QTest::newRow("row 1 Redundant") << two << 3 << 1 << "redundantBox" << 0 << 1 << 3;
        QTest::newRow("row 0 Read/Write") << two << 3 << 0 << "readWriteBox" << 0 << 0 << 1;
        QTest::newRow("row 2 Read Only") << two << 3 << 2 << "readOnlyBox" << 1 << 0 << 2;
        // A count above the list's room shows the 256 entries it holds; the second list's
        // disks follow them and keep their own indexes.
        QTest::newRow("first count 1000, second list row")
            << Record().fullList(0, 1, 1000).fullList(1, 1, 3).bytes << 259 << 256 << "formatBox" << 1 << 0 << 0;
        // The boundary between the lists: row 255 is still the first list's last entry and row 256
        // the second list's first. The total is 256 + 3 = 259.
        QTest::newRow("first count 1000, last first-list row")
            << Record().fullList(0, 1, 1000).fullList(1, 1, 3).bytes << 259 << 255 << "readOnlyBox" << 0 << 255 << 2;
        // Both counts are cut to 256, also the one that would be -1 if read as signed. Row 511 is
        // entry 511 - 256 = 255 of the second list.
        QTest::newRow("both lists full") << Record().fullList(0, 1, 0xFFFFFFFFu).fullList(1, 1, 257).bytes << 512
                                         << 511 << "redundantBox" << 1 << 255 << 3;
        // An unanswered first list adds no rows, so row 0 is the second list's disk 0.
        QTest::newRow("first list unanswered with a count")
            << Record().fullList(0, 0, 2).fullList(1, 1, 2).bytes << 2 << 0 << "formatBox" << 1 << 0 << 0;
        // A claimed count of 5 adds nothing when the list is unanswered, so only the first list's
        // two rows remain.
        QTest::newRow("second list unanswered") << Record().fullList(0, 1, 2).fullList(1, 0, 5).bytes << 2 << 1
                                                << "formatBox" << 0 << 1 << 0;
    }

    void rowToList()
    {
        QFETCH(QByteArray, record);
        QFETCH(int, rows);
        QFETCH(int, row);
        QFETCH(QString, box);
        QFETCH(int, list);
        QFETCH(int, disk);
        QFETCH(int, operation);
        Page p;
        p.page->SetConfig(record.data(), record.size());
        QCOMPARE(p.table()->rowCount(), rows);
        // The slot is invoked by name, which needs no visible window; the check fails if the slot
        // is renamed or its parameters change.
        QVERIFY(QMetaObject::invokeMethod(p.page, "onClickedItem", Q_ARG(int, row), Q_ARG(int, 0)));
        QCOMPARE(p.page->selectedRow(), row);
        p.box(qPrintable(box))->setChecked(true);
        // With a disk chosen, ticking must not bring up the message that asks for one.
        QCOMPARE(ModalAnswer::shownCount(), 0);
        const QByteArray out = p.get();
        QCOMPARE(out.size(), S::Size);
        QCOMPARE(S::targetList(out.constData(), out.size()), list);
        QCOMPARE(S::commandDisk(out.constData(), out.size()), disk);
        QCOMPARE(S::commandOperation(out.constData(), out.size()), operation);
        // Everything else is the record as it came in.
        QCOMPARE(out.left(S::TargetList), record.left(S::TargetList));
        // The four bytes at S::Command go back as received; twoLists() puts a recognisable value
        // there.
        QCOMPARE(out.mid(S::Command, 4), record.mid(S::Command, 4));
        // The row's texts are those of the entry commanded.
        const int entry = S::entry(list, disk);
        // The second list's names start above the first list's highest.
        int namesBefore = 0;
        // Works the naming out from the record, apart from the page. In twoLists() the first
        // list's numbers 0 and 1 give max(1, 2) = 2, so the second list's number 0 becomes 2 + 0 +
        // 1, Disk-3. For a first-list row the loop does not run and the start stays 0.
        for (int i = 0; list == 1 && i < S::usableEntries(record.constData(), record.size(), 0); ++i)
            namesBefore = qMax(namesBefore, S::number(record.constData(), record.size(), 0, i) + 1);
        QCOMPARE(p.table()->item(row, 0)->text(),
                 QString("Disk-%1").arg(namesBefore + RB::u8(record.constData(), record.size(), entry + 9) + 1));
    }

    // What the console asks before it sends the page's request: a format names the row's disk
    // and the loss, and only a format does.
    void questionBeforeTheCommand_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("disk"); // empty: the restart question alone
        QTest::addColumn<QString>("running"); // the console's waiting line while it runs
        const QByteArray two = twoLists().bytes;
        QTest::newRow("second list's disk") << two << 2 << "formatBox" << "Disk-3" << "Formatting Disk-3\u2026";
        QTest::newRow("first list's second disk") << two << 1 << "formatBox" << "Disk-2" << "Formatting Disk-2\u2026";
        QTest::newRow("first disk") << two << 0 << "formatBox" << "Disk-1" << "Formatting Disk-1\u2026";
        QTest::newRow("last of two full lists") << Record().fullList(0, 1, 256).fullList(1, 1, 256).bytes << 511
                                                << "formatBox" << "Disk-512" << "Formatting Disk-512\u2026";
        // These commands erase nothing, so their question names no disk; the waiting line names it
        // all the same.
        QTest::newRow("read/write") << two << 2 << "readWriteBox" << "" << "Setting Disk-3 to Read/Write\u2026";
        QTest::newRow("read only") << two << 0 << "readOnlyBox" << "" << "Setting Disk-1 to Read Only\u2026";
        QTest::newRow("redundant") << two << 1 << "redundantBox" << "" << "Setting Disk-2 to Redundant\u2026";
    }

    void questionBeforeTheCommand()
    {
        QFETCH(QByteArray, record);
        QFETCH(int, row);
        QFETCH(QString, box);
        QFETCH(QString, disk);
        QFETCH(QString, running);
        Page p;
        p.page->SetConfig(record.data(), record.size());
        QVERIFY(QMetaObject::invokeMethod(p.page, "onClickedItem", Q_ARG(int, row), Q_ARG(int, 0)));
        p.box(qPrintable(box))->setChecked(true);
        // The question is built from this record alone, without the page, so the disk's name has
        // to be worked out from the list and index in it.
        const QByteArray out = p.get();
        QCOMPARE(out.size(), S::Size);
        const QString expected =
            disk.isEmpty() ? RestartQuestion
                           : disk + " will be formatted: everything recorded on it is erased.\n" + RestartQuestion;
        QCOMPARE(DiskQuestion::text(out.constData(), out.size()), expected);
        // Only a format counts as erasing; changing the mode does not.
        QCOMPARE(DiskQuestion::erases(out.constData(), out.size()), !disk.isEmpty());
        if (!disk.isEmpty())
            QCOMPARE(p.table()->item(row, 0)->text(), disk); // the name the user clicked
        // Nothing to send: the restart question alone, and nothing erased.
        QCOMPARE(DiskQuestion::text(nullptr, S::Size), RestartQuestion);
        QVERIFY(!DiskQuestion::erases(nullptr, S::Size));
        // One byte short is not a storage record, even though the bytes there are still hold a
        // format.
        QVERIFY(!DiskQuestion::erases(out.constData(), S::Size - 1));
        // The words around the command: what runs, and that a format goes on on the recorder.
        QCOMPARE(p.page->savingText(out), running);
        // With false there is nothing left to tell, whatever the command. With true a format gets
        // its own line, and the mode changes still get none.
        QCOMPARE(p.page->savedText(out, false), QString());
        QCOMPARE(p.page->savedText(out, true),
                 disk.isEmpty() ? QString()
                                : "The recorder is still formatting " + disk + "; Refresh shows the disk when it is done.");
        // No record, no command to describe.
        QCOMPARE(p.page->savingText(QByteArray()), QString());
    }

    void unansweredListAddsNoRows_data()
    {
        QTest::addColumn<uint>("count");
        // The answered flag decides alone: neither a plausible count nor one above the list's room
        // may bring rows.
        QTest::newRow("count 0") << 0u;
        QTest::newRow("count 3") << 3u;
        QTest::newRow("count 256") << 256u;
        QTest::newRow("count 0xffffffff") << 0xFFFFFFFFu;
    }

    void unansweredListAddsNoRows()
    {
        QFETCH(uint, count);
        Page p;
        // The entries are filled in completely, so rows would appear if the flag were ignored.
        Record r = Record('\x01').fullList(0, 0, count).fullList(1, 0, count);
        p.set(r);
        QCOMPARE(p.table()->rowCount(), 0);
        // Answered with a zero count: no rows either.
        Record empty = Record('\x01').fullList(0, 1, 0).fullList(1, 1, 0);
        // Here the lists are answered and their entries are filled, so the zero count is what
        // keeps the table empty.
        p.set(empty);
        QCOMPARE(p.table()->rowCount(), 0);
    }

    void oversizedListShowsItsEntries()
    {
        Page p;
        // The count claims 44 entries more than the list can hold. Following it would read on into
        // the bytes behind the first list.
        Record r = Record().fullList(0, 1, 300);
        p.set(r);
        QCOMPARE(p.table()->rowCount(), 256);
        // Entry 255 carries 255 free of 100 + 255 = 355.
        QCOMPARE(p.row(255), QStringList({"Disk-256", "Run", "255/355MB"}));
        // Read straight from the record too: nothing beyond the list's room.
        const QVector<DiskRow> rows = DiskRows::fromRecord(r.d(), S::Size);
        QCOMPARE(rows.size(), 256);
        // Each row remembers its list and its index there, which is what a command needs; the row
        // number alone would not tell.
        QCOMPARE(rows.last().list, 0);
        QCOMPARE(rows.last().index, 255);
        QVERIFY(DiskRows::fromRecord(r.d(), S::Size - 1).isEmpty());
        QVERIFY(DiskRows::fromRecord(nullptr, S::Size).isEmpty());
    }

    void oneBoxAtATime()
    {
        Page p;
        Record r = twoLists();
        p.set(r);
        // The click is in the last column: any column chooses the whole row.
        QVERIFY(QMetaObject::invokeMethod(p.page, "onClickedItem", Q_ARG(int, 0), Q_ARG(int, 2)));
        // The box ticked in the round before is still on when the next is ticked, so each round
        // after the first also checks that the old tick goes.
        for (int i = 0; i < 4; ++i) {
            p.boxes().at(i)->setChecked(true);
            QList<bool> expected = NoneTicked;
            expected[i] = true;
            QCOMPARE(p.ticked(), expected);
        }
        // Ticks against the order of the boxes as well, from Redundant back to Format and on to
        // Read Only.
        p.box("formatBox")->setChecked(true);
        p.box("readOnlyBox")->setChecked(true);
        QCOMPARE(p.ticked(), QList<bool>({false, false, true, false}));
        QCOMPARE(S::commandOperation(p.get().constData(), S::Size), 2);
        // Unticking the only box leaves nothing to do.
        p.box("readOnlyBox")->setChecked(false);
        QCOMPARE(p.ticked(), NoneTicked);
        // A chosen disk without an operation is not a command.
        QVERIFY(p.get().isEmpty());
        QCOMPARE(p.page->selectedRow(), 0); // ticking never clears the choice of disk
        QCOMPARE(ModalAnswer::shownCount(), 0);
    }

    void tickingWithoutADiskIsRefused_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("Format") << "formatBox";
        QTest::newRow("Read/Write") << "readWriteBox";
        QTest::newRow("Read Only") << "readOnlyBox";
        QTest::newRow("Redundant") << "redundantBox";
    }

    void tickingWithoutADiskIsRefused()
    {
        QFETCH(QString, box);
        Page p;
        p.show();
        Record r = twoLists();
        p.set(r);
        // The answer is arranged before the click, because the click is what brings up the modal
        // box that waits for it.
        ModalAnswer::clickButtonLater("Ok");
        QTest::mouseClick(p.box(qPrintable(box)), Qt::LeftButton);
        QVERIFY(ModalAnswer::waitDone());
        QCOMPARE(ModalAnswer::shownCount(), 1);
        const ModalAnswer::Shown shown = ModalAnswer::lastShown();
        // The class name tells the program's own message box from a plain QMessageBox.
        QCOMPARE(shown.className, QString("KvMessageBox"));
        QCOMPARE(shown.title, QString("Information"));
        QCOMPARE(shown.text, QString("Please Select HDD!"));
        QCOMPARE(shown.buttonTexts(), QStringList({"Ok"}));
        // The click ticked the box first, so the refusal has to take the tick back; otherwise a
        // disk chosen later would meet an operation already set.
        QCOMPARE(p.ticked(), NoneTicked);
        QVERIFY(p.get().isEmpty());
    }

    void keyboardTicksTheBoxes()
    {
        Page p;
        p.show();
        Record r = twoLists();
        p.set(r);
        p.clickRow(1);
        QCOMPARE(p.page->selectedRow(), 1);
        // Space ticks whichever box has the focus, so the focus is set first.
        p.box("formatBox")->setFocus();
        QTest::keyClick(p.box("formatBox"), Qt::Key_Space);
        QCOMPARE(p.ticked(), QList<bool>({true, false, false, false}));
        // Tab on to "Read/Write" and tick it: "Format" is cleared.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Tab follows the order in which the boxes stand on the page.
        QCOMPARE(QApplication::focusWidget(), p.box("readWriteBox"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(p.ticked(), QList<bool>({false, true, false, false}));
        // Return in a box is not an answer to anything: nothing saved, nothing changed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Return in a dialog can press a default button. Here that would start a disk operation,
        // so the console's counter must stay at zero.
        QCOMPARE(p.console.saves, 0);
        QCOMPARE(p.ticked(), QList<bool>({false, true, false, false}));
        const QByteArray out = p.get();
        // Row 1 is the first list's second disk, and the operation is that of the box ticked last.
        QCOMPARE(S::commandDisk(out.constData(), S::Size), 1);
        QCOMPARE(S::commandOperation(out.constData(), S::Size), 1);
        // Without a disk chosen, Space is refused like a click.
        p.set(r);
        // Setting the record again has dropped the chosen row, so the next tick meets the refusal.
        ModalAnswer::clickButtonLater("Ok");
        p.box("redundantBox")->setFocus();
        QTest::keyClick(p.box("redundantBox"), Qt::Key_Space);
        QVERIFY(ModalAnswer::waitDone());
        QCOMPARE(ModalAnswer::lastShown().text, QString("Please Select HDD!"));
        QCOMPARE(p.ticked(), NoneTicked);
    }

    void clickedRowIsTheOneCommanded()
    {
        Page p;
        p.show();
        Record r = twoLists();
        p.set(r);
        p.clickRow(2);
        QCOMPARE(p.page->selectedRow(), 2);
        // The click landed on one cell, yet selectedRows() lists only rows selected in full, so
        // the whole row must be marked, and only that one.
        QCOMPARE(p.table()->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(p.table()->selectionModel()->selectedRows().first().row(), 2);
        QTest::mouseClick(p.box("formatBox"), Qt::LeftButton);
        const QByteArray out = p.get();
        // Row 2 lies past the first list's two rows, so the command goes to disk 0 of the second
        // list.
        QCOMPARE(S::targetList(out.constData(), S::Size), 1);
        QCOMPARE(S::commandDisk(out.constData(), S::Size), 0);
        // Control asks the console.
        QTest::mouseClick(p.page->controlButton(), Qt::LeftButton);
        // The page sends nothing by itself: the button only calls the console once.
        QCOMPARE(p.console.saves, 1);
    }

    void draggedSelectionIsTheOneCommanded()
    {
        // Pressing on one row and releasing on another selects the second without a click
        // signal; the operation must follow what the table shows.
        Page p;
        p.show();
        Record r = twoLists();
        p.set(r);
        // Row 0 is chosen first by a proper click, so a page that listened to clicks alone would
        // go on commanding row 0 after the drag.
        p.clickRow(0);
        QWidget* viewport = p.table()->viewport();
        const QPoint from = p.table()->visualRect(p.table()->model()->index(1, 1)).center();
        const QPoint to = p.table()->visualRect(p.table()->model()->index(2, 1)).center();
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
        // A move has no button of its own, but the left one must be given as held down, or the
        // table would take this as hovering and not extend the selection.
        QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
        QCOMPARE(p.table()->selectionModel()->selectedRows().first().row(), 2);
        // The page's choice has to equal the row the table highlights; a difference would send the
        // operation to a disk the user is not looking at.
        QCOMPARE(p.page->selectedRow(), 2);
        p.box("readOnlyBox")->setChecked(true);
        const QByteArray out = p.get();
        QCOMPARE(S::targetList(out.constData(), S::Size), 1);
        QCOMPARE(S::commandDisk(out.constData(), S::Size), 0);
        // With the selection gone nothing is chosen.
        p.table()->clearSelection();
        // The page follows the selection in this direction too, and without a row the ticked box
        // alone is no command.
        QCOMPARE(p.page->selectedRow(), -1);
        QVERIFY(p.get().isEmpty());
    }

    void clickOutsideTheRowsChoosesNothing_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        // The three rows are 0 to 2, so 3 is the first one past the end.
        QTest::newRow("row past the rows") << 3 << 0;
        QTest::newRow("negative row") << -1 << 0;
        QTest::newRow("negative column") << 1 << -1;
    }

    void clickOutsideTheRowsChoosesNothing()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        Page p;
        Record r = twoLists();
        p.set(r);
        QVERIFY(QMetaObject::invokeMethod(p.page, "onClickedItem", Q_ARG(int, row), Q_ARG(int, column)));
        // -1 stands for no choice.
        QCOMPARE(p.page->selectedRow(), -1);
        // An earlier choice stays.
        QVERIFY(QMetaObject::invokeMethod(p.page, "onClickedItem", Q_ARG(int, 1), Q_ARG(int, 0)));
        // A click outside the rows is ignored and does not clear what was chosen.
        QVERIFY(QMetaObject::invokeMethod(p.page, "onClickedItem", Q_ARG(int, row), Q_ARG(int, column)));
        QCOMPARE(p.page->selectedRow(), 1);
    }

    void refreshClearsChoice()
    {
        Page p;
        p.show();
        Record r = twoLists();
        p.set(r);
        p.clickRow(1);
        QTest::mouseClick(p.box("redundantBox"), Qt::LeftButton);
        QCOMPARE(p.ticked(), QList<bool>({false, false, false, true}));
        Record fresh = twoLists();
        // The first list shrinks to one disk while the second stays. Row 1 was the first list's
        // second disk and is now the second list's only one, renamed from Disk-3 to Disk-2. A
        // choice kept by row number would now command another disk.
        fresh.list(0, 1, 1, {{100, 50, 1, 0}});
        p.set(fresh);
        QCOMPARE(p.table()->rowCount(), 2);
        QCOMPARE(p.row(1), QStringList({"Disk-2", "Error", "7000/8000MB"}));
        // The page's choice, the table's highlight and the tick must all go together, so that
        // nothing is left to send by accident.
        QCOMPARE(p.page->selectedRow(), -1);
        QVERIFY(p.table()->selectionModel()->selectedRows().isEmpty());
        QCOMPARE(p.ticked(), NoneTicked);
        QVERIFY(p.get().isEmpty());
        // Clearing the tick while no disk is chosen must not bring up the message meant for the
        // user's own ticks.
        QCOMPARE(ModalAnswer::shownCount(), 0);
    }

    void getConfigRefusals()
    {
        Page p;
        Record r = twoLists();
        p.set(r);
        QVERIFY(QMetaObject::invokeMethod(p.page, "onClickedItem", Q_ARG(int, 0), Q_ARG(int, 0)));
        // Disk chosen, no operation.
        QByteArray out(S::Size, '\x7e');
        // A refusal returns 0 and leaves the caller's buffer as it was.
        QCOMPARE(p.page->GetConfig(out.data(), out.size()), 0);
        QCOMPARE(out, QByteArray(S::Size, '\x7e'));
        p.box("formatBox")->setChecked(true);
        // Disk and operation are both set by now, so only the missing or short buffer can be the
        // reason for the refusal.
        QCOMPARE(p.page->GetConfig(nullptr, S::Size), 0);
        QCOMPARE(p.page->GetConfig(out.data(), S::Size - 1), 0);
        QCOMPARE(out, QByteArray(S::Size, '\x7e'));
        // A larger buffer gets the record and nothing more.
        QByteArray big(S::Size + 8, '\x7e');
        QCOMPARE(p.page->GetConfig(big.data(), big.size()), 1);
        // The eight bytes behind the record keep their filler.
        QCOMPARE(big.right(8), QByteArray(8, '\x7e'));
        QCOMPARE(S::targetList(big.constData(), S::Size), 0);
    }

    void wrongSizesIgnored()
    {
        Page p;
        Record r = twoLists();
        p.set(r);
        // A row and an operation are set before the bad records come, so the checks at the end
        // also show that a refused record does not clear them.
        QVERIFY(QMetaObject::invokeMethod(p.page, "onClickedItem", Q_ARG(int, 2), Q_ARG(int, 0)));
        p.box("formatBox")->setChecked(true);
        Record other;
        other.list(0, 1, 1, {{1, 1, 1, 0}});
        // One below, one above and zero: only the exact size is taken.
        for (int size : {S::Size - 1, S::Size + 1, 0}) {
            QByteArray bytes = other.bytes;
            // At least one byte stays in the array so that the pointer is a real one; the size
            // passed on is still 0.
            bytes.resize(qMax(size, 1));
            p.page->SetConfig(bytes.data(), size);
        }
        p.page->SetConfig(nullptr, S::Size);
        // The refused record holds a single disk, so taking it at any of the sizes would leave one
        // row and not three.
        QCOMPARE(p.table()->rowCount(), 3);
        QCOMPARE(p.page->selectedRow(), 2);
        QCOMPARE(p.ticked(), QList<bool>({true, false, false, false}));
    }
};

// The page is made of widgets, which need the QApplication this macro creates.
QTEST_MAIN(TestHddManageDlg)
#include "tst_hddmanagedlg.moc"
