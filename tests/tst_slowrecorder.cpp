// The console against the simulator run as a program with every answer delayed: at the
// library's call limit (3 s) some calls come back in time and some do not, beyond it none
// does. Whatever comes back, no page is left disabled without a word: a failed load says why
// in the page area and its Retry button, reached by the keyboard, loads the page again; each
// failed load is one box, however many calls it made.
#include "console/OrvConsole.h"
#include "console/PageNotice.h"
#include "pages/OrvDlg.h"
#include "support/ConsoleDriver.h"
#include "support/FocusWalk.h"
#include "support/ModalAnswer.h"
#include "support/SimProcess.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>
#include <memory>

namespace {

// Login and a few calls of up to 3 s each, and on a busy machine many times that.
constexpr int OutcomeTimeoutMs = 120000;
const QString TimedOut = QStringLiteral("The recorder did not answer in time.");
const QByteArray Password = "slow-recorder-1";

} // namespace

class SlowRecorderTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SimProcess> m_sim;
    std::unique_ptr<OrvConsole> m_console;

    bool startRecorder(int delayMs)
    {
        const QString profile = m_dir.filePath(QStringLiteral("slow.json"));
        m_sim = std::make_unique<SimProcess>();
        return SimProcess::writeProfile(profile, QStringLiteral("local8"), QStringLiteral("owner"), Password)
            && m_sim->start({QStringLiteral("--profile"), profile, QStringLiteral("--listen"),
                             QStringLiteral("127.0.0.1:0"), QStringLiteral("--delay"), QString::number(delayMs)});
    }

    OrvConsole* openConsole()
    {
        QByteArray password = Password;
        m_console = std::make_unique<OrvConsole>(const_cast<char*>("127.0.0.1"), m_sim->port(),
                                                 const_cast<char*>("owner"), password.data(), nullptr);
        m_console->show();
        m_console->activateWindow();
        return m_console.get();
    }

    PageNotice* notice() const { return m_console->findChild<PageNotice*>(QStringLiteral("loadFailure")); }
    bool noticeShown() const { return notice() && notice()->isVisible(); }

    // Until the page shown has loaded, or its load failed and the page area says so.
    bool waitForOutcome() const
    {
        OrvConsole* console = m_console.get();
        return QTest::qWaitFor([&] { return ConsoleDriver::idle(console) && (ConsoleDriver::loaded(console) || noticeShown()); },
                               OutcomeTimeoutMs);
    }

    // The failed load's way out, by keyboard from the tree: Tab to Retry, Space. True when a
    // new load of the page started.
    bool retryByKeyboard()
    {
        QPushButton* retry = notice()->actionButton();
        // The closed box may have left no window active.
        QApplication::setActiveWindow(m_console.get());
        if (!QTest::qWaitForWindowActive(m_console.get()))
            return false;
        m_console->tree()->setFocus(Qt::OtherFocusReason);
        if (!FocusWalk::tabTo(retry) || !FocusWalk::typeKey(Qt::Key_Space))
            return false;
        return !noticeShown() && m_console->operationRunning() && !m_console->currentPage()->isEnabled();
    }

    int failedBoxes() const
    {
        int n = 0;
        for (const ModalAnswer::Shown& s : ModalAnswer::shown())
            n += s.text == QLatin1String("Operate Failed!") ? 1 : 0;
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QFileInfo(SimProcess::program()).isExecutable());
    }

    void init()
    {
        ModalAnswer::reset();
        ModalAnswer::setTimeout(OutcomeTimeoutMs);
    }

    void cleanup()
    {
        m_console.reset();
        m_sim.reset();
        ModalAnswer::reset();
    }

    // At the call limit: each load either shows its page or says why with a way out, and
    // Retry keeps the page within reach until it has loaded.
    void atTheCallLimitEveryPageLoadsOrOffersRetry()
    {
        QVERIFY2(startRecorder(3000), m_sim->errorText().constData());
        for (int i = 0; i < 40; ++i)
            ModalAnswer::clickButtonLater(QStringLiteral("Ok"));
        OrvConsole* console = openConsole();
        int failures = 0;
        for (const char* item : {"", "TCP/IP"}) {
            if (*item)
                QVERIFY(ConsoleDriver::click(console, QString::fromLatin1(item)));
            for (int attempt = 0; attempt < 4; ++attempt) {
                QVERIFY2(waitForOutcome(), item);
                if (ConsoleDriver::loaded(console))
                    break;
                ++failures;
                QCOMPARE(notice()->message(), TimedOut);
                QVERIFY(!console->currentPage()->isEnabled());
                QVERIFY(console->tree()->isEnabled());
                QVERIFY(retryByKeyboard());
            }
            QTRY_COMPARE_WITH_TIMEOUT(failedBoxes(), failures, OutcomeTimeoutMs);
        }
        QCOMPARE(ModalAnswer::shownCount(), failures);
    }

    // Beyond the limit nothing is read: the page area says so every time, with one box per
    // failed load, and the page stays disabled until a load succeeds.
    void beyondTheCallLimitTheLoadSaysWhyEachTime()
    {
        QVERIFY2(startRecorder(3600), m_sim->errorText().constData());
        for (int i = 0; i < 2; ++i)
            ModalAnswer::clickButtonLater(QStringLiteral("Ok"));
        OrvConsole* console = openConsole();
        QVERIFY(waitForOutcome());
        QVERIFY(noticeShown());
        QCOMPARE(notice()->message(), TimedOut);
        QVERIFY(console->currentPage()->isHidden());
        QVERIFY(!console->currentPage()->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(failedBoxes(), 1, OutcomeTimeoutMs);
        // Once the box is gone the keyboard is at the way out.
        QTRY_COMPARE_WITH_TIMEOUT(console->focusWidget(), notice()->actionButton(), OutcomeTimeoutMs);

        QVERIFY(retryByKeyboard());
        QVERIFY(waitForOutcome());
        QVERIFY(noticeShown());
        QTRY_COMPARE_WITH_TIMEOUT(failedBoxes(), 2, OutcomeTimeoutMs);
        QCOMPARE(ModalAnswer::shownCount(), 2);
    }
};

QTEST_MAIN(SlowRecorderTest)
#include "tst_slowrecorder.moc"
