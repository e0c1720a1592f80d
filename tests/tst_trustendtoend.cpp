// What the user does while the recorder is still answering, through the console against a
// slow recorder simulator: nothing clicked during a refresh or a save reaches a record about
// to be replaced.
#include "console/OrvConsole.h"
#include "pages/CIPLineEdit.h"
#include "pages/COneIPLineEdit.h"
#include "pages/OrvDlg.h"
#include "pages/recordplan/RecordPlanDlg.h"
#include "pages/recordplan/TimerSetDlg.h"
#include "recorder-sim/RecorderSim.h"
#include "recorder-sim/SimFaults.h"
#include "records/DeviceBlocks.h"
#include "records/EncodeLayout.h"
#include "records/RecordBytes.h"
#include "records/RecordPlanRecord.h"
#include "support/ConsoleDriver.h"
#include "support/ModalAnswer.h"
#include "support/SimSession.h"
#include "widgets/PushButton.h"

#include <QCheckBox>
#include <QJsonObject>
#include <QLabel>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTreeView>
#include <QtTest>
#include <memory>

namespace {

namespace P = RecordPlanRecord;
constexpr int LoadTimeoutMs = SimSession::LoadTimeoutMs;
constexpr int SlowAnswerMs = 1500;
using ConsoleDriver::loaded;

QPushButton* button(QWidget* page, const QString& text)
{
    for (QPushButton* b : page->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

class TrustEndToEndTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SimSession> m_session;

    OrvConsole* console() const { return m_session->console(); }
    sim::DeviceModel& model() const { return m_session->recorder().model(); }

    void slowRecorder(int delayMs)
    {
        sim::SimFaults faults;
        faults.delayMs = delayMs;
        m_session->recorder().setFaults(faults);
    }

    // The recorder's plan block inside a page-sized record, so the record's offsets apply.
    QByteArray recorderPlan()
    {
        QByteArray block;
        if (model().getConfig(DeviceBlocks::CmdRecordPlan, -1, &block) != 0 || block.size() != P::PlanBlockSize)
            return QByteArray();
        QByteArray record(P::Size, '\0');
        record.replace(P::PlanBlock, block.size(), block);
        return record;
    }

    static void selectChannel(RecordPlanDlg* page, int c)
    {
        page->findChild<QComboBox*>("channelBox")->setCurrentIndex(c);
        QTRY_COMPARE_WITH_TIMEOUT(page->currentChannel(), c, LoadTimeoutMs);
    }

private Q_SLOTS:
    void init()
    {
        ModalAnswer::reset();
        ModalAnswer::setTimeout(LoadTimeoutMs);
        m_session = std::make_unique<SimSession>();
        QString error;
        QVERIFY2(m_session->start("local8", &error), qPrintable(error));
    }

    void cleanup()
    {
        m_session.reset();
    }

    // Channel 3, a slow Refresh, and a click on Monday's settings while it runs: nothing
    // opens, and the edit made once the Refresh has landed reaches channel 3 alone.
    void aDayClickedDuringARefreshOpensNothing()
    {
        OrvConsole* c = m_session->openPage("Rcord Config");
        QVERIFY(c);
        auto* page = qobject_cast<RecordPlanDlg*>(c->currentPage());
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(page->currentChannel(), 0, LoadTimeoutMs);
        selectChannel(page, 2);
        const QByteArray before = recorderPlan();

        slowRecorder(SlowAnswerMs);
        QTest::mouseClick(button(page, "Refresh"), Qt::LeftButton);
        QVERIFY(!page->isEnabled());
        QVERIFY(c->treeLocked());
        auto* monday = page->findChild<QPushButton*>("settingsButton1");
        QVERIFY(monday);
        QTest::mouseClick(monday, Qt::LeftButton);
        QVERIFY(!page->editor()->isVisible());
        QVERIFY(c->operationRunning()); // the click came while the recorder was still answering

        QTRY_VERIFY_WITH_TIMEOUT(loaded(c), LoadTimeoutMs);
        slowRecorder(0);
        QVERIFY(!page->editor()->isVisible());
        QCOMPARE(ModalAnswer::shownCount(), 0);

        // Once it has landed the page is the user's again.
        selectChannel(page, 2);
        QTest::mouseClick(monday, Qt::LeftButton);
        TimerSetDlg* editor = page->editor();
        QVERIFY(editor->isVisible());
        editor->findChild<QTimeEdit*>("start2")->setTime(QTime(9, 0));
        editor->findChild<QTimeEdit*>("end2")->setTime(QTime(10, 30));
        QTest::mouseClick(editor->findChild<QCheckBox*>("motion2"), Qt::LeftButton);
        QTest::mouseClick(editor->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
        QCoreApplication::processEvents();
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(c), LoadTimeoutMs);
        QCOMPARE(ModalAnswer::shownCount(), 0);

        const QByteArray after = recorderPlan();
        QCOMPARE(after.size(), P::Size);
        QCOMPARE(before.size(), P::Size);
        const P::Period got = P::period(after.constData(), after.size(), 2, 1, 1);
        QCOMPARE(got.startHour, 9);
        QCOMPARE(got.endHour, 10);
        QCOMPARE(got.endMinute, 30);
        QVERIFY(got.flags & P::FlagMotion);
        // Every other channel is as it was.
        for (int ch = 0; ch < P::MaxChannels; ++ch) {
            if (ch == 2)
                continue;
            QCOMPARE(after.mid(P::channel(ch), P::ChannelSize), before.mid(P::channel(ch), P::ChannelSize));
        }
    }

    // The same rule on the TCP/IP page and for a Save: while the recorder answers, the
    // address fields and the tree take nothing; afterwards the focus is where it was.
    void aSlowSaveTakesNoInputThenGivesTheFocusBack()
    {
        OrvConsole* c = m_session->openPage("TCP/IP");
        QVERIFY(c);
        OrvDlg* page = c->currentPage();
        QPushButton* save = button(page, "Save");
        QVERIFY(save);
        c->activateWindow();
        save->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(save->hasFocus(), LoadTimeoutMs);

        slowRecorder(SlowAnswerMs);
        QTest::keyClick(save, Qt::Key_Space);
        QVERIFY(c->operationRunning());
        QVERIFY(!page->isEnabled());
        QVERIFY(c->treeLocked());
        auto* ip = page->findChild<CIPLineEdit*>("ipEdit");
        QVERIFY(ip);
        const QString shown = ip->address();
        QTest::keyClicks(ip->field(3), "7");
        QCOMPARE(ip->address(), shown);

        QTRY_VERIFY_WITH_TIMEOUT(loaded(c), LoadTimeoutMs);
        slowRecorder(0);
        QCOMPARE(ModalAnswer::shownCount(), 0);
        QVERIFY(page->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(save->hasFocus(), LoadTimeoutMs);
    }

    // While the recorder answers, and after the error box that follows, the keyboard focus is
    // never on the title bar's close button: Space and Return there end nothing.
    void theFocusNeverRestsOnTheCloseButton()
    {
        OrvConsole* c = m_session->openPage("TCP/IP");
        QVERIFY(c);
        OrvDlg* page = c->currentPage();
        auto* exit = c->findChild<PushButton*>();
        QVERIFY(exit);
        c->activateWindow();
        page->saveButton()->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(page->saveButton()->hasFocus(), LoadTimeoutMs);
        page->findChild<CIPLineEdit*>("gatewayEdit")->setAddress("192.168.1.250");

        sim::SimFaults faults;
        faults.delayMs = SlowAnswerMs;
        faults.failCommands = QStringList{"SetDeviceConfig:2"};
        m_session->recorder().setFaults(faults);
        ModalAnswer::clickButtonLater("Ok");
        QTest::keyClick(page->saveButton(), Qt::Key_Space);
        QVERIFY(c->operationRunning());
        QVERIFY(QApplication::focusWidget() != exit);
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : c;
        QTest::keyClick(focus, Qt::Key_Space);
        QTest::keyClick(focus, Qt::Key_Return);
        QVERIFY(c->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(ModalAnswer::shownCount(), 1, LoadTimeoutMs);
        QCOMPARE(ModalAnswer::lastShown().text, QString("Operate Failed!\n\nThe recorder refused one or more of these settings."));
        QTRY_VERIFY_WITH_TIMEOUT(ConsoleDriver::idle(c), LoadTimeoutMs);
        QVERIFY(QApplication::focusWidget() != exit);
        focus = QApplication::focusWidget() ? QApplication::focusWidget() : c;
        QTest::keyClick(focus, Qt::Key_Return);
        QVERIFY(c->isVisible());
        QVERIFY(!c->sessionEnded());
        m_session->recorder().setFaults(sim::SimFaults());
    }

    // Escape while "Saving…" waits for the outcome; a refused save is then reported and the
    // unsaved edits are asked about as usual, so nothing is lost without a word.
    void escapeDuringASaveWaitsThenAsks()
    {
        OrvConsole* c = m_session->openPage("TCP/IP");
        QVERIFY(c);
        auto* gateway = c->currentPage()->findChild<CIPLineEdit*>("gatewayEdit");
        gateway->setAddress("192.168.1.251");
        sim::SimFaults faults;
        faults.delayMs = SlowAnswerMs;
        faults.failCommands = QStringList{"SetDeviceConfig:2"};
        m_session->recorder().setFaults(faults);
        QTest::mouseClick(c->currentPage()->saveButton(), Qt::LeftButton);
        QVERIFY(c->operationRunning());
        QTest::keyClick(c, Qt::Key_Escape);
        QVERIFY(c->isVisible());
        // Both answers queued at once: the question follows the error box within the console's
        // own poll, sooner than a test could queue its answer after seeing the first box.
        ModalAnswer::clickButtonLater("Ok");
        ModalAnswer::clickButtonLater("Cancel");
        QTRY_COMPARE_WITH_TIMEOUT(ModalAnswer::shownCount(), 2, LoadTimeoutMs);
        QCOMPARE(ModalAnswer::shown().at(0).text,
                 QString("Operate Failed!\n\nThe recorder refused one or more of these settings."));
        QCOMPARE(ModalAnswer::lastShown().text, QString("The changes on this page have not been saved. Save them now?"));
        QVERIFY(c->isVisible());
        QCOMPARE(gateway->address(), QString("192.168.1.251"));
        m_session->recorder().setFaults(sim::SimFaults());

        // The same with the close button; Discard then ends the session.
        faults.failCommands = QStringList{"SetDeviceConfig:2"};
        m_session->recorder().setFaults(faults);
        QTest::mouseClick(c->currentPage()->saveButton(), Qt::LeftButton);
        QVERIFY(c->operationRunning());
        QTest::mouseClick(c->findChild<PushButton*>(), Qt::LeftButton);
        QVERIFY(c->isVisible());
        ModalAnswer::clickButtonLater("Ok");
        ModalAnswer::clickButtonLater("Discard");
        QTRY_COMPARE_WITH_TIMEOUT(ModalAnswer::shownCount(), 4, LoadTimeoutMs);
        QCOMPARE(ModalAnswer::shown().at(2).title, QString("Error"));
        QCOMPARE(ModalAnswer::lastShown().text, QString("The changes on this page have not been saved. Save them now?"));
        QTRY_VERIFY_WITH_TIMEOUT(c->sessionEnded(), LoadTimeoutMs);
    }

    // An address typed and not saved: leaving asks. Cancel stays with the edit, Discard goes
    // as before, Save saves and then goes.
    void leavingWithUnsavedEditsAsksFirst()
    {
        OrvConsole* c = m_session->openPage("TCP/IP");
        QVERIFY(c);
        auto* ip = c->currentPage()->findChild<CIPLineEdit*>("ipEdit");
        QVERIFY(ip);
        const QString stored = ip->address();
        const int tcpIp = c->currentItemId();
        ip->setAddress("192.168.1.99");

        ModalAnswer::clickButtonLater("Cancel");
        QVERIFY(ConsoleDriver::click(c, "Version"));
        QCOMPARE(ModalAnswer::shownCount(), 1);
        const ModalAnswer::Shown asked = ModalAnswer::lastShown();
        QCOMPARE(asked.title, QString("Warning"));
        QCOMPARE(asked.text, QString("The changes on this page have not been saved. Save them now?"));
        QCOMPARE(asked.buttonTexts(), (QStringList{"Save", "Discard", "Cancel"}));
        QCOMPARE(c->currentItemId(), tcpIp);
        QCOMPARE(c->tree()->currentIndex().data(Qt::UserRole).toInt(), tcpIp);
        QCOMPARE(ip->address(), QString("192.168.1.99"));
        QVERIFY(!c->operationRunning());

        ModalAnswer::clickButtonLater("Discard");
        QVERIFY(m_session->showPage("Version"));
        QCOMPARE(ModalAnswer::shownCount(), 2);
        QVERIFY(m_session->showPage("TCP/IP"));
        QCOMPARE(ModalAnswer::shownCount(), 2); // nothing edited on the way
        ip = c->currentPage()->findChild<CIPLineEdit*>("ipEdit");
        QCOMPARE(ip->address(), stored);

        ip->setAddress("192.168.1.98");
        ModalAnswer::clickButtonLater("Save");
        QVERIFY(ConsoleDriver::click(c, "Version"));
        QTRY_VERIFY_WITH_TIMEOUT(ConsoleDriver::loaded(c) && c->currentItemId() != tcpIp, LoadTimeoutMs);
        QCOMPARE(ModalAnswer::shownCount(), 3);
        QByteArray network;
        QCOMPARE(model().getConfig(DeviceBlocks::CmdNetwork, -1, &network), 0);
        QVERIFY(network.contains("192.168.1.98"));
        QCOMPARE(c->tree()->currentIndex().data(Qt::UserRole).toInt(), c->currentItemId());
        // Saved is not unsaved: coming back and leaving again asks nothing.
        QVERIFY(m_session->showPage("TCP/IP"));
        QVERIFY(m_session->showPage("Version"));
        QCOMPARE(ModalAnswer::shownCount(), 3);
    }

    // Looking is not editing: another card, another channel, an editor opened and cancelled.
    void lookingAroundAsksNothing()
    {
        OrvConsole* c = m_session->openPage("TCP/IP");
        QVERIFY(c);
        auto* cards = c->currentPage()->findChild<QComboBox*>("cardBox");
        QVERIFY(cards);
        if (cards->count() > 1)
            cards->setCurrentIndex(1);
        QVERIFY(m_session->showPage("Encode Config"));
        auto* channels = c->currentPage()->findChild<QComboBox*>();
        QVERIFY(channels);
        channels->setCurrentIndex(channels->count() - 1);
        QVERIFY(m_session->showPage("Rcord Config"));
        auto* page = qobject_cast<RecordPlanDlg*>(c->currentPage());
        QVERIFY(page);
        selectChannel(page, 3);
        QTest::mouseClick(page->findChild<QPushButton*>("settingsButton2"), Qt::LeftButton);
        QVERIFY(page->editor()->isVisible());
        QTest::mouseClick(page->editor()->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
        QVERIFY(m_session->showPage("Version"));
        QCOMPARE(ModalAnswer::shownCount(), 0);
    }

    // Escape and the exit button ask too; Cancel keeps the console and its session.
    void escapeAndExitAskFirst()
    {
        OrvConsole* c = m_session->openPage("Rcord Config");
        QVERIFY(c);
        auto* page = qobject_cast<RecordPlanDlg*>(c->currentPage());
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(page->currentChannel(), 0, LoadTimeoutMs);
        QTest::mouseClick(page->findChild<QPushButton*>("settingsButton1"), Qt::LeftButton);
        TimerSetDlg* editor = page->editor();
        editor->findChild<QTimeEdit*>("start2")->setTime(QTime(9, 0));
        editor->findChild<QTimeEdit*>("end2")->setTime(QTime(10, 0));
        QTest::mouseClick(editor->findChild<QCheckBox*>("alarm2"), Qt::LeftButton);
        QTest::mouseClick(editor->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
        QCoreApplication::processEvents();

        ModalAnswer::clickButtonLater("Cancel");
        QTest::keyClick(c->tree(), Qt::Key_Escape);
        QCOMPARE(ModalAnswer::shownCount(), 1);
        QVERIFY(c->isVisible());

        ModalAnswer::clickButtonLater("Cancel");
        QTest::mouseClick(c->findChild<PushButton*>(), Qt::LeftButton);
        QCOMPARE(ModalAnswer::shownCount(), 2);
        QVERIFY(c->isVisible());
        QVERIFY(!c->sessionEnded());

        ModalAnswer::clickButtonLater("Discard");
        QTest::mouseClick(c->findChild<PushButton*>(), Qt::LeftButton);
        QCOMPARE(ModalAnswer::shownCount(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(c->sessionEnded(), LoadTimeoutMs);
        QVERIFY(!c->isVisible());
    }

    // An address left with an empty box is named, once, and nothing is written.
    void anIncompleteAddressIsNamedAndNothingIsWritten()
    {
        OrvConsole* c = m_session->openPage("TCP/IP");
        QVERIFY(c);
        QByteArray before;
        QCOMPARE(model().getConfig(DeviceBlocks::CmdNetwork, -1, &before), 0);
        auto* gateway = c->currentPage()->findChild<CIPLineEdit*>("gatewayEdit");
        QVERIFY(gateway);
        gateway->setAddress("192.168..1");
        ModalAnswer::clickButtonLater("Ok");
        QTest::mouseClick(button(c->currentPage(), "Save"), Qt::LeftButton);
        QCOMPARE(ModalAnswer::shownCount(), 1);
        QCOMPARE(ModalAnswer::lastShown().title, QString("Error"));
        QCOMPARE(ModalAnswer::lastShown().text, QString("Gateway: enter all four numbers"));
        QVERIFY(!c->operationRunning());
        QVERIFY(ConsoleDriver::loaded(c));
        QByteArray after;
        QCOMPARE(model().getConfig(DeviceBlocks::CmdNetwork, -1, &after), 0);
        QCOMPARE(after, before);
        QCOMPARE(ModalAnswer::shownCount(), 1); // no "Operate Failed!" after it

        // Leaving with it asks, quietly collected: no second "enter all four numbers".
        ModalAnswer::clickButtonLater("Discard");
        QVERIFY(m_session->showPage("Version"));
        QCOMPARE(ModalAnswer::shownCount(), 2);
        QCOMPARE(ModalAnswer::lastShown().text, QString("The changes on this page have not been saved. Save them now?"));
    }

    // A save is read back: "Saved" when the recorder holds what was sent, otherwise the page
    // shows what it holds and names the setting it stored differently.
    void aSaveSaysWhatTheRecorderStored()
    {
        OrvConsole* c = m_session->openPage("Encode Config");
        QVERIFY(c);
        QTest::qWait(0); // the queued display of channel 1
        auto* rates = c->currentPage()->findChild<QComboBox*>("bitRateBox");
        QVERIFY(rates);
        QVERIFY(rates->findText("1024") >= 0);
        rates->setCurrentIndex(rates->findText("1024"));
        QTest::mouseClick(button(c->currentPage(), "Save"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(ConsoleDriver::loaded(c), LoadTimeoutMs);
        auto* outcome = c->findChild<QLabel*>("saveOutcome");
        QVERIFY(outcome);
        QVERIFY(outcome->isVisible());
        QCOMPARE(outcome->text(), QString("Saved"));
        QTRY_VERIFY_WITH_TIMEOUT(!outcome->isVisible(), LoadTimeoutMs); // it goes after a while

        // A recorder that bounds bit rates at 1536 kbit/s: channel 1's 2048 and the higher
        // rates stored on other channels (channel 5's 3072) come back bounded.
        SimSession::Options options;
        options.profileFields = QJsonObject{{"adapt", QJsonObject{{"maxBitRate", 1536}}}};
        m_session = std::make_unique<SimSession>(options);
        QString error;
        QVERIFY2(m_session->start("local8", &error), qPrintable(error));
        c = m_session->openPage("Encode Config");
        QVERIFY(c);
        QTest::qWait(0);
        rates = c->currentPage()->findChild<QComboBox*>("bitRateBox");
        QVERIFY(rates->findText("2048") >= 0);
        rates->setCurrentIndex(rates->findText("2048"));
        QTest::mouseClick(button(c->currentPage(), "Save"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(ConsoleDriver::loaded(c), LoadTimeoutMs);
        QCOMPARE(ModalAnswer::shownCount(), 0);
        outcome = c->findChild<QLabel*>("saveOutcome");
        QVERIFY(outcome && outcome->isVisible());
        const QStringList lines = outcome->toolTip().split('\n');
        QVERIFY(lines.size() > 1);
        QCOMPARE(lines.first(), QString("The recorder stored Bit Rate 1536 instead of 2048 (channel 1, main stream)"));
        QCOMPARE(outcome->text(), QString("%1 (and %2 more)").arg(lines.first()).arg(lines.size() - 1));
        QVERIFY(outcome->toolTip().contains("The recorder stored Bit Rate 1536 instead of 3072 (channel 5, main stream)"));
        QCOMPARE(outcome->accessibleName(), outcome->toolTip());
        // The page shows what the recorder holds, not what was chosen.
        QTest::qWait(0);
        if (rates->findText("1536") >= 0)
            QCOMPARE(rates->currentText(), QString("1536"));
        // It stays until the next step, and what the page shows is saved: no question.
        QTest::qWait(200);
        QVERIFY(outcome->isVisible());
        // Whole on the page: inside the page's strip, clear of the tree's frame, wrapped
        // rather than cut; and by keyboard, all of it, through the Details button.
        const QRect line(outcome->mapTo(c, QPoint(0, 0)), outcome->size());
        const QRect tree(c->tree()->mapTo(c, QPoint(0, 0)), c->tree()->size());
        QVERIFY2(line.left() > tree.right(), qPrintable(QString("%1 > %2").arg(line.left()).arg(tree.right())));
        QVERIFY(outcome->wordWrap());
        QVERIFY(outcome->heightForWidth(outcome->width()) <= outcome->height());
        // Over the page's empty foot, never over its controls.
        for (QWidget* w : c->currentPage()->findChildren<QWidget*>())
            if (w->isVisible() && w->focusPolicy() != Qt::NoFocus && w->window() == c)
                QVERIFY2(!line.intersects(QRect(w->mapTo(c, QPoint(0, 0)), w->size())), qPrintable(w->objectName()));
        auto* details = c->findChild<QPushButton*>("outcomeDetails");
        QVERIFY(details && details->isVisible() && details->focusPolicy() & Qt::TabFocus);
        QVERIFY(!line.intersects(QRect(details->mapTo(c, QPoint(0, 0)), details->size())));
        details->setFocus();
        ModalAnswer::clickButtonLater("Ok");
        QTest::keyClick(details, Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(ModalAnswer::shownCount(), 1, LoadTimeoutMs);
        QCOMPARE(ModalAnswer::lastShown().text, lines.join('\n'));
        QCOMPARE(ModalAnswer::lastShown().title, QString("Information"));
        QVERIFY(m_session->showPage("Version"));
        QVERIFY(!outcome->isVisible());
        QVERIFY(!details->isVisible());
        QCOMPARE(ModalAnswer::shownCount(), 1);
    }
    // A Save made from the unsaved-edits question that the recorder took differently says so
    // in a box while the page is still on screen, then goes where the user asked.
    void aSaveOnTheWayOutSaysWhatTheRecorderStored_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("another page") << "tree";
        QTest::newRow("exit button") << "exit";
        QTest::newRow("Escape") << "escape";
    }
    void aSaveOnTheWayOutSaysWhatTheRecorderStored()
    {
        QFETCH(QString, way);
        SimSession::Options options;
        options.profileFields = QJsonObject{{"adapt", QJsonObject{{"maxBitRate", 1536}}}};
        m_session = std::make_unique<SimSession>(options);
        QString error;
        QVERIFY2(m_session->start("local8", &error), qPrintable(error));
        OrvConsole* c = m_session->openPage("Encode Config");
        QVERIFY(c);
        QTest::qWait(0);
        const int encode = c->currentItemId();
        auto* rates = c->currentPage()->findChild<QComboBox*>("bitRateBox");
        // Channel 1 holds 2048: 1792 is an edit, and the recorder bounds it to 1536.
        QVERIFY(rates && rates->findText("1792") >= 0);
        rates->setCurrentIndex(rates->findText("1792"));
        QTest::qWait(0); // the page takes the choice in a queued call

        int itemWhenTold = -1;
        bool visibleWhenTold = false;
        ModalAnswer::clickButtonLater("Save");
        ModalAnswer::actLater([&](QWidget*) {
            itemWhenTold = c->currentItemId();
            visibleWhenTold = c->isVisible();
        }, 0, "KvMessageBox");
        ModalAnswer::clickButtonLater("Ok");
        if (way == "tree")
            QVERIFY(ConsoleDriver::click(c, "Version"));
        else if (way == "exit")
            QTest::mouseClick(c->findChild<PushButton*>(), Qt::LeftButton);
        else
            QTest::keyClick(c->tree(), Qt::Key_Escape);
        // The leaving goes on once the box is answered.
        if (way == "tree")
            QTRY_VERIFY_WITH_TIMEOUT(ConsoleDriver::loaded(c) && c->currentItemId() != encode, LoadTimeoutMs);
        else if (way == "exit")
            QTRY_VERIFY_WITH_TIMEOUT(c->sessionEnded(), LoadTimeoutMs);
        else
            QTRY_VERIFY_WITH_TIMEOUT(!c->isVisible(), LoadTimeoutMs);
        QCOMPARE(ModalAnswer::shownCount(), 3);
        const QList<ModalAnswer::Shown> shown = ModalAnswer::shown();
        QCOMPARE(shown[0].text, QString("The changes on this page have not been saved. Save them now?"));
        QCOMPARE(shown[1].title, QString("Information"));
        const QStringList lines = shown[1].text.split('\n');
        QCOMPARE(lines.first(), QString("The recorder stored Bit Rate 1536 instead of 1792 (channel 1, main stream)"));
        QVERIFY(lines.size() > 1); // the other channels bounded too, every one named
        QCOMPARE(itemWhenTold, encode);
        QVERIFY(visibleWhenTold);
        // The recorder holds what the box said.
        QByteArray block;
        QCOMPARE(model().getConfig(DeviceBlocks::CmdLocalEncode, -1, &block), 0);
        namespace E = EncodeLayout;
        QCOMPARE(int(RecordBytes::u16(block.constData(), block.size(), E::ChMainStream + E::StBitRate)), 1536);
    }
    // A write the recorder refuses for the account says why under "Operate Failed!", and the
    // recorder keeps what it held.
    void aWriteRefusedForTheAccountSaysWhy_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("why");
        QTest::newRow("viewer saves") << int(sim::AccountRole::Viewer) << "TCP/IP"
                                      << "The user logged in may not change this recorder's settings.";
        QTest::newRow("operator runs a disk command") << int(sim::AccountRole::Operator) << "Storage Management"
                                                      << "The user logged in may not run disk commands on this recorder.";
    }
    void aWriteRefusedForTheAccountSaysWhy()
    {
        QFETCH(int, role);
        QFETCH(QString, item);
        QFETCH(QString, why);
        SimSession::Options options;
        options.role = sim::AccountRole(role);
        m_session = std::make_unique<SimSession>(options);
        QString error;
        QVERIFY2(m_session->start("local8", &error), qPrintable(error));
        OrvConsole* c = m_session->openPage(item);
        QVERIFY(c);
        QByteArray network, disks;
        QCOMPARE(model().getConfig(DeviceBlocks::CmdNetwork, -1, &network), 0);
        QCOMPARE(model().queryState(4, &disks), 0);
        OrvDlg* page = c->currentPage();
        if (auto* gateway = page->findChild<CIPLineEdit*>("gatewayEdit")) {
            gateway->setAddress("192.168.1.250");
            ModalAnswer::clickButtonLater("Ok");
            QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        } else {
            auto* table = page->findChild<QTableWidget*>("diskTable");
            QVERIFY(table && table->rowCount() > 0);
            const QRect cell = table->visualRect(table->model()->index(0, 0));
            QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            QTest::mouseClick(page->findChild<QCheckBox*>("readOnlyBox"), Qt::LeftButton);
            ModalAnswer::clickButtonLater("Yes");
            ModalAnswer::clickButtonLater("Ok");
            QTest::mouseClick(page->controlButton(), Qt::LeftButton);
        }
        QVERIFY(ModalAnswer::waitDone(LoadTimeoutMs));
        QCOMPARE(ModalAnswer::lastShown().title, QString("Error"));
        QCOMPARE(ModalAnswer::lastShown().text, "Operate Failed!\n\n" + why);
        QTRY_VERIFY_WITH_TIMEOUT(ConsoleDriver::idle(c), LoadTimeoutMs);
        QByteArray networkAfter, disksAfter;
        QCOMPARE(model().getConfig(DeviceBlocks::CmdNetwork, -1, &networkAfter), 0);
        QCOMPARE(model().queryState(4, &disksAfter), 0);
        QCOMPARE(networkAfter, network);
        QCOMPARE(disksAfter, disks);
    }
    // The busy line and a Save's outcome sit in the page's foot, right of the tree and clear
    // of the page's labels and controls, at any window size and after a resize.
    void theFootLinesKeepClearOfTheTreeAndTheLabels_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("width");
        for (const char* item : {"TCP/IP", "Encode Config", "Rcord Config"})
            for (int width : {775, 1100})
                QTest::newRow(qPrintable(QString("%1 at %2").arg(item).arg(width))) << QString(item) << width;
    }
    void theFootLinesKeepClearOfTheTreeAndTheLabels()
    {
        QFETCH(QString, item);
        QFETCH(int, width);
        OrvConsole* c = m_session->openPage(item);
        QVERIFY(c);
        c->resize(width, 620);
        QTest::qWait(0);
        const auto clear = [c](QWidget* line) {
            const QRect r(line->mapTo(c, QPoint(0, 0)), line->size());
            const QRect tree(c->tree()->mapTo(c, QPoint(0, 0)), c->tree()->size());
            if (r.left() <= tree.right())
                return QString("%1 starts at %2, inside the tree ending at %3").arg(line->objectName()).arg(r.left()).arg(tree.right());
            if (!QRect(QPoint(0, 0), c->size()).contains(r))
                return QString("%1 is outside the window").arg(line->objectName());
            for (QWidget* w : c->currentPage()->findChildren<QWidget*>()) {
                const bool named = qobject_cast<QLabel*>(w) || w->focusPolicy() != Qt::NoFocus;
                if (named && w->isVisible() && w->window() == c && r.intersects(QRect(w->mapTo(c, QPoint(0, 0)), w->size())))
                    return QString("%1 covers %2 %3").arg(line->objectName(), w->metaObject()->className(), w->objectName());
            }
            return QString();
        };
        auto* busy = c->findChild<QLabel*>("busyText");
        QVERIFY(busy);
        slowRecorder(SlowAnswerMs);
        QTest::mouseClick(c->currentPage()->refreshButton(), Qt::LeftButton);
        QVERIFY(busy->isVisible());
        QCOMPARE(busy->text(), QString("Reading\u2026"));
        QString why = clear(busy);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QTRY_VERIFY_WITH_TIMEOUT(ConsoleDriver::loaded(c), LoadTimeoutMs);
        slowRecorder(0);

        QTest::mouseClick(c->currentPage()->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(ConsoleDriver::loaded(c), LoadTimeoutMs);
        auto* outcome = c->findChild<QLabel*>("saveOutcome");
        QVERIFY(outcome && outcome->isVisible());
        QCOMPARE(outcome->text(), QString("Saved"));
        why = clear(outcome);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        // A wider window widens the tree and moves the page: the line goes with the page.
        c->resize(width + 300, 680);
        QTest::qWait(0);
        QVERIFY(outcome->isVisible());
        why = clear(outcome);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QCOMPARE(ModalAnswer::shownCount(), 0);
    }
};

QTEST_MAIN(TrustEndToEndTest)
#include "tst_trustendtoend.moc"
