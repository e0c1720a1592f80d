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
#include "support/ConsoleDriver.h"
#include "support/FocusWalk.h"
#include "support/ModalAnswer.h"
#include "support/SimSession.h"
#include "support/SimStart.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>
#include <memory>

namespace {

constexpr int LoadTimeoutMs = SimSession::LoadTimeoutMs;

QString nameOf(QWidget* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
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
