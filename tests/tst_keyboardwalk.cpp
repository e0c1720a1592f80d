// The console against the recorder simulator by keyboard alone, as a user without a mouse
// works it: the tree opens every page, Tab runs through each page in reading order, and a
// value changed and saved by keys reaches the recorder.
#include "console/OrvConsole.h"
#include "pages/CIPLineEdit.h"
#include "pages/COneIPLineEdit.h"
#include "pages/OrvDlg.h"
#include "pages/recordplan/RecordPlanDlg.h"
#include "pages/recordplan/TimerSetDlg.h"
#include "pages/storage/HddManageDlg.h"
#include "recorder-sim/RecorderSim.h"
#include "records/DeviceBlocks.h"
#include "records/EncodeLayout.h"
#include "records/RecordBytes.h"
#include "records/RecordPlanRecord.h"
#include "support/ConsoleDriver.h"
#include "support/FocusWalk.h"
#include "support/ModalAnswer.h"
#include "support/SimSession.h"
#include "support/SimStart.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTreeView>
#include <QtTest>
#include <memory>

namespace {

namespace B = DeviceBlocks;
namespace E = EncodeLayout;
namespace P = RecordPlanRecord;
namespace RB = RecordBytes;
using FocusWalk::describe;
using FocusWalk::typeKey;

constexpr int LoadTimeoutMs = SimSession::LoadTimeoutMs;

} // namespace

class KeyboardWalkTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SimSession> m_session;

    OrvConsole* console() const { return m_session->console(); }
    sim::DeviceModel& model() const { return m_session->recorder().model(); }

    // The console as a user finds it: logged in, its first page loaded, the window active.
    OrvConsole* openActive()
    {
        OrvConsole* c = m_session->openPage();
        if (!c)
            return nullptr;
        QApplication::setActiveWindow(c);
        if (!QTest::qWaitForWindowActive(c))
            return nullptr;
        return c;
    }

    // Arrow keys in the tree until the cursor is on TEXT, then the rest that opens it.
    bool openByKeys(const QString& text)
    {
        OrvConsole* c = console();
        QTreeView* tree = c->tree();
        const QModelIndex target = ConsoleDriver::itemByText(tree, text);
        if (!target.isValid() || !FocusWalk::tabTo(tree))
            return false;
        const int wanted = target.data(Qt::UserRole).toInt();
        for (int i = 0; i < 20 && tree->currentIndex() != target; ++i) {
            // A move that rested long enough opens its page; the keys go on once it has loaded.
            if (!QTest::qWaitFor([c, tree] { return ConsoleDriver::loaded(c) && tree->hasFocus(); }, LoadTimeoutMs))
                return false;
            const QModelIndex at = tree->currentIndex();
            // Groups other than the first are closed: the target's group first, then Right opens it.
            const bool hidden = target.parent().isValid() && !tree->isExpanded(target.parent());
            const QModelIndex aim = hidden ? target.parent() : target;
            if (hidden && at == aim)
                typeKey(Qt::Key_Right);
            else
                typeKey(tree->visualRect(aim).top() > tree->visualRect(at).top() ? Qt::Key_Down : Qt::Key_Up);
        }
        if (tree->currentIndex() != target)
            return false;
        return QTest::qWaitFor([c, wanted] { return ConsoleDriver::loaded(c) && c->currentItemId() == wanted; },
                               LoadTimeoutMs);
    }

    // The page's Tab chain from its first control; empty unless Tab then goes on out of the
    // page, to the console's close button and its tree.
    QList<QWidget*> pageChain()
    {
        OrvDlg* page = console()->currentPage();
        if (!FocusWalk::tabTo(console()->tree()))
            return {};
        typeKey(Qt::Key_Tab);
        bool left = false;
        const QList<QWidget*> chain = FocusWalk::tabChainInside(page, 80, &left);
        if (!left || QApplication::focusWidget() == console()->tree())
            return {};
        typeKey(Qt::Key_Tab);
        if (QApplication::focusWidget() != console()->tree())
            return {};
        // And back: Shift+Tab from the tree reaches the page's last control.
        typeKey(Qt::Key_Backtab, Qt::ShiftModifier);
        typeKey(Qt::Key_Backtab, Qt::ShiftModifier);
        if (chain.isEmpty() || QApplication::focusWidget() != chain.last())
            return {};
        return chain;
    }

    bool saveByKeys(QPushButton* button)
    {
        if (!FocusWalk::tabTo(button))
            return false;
        typeKey(Qt::Key_Space);
        return QTest::qWaitFor([this] { return ConsoleDriver::loaded(console()); }, LoadTimeoutMs);
    }

    QString simText(int command, int at, int size)
    {
        QByteArray block;
        if (model().getConfig(command, -1, &block) != 0)
            return QString();
        return QString::fromLatin1(RB::text(block.constData(), block.size(), at, size));
    }

private Q_SLOTS:
    void init()
    {
        QString error;
        m_session = SimStart::fresh("local8", &error);
        QVERIFY2(m_session, qPrintable(error));
    }

    void cleanup() { m_session.reset(); }

    // The tree: every page by its group, a child by Right and Down, Left back to the group
    // and Left again closing it; the focus stays in the tree through every load.
    void theTreeOpensEveryPageByKeys()
    {
        OrvConsole* c = openActive();
        QVERIFY(c);
        QTreeView* tree = c->tree();
        const struct { const char* item; const char* pageClass; } pages[] = {
            {"Net Config", "TcpIpDlg"}, {"Encode Config", "EncodeDlg"}, {"Rcord Config", "RecordPlanDlg"},
            {"Storage Config", "HddManageDlg"}, {"System Config", "VersionDlg"}};
        for (const auto& p : pages) {
            QVERIFY2(openByKeys(p.item), p.item);
            QCOMPARE(c->currentPage()->metaObject()->className(), p.pageClass);
            QTRY_VERIFY_WITH_TIMEOUT(tree->hasFocus(), LoadTimeoutMs);
        }

        // Return and Space on the item of the page shown load nothing.
        for (int key : {int(Qt::Key_Return), int(Qt::Key_Space)}) {
            typeKey(key);
            QVERIFY(!c->operationRunning());
        }

        QVERIFY(openByKeys("TCP/IP"));
        QCOMPARE(c->currentItemId(), 1);
        const QModelIndex net = ConsoleDriver::itemByText(tree, "Net Config");
        QVERIFY(tree->isExpanded(net));
        QTRY_VERIFY_WITH_TIMEOUT(tree->hasFocus(), LoadTimeoutMs);
        typeKey(Qt::Key_Left);
        QCOMPARE(tree->currentIndex(), net);
        QTRY_COMPARE_WITH_TIMEOUT(c->currentItemId(), 0, LoadTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(ConsoleDriver::loaded(c) && tree->hasFocus(), LoadTimeoutMs);
        typeKey(Qt::Key_Left);
        QVERIFY(!tree->isExpanded(net));

        // Running through the items opens only the one where the cursor rests.
        const QModelIndex storage = ConsoleDriver::itemByText(tree, "Storage Config");
        typeKey(Qt::Key_Down);
        typeKey(Qt::Key_Down);
        typeKey(Qt::Key_Down);
        QCOMPARE(tree->currentIndex(), storage);
        QCOMPARE(c->currentItemId(), 0); // nothing opened on the way
        // Return opens at once, without waiting for the rest.
        typeKey(Qt::Key_Return);
        QCOMPARE(c->currentItemId(), 1000);
        QTRY_VERIFY_WITH_TIMEOUT(ConsoleDriver::loaded(c), LoadTimeoutMs);
    }

    // TCP/IP: Tab stops in reading order, each address one stop, the buttons last; a DNS
    // server typed and saved by keys is what the recorder holds.
    void tcpIpByKeys()
    {
        OrvConsole* c = openActive();
        QVERIFY(c);
        QVERIFY(openByKeys("Net Config"));
        OrvDlg* page = c->currentPage();
        const QList<QWidget*> chain = pageChain();
        QStringList names;
        for (QWidget* w : chain) {
            auto* address = qobject_cast<CIPLineEdit*>(w->parentWidget());
            int k = 0;
            while (address && k < CIPLineEdit::FieldCount && address->field(k) != w)
                ++k;
            names << (address ? describe(address) + "." + QString::number(k) : describe(w));
        }
        QCOMPARE(names, (QStringList{"cardBox", "dhcpBox", "ipEdit.0", "maskEdit.0", "gatewayEdit.0",
                                     "firstDnsEdit.0", "alternateDnsEdit.0", "QPushButton", "QPushButton"}));
        QCOMPARE(chain.at(7), page->refreshButton());
        QCOMPARE(chain.at(8), page->saveButton());
        QVERIFY2(FocusWalk::readingOrderFault(chain, page).isEmpty(), qPrintable(FocusWalk::readingOrderFault(chain, page)));

        auto* dns = page->findChild<CIPLineEdit*>("firstDnsEdit");
        QVERIFY(FocusWalk::tabTo(dns->field(0)));
        for (const char* k : {"9", ".", "9", ".", "9", ".", "9"})
            QTest::keyClicks(QApplication::focusWidget(), k);
        QCOMPARE(dns->address(), QString("9.9.9.9"));
        // Tab leaves the whole address, whichever field it is in.
        typeKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), page->findChild<CIPLineEdit*>("alternateDnsEdit")->field(0));
        typeKey(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), dns->field(0));
        QVERIFY(saveByKeys(page->saveButton()));
        QCOMPARE(ModalAnswer::shownCount(), 0);
        QCOMPARE(simText(B::CmdDns, B::Dns::First, B::Dns::AddressSize), QString("9.9.9.9"));
    }

    // Encode: reading order through both stream columns; the main stream's rate control
    // changed with an arrow key and saved.
    void encodeByKeys()
    {
        OrvConsole* c = openActive();
        QVERIFY(c);
        QVERIFY(openByKeys("Encode Config"));
        QTest::qWait(0); // the queued display of channel 0
        OrvDlg* page = c->currentPage();
        const QList<QWidget*> chain = pageChain();
        QVERIFY2(chain.size() > 8, qPrintable(QString::number(chain.size())));
        QVERIFY2(FocusWalk::readingOrderFault(chain, page).isEmpty(), qPrintable(FocusWalk::readingOrderFault(chain, page)));
        QCOMPARE(chain.first(), page->findChild<QWidget*>("channelBox"));
        QCOMPARE(chain.last(), static_cast<QWidget*>(page->saveButton()));

        QByteArray block;
        QCOMPARE(model().getConfig(B::CmdLocalEncode, -1, &block), 0);
        const int rateAt = E::ChMainStream + E::StRateControl;
        const int before = RB::u8(block.constData(), block.size(), rateAt);
        auto* rate = page->findChild<QComboBox*>("rateControlBox");
        QVERIFY(FocusWalk::tabTo(rate));
        typeKey(before == 0 ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(rate->currentIndex(), before == 0 ? 1 : 0);
        QVERIFY(saveByKeys(page->saveButton()));
        QCOMPARE(ModalAnswer::shownCount(), 0);
        QCOMPARE(model().getConfig(B::CmdLocalEncode, -1, &block), 0);
        QCOMPARE(int(RB::u8(block.constData(), block.size(), rateAt)), before == 0 ? 1 : 0);
    }

    // Record plan: Sunday's settings by Space, a period typed into the editor's time edits
    // (Tab goes from the start to the end, not to the next part), ticked, saved twice by keys.
    void recordPlanByKeys()
    {
        OrvConsole* c = openActive();
        QVERIFY(c);
        QVERIFY(openByKeys("Rcord Config"));
        auto* page = qobject_cast<RecordPlanDlg*>(c->currentPage());
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(page->currentChannel(), 0, LoadTimeoutMs);
        const QList<QWidget*> chain = pageChain();
        QCOMPARE(chain.size(), 1 + 7 + 2); // channel, the seven days' settings, Refresh and Save
        QVERIFY2(FocusWalk::readingOrderFault(chain, page).isEmpty(), qPrintable(FocusWalk::readingOrderFault(chain, page)));

        QVERIFY(FocusWalk::tabTo(page->findChild<QWidget*>("settingsButton0")));
        typeKey(Qt::Key_Space);
        TimerSetDlg* editor = page->editor();
        QVERIFY(editor->isVisible());
        // The window system hands the keyboard to the new window.
        QApplication::setActiveWindow(editor);
        QVERIFY(QTest::qWaitForWindowActive(editor));
        auto* start = editor->findChild<QTimeEdit*>("start1");
        auto* end = editor->findChild<QTimeEdit*>("end1");
        auto* regular = editor->findChild<QCheckBox*>("regular1");
        // The keyboard starts at the first period, not at the close button.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(start));
        // One step back is the close button, the first control in reading order.
        typeKey(Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), editor->findChild<QWidget*>("exitButton"));
        const QList<QWidget*> editorChain = FocusWalk::tabChainInside(editor);
        QVERIFY2(FocusWalk::readingOrderFault(editorChain, editor).isEmpty(),
                 qPrintable(FocusWalk::readingOrderFault(editorChain, editor)));
        QVERIFY(FocusWalk::tabTo(start));
        QTest::keyClicks(start, "093000");
        QCOMPARE(start->time(), QTime(9, 30));
        typeKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(end));
        QTest::keyClicks(end, "104500");
        QCOMPARE(end->time(), QTime(10, 45));
        typeKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(regular));
        if (!regular->isChecked())
            typeKey(Qt::Key_Space);
        QVERIFY(regular->isChecked());
        QVERIFY(FocusWalk::tabTo(editor->findChild<QWidget*>("saveButton")));
        typeKey(Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(!editor->isVisible(), LoadTimeoutMs);
        // The editor gives the keyboard back to the console.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), static_cast<QWidget*>(c), LoadTimeoutMs);
        QCOMPARE(QApplication::focusWidget(), page->findChild<QWidget*>("settingsButton0"));
        QVERIFY2(FocusWalk::tabTo(page->saveButton()), qPrintable(describe(QApplication::focusWidget())));

        QVERIFY(saveByKeys(page->saveButton()));
        QCOMPARE(ModalAnswer::shownCount(), 0);
        QByteArray block;
        QCOMPARE(model().getConfig(B::CmdRecordPlan, -1, &block), 0);
        QByteArray record(P::Size, '\0');
        record.replace(P::PlanBlock, block.size(), block);
        const P::Period got = P::period(record.constData(), record.size(), 0, 0, 0);
        QCOMPARE(got.startHour, 9);
        QCOMPARE(got.startMinute, 30);
        QCOMPARE(got.endHour, 10);
        QCOMPARE(got.endMinute, 45);
        QVERIFY(got.flags & P::FlagRegular);
    }

    // Storage: Tab reaches the disk table, the arrow keys choose the disk, Return and Space
    // there run nothing, and Control acts on the disk chosen.
    void storageByKeys()
    {
        OrvConsole* c = openActive();
        QVERIFY(c);
        QVERIFY(openByKeys("Storage Config"));
        auto* page = qobject_cast<HddManageDlg*>(c->currentPage());
        QVERIFY(page);
        auto* table = page->findChild<QTableWidget*>("diskTable");
        QCOMPARE(table->rowCount(), 2);
        const QList<QWidget*> chain = pageChain();
        QCOMPARE(chain.size(), 1 + 4 + 2);
        QCOMPARE(chain.first(), static_cast<QWidget*>(table));
        QVERIFY2(FocusWalk::readingOrderFault(chain, page).isEmpty(), qPrintable(FocusWalk::readingOrderFault(chain, page)));

        QVERIFY(FocusWalk::tabTo(table));
        QCOMPARE(page->selectedRow(), -1); // arriving chooses nothing
        const struct { int key; int row; } steps[] = {
            {Qt::Key_Down, 0}, {Qt::Key_Down, 1}, {Qt::Key_Up, 0}, {Qt::Key_Down, 1}, {Qt::Key_Down, 1}};
        for (const auto& s : steps) {
            typeKey(s.key);
            QCOMPARE(page->selectedRow(), s.row);
            QVERIFY(table->selectionModel()->isRowSelected(s.row, QModelIndex()));
        }
        for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Space)}) {
            typeKey(key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            QVERIFY(!c->operationRunning());
            QCOMPARE(ModalAnswer::shownCount(), 0);
            QCOMPARE(page->selectedRow(), 1);
        }

        // Format names the disk it acts on in its question: the second one, chosen by keys.
        QVERIFY(FocusWalk::tabTo(page->findChild<QWidget*>("formatBox")));
        typeKey(Qt::Key_Space);
        QVERIFY(page->findChild<QCheckBox*>("formatBox")->isChecked());
        QVERIFY(FocusWalk::tabTo(page->controlButton()));
        ModalAnswer::clickButtonLater("No");
        typeKey(Qt::Key_Space);
        QVERIFY(ModalAnswer::waitDone(LoadTimeoutMs));
        QVERIFY2(ModalAnswer::lastShown().text.startsWith("Disk-2 will be formatted"),
                 qPrintable(ModalAnswer::lastShown().text));
        QVERIFY(!c->operationRunning());
        QCOMPARE(page->selectedRow(), 1);
    }
};

QTEST_MAIN(KeyboardWalkTest)
#include "tst_keyboardwalk.moc"
