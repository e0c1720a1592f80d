// What a screen reader finds in the console against the recorder simulator: a name for every
// control that takes the focus, on every page, in the tree and in the period editor; the
// custom bit rate's range as a description; and the busy line and the save outcome announced.
#include "console/OrvConsole.h"
#include "pages/CIPLineEdit.h"
#include "pages/COneIPLineEdit.h"
#include "pages/OrvDlg.h"
#include "pages/recordplan/RecordPlanDlg.h"
#include "pages/recordplan/TimerSetDlg.h"
#include "recorder-sim/RecorderSim.h"
#include "recorder-sim/SimFaults.h"
#include "records/PlanRules.h"
#include "records/RecordPlanRecord.h"
#include "support/ConsoleDriver.h"
#include "support/FocusWalk.h"
#include "support/ModalAnswer.h"
#include "support/SimSession.h"
#include "support/SimStart.h"

#include <QAccessible>
#include <QComboBox>
#include <QSignalSpy>
#include <QTableWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>
#include <array>
#include <cstring>
#include <memory>

namespace {

constexpr int LoadTimeoutMs = SimSession::LoadTimeoutMs;

QString nameOf(QWidget* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// What a screen reader reads as the control's content: its text.
QString valueOf(QWidget* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    QAccessibleTextInterface* text = iface ? iface->textInterface() : nullptr;
    return text ? text->text(0, text->characterCount()) : QString();
}

// One day block with periods of (flags, start hour, start minute, end hour, end minute).
QByteArray dayWith(std::initializer_list<std::array<int, 5>> periods)
{
    QByteArray day(RecordPlanRecord::DaySize, '\0');
    int p = 0;
    for (const auto& v : periods) {
        const int32_t fields[7] = {v[0], v[1], v[2], 0, v[3], v[4], 0};
        std::memcpy(day.data() + p++ * RecordPlanRecord::PeriodSize, fields, sizeof fields);
    }
    return day;
}

} // namespace

class AccessibilityTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SimSession> m_session;

private Q_SLOTS:
    void init()
    {
        QString error;
        m_session = SimStart::fresh("hybrid", &error);
        QVERIFY2(m_session, qPrintable(error));
    }

    void cleanup() { m_session.reset(); }

    // Every page with its record shown, and the period editor open over the record plan page.
    void everyFocusableControlHasAName()
    {
        OrvConsole* c = m_session->openPage();
        QVERIFY(c);
        for (const char* item : {"Version", "TCP/IP", "Encode Config", "Rcord Config", "Storage Management"}) {
            QVERIFY2(m_session->showPage(item), item);
            QTest::qWait(0); // pages that finish showing their record from the event loop
            const QStringList unnamed = FocusWalk::unnamedControls(c);
            QVERIFY2(unnamed.isEmpty(), qPrintable(QString("%1: %2").arg(item, unnamed.join(", "))));
        }
        auto* plans = qobject_cast<RecordPlanDlg*>(c->currentPage());
        QVERIFY(!plans);
        QVERIFY(m_session->showPage("Rcord Config"));
        plans = qobject_cast<RecordPlanDlg*>(c->currentPage());
        QVERIFY(plans);
        QTRY_COMPARE_WITH_TIMEOUT(plans->currentChannel(), 0, LoadTimeoutMs);
        QTest::mouseClick(plans->findChild<QPushButton*>("settingsButton3"), Qt::LeftButton);
        QVERIFY(plans->editor()->isVisible());
        const QStringList unnamed = FocusWalk::unnamedControls(plans->editor());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
        QCOMPARE(nameOf(plans->editor()->findChild<QWidget*>("end2")), QString("Period2 end"));
        QCOMPARE(nameOf(plans->editor()->findChild<QWidget*>("motion4")), QString("Period4, Md"));
        plans->editor()->close_plan();
    }

    // The names are what the user reads beside the controls.
    void namesAreTheCaptions()
    {
        OrvConsole* c = m_session->openPage("TCP/IP");
        QVERIFY(c);
        OrvDlg* page = c->currentPage();
        QCOMPARE(nameOf(c->tree()), QString("Configuration pages"));
        // A list reads as its current item; its caption is its label, found through the buddy.
        auto* card = page->findChild<QWidget*>("cardBox");
        QCOMPARE(card->accessibleName(), QString("Network Card Type"));
        const auto labels = QAccessible::queryAccessibleInterface(card)->relations(QAccessible::Label);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first().first->text(QAccessible::Name), QString("Network Card Type"));
        QCOMPARE(nameOf(page->findChild<QWidget*>("dhcpBox")), QString("DHCP"));
        auto* gateway = page->findChild<CIPLineEdit*>("gatewayEdit");
        QCOMPARE(nameOf(gateway), QString("Gateway"));
        QCOMPARE(nameOf(gateway->field(2)), QString("Gateway, part 3 of 4"));
        QCOMPARE(nameOf(page->saveButton()), QString("Save"));

        QVERIFY(m_session->showPage("Encode Config"));
        QTest::qWait(0);
        page = c->currentPage();
        QCOMPARE(page->findChild<QWidget*>("channelBox")->accessibleName(), QString("Channel"));
        QCOMPARE(page->findChild<QWidget*>("subFpsBox")->accessibleName(), QString("Frame Rate(FPS), sub stream"));
        QCOMPARE(nameOf(page->findChild<QWidget*>("customEdit")), QString("Custom bit rate, main stream"));

        QVERIFY(m_session->showPage("Storage Management"));
        QCOMPARE(nameOf(c->currentPage()->findChild<QWidget*>("diskTable")), QString("Disks"));
    }

    // Every list on every page is named by its label and reads its current item as its value
    // (Qt 5 on Linux would name it by the item and lose the label).
    void listsSayTheirLabelAndTheirValue()
    {
        OrvConsole* c = m_session->openPage();
        QVERIFY(c);
        int lists = 0;
        for (const char* item : {"TCP/IP", "Encode Config", "Rcord Config"}) {
            QVERIFY2(m_session->showPage(item), item);
            QTest::qWait(0);
            for (QComboBox* box : c->currentPage()->findChildren<QComboBox*>()) {
                if (!box->isVisibleTo(c->currentPage()) || box->count() == 0)
                    continue;
                ++lists;
                QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
                QCOMPARE(iface->role(), QAccessible::ComboBox);
                QCOMPARE(iface->text(QAccessible::Name), box->accessibleName());
                QVERIFY2(!box->accessibleName().isEmpty(), qPrintable(box->objectName()));
                QCOMPARE(valueOf(box), box->currentText());
                QCOMPARE(iface->text(QAccessible::Value), box->currentText());
                QCOMPARE(iface->childCount(), 1); // the list it opens
            }
        }
        QVERIFY(lists >= 15);
        // The host's own lists keep Qt's interface.
        QComboBox hosts;
        hosts.addItem("host list");
        QVERIFY(!QAccessible::queryAccessibleInterface(&hosts)->textInterface());
    }

    // The address editor is one text: its label, and the whole address as its value.
    void theAddressEditorReadsAsTheWholeAddress()
    {
        OrvConsole* c = m_session->openPage("TCP/IP");
        QVERIFY(c);
        auto* ip = c->currentPage()->findChild<CIPLineEdit*>("ipEdit");
        QVERIFY(ip->isComplete());
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(ip);
        QCOMPARE(iface->role(), QAccessible::EditableText);
        QCOMPARE(iface->text(QAccessible::Name), QString("IP Address"));
        QCOMPARE(valueOf(ip), ip->address());
        QVERIFY(ip->setAddress("10.1.2.3"));
        QCOMPARE(valueOf(ip), QString("10.1.2.3"));
    }

    // Pages are named after their items, the period editor after its day, and each day of
    // the week says its periods, on its view and with its day's button.
    void pagesTheEditorAndTheDaysAreNamed()
    {
        OrvConsole* c = m_session->openPage();
        QVERIFY(c);
        const struct { const char* item; const char* page; } items[] = {
            {"Version", "Version"}, {"Net Config", "Net Config"}, {"Encode Config", "Encode Config"},
            {"Storage Management", "Storage Management"}, {"Rcord Config", "Rcord Config"}};
        for (const auto& i : items) {
            QVERIFY2(m_session->showPage(i.item), i.item);
            QCOMPARE(nameOf(c->currentPage()), QString(i.page));
        }
        auto* plans = qobject_cast<RecordPlanDlg*>(c->currentPage());
        QVERIFY(plans);
        QTRY_COMPARE_WITH_TIMEOUT(plans->currentChannel(), 0, LoadTimeoutMs);
        QByteArray record(RecordPlanRecord::Size, '\0');
        QCOMPARE(plans->GetConfig(record.data(), record.size()), 1);
        for (int d = 0; d < RecordPlanRecord::Days; ++d) {
            const QString expected = PlanRules::describeDay(
                d, RecordPlanRecord::dayBlock(record.constData(), record.size(), 0, d), RecordPlanRecord::DaySize);
            QVERIFY(expected.startsWith(PlanRules::dayName(d) + ": "));
            QCOMPARE(nameOf(plans->findChild<QWidget*>(QStringLiteral("dayView%1").arg(d))), expected);
            auto* settings = plans->findChild<QPushButton*>(QStringLiteral("settingsButton%1").arg(d));
            QCOMPARE(QAccessible::queryAccessibleInterface(settings)->text(QAccessible::Description), expected);
        }
        QTest::mouseClick(plans->findChild<QPushButton*>("settingsButton3"), Qt::LeftButton);
        QCOMPARE(nameOf(plans->editor()), QString("Rec Plan: Wednesday"));
        QCOMPARE(plans->editor()->windowTitle(), QString("Rec Plan: Wednesday"));
        plans->editor()->close_plan();
    }

    void aDayInWords_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QString>("words");
        namespace P = RecordPlanRecord;
        QTest::newRow("nothing") << 0 << dayWith({}) << "Sunday: no recording";
        QTest::newRow("out of use") << 2 << dayWith({{0, 8, 0, 18, 0}}) << "Tuesday: no recording";
        QTest::newRow("one period") << 1 << dayWith({{P::FlagRegular, 8, 0, 18, 0}}) << "Monday: 08:00 to 18:00 regular";
        QTest::newRow("two types, to the day's end")
            << 1 << dayWith({{P::FlagRegular, 8, 0, 18, 0}, {P::FlagMotion | P::FlagAlarm, 18, 0, 24, 0}})
            << "Monday: 08:00 to 18:00 regular, 18:00 to 24:00 motion and alarm";
        QTest::newRow("all three") << 6 << dayWith({{7, 0, 30, 6, 5}}) << "Saturday: 00:30 to 06:05 regular, motion and alarm";
        QTest::newRow("a short block") << 4 << QByteArray(10, '\1') << "Thursday: no recording";
    }

    void aDayInWords()
    {
        QFETCH(int, day);
        QFETCH(QByteArray, block);
        QFETCH(QString, words);
        QCOMPARE(PlanRules::describeDay(day, block.constData(), block.size()), words);
    }

    // A row that an assistive tool selects opens its page as a click does, and so does an
    // item's own action (Toggle), each on its own row.
    void theTreesSelectionOverAccessibilityOpensThePage()
    {
        OrvConsole* c = m_session->openPage();
        QVERIFY(c);
        QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(c->tree());
        QAccessibleTableInterface* table = tree->tableInterface();
        QVERIFY(table);
        const auto rowOf = [table](const QString& name) {
            for (int r = 0; r < table->rowCount(); ++r)
                if (table->cellAt(r, 0) && table->cellAt(r, 0)->text(QAccessible::Name) == name)
                    return r;
            return -1;
        };
        QVERIFY(rowOf("Net Config") > 0);
        QVERIFY(table->selectRow(rowOf("Net Config")));
        QCOMPARE(c->currentItemId(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(ConsoleDriver::loaded(c), LoadTimeoutMs);
        QAccessibleInterface* cell = table->cellAt(rowOf("Rcord Config"), 0);
        QVERIFY(cell && cell->actionInterface());
        QVERIFY(cell->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(c->currentItemId(), 900);
        QTRY_VERIFY_WITH_TIMEOUT(ConsoleDriver::loaded(c), LoadTimeoutMs);
        QCOMPARE(c->tree()->currentIndex().data().toString(), QString("Rcord Config"));
    }

    // The tree keeps the focus while a page it opened loads, on the item that opened it, and
    // the first page's item is marked chosen from the start.
    void theFocusStaysOnTheItemThatOpenedThePage()
    {
        OrvConsole* c = m_session->openPage();
        QVERIFY(c);
        QVERIFY(c->tree()->selectionModel()->isSelected(c->tree()->currentIndex()));
        QCOMPARE(c->tree()->currentIndex().data().toString(), QString("System Config"));
        c->activateWindow();
        QApplication::setActiveWindow(c);
        c->tree()->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(c->tree()->hasFocus(), LoadTimeoutMs);
        sim::SimFaults slow;
        slow.delayMs = 300;
        m_session->recorder().setFaults(slow);
        QTest::keyClick(c->tree(), Qt::Key_Down);
        QTest::keyClick(c->tree(), Qt::Key_Down);
        QTest::keyClick(c->tree(), Qt::Key_Return);
        QCOMPARE(c->currentItemId(), 0);
        QVERIFY(c->treeLocked());
        QVERIFY(c->tree()->hasFocus());
        // Locked: another item chosen meanwhile changes nothing.
        QTest::keyClick(c->tree(), Qt::Key_Down);
        QCOMPARE(c->tree()->currentIndex().data().toString(), QString("Net Config"));
        QTRY_VERIFY_WITH_TIMEOUT(ConsoleDriver::loaded(c), LoadTimeoutMs);
        m_session->recorder().setFaults(sim::SimFaults());
        QVERIFY(c->tree()->hasFocus());
        QCOMPARE(c->tree()->currentIndex().data().toString(), QString("Net Config"));
        // From a control of the page, the next page's load puts the focus on its item.
        c->currentPage()->findChild<QWidget*>("cardBox")->setFocus();
        QVERIFY(m_session->showPage("Encode Config"));
        QVERIFY(c->tree()->hasFocus());
    }

    // What only a tooltip said is also the control's description: why a list is greyed, a
    // disk's mode.
    void tooltipsAreAlsoDescriptions()
    {
        OrvConsole* c = m_session->openPage("Encode Config");
        QVERIFY(c);
        QTest::qWait(0);
        auto* channels = c->currentPage()->findChild<QComboBox*>("channelBox");
        int described = 0;
        for (int ch = 0; ch < channels->count(); ++ch) {
            channels->setCurrentIndex(ch);
            QTest::qWait(0);
            for (QWidget* w : c->currentPage()->findChildren<QWidget*>()) {
                if (w->toolTip().isEmpty() || w->toolTip().startsWith("From "))
                    continue;
                ++described;
                QCOMPARE(QAccessible::queryAccessibleInterface(w)->text(QAccessible::Description), w->toolTip());
            }
        }
        QVERIFY(described > 0);
        QVERIFY(m_session->showPage("Storage Management"));
        auto* disks = c->currentPage()->findChild<QTableWidget*>("diskTable");
        QVERIFY(disks && disks->rowCount() > 0);
        for (int r = 0; r < disks->rowCount(); ++r) {
            const QModelIndex status = disks->model()->index(r, 1);
            QVERIFY(!status.data(Qt::ToolTipRole).toString().isEmpty());
            QCOMPARE(status.data(Qt::AccessibleDescriptionRole), status.data(Qt::ToolTipRole));
        }
    }

    // A custom bit rate says its range, for the stream and channel shown.
    void theCustomBitRateDescribesItsRange()
    {
        OrvConsole* c = m_session->openPage("Encode Config");
        QVERIFY(c);
        QTest::qWait(0);
        auto* box = c->currentPage()->findChild<QComboBox*>("bitRateBox");
        auto* custom = c->currentPage()->findChild<QLineEdit*>("customEdit");
        const int index = box->findText("Custom");
        QVERIFY(index >= 0);
        box->setCurrentIndex(index);
        QTRY_VERIFY_WITH_TIMEOUT(custom->isEnabled(), LoadTimeoutMs);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(custom);
        const QString description = iface->text(QAccessible::Description);
        QVERIFY2(QRegularExpression("^From \\d+ to \\d+ Kb/S$").match(description).hasMatch(), qPrintable(description));
        QCOMPARE(description, custom->toolTip());
    }

    // What the spinner waits for and what a save came to are the labels' accessible names,
    // kept up to date with their texts while they are shown (Qt announces each change).
    void theBusyLineAndTheOutcomeAreNamedAsTheyChange()
    {
        OrvConsole* c = m_session->openPage("TCP/IP");
        QVERIFY(c);
        auto* busy = c->findChild<QLabel*>("busyText");
        QVERIFY(busy);
        sim::SimFaults slow;
        slow.delayMs = 800; // long enough to read the busy line while it is shown
        m_session->recorder().setFaults(slow);
        const struct { QPushButton* button; const char* text; } steps[] = {
            {c->currentPage()->refreshButton(), "Reading\u2026"}, {c->currentPage()->saveButton(), "Saving\u2026"}};
        for (const auto& step : steps) {
            QTest::mouseClick(step.button, Qt::LeftButton);
            QVERIFY(busy->isVisible());
            QCOMPARE(busy->text(), QString::fromUtf8(step.text));
            QCOMPARE(nameOf(busy), busy->text());
            QTRY_VERIFY_WITH_TIMEOUT(ConsoleDriver::loaded(c), LoadTimeoutMs);
        }
        m_session->recorder().setFaults(sim::SimFaults());
        auto* outcome = c->findChild<QLabel*>("saveOutcome");
        QVERIFY(outcome);
        QCOMPARE(outcome->text(), QString("Saved"));
        QCOMPARE(nameOf(outcome), outcome->text());
    }
};

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
