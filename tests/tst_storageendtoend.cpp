// The storage page through the console against the recorder simulator: a disk chosen and
// formatted, a question answered No, no operation chosen, a command the recorder refuses,
// and a format of the second list that the recorder finishes after its answer.
#include "console/OrvConsole.h"
#include "pages/OrvDlg.h"
#include "recorder-sim/RecorderSim.h"
#include "records/RecordBytes.h"
#include "records/StorageRecord.h"
#include "support/ConsoleDriver.h"
#include "support/ModalAnswer.h"
#include "support/SimSession.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QRegularExpression>
#include <QApplication>
#include <QtTest>
#include <memory>

namespace {

namespace RB = RecordBytes;

// Works the console's storage page with mouse and key events against a simulated recorder and
// compares three things: the boxes shown, the table's text and the disk lists read straight from
// the recorder's model. A test calls startSim(), opens the page, picks a row and an operation,
// then presses the control button. The box's answer is arranged with ModalAnswer before that
// press, and waitDone() confirms it was given. Because the model is read behind the console's
// back, a test can tell a command that took effect from one that only looks so on screen.
constexpr int LoadTimeoutMs = SimSession::LoadTimeoutMs;
// Handed to the simulator as the time a format takes. It is long enough for the tests to look at
// the console while a format is still running.
constexpr int FormatMs = 1500;
const char* const Warning = "System needs to restart to activate new disk status. Would you like to restart now?";
using ConsoleDriver::loaded;

// The -1 in status and mode stands for a disk that couldn't be read. A real value is read from one
// unsigned byte and so can't be negative.
struct SimDisk {
    uint32_t total = 0;
    uint32_t free = 0;
    int status = -1;
    int mode = -1;
};

} // namespace

class StorageEndToEndTest : public QObject
{
    Q_OBJECT

private:
    // Owns the recorder and the console of the running test. startSim() fills it and cleanup()
    // empties it, so each test begins with an unused recorder.
    std::unique_ptr<SimSession> m_session;

    void startSim(const QString& profile)
    {
        SimSession::Options options;
        options.formatTimeMs = FormatMs;
        m_session = std::make_unique<SimSession>(options);
        QString error;
        QVERIFY2(m_session->start(profile, &error), qPrintable(error));
    }

    // The console, logged in and showing the loaded storage page.
    OrvConsole* openStoragePage() { return m_session->openPage("Storage Management"); }
    OrvConsole* console() const { return m_session->console(); }

    // Looked up by object name on the current page at each call and not kept, because tests change
    // pages in between. Null if the page shown has no such table.
    QTableWidget* table() const { return console()->currentPage()->findChild<QTableWidget*>("diskTable"); }
    QCheckBox* box(const char* name) const { return console()->currentPage()->findChild<QCheckBox*>(name); }
    OrvDlg* page() const { return console()->currentPage(); }

    // Reads the three columns as text. A missing cell gives an empty string, so a half-filled row
    // fails a comparison instead of crashing the test.
    QStringList row(int r) const
    {
        QStringList out;
        for (int c = 0; c < 3; ++c)
            out << (table()->item(r, c) ? table()->item(r, c)->text() : QString());
        return out;
    }

    // The status cells' tooltips, row by row.
    QStringList modeTips() const
    {
        QStringList out;
        for (int r = 0; r < table()->rowCount(); ++r)
            out << (table()->item(r, 1) ? table()->item(r, 1)->toolTip() : QString());
        return out;
    }

    void clickRow(int r)
    {
        // The click is aimed at the middle of the row's first cell and sent to the viewport, since
        // that is the widget which receives a table's mouse events. The row is thus selected the
        // way a user does it.
        const QRect cell = table()->visualRect(table()->model()->index(r, 0));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }

    bool anyTicked() const
    {
        for (const char* name : {"formatBox", "readWriteBox", "readOnlyBox", "redundantBox"})
            if (box(name)->isChecked())
                return true;
        return false;
    }

    // The recorder's own view of a disk, asked directly.
    SimDisk simDisk(int list, int index)
    {
        QByteArray block;
        SimDisk d;
        // List 0 is fetched with query 4 and the other list with 10. If the query fails, the
        // untouched defaults go back and no comparison with a real status can pass.
        if (m_session->model().queryState(list == 0 ? 4 : 10, &block) != 0)
            return d;
        // Entries follow each other at a fixed size after the header, so index 0 starts at
        // EntriesOffset and index 1 one EntrySize further on. The index counts within its own
        // list, not along the table's rows.
        const int at = DeviceBlocks::DiskList::EntriesOffset + index * DeviceBlocks::DiskList::EntrySize;
        d.total = RB::u32(block.constData(), block.size(), at + DeviceBlocks::DiskList::Total);
        d.free = RB::u32(block.constData(), block.size(), at + DeviceBlocks::DiskList::Free);
        d.status = RB::u8(block.constData(), block.size(), at + DeviceBlocks::DiskList::Status);
        d.mode = RB::u8(block.constData(), block.size(), at + 10);
        return d;
    }

    // The whole block as bytes, for comparing before and after: a change to any field of any disk
    // in the list shows up, not just those SimDisk holds.
    QByteArray simList(int list)
    {
        QByteArray block;
        m_session->model().queryState(list == 0 ? 4 : 10, &block);
        return block;
    }

    void refresh()
    {
        QTest::mouseClick(page()->refreshButton(), Qt::LeftButton);
        // Waits for the operation to start before waiting for the page to be loaded. The page
        // still counts as loaded from last time, so the second wait alone could pass at once on
        // the old data.
        QTRY_VERIFY_WITH_TIMEOUT(console()->operationRunning(), LoadTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(console()), LoadTimeoutMs);
    }

    // Fits both forms of the question. A format gives two lines, the disk's and the restart
    // question; the other operations give only the restart question. The last line is therefore
    // compared exactly and the first only if there are two.
    void checkWarning(const ModalAnswer::Shown& shown)
    {
        QCOMPARE(shown.className, QString("KvMessageBox"));
        QCOMPARE(shown.title, QString("Warning"));
        // A format names its disk and what it erases above the restart question.
        const QStringList lines = shown.text.split(QLatin1Char('\n'));
        QCOMPARE(lines.last(), QString(Warning));
        if (lines.size() > 1) {
            QCOMPARE(lines.size(), 2);
            QVERIFY2(QRegularExpression("^Disk-\\d+ will be formatted: everything recorded on it is erased\\.$")
                         .match(lines.first()).hasMatch(), qPrintable(lines.first()));
        }
        QCOMPARE(shown.buttonTexts(), QStringList({"Yes", "No"}));
    }

private Q_SLOTS:
    // Forgets the boxes of the test before, so the shownCount() checks start from zero.
    void init()
    {
        ModalAnswer::reset();
        // An error box comes after a worker tick and a poll, however long the machine makes them.
        ModalAnswer::setTimeout(LoadTimeoutMs);
    }

    void cleanup()
    {
        // Qt Test calls cleanup() after a failed test as well, so a recorder or console left
        // behind by an early return can't disturb the next one.
        m_session.reset();
    }

    // The format question names the disk and what it erases; Return answers No.
    void returnOnTheFormatQuestionFormatsNothing()
    {
        startSim("local8");
        OrvConsole* console = openStoragePage();
        QVERIFY(console);
        const QByteArray before = simList(0);
        clickRow(0);
        QTest::mouseClick(box("formatBox"), Qt::LeftButton);
        // Arranged before the click, because a box with its own event loop would keep mouseClick()
        // from returning. The key goes to whichever widget has the focus, as a real Return would,
        // and only falls back to the box itself if none has.
        ModalAnswer::actLater([](QWidget* box) {
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
        }, 0, "KvMessageBox");
        QTest::mouseClick(page()->controlButton(), Qt::LeftButton);
        QVERIFY(ModalAnswer::waitDone(LoadTimeoutMs));
        checkWarning(ModalAnswer::lastShown());
        QVERIFY(ModalAnswer::lastShown().text.startsWith("Disk-1 will be formatted: everything recorded on it is erased."));
        QVERIFY(!console->operationRunning());
        // Equal lists prove that nothing reached the recorder. The missing operation above shows
        // only that the console isn't busy.
        QCOMPARE(simList(0), before);
        QVERIFY(box("formatBox")->isChecked()); // nothing lost: the choice is still there
    }

    void formatFreesTheChosenDisk()
    {
        startSim("local8");
        OrvConsole* console = openStoragePage();
        QVERIFY(console);
        QCOMPARE(table()->rowCount(), 2);
        QCOMPARE(row(0), QStringList({"Disk-1", "Run", "523114/1907729MB"}));
        QCOMPARE(row(1), QStringList({"Disk-2", "Sleep", "3815458/3815458MB"}));
        // Skips 4 bytes of header and the first disk's 12, which leaves the 12 bytes of Disk-2.
        // They are compared raw after the format of Disk-1.
        const QByteArray otherBefore = simList(0).mid(4 + 12, 12);

        clickRow(0);
        QTest::mouseClick(box("formatBox"), Qt::LeftButton);
        QVERIFY(box("formatBox")->isChecked());
        ModalAnswer::clickButtonLater("Yes");
        QTest::mouseClick(page()->controlButton(), Qt::LeftButton);
        QVERIFY(ModalAnswer::waitDone(LoadTimeoutMs));
        checkWarning(ModalAnswer::lastShown());
        // The first list's format is answered when it is done; the console waits for it.
        QVERIFY(console->operationRunning());
        QTRY_VERIFY_WITH_TIMEOUT(loaded(console), LoadTimeoutMs);
        // Still one box, the question: a failure would have brought up a second.
        QCOMPARE(ModalAnswer::shownCount(), 1);

        const SimDisk formatted = simDisk(0, 0);
        // All of the disk's 1907729 MB are free again, where the table showed 523114 before.
        QCOMPARE(formatted.free, 1907729u);
        QCOMPARE(formatted.status, 1);
        QCOMPARE(simList(0).mid(4 + 12, 12), otherBefore); // the other disk is untouched

        // Back on the page without Refresh, the formatted disk is shown as the recorder has it.
        QVERIFY(m_session->showPage("Version"));
        // Going to another page and back must be enough to show the new figure. The refresh
        // further down then checks that a full read agrees and that it clears both the selection
        // and the ticks.
        QVERIFY(m_session->showPage("Storage Management"));
        QCOMPARE(row(0), QStringList({"Disk-1", "Run", "1907729/1907729MB"}));

        refresh();
        QCOMPARE(row(0), QStringList({"Disk-1", "Run", "1907729/1907729MB"}));
        QCOMPARE(row(1), QStringList({"Disk-2", "Sleep", "3815458/3815458MB"}));
        QVERIFY(table()->selectionModel()->selectedRows().isEmpty());
        QVERIFY(!anyTicked());
        QCOMPARE(ModalAnswer::shownCount(), 1);
    }

    // Two ways of declining, on the same row with the same tick. The second try presses the button
    // again without choosing anew, which works only if the first No left the choice alone.
    void declinedQuestionSendsNothing()
    {
        startSim("local8");
        OrvConsole* console = openStoragePage();
        QVERIFY(console);
        const QByteArray before = simList(0);
        clickRow(1);
        QTest::mouseClick(box("readOnlyBox"), Qt::LeftButton);

        ModalAnswer::clickButtonLater("No");
        QTest::mouseClick(page()->controlButton(), Qt::LeftButton);
        QVERIFY(ModalAnswer::waitDone(LoadTimeoutMs));
        checkWarning(ModalAnswer::lastShown());
        QVERIFY(!console->operationRunning());
        QCOMPARE(console->operationState(), int(ConsoleRules::StateIdle));

        // Escape is no Yes either.
        ModalAnswer::pressEscapeLater(0, "KvMessageBox");
        QTest::mouseClick(page()->controlButton(), Qt::LeftButton);
        QVERIFY(ModalAnswer::waitDone(LoadTimeoutMs));
        QVERIFY(!console->operationRunning());

        // Give a request that should not exist the worker's tick to show up.
        QTest::qWait(1500);
        // Compared only after the pause above, since a request sent by mistake would need time to
        // arrive and change the list.
        QCOMPARE(simList(0), before);
        QCOMPARE(ModalAnswer::shownCount(), 2);
        QVERIFY(box("readOnlyBox")->isChecked()); // the choice stays for another try
        QCOMPARE(table()->selectionModel()->selectedRows().first().row(), 1);
    }

    // With nothing to send there is no restart to ask about: the console says so first.
    void noOperationChosenIsReported()
    {
        startSim("local8");
        OrvConsole* console = openStoragePage();
        QVERIFY(console);
        const QByteArray before = simList(0);
        for (const bool rowChosen : {true, false}) {
            if (rowChosen)
                clickRow(0);
            else
                refresh(); // no disk selected either
            ModalAnswer::reset();
            ModalAnswer::clickButtonLater("Ok");
            QTest::mouseClick(page()->controlButton(), Qt::LeftButton);
            QVERIFY(ModalAnswer::waitDone(LoadTimeoutMs));
            QCOMPARE(ModalAnswer::shownCount(), 1);
            QCOMPARE(ModalAnswer::lastShown().title, QString("Error"));
            QCOMPARE(ModalAnswer::lastShown().text, QString("Please select operate param!"));
            QVERIFY(!console->operationRunning());
            QTRY_VERIFY_WITH_TIMEOUT(ConsoleDriver::idle(console), LoadTimeoutMs);
            QTest::qWait(1500); // a request that should not exist gets the worker's tick
            QCOMPARE(simList(0), before);
            QCOMPARE(ModalAnswer::shownCount(), 1);
        }
    }

    // The waiting line says what runs, and once the recorder has answered the page shows the
    // disks as they are after the command: a format answered when done shows the formatted
    // disk; one the recorder goes on with says so, and a Refresh after it shows it done.
    void waitingAndOutcomeSayWhatRuns_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("formatMs");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QStringList>("after"); // the row once the command has finished
        // Above two seconds the recorder's answer once came before the format's end.
        QTest::newRow("format, answered when done") << "local8" << 3000 << 0 << "formatBox" << "Formatting Disk-1\u2026"
                                                    << "Done" << QStringList({"Disk-1", "Run", "1907729/1907729MB"});
        QTest::newRow("read only") << "local8" << FormatMs << 1 << "readOnlyBox" << "Setting Disk-2 to Read Only\u2026"
                                   << "Done" << QStringList({"Disk-2", "Sleep", "3815458/3815458MB"});
        QTest::newRow("format going on") << "hybrid" << 5000 << 1 << "formatBox" << "Formatting Disk-2\u2026"
                                         << "The recorder is still formatting Disk-2; Refresh shows the disk when it is done."
                                         << QStringList({"Disk-2", "Run", "7630916/7630916MB"});
    }

    void waitingAndOutcomeSayWhatRuns()
    {
        QFETCH(QString, profile);
        QFETCH(int, formatMs);
        QFETCH(int, row);
        QFETCH(QString, operation);
        QFETCH(QString, running);
        QFETCH(QString, outcome);
        QFETCH(QStringList, after);
        SimSession::Options options;
        options.formatTimeMs = formatMs;
        m_session = std::make_unique<SimSession>(options);
        QString error;
        QVERIFY2(m_session->start(profile, &error), qPrintable(error));
        OrvConsole* console = openStoragePage();
        QVERIFY(console);
        clickRow(row);
        QTest::mouseClick(box(qPrintable(operation)), Qt::LeftButton);
        ModalAnswer::clickButtonLater("Yes");
        QTest::mouseClick(page()->controlButton(), Qt::LeftButton);
        QVERIFY(ModalAnswer::waitDone(LoadTimeoutMs));
        QTRY_VERIFY_WITH_TIMEOUT(loaded(console), LoadTimeoutMs);
        // The waiting line's last words, which it keeps when hidden (before, "Reading…").
        auto* busy = console->findChild<QLabel*>("busyText");
        QVERIFY(busy);
        QCOMPARE(busy->text(), running);
        QCOMPARE(ModalAnswer::shownCount(), 1);
        auto* line = console->findChild<QLabel*>("saveOutcome");
        QVERIFY(line && line->isVisible());
        QCOMPARE(line->text(), outcome);
        const bool goesOn = outcome != "Done";
        // What the page shows is what the recorder reported after its answer: a disk being
        // formatted sleeps with its old contents.
        QCOMPARE(this->row(row), goesOn ? QStringList({"Disk-2", "Sleep", "6102880/7630916MB"}) : after);
        if (goesOn) {
            const int list = 1, index = row - 1;
            QTRY_COMPARE_WITH_TIMEOUT(simDisk(list, index).status, 1, LoadTimeoutMs);
            QVERIFY(line->isVisible()); // it stays until the next step
            refresh();
            QCOMPARE(this->row(row), after);
        }
    }

    void refusedCommandReportsFailure()
    {
        startSim("local8");
        OrvConsole* console = openStoragePage();
        QVERIFY(console);
        // The second disk leaves the recorder after the page was read.
        QJsonObject profile = SimSession::profileJson("local8");
        QJsonObject disks = profile.value("disks").toObject();
        QJsonArray first = disks.value("first").toArray();
        first.removeLast();
        disks.insert("first", first);
        profile.insert("disks", disks);
        QString error;
        QVERIFY2(m_session->model().loadProfileData(QJsonDocument(profile).toJson(), &error), qPrintable(error));
        const QByteArray before = simList(0);

        clickRow(1);
        QTest::mouseClick(box("redundantBox"), Qt::LeftButton);
        ModalAnswer::clickButtonLater("Yes");
        ModalAnswer::clickButtonLater("Ok");
        QTest::mouseClick(page()->controlButton(), Qt::LeftButton);
        QVERIFY(ModalAnswer::waitDone(LoadTimeoutMs));
        QCOMPARE(ModalAnswer::shownCount(), 2);
        QCOMPARE(ModalAnswer::lastShown().title, QString("Error"));
        QCOMPARE(ModalAnswer::lastShown().text, QString("Operate Failed!\n\nThe recorder refused the disk command."));
        QTRY_VERIFY_WITH_TIMEOUT(ConsoleDriver::idle(console), LoadTimeoutMs);
        QCOMPARE(simList(0), before);

        refresh();
        QCOMPARE(table()->rowCount(), 1);
        QCOMPARE(row(0), QStringList({"Disk-1", "Run", "523114/1907729MB"}));
    }

    // The table joins both lists: row 0 is the only disk of the first, rows 1 and 2 are indexes 0
    // and 1 of the second. Choosing row 1 must therefore reach index 0 of the second list, and not
    // the disk at index 0 of the first.
    void secondListFormatFinishesAfterTheAnswer()
    {
        startSim("hybrid");
        OrvConsole* console = openStoragePage();
        QVERIFY(console);
        QCOMPARE(table()->rowCount(), 3);
        QCOMPARE(row(0), QStringList({"Disk-1", "Run", "1204331/3815458MB"}));
        QCOMPARE(row(1), QStringList({"Disk-2", "Run", "6102880/7630916MB"}));
        QCOMPARE(row(2), QStringList({"Disk-3", "Sleep", "7630916/7630916MB"}));
        const QByteArray firstBefore = simList(0);

        // Chosen with the mouse, the rest by keyboard.
        clickRow(1);
        box("formatBox")->setFocus();
        QTest::keyClick(box("formatBox"), Qt::Key_Space);
        QVERIFY(box("formatBox")->isChecked());
        page()->controlButton()->setFocus();
        ModalAnswer::clickButtonLater("Yes");
        QTest::keyClick(page()->controlButton(), Qt::Key_Space);
        QVERIFY(ModalAnswer::waitDone(LoadTimeoutMs));
        checkWarning(ModalAnswer::lastShown());
        // "In progress" from the recorder is the format under way: no failure shown.
        QTRY_VERIFY_WITH_TIMEOUT(loaded(console), LoadTimeoutMs);
        QCOMPARE(ModalAnswer::shownCount(), 1);
        QCOMPARE(simList(0), firstBefore); // same index, other list: untouched

        // The page can be loaded again while the recorder is still formatting, so the status is
        // polled until it turns to 1. Reading the free space before that could catch the disk
        // halfway.
        QTRY_COMPARE_WITH_TIMEOUT(simDisk(1, 0).status, 1, LoadTimeoutMs);
        QCOMPARE(simDisk(1, 0).free, 7630916u);
        // The other disk in the same list keeps its mode of 3, so the format touched only the
        // index it was given.
        QCOMPARE(simDisk(1, 1).mode, 3);
        // Needed because the table was loaded while the format could still be running. Only a read
        // after its end is sure to show 7630916 MB free in place of 6102880.
        refresh();
        QCOMPARE(row(1), QStringList({"Disk-2", "Run", "7630916/7630916MB"}));
        QCOMPARE(row(0), QStringList({"Disk-1", "Run", "1204331/3815458MB"}));
        QCOMPARE(ModalAnswer::shownCount(), 1);
    }

    // Return and Enter in a tick box must not set off some button of the window. The test looks
    // for the ways that would show: the console closed, the session ended, an operation started or
    // a box on screen.
    void returnInTheBoxesSendsNothingAndOnControlAsks()
    {
        startSim("local8");
        OrvConsole* console = openStoragePage();
        QVERIFY(console);
        const QByteArray before = simList(0);
        clickRow(0);
        box("readOnlyBox")->setFocus();
        QTest::keyClick(box("readOnlyBox"), Qt::Key_Space);
        // Both keys are tried, Enter with the keypad modifier, because that is how Qt reports the
        // one on the number pad.
        for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)})
            QTest::keyClick(box("readOnlyBox"), Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QVERIFY(console->isVisible());
        QVERIFY(!console->sessionEnded());
        QVERIFY(!console->operationRunning());
        QCOMPARE(ModalAnswer::shownCount(), 0);

        // Return on "Control" is the same as clicking it: the question first.
        page()->controlButton()->setFocus();
        ModalAnswer::clickButtonLater("No");
        QTest::keyClick(page()->controlButton(), Qt::Key_Return);
        QVERIFY(ModalAnswer::waitDone(LoadTimeoutMs));
        checkWarning(ModalAnswer::lastShown());
        QVERIFY(console->isVisible());
        QVERIFY(!console->operationRunning());
        // Gives a wrongly sent command time to reach the recorder before the lists are compared.
        QTest::qWait(1500);
        QCOMPARE(simList(0), before);
    }

    void modeChangeReachesTheRecorder()
    {
        startSim("hybrid");
        OrvConsole* console = openStoragePage();
        QVERIFY(console);
        QCOMPARE(simDisk(1, 1).mode, 3);
        QCOMPARE(modeTips(), QStringList({"Mode: Read/Write", "Mode: Read/Write", "Mode: Redundant"}));
        // Row 2 is index 1 of the second list, the one disk that starts as redundant. Its mode
        // must go from 3 to 1.
        clickRow(2);
        QTest::mouseClick(box("readWriteBox"), Qt::LeftButton);
        ModalAnswer::clickButtonLater("Yes");
        QTest::mouseClick(page()->controlButton(), Qt::LeftButton);
        QVERIFY(ModalAnswer::waitDone(LoadTimeoutMs));
        QTRY_VERIFY_WITH_TIMEOUT(loaded(console), LoadTimeoutMs);
        QCOMPARE(ModalAnswer::shownCount(), 1);
        QCOMPARE(simDisk(1, 1).mode, 1);
        // These two disks had mode 1 from the start, as their tooltips showed, and must keep it.
        QCOMPARE(simDisk(1, 0).mode, 1);
        QCOMPARE(simDisk(0, 0).mode, 1);
        // Back on the page without Refresh, the new mode is read from the recorder.
        QVERIFY(m_session->showPage("Version"));
        QVERIFY(m_session->showPage("Storage Management"));
        // The page is built from a new read here, so the tooltip of row 2 can change only if the
        // recorder itself reports the new mode.
        QCOMPARE(modeTips(), QStringList({"Mode: Read/Write", "Mode: Read/Write", "Mode: Read/Write"}));
        QCOMPARE(row(2), QStringList({"Disk-3", "Sleep", "7630916/7630916MB"}));
    }
};

// This test creates widgets and so needs the main function that sets up a QApplication.
QTEST_MAIN(StorageEndToEndTest)
#include "tst_storageendtoend.moc"
