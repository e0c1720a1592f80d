// The record plan page through the console against the recorder simulator: edits on two
// channels saved in one go and read back in a new session, the words the page does not show
// kept, a write the recorder refuses, a period that ends when it starts, the channel on
// screen kept over a Save and a Refresh, and the day views and gear buttons greyed while a
// slow Refresh keeps the page disabled.
#include "console/OrvConsole.h"
#include "pages/recordplan/PlanDlg.h"
#include "pages/recordplan/RecordPlanDlg.h"
#include "pages/recordplan/TimerSetDlg.h"
#include "recorder-sim/RecorderSim.h"
#include "recorder-sim/SimFaults.h"
#include "records/DeviceBlocks.h"
#include "records/RecordPlanRecord.h"
#include "support/ConsoleDriver.h"
#include "support/ModalAnswer.h"
#include "support/SimSession.h"
#include "widgets/ColorLabel.h"

#include <QCheckBox>
#include <QColor>
#include <QImage>
#include <QSet>
#include <QComboBox>
#include <QPushButton>
#include <QTimeEdit>
#include <QtTest>
#include <memory>

namespace {

namespace P = RecordPlanRecord;
constexpr int LoadTimeoutMs = SimSession::LoadTimeoutMs;
using ConsoleDriver::loaded;

} // namespace

class RecordPlanEndToEndTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SimSession> m_session;

    // A new console on the record plan page, with channel 1 drawn; null when it did not load.
    RecordPlanDlg* openPlanPage()
    {
        OrvConsole* console = m_session->openPage("Rcord Config");
        if (!console)
            return nullptr;
        auto* page = qobject_cast<RecordPlanDlg*>(console->currentPage());
        // The first channel is drawn through a queued connection.
        if (!page || !QTest::qWaitFor([&] { return page->currentChannel() == 0; }, LoadTimeoutMs))
            return nullptr;
        return page;
    }

    OrvConsole* console() const { return m_session->console(); }
    sim::DeviceModel& model() const { return m_session->recorder().model(); }

    QByteArray recorderPlan()
    {
        QByteArray block;
        return model().getConfig(DeviceBlocks::CmdRecordPlan, -1, &block) == 0 ? block : QByteArray();
    }

    static QByteArray pageRecord(RecordPlanDlg* page)
    {
        QByteArray out(P::Size, '\0');
        return page->GetConfig(out.data(), out.size()) == 1 ? out : QByteArray();
    }

    static void selectChannel(RecordPlanDlg* page, int c)
    {
        page->findChild<QComboBox*>("channelBox")->setCurrentIndex(c);
        QTRY_COMPARE_WITH_TIMEOUT(page->currentChannel(), c, LoadTimeoutMs);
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
        ModalAnswer::setTimeout(LoadTimeoutMs); // an error box comes after a worker tick and a poll
        m_session = std::make_unique<SimSession>();
        QString error;
        QVERIFY2(m_session->start("local8", &error), qPrintable(error));
    }

    void cleanup()
    {
        m_session.reset();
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
        QCOMPARE(model().setConfig(DeviceBlocks::CmdRecordPlan, -1, seeded), 0);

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
        QTRY_VERIFY_WITH_TIMEOUT(loaded(console()), LoadTimeoutMs);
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
        m_session->closeConsole();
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

    // A ticked period that ends when it starts records nothing: the editor refuses it as it
    // does one that ends before it starts, with the way to record round the clock; with no
    // record type ticked it is out of use and its times are kept as typed.
    void periodEndingWhenItStartsIsRefused()
    {
        RecordPlanDlg* page = openPlanPage();
        QVERIFY(page);
        const QByteArray onRecorder = recorderPlan();
        const QByteArray before = pageRecord(page);
        QTest::mouseClick(page->findChild<QPushButton*>("settingsButton1"), Qt::LeftButton);
        TimerSetDlg* editor = page->editor();
        QVERIFY(editor->isVisible());
        editor->findChild<QTimeEdit*>("start2")->setTime(QTime(10, 0));
        editor->findChild<QTimeEdit*>("end2")->setTime(QTime(10, 0));
        QCheckBox* regular = editor->findChild<QCheckBox*>("regular2");
        QVERIFY(!regular->isChecked());
        QTest::mouseClick(regular, Qt::LeftButton);
        ModalAnswer::clickButtonLater("Ok");
        QTest::mouseClick(editor->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
        QVERIFY(ModalAnswer::waitDone(LoadTimeoutMs));
        QCOMPARE(ModalAnswer::shownCount(), 1);
        QCOMPARE(ModalAnswer::lastShown().title, QString("Warning"));
        QCOMPARE(ModalAnswer::lastShown().text,
                 QString("Period2 ends when it starts and records nothing.\nTo record round the clock, split it at "
                         "midnight: 10:00:00-23:59:59 on this day, 00:00:00-10:00:00 on the next day."));
        QVERIFY(editor->isVisible()); // nothing taken: the day is as it was
        QCoreApplication::processEvents();
        QCOMPARE(pageRecord(page), before);

        // Unticked, the period is out of use: the day is taken, its stored times kept.
        QTest::mouseClick(regular, Qt::LeftButton);
        QTest::mouseClick(editor->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
        QVERIFY(!editor->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(ModalAnswer::shownCount(), 1);
        QCOMPARE(pageRecord(page), before);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(console()), LoadTimeoutMs);
        QCOMPARE(ModalAnswer::shownCount(), 1);
        QCOMPARE(recorderPlan(), onRecorder);

        // The recorder itself stores such a period as it is, as it does one that ends before
        // it starts; only an end past the day is refused.
        const struct { int startHour, endHour, endMinute; bool stored; } written[] = {
            {10, 10, 0, true}, {23, 24, 30, false}};
        for (const auto& w : written) {
            const QByteArray held = recorderPlan();
            QByteArray block = held;
            P::Period p;
            p.flags = P::FlagAlarm;
            p.startHour = w.startHour;
            p.endHour = w.endHour;
            p.endMinute = w.endMinute;
            P::writePeriod(block.data() + P::day(3, 2) - P::PlanBlock, P::DaySize, 4, p);
            QCOMPARE(model().setConfig(DeviceBlocks::CmdRecordPlan, -1, block) == 0, w.stored);
            QCOMPARE(recorderPlan(), w.stored ? block : held);
        }
    }

    // Save and Refresh keep the channel on screen, drawn from the record the recorder holds.
    void theChannelOnScreenStays()
    {
        RecordPlanDlg* page = openPlanPage();
        QVERIFY(page);
        selectChannel(page, 5);
        editPeriod2(page, 3, QTime(7, 0), QTime(8, 0), "alarm2"); // channel 6, Wednesday
        QCOMPARE(page->dayView(3)->cells().cell(2, 420), 0xFFFF0000u);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(console()), LoadTimeoutMs);
        QCOMPARE(ModalAnswer::shownCount(), 0);
        const QByteArray saved = recorderPlan();
        QVERIFY(P::readPeriod(saved.constData() + P::day(5, 3) - P::PlanBlock, P::DaySize, 1).flags & P::FlagAlarm);
        // Any queued redraw has had its turn.
        QTest::qWait(100);
        QCOMPARE(page->currentChannel(), 5);
        QCOMPARE(page->findChild<QComboBox*>("channelBox")->currentIndex(), 5);
        QCOMPARE(page->dayView(3)->cells().cell(2, 420), 0xFFFF0000u);

        // The recorder's own change to the channel on screen shows after a Refresh.
        QByteArray block = recorderPlan();
        P::writePeriod(block.data() + P::day(5, 3) - P::PlanBlock, P::DaySize, 1, P::Period());
        QCOMPARE(model().setConfig(DeviceBlocks::CmdRecordPlan, -1, block), 0);
        QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(console()->operationRunning(), LoadTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(console()), LoadTimeoutMs);
        QTest::qWait(100);
        QCOMPARE(page->currentChannel(), 5);
        QCOMPARE(page->findChild<QComboBox*>("channelBox")->currentIndex(), 5);
        QCOMPARE(page->dayView(3)->cells().cell(2, 420), 0xFFD8E8F9u);
        QCOMPARE(pageRecord(page).mid(P::PlanBlock), block);
    }

    // While a slow Refresh keeps the page disabled, its day views and gear buttons look it:
    // the coloured bars turn to pale greys, the scale to the disabled text colour and the gear
    // fades. Once the record is in they look as before.
    void disabledDaysLookDisabled()
    {
        RecordPlanDlg* page = openPlanPage();
        QVERIFY(page);
        PlanDlg* sunday = page->dayView(0);
        QWidget* gear = page->findChild<QPushButton*>("settingsButton0");
        QVERIFY(sunday && gear);
        QCOMPARE(sunday->cells().cell(0, 720), 0xFF00FF00u); // channel 1: regular all day
        const QImage viewBefore = sunday->grab().toImage();
        const QImage gearBefore = gear->grab().toImage();
        // A point in the regular row at noon, away from the hour lines, and one on the scale's
        // noon tick.
        const QPoint bar(sunday->width() / 2 + 5, 22 + 4), tick(2 + 12 * (sunday->width() - 2) / 24, 18);
        QCOMPARE(viewBefore.pixelColor(bar), QColor(0, 255, 0));
        QCOMPARE(viewBefore.pixelColor(tick), QColor(Qt::black));
        const auto darkest = [](const QImage& image) {
            int least = 255;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (c.alpha() > 128)
                        least = qMin(least, qGray(c.rgb()));
                }
            return least;
        };

        sim::SimFaults faults;
        faults.delayMs = 1500; // well within the read's time limit
        m_session->recorder().setFaults(faults);
        QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(console()->operationRunning(), LoadTimeoutMs);
        QVERIFY(!page->isEnabled());
        const QImage viewDisabled = sunday->grab().toImage();
        const QImage gearDisabled = gear->grab().toImage();
        QStringList swatches; // the legend's, as they show
        for (ColorLabel* swatch : page->findChildren<ColorLabel*>())
            if (swatch->isVisible()) // not the hidden editor's dashes
                swatches << swatch->grab().toImage().pixelColor(swatch->width() / 2, swatch->height() / 2).name();
        QVERIFY(console()->operationRunning()); // still disabled when grabbed
        const QColor barDisabled = viewDisabled.pixelColor(bar);
        QVERIFY2(barDisabled.hsvSaturation() == 0 && barDisabled.value() > 150, qPrintable(barDisabled.name()));
        const QColor tickDisabled = viewDisabled.pixelColor(tick);
        QVERIFY2(tickDisabled.value() > 100, qPrintable(tickDisabled.name()));
        QVERIFY2(darkest(gearDisabled) >= darkest(gearBefore) + 40,
                 qPrintable(QString("%1 against %2").arg(darkest(gearDisabled)).arg(darkest(gearBefore))));
        // Green, yellow and red as three greys.
        QCOMPARE(swatches.size(), 3);
        for (const QString& name : swatches)
            QVERIFY2(QColor(name).hsvSaturation() == 0, qPrintable(swatches.join(' ')));
        QCOMPARE(QSet<QString>(swatches.begin(), swatches.end()).size(), 3);

        QTRY_VERIFY_WITH_TIMEOUT(loaded(console()), LoadTimeoutMs);
        QCOMPARE(ModalAnswer::shownCount(), 0);
        QVERIFY(page->isEnabled());
        QTest::qWait(100); // the queued redraw
        QCOMPARE(sunday->grab().toImage(), viewBefore);
        QCOMPARE(gear->grab().toImage(), gearBefore);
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
        QTRY_COMPARE_WITH_TIMEOUT(page->currentChannel(), 0, LoadTimeoutMs);

        ModalAnswer::clickButtonLater("Ok");
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(ModalAnswer::shownCount(), 1, LoadTimeoutMs);
        QCOMPARE(ModalAnswer::lastShown().text, QString("Operate Failed!\n\nThe recorder refused one or more of these settings."));
        QTRY_VERIFY_WITH_TIMEOUT(ConsoleDriver::idle(console()), LoadTimeoutMs);
        QCOMPARE(recorderPlan(), onRecorder);
        QCOMPARE(pageRecord(page), bad); // the page keeps what it showed

        // Leaving and coming back is served from the client's cache: the record as last read.
        // The edits were not saved: leaving asks, and Discard leaves them.
        ModalAnswer::clickButtonLater("Discard");
        QVERIFY(m_session->showPage("Version"));
        QCOMPARE(ModalAnswer::lastShown().text, QString("The changes on this page have not been saved. Save them now?"));
        QVERIFY(ConsoleDriver::click(console(), "Rcord Config"));
        QTRY_VERIFY_WITH_TIMEOUT(loaded(console()) && page->currentChannel() == 0, LoadTimeoutMs);
        QCOMPARE(pageRecord(page), before);
        QCOMPARE(ModalAnswer::shownCount(), 2);
    }
};

QTEST_MAIN(RecordPlanEndToEndTest)
#include "tst_recordplanendtoend.moc"
