// The record plan page through the console against the recorder simulator: edits on two
// channels saved in one go and read back in a new session, the words the page does not show
// kept, and a write the recorder refuses.
#include "client/DeviceBlocks.h"
#include "client/DeviceClient.h"
#include "console/OrvConsole.h"
#include "pages/recordplan/PlanDlg.h"
#include "pages/recordplan/RecordPlanDlg.h"
#include "pages/recordplan/RecordPlanRecord.h"
#include "pages/recordplan/TimerSetDlg.h"
#include "recorder-sim/RecorderSim.h"
#include "support/ConsoleDriver.h"
#include "support/ModalAnswer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTimeEdit>
#include <QtTest>
#include <memory>

namespace {

namespace P = RecordPlanRecord;
constexpr int LoadTimeoutMs = 10000;
const char* const User = "plan-tester";

bool loaded(OrvConsole* console)
{
    return ConsoleDriver::idle(console) && console->currentPage()->isEnabled();
}

} // namespace

class RecordPlanEndToEndTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<sim::RecorderSim> m_sim;
    std::unique_ptr<OrvConsole> m_console;
    QByteArray m_password;

    OrvConsole* openConsole()
    {
        m_console = std::make_unique<OrvConsole>(const_cast<char*>("127.0.0.1"), m_sim->port(),
                                                 const_cast<char*>(User), m_password.data(), nullptr);
        m_console->show();
        return m_console.get();
    }

    RecordPlanDlg* openPlanPage()
    {
        OrvConsole* console = openConsole();
        if (!QTest::qWaitFor([&] { return loaded(console); }, LoadTimeoutMs))
            return nullptr;
        if (!ConsoleDriver::click(console, "Rcord Config"))
            return nullptr;
        if (!QTest::qWaitFor([&] { return loaded(console); }, LoadTimeoutMs))
            return nullptr;
        auto* page = qobject_cast<RecordPlanDlg*>(console->currentPage());
        // The first channel is drawn through a queued connection.
        if (!page || !QTest::qWaitFor([&] { return page->currentChannel() == 0; }, LoadTimeoutMs))
            return nullptr;
        return page;
    }

    QByteArray recorderPlan()
    {
        QByteArray block;
        return m_sim->model().getConfig(DeviceBlocks::CmdRecordPlan, -1, &block) == 0 ? block : QByteArray();
    }

    static QByteArray pageRecord(RecordPlanDlg* page)
    {
        QByteArray out(P::Size, '\0');
        return page->GetConfig(out.data(), out.size()) == 1 ? out : QByteArray();
    }

    static void selectChannel(RecordPlanDlg* page, int c)
    {
        page->findChild<QComboBox*>("channelBox")->setCurrentIndex(c);
        QTRY_COMPARE(page->currentChannel(), c);
    }

    // Opens day nDay's editor, puts period 2 to START..END with the record type box, saves.
    static void editPeriod2(RecordPlanDlg* page, int nDay, QTime start, QTime end, const char* typeBox)
    {
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("settingsButton%1").arg(nDay)), Qt::LeftButton);
        TimerSetDlg* editor = page->editor();
        QVERIFY(editor->isVisible());
        editor->findChild<QTimeEdit*>("start2")->setTime(start);
        editor->findChild<QTimeEdit*>("end2")->setTime(end);
        QTest::mouseClick(editor->findChild<QCheckBox*>(typeBox), Qt::LeftButton);
        QTest::mouseClick(editor->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
        QVERIFY(!editor->isVisible());
        QCoreApplication::processEvents(); // the page takes the edit through a queued connection
    }

private Q_SLOTS:
    void init()
    {
        ModalAnswer::reset();
        m_sim = std::make_unique<sim::RecorderSim>();
        QString error;
        QVERIFY2(m_sim->model().loadProfile("local8", &error), qPrintable(error));
        m_password = QByteArray::number(QDateTime::currentMSecsSinceEpoch(), 36) + "-plan";
        m_sim->model().addAccount(User, m_password, true);
        QVERIFY2(m_sim->start(QHostAddress::LocalHost, 0, &error), qPrintable(error));
    }

    void cleanup()
    {
        m_console.reset();
        DeviceClient::Release();
        m_sim.reset();
    }

    void editsOfTwoChannelsReachTheRecorder()
    {
        // Words the page never shows, set on the recorder beforehand, must come back as they were.
        QByteArray seeded = recorderPlan();
        QCOMPARE(seeded.size(), P::PlanBlockSize);
        for (int c = 0; c < P::MaxChannels; ++c) {
            const int head = P::channel(c) + P::ChannelHead - P::PlanBlock;
            const int tail = P::channel(c) + P::ChannelTail - P::PlanBlock;
            RecordBytes::setU32(seeded.data(), seeded.size(), head, 0xC0DE0000u | uint32_t(c));
            RecordBytes::setU32(seeded.data(), seeded.size(), tail, 0xBEEF0000u | uint32_t(c));
        }
        QCOMPARE(m_sim->model().setConfig(DeviceBlocks::CmdRecordPlan, -1, seeded), 0);

        RecordPlanDlg* page = openPlanPage();
        QVERIFY(page);
        QCOMPARE(page->findChild<QComboBox*>("channelBox")->count(), 8);
        const QByteArray before = pageRecord(page);
        QCOMPARE(before.mid(P::PlanBlock), seeded);
        QCOMPARE(page->dayView(0)->cells().cell(0, 1439), 0xFF00FF00u); // channel 1: all day regular

        editPeriod2(page, 1, QTime(9, 0), QTime(10, 30), "motion2");   // channel 1, Monday
        selectChannel(page, 5);
        editPeriod2(page, 6, QTime(22, 0), QTime(23, 59, 59), "regular2"); // channel 6, Saturday
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(m_console.get()), LoadTimeoutMs);
        QCOMPARE(ModalAnswer::shownCount(), 0);

        QByteArray expected = before;
        P::Period monday;
        monday.flags = P::FlagMotion;
        monday.startHour = 9;
        monday.endHour = 10;
        monday.endMinute = 30;
        P::setPeriod(expected.data(), expected.size(), 0, 1, 1, monday);
        P::Period saturday = P::period(expected.constData(), expected.size(), 5, 6, 1);
        saturday.flags = P::FlagRegular;
        saturday.startHour = 22;
        saturday.startMinute = saturday.startSecond = 0;
        saturday.endHour = 24;
        saturday.endMinute = saturday.endSecond = 0;
        P::setPeriod(expected.data(), expected.size(), 5, 6, 1, saturday);
        QCOMPARE(recorderPlan(), expected.mid(P::PlanBlock));

        // A new session reads both edits from the recorder.
        m_console.reset();
        DeviceClient::Release();
        page = openPlanPage();
        QVERIFY(page);
        QCOMPARE(pageRecord(page), expected);
        QCOMPARE(page->dayView(1)->cells().cell(1, 540), 0xFFFFFF00u);
        QCOMPARE(page->dayView(1)->cells().cell(1, 630), 0xFFD8E8F9u);
        selectChannel(page, 5);
        QCOMPARE(page->dayView(6)->cells().cell(0, 1439), 0xFF00FF00u);
        QCOMPARE(page->dayView(6)->cells().cell(0, 1320), 0xFF00FF00u);
        QCOMPARE(page->dayView(6)->cells().cell(0, 1319), 0xFFD8E8F9u);
    }

    void refusedWriteKeepsRecorderAndCache()
    {
        RecordPlanDlg* page = openPlanPage();
        QVERIFY(page);
        const QByteArray before = pageRecord(page);
        const QByteArray onRecorder = recorderPlan();
        QCOMPARE(before.mid(P::PlanBlock), onRecorder);

        // An end hour the recorder refuses, put into the page's record as a faulty device would.
        QByteArray bad = before;
        P::Period p = P::period(bad.constData(), bad.size(), 2, 3, 0);
        p.flags = P::FlagRegular;
        p.endHour = 25;
        P::setPeriod(bad.data(), bad.size(), 2, 3, 0, p);
        page->SetConfig(bad.data(), bad.size());
        QTRY_COMPARE(page->currentChannel(), 0);

        ModalAnswer::clickButtonLater("Ok");
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(ModalAnswer::shownCount(), 1, LoadTimeoutMs);
        QCOMPARE(ModalAnswer::lastShown().text, QString("Operate Failed!"));
        QTRY_VERIFY(ConsoleDriver::idle(m_console.get()));
        QCOMPARE(recorderPlan(), onRecorder);
        QCOMPARE(pageRecord(page), bad); // the page keeps what it showed

        // Leaving and coming back is served from the client's cache: the record as last read.
        QVERIFY(ConsoleDriver::click(m_console.get(), "Version"));
        QTRY_VERIFY_WITH_TIMEOUT(loaded(m_console.get()), LoadTimeoutMs);
        QVERIFY(ConsoleDriver::click(m_console.get(), "Rcord Config"));
        QTRY_VERIFY_WITH_TIMEOUT(loaded(m_console.get()) && page->currentChannel() == 0, LoadTimeoutMs);
        QCOMPARE(pageRecord(page), before);
        QCOMPARE(ModalAnswer::shownCount(), 1);
    }
};

QTEST_MAIN(RecordPlanEndToEndTest)
#include "tst_recordplanendtoend.moc"
