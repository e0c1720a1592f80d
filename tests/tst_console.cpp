// The console's navigation and operations against the scripted fake library: login roads,
// loads, refreshes, page switches served from the cache, failures and closing.
// One file over 600 lines: every case drives the same scripted console and its held calls,
// and the roads it follows (login, load, switch, close) are one story best read together.
#include "client/DeviceClient.h"
#include "console/ConsoleRules.h"
#include "console/OrvConfig.h"
#include "console/OrvConsole.h"
#include "console/PageNotice.h"
#include "pages/CIPLineEdit.h"
#include "pages/OrvDlg.h"
#include "records/DeviceBlocks.h"
#include "records/PageRegistry.h"
#include "records/RecordBytes.h"
#include "records/TcpIpRecord.h"
#include "records/VersionRecord.h"
#include "support/ConsoleDriver.h"
#include "support/ConsoleReplies.h"
#include "support/FakeSdk.h"
#include "support/FocusWalk.h"
#include "support/ModalAnswer.h"
#include "widgets/PushButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QLineEdit>
#include <QThread>
#include <QTreeView>
#include <QtTest>
#include <atomic>
#include <functional>
#include <memory>

namespace B = DeviceBlocks;
namespace RB = RecordBytes;
using ConsoleDriver::idle;
using Op = FakeSdk::Op;
using Reply = FakeSdk::Reply;
using namespace ConsoleReplies;

namespace {

// A limit, not a delay: the waits end as soon as their condition holds. It also ends a hold inside
// the fake library, so a hold that is never released cannot block the worker for good.
constexpr int LoadTimeoutMs = 60000;

// A missing label gives a text that no expectation contains, so the comparison fails with a
// readable message instead of a null pointer being followed.
QString labelText(QWidget* root, const char* name)
{
    auto* label = root->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no label>");
}

// A login that can be held inside the library, so a disconnect can arrive while the
// worker is in the middle of an attempt.
// Held until the test lets go, so a slow machine cannot end the hold before the test acts.
std::atomic<bool> g_holdLogin{false};
// Set on the worker thread and read on the test's thread, hence atomic. It is not cleared when the
// hold ends; the test that uses it clears it first.
std::atomic<bool> g_loginHeld{false};
// The fake's own login, to which heldLogin passes the call on. The library table holds plain
// function pointers, which cannot carry state, so this lives outside the test class.
decltype(SdkApi::LoginDevice) g_fakeLogin = nullptr;

int32_t heldLogin(const char* address, uint16_t port, const char* user, const char* password, int32_t mode,
                  int32_t reserved, void* info, int32_t* error)
{
    if (g_holdLogin.load()) {
        g_loginHeld = true;
        QElapsedTimer held;
        held.start();
        while (g_holdLogin.load() && held.elapsed() < LoadTimeoutMs)
            QThread::msleep(5);
    }
    // The fake is called only after the hold has ended, so a reply scripted while the login was
    // held is the one this attempt gets.
    return g_fakeLogin(address, port, user, password, mode, reserved, info, error);
}

// State queries that can be held inside the library, so a request can be looked at while
// the worker is still on it.
std::atomic<bool> g_holdQueries{false};
// The fake's own state query, stored before heldQuery takes its place in the table.
decltype(SdkApi::QueryDeviceState) g_fakeQuery = nullptr;

// True while a query is parked in heldQuery. Tests wait for it before they act, to know that the
// worker is inside the library and not merely about to call it.
std::atomic<bool> g_queryHeld{false};

// Stands in for the library's state query. While g_holdQueries is set it polls each millisecond,
// then forwards the call unchanged, so the console sees a slow answer rather than a different one.
KV_BOOL heldQuery(int32_t handle, int32_t query, void* buffer, int32_t size, int32_t* returned, int32_t timeoutMs)
{
    QElapsedTimer held;
    held.start();
    while (g_holdQueries.load() && held.elapsed() < LoadTimeoutMs) {
        g_queryHeld = true;
        QThread::msleep(1);
    }
    // Cleared before the call goes on, so a test that later waits for a held query cannot mistake
    // this finished hold for a new one.
    g_queryHeld = false;
    return g_fakeQuery(handle, query, buffer, size, returned, timeoutMs);
}

} // namespace

class ConsoleTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeSdk> m_fake;
    std::unique_ptr<OrvConsole> m_console;

    // Replies for a recorder on which every operation the tests use succeeds. A test wanting
    // something else scripts that one operation again afterwards, and the later reply replaces the
    // earlier. The refresh test calls this twice to change what the recorder reports.
    void scriptDevice(const QByteArray& version = "V2.5.0", int videoInputs = 8)
    {
        m_fake->script(Op::LoginDevice, loginReply(7, 0));
        m_fake->script(Op::LogoutDevice, ok());
        // GetDeviceConfig serves several records, so its replies are scripted by command number; a
        // test can then make the network read fail and leave the others working.
        m_fake->script(Op::GetDeviceConfig, B::CmdDeviceConfig, ok(deviceConfig(videoInputs)));
        m_fake->script(Op::QueryDeviceState, B::QueryDeviceInfo, ok(deviceInfo(version)));
        m_fake->script(Op::GetDeviceConfig, B::CmdNetwork, ok(networkBlock("10.0.0.64")));
        m_fake->script(Op::GetDeviceConfig, B::CmdDns, ok(QByteArray(B::DnsSize, '\0')));
        m_fake->script(Op::SetDeviceConfig, B::CmdNetwork, ok());
        m_fake->script(Op::SetDeviceConfig, B::CmdDns, ok());
    }

    // The console belongs to m_console and the returned pointer is for use only: it dangles once
    // cleanup, or a test that destroys the console early, resets the member.
    OrvConsole* open()
    {
        m_console = std::make_unique<OrvConsole>(const_cast<char*>("127.0.0.1"), 8000, const_cast<char*>("admin"),
                                                 const_cast<char*>("secret"), nullptr);
        m_console->show();
        return m_console.get();
    }

    // The scripted device's console, logged in and showing the loaded TCP/IP page; null when
    // it did not get there in time.
    OrvConsole* openOnTcpIpPage()
    {
        scriptDevice();
        OrvConsole* console = open();
        // The steps depend on each other and stop at the first that fails: login finished, item
        // clicked, page loaded. QVERIFY cannot be used here, since it returns without a value and
        // this function returns a pointer.
        if (!QTest::qWaitFor([&] { return idle(console); }, LoadTimeoutMs) || !ConsoleDriver::click(console, "TCP/IP")
            || !QTest::qWaitFor([&] { return idle(console); }, LoadTimeoutMs))
            return nullptr;
        return console;
    }

    // The changed copy of the library table. It is a member because DeviceClient is given its
    // address, and the console goes on calling through it until cleanup.
    SdkApi m_held;

    // The fake with its state queries held while g_holdQueries is set.
    void holdQueriesOnDemand()
    {
        // Copies the whole table and replaces one entry. The fake's function is saved before the
        // replacement; the other way round, heldQuery would forward to itself. Tests call this
        // before they open a console, so its worker starts with this table.
        m_held = *m_fake->api();
        g_fakeQuery = m_held.QueryDeviceState;
        m_held.QueryDeviceState = &heldQuery;
        g_holdQueries = false;
        DeviceClient::setSdkApi(&m_held);
    }

    // Index of the first recorded call of OP at or after FROM; -1 when there is none.
    int indexOf(Op op, int from = 0) const
    {
        // One copy of the recorded calls is searched, so the index and the call belong to the same
        // state even if the worker adds more meanwhile.
        const auto calls = m_fake->calls();
        for (int i = from; i < calls.size(); ++i)
            if (calls[i].op == op)
                return i;
        return -1;
    }

    // The exit button, clicked while a refresh is held inside the library; DURING runs from
    // the host's event loop while the console waits for that call to end.
    void closeDuringARefresh(OrvConfig* config, const std::function<void(QWidget*)>& during)
    {
        ModalAnswer::actLater([during](QWidget* w) {
            QTRY_VERIFY_WITH_TIMEOUT(ConsoleDriver::treeUsable(w), LoadTimeoutMs);
            g_holdQueries = true;
            QVERIFY(QMetaObject::invokeMethod(w, "get_config"));
            QTRY_VERIFY_WITH_TIMEOUT(g_queryHeld.load(), LoadTimeoutMs);
            QTimer::singleShot(50, w, [w, during] { during(w); });
            QTest::mouseClick(w->findChild<PushButton*>(), Qt::LeftButton);
        }, 0, "OrvConsole");
        QVERIFY(config->Init(const_cast<char*>("127.0.0.1"), 8000, const_cast<char*>("admin"),
                             const_cast<char*>("secret"), nullptr));
    }

    // One logout, right after the held refresh's call, then the library's cleanup.
    bool releasedAfterTheRefresh() const
    {
        // A logout at index 0 would have no call before it, so the index must be above 0 before
        // the previous call is looked up. A missing logout gives -1 and fails the same test.
        const int logout = indexOf(Op::LogoutDevice);
        return m_fake->count(Op::LogoutDevice) == 1 && m_fake->count(Op::CleanupSdk) == 1 && logout > 0
            && m_fake->calls().at(logout - 1).op == Op::QueryDeviceState && indexOf(Op::CleanupSdk) > logout;
    }

    // Counts by text, so a test can require that one message came exactly once whatever other
    // boxes were shown.
    int modalBoxesNamed(const QString& text) const
    {
        int n = 0;
        for (const ModalAnswer::Shown& s : ModalAnswer::shown())
            if (s.text == text)
                ++n;
        return n;
    }

private Q_SLOTS:
    // Runs before each test. The fake is installed before a console exists, so no worker can call
    // another library, and the hold flag is cleared in case the previous test left it set.
    void init()
    {
        ModalAnswer::reset();
        ModalAnswer::setTimeout(LoadTimeoutMs); // an error box comes after a worker tick and a poll
        g_holdQueries = false;
        m_fake = std::make_unique<FakeSdk>();
        DeviceClient::setSdkApi(m_fake->api());
    }

    void cleanup()
    {
        g_holdQueries = false; // a failed case must not leave the worker held
        // The order matters: the console goes first, while the library table its worker uses is
        // still in place, then the client's session is released, then the table is taken away, and
        // last the fake that owns it.
        m_console.reset();
        DeviceClient::Release();
        DeviceClient::setSdkApi(nullptr);
        m_fake.reset();
        // A modal answer still waiting here was arranged for a box that never came. It would
        // otherwise reach into the next test, so the test that left it fails.
        QVERIFY(ModalAnswer::waitDone(100) || ModalAnswer::pendingCount() == 0);
    }

    void startsDisabledThenShowsTheVersionPage()
    {
        scriptDevice("V2.5.0", 8);
        OrvConsole* console = open();
        // The tree keeps the keyboard's focus during the login but takes no choice.
        QVERIFY(console->treeLocked());
        QCOMPARE(console->focusWidget(), static_cast<QWidget*>(console->tree()));
        QVERIFY(!console->currentPage()->isEnabled());
        QCOMPARE(console->currentItemId(), 800);

        QTRY_VERIFY_WITH_TIMEOUT(idle(console), LoadTimeoutMs);
        QVERIFY(console->currentPage()->isEnabled());
        QCOMPARE(labelText(console, "versionValue"), QString("V2.5.0,Build:2026-3-14"));
        QCOMPARE(labelText(console, "serialValue"), QString("SN-CONSOLE-1"));
        QCOMPARE(labelText(console, "videoInValue"), QString("8"));

        const auto logins = m_fake->calls(Op::LoginDevice);
        QCOMPARE(logins.size(), 1);
        QCOMPARE(logins[0].port, uint16_t(8000));
        QCOMPARE(logins[0].mode, 0);
        QCOMPARE(logins[0].user, QByteArray("admin"));
        QCOMPARE(logins[0].password, QByteArray("secret"));
        // The worker thread carries every device call, never the user-interface thread.
        QVERIFY(console->findChild<QThread*>()->isRunning());
    }

    // After the first load the recorder is scripted anew with 16 inputs instead of 8. The new
    // number can reach the label only through another device read, and the call count allows
    // exactly one.
    void refreshReadsTheDeviceAgain()
    {
        holdQueriesOnDemand();
        scriptDevice("V2.5.0", 8);
        OrvConsole* console = open();
        QTRY_VERIFY_WITH_TIMEOUT(idle(console), LoadTimeoutMs);
        const int reads = m_fake->count(Op::QueryDeviceState);

        scriptDevice("V2.6.1", 16);
        g_holdQueries = true; // the worker may take the request at once: keep it there
        QVERIFY(QMetaObject::invokeMethod(console, "get_config"));
        QCOMPARE(console->operationState(), int(ConsoleRules::StateRefresh));
        g_holdQueries = false;
        // Being idle is not enough by itself; the wait also asks for the new value, so it ends
        // only when the refreshed record is on the page.
        QTRY_VERIFY_WITH_TIMEOUT(idle(console) && labelText(console, "videoInValue") == "16", LoadTimeoutMs);
        QCOMPARE(labelText(console, "versionValue"), QString("V2.6.1,Build:2026-3-14"));
        QCOMPARE(m_fake->count(Op::QueryDeviceState), reads + 1);
    }

    void switchingBackIsServedFromTheCache()
    {
        scriptDevice();
        OrvConsole* console = open();
        QTRY_VERIFY_WITH_TIMEOUT(idle(console), LoadTimeoutMs);

        QVERIFY(ConsoleDriver::click(console, "TCP/IP"));
        QCOMPARE(console->currentItemId(), 1);
        QVERIFY(console->treeLocked());
        QTRY_VERIFY_WITH_TIMEOUT(idle(console), LoadTimeoutMs);
        QVERIFY(!console->treeLocked());
        QVERIFY(console->currentPage()->isVisible());
        QCOMPARE(console->currentPage()->RecordSize(), TcpIpRecord::Size);
        const int networkReads = m_fake->calls(Op::GetDeviceConfig).size();

        QVERIFY(ConsoleDriver::click(console, "Version"));
        QTRY_VERIFY_WITH_TIMEOUT(idle(console), LoadTimeoutMs);
        QVERIFY(ConsoleDriver::click(console, "Net Config")); // the group shows the same page, again from the cache
        QTRY_VERIFY_WITH_TIMEOUT(idle(console), LoadTimeoutMs);
        QCOMPARE(console->currentItemId(), 0);
        QCOMPARE(m_fake->calls(Op::GetDeviceConfig).size(), networkReads);
    }

    // Only the first page is built with the window; a page chosen before its turn to be
    // built comes at once, loaded; once shown, the window builds the rest by itself.
    void pagesNotShownFirstAreBuiltOnDemandOrAfterTheShow()
    {
        scriptDevice();
        m_console = std::make_unique<OrvConsole>(const_cast<char*>("127.0.0.1"), 8000, const_cast<char*>("admin"),
                                                 const_cast<char*>("secret"), nullptr);
        OrvConsole* console = m_console.get();
        QCOMPARE(console->findChildren<OrvDlg*>().size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(idle(console), LoadTimeoutMs);
        QVERIFY(ConsoleDriver::click(console, "TCP/IP"));
        QTRY_VERIFY_WITH_TIMEOUT(ConsoleDriver::loaded(console), LoadTimeoutMs);
        QCOMPARE(console->currentPage()->RecordSize(), TcpIpRecord::Size);
        QCOMPARE(console->currentPage()->findChild<CIPLineEdit*>("ipEdit")->address(), QString("10.0.0.64"));
        QCOMPARE(console->findChildren<OrvDlg*>().size(), 2);

        console->show();
        QTRY_COMPARE_WITH_TIMEOUT(console->findChildren<OrvDlg*>().size(), PageRegistry::Count, LoadTimeoutMs);
        for (OrvDlg* page : console->findChildren<OrvDlg*>()) {
            QTRY_VERIFY_WITH_TIMEOUT(page->testAttribute(Qt::WA_WState_Polished), LoadTimeoutMs);
            QCOMPARE(page->parentWidget(), console);
            QCOMPARE(page->isVisible(), page == console->currentPage());
        }
    }

    // A switch holds the window's repaint only briefly: a page whose record is slow to come
    // still shows its busy state, and its record once it has come.
    void aSlowLoadStillPaintsItsBusyStateThenItsRecord()
    {
        holdQueriesOnDemand();
        scriptDevice();
        OrvConsole* console = open();
        QTRY_VERIFY_WITH_TIMEOUT(idle(console), LoadTimeoutMs);
        QVERIFY(ConsoleDriver::click(console, "TCP/IP"));
        QTRY_VERIFY_WITH_TIMEOUT(idle(console), LoadTimeoutMs);

        // Counts paint events and returns false, so each event still reaches the page and painting
        // goes on as usual. No signals or slots are declared, so the local class needs no
        // Q_OBJECT.
        class PaintCounter : public QObject
        {
        public:
            int paints = 0;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Paint)
                    ++paints;
                return false;
            }
        } counter;
        // The page is found by the size of its record, while TCP/IP is the page on show.
        QWidget* version = nullptr;
        for (OrvDlg* page : console->findChildren<OrvDlg*>())
            if (page->RecordSize() == VersionRecord::Size)
                version = page;
        QVERIFY(version);
        version->installEventFilter(&counter);
        // The version record is cached; a refresh of it is held inside the library.
        QVERIFY(ConsoleDriver::click(console, "Version"));
        QTRY_VERIFY_WITH_TIMEOUT(idle(console), LoadTimeoutMs);
        // Reset after the page has settled, so that paints of the ordinary switch are not taken
        // for paints during the held refresh.
        counter.paints = 0;
        g_holdQueries = true;
        QVERIFY(QMetaObject::invokeMethod(console, "get_config"));
        QTRY_VERIFY_WITH_TIMEOUT(g_queryHeld.load(), LoadTimeoutMs);
        // Away and back while the refresh is still held: the version page is shown again with its
        // read unfinished, which is the case where a withheld repaint would be noticed.
        QVERIFY(ConsoleDriver::click(console, "TCP/IP"));
        QVERIFY(ConsoleDriver::click(console, "Version"));
        // Painted while the call is still held: the hold gave way.
        QTRY_VERIFY_WITH_TIMEOUT(counter.paints > 0, LoadTimeoutMs);
        QVERIFY(g_queryHeld.load());
        QVERIFY(!version->isEnabled());
        // The paints so far belong to the busy state. More must follow once the query is released,
        // which shows that the arrived record was painted too.
        const int whileBusy = counter.paints;
        g_holdQueries = false;
        QTRY_VERIFY_WITH_TIMEOUT(ConsoleDriver::loaded(console), LoadTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(counter.paints > whileBusy, LoadTimeoutMs);
        version->removeEventFilter(&counter);
    }

    void clickingTheCurrentItemChangesNothing()
    {
        scriptDevice();
        OrvConsole* console = open();
        QTRY_VERIFY_WITH_TIMEOUT(idle(console), LoadTimeoutMs);
        QVERIFY(ConsoleDriver::click(console, "System Config"));
        QVERIFY(ConsoleDriver::treeUsable(console));
        QCOMPARE(console->operationState(), int(ConsoleRules::StateIdle));
    }

    // Each row gives a login error code, the text of its message box, and a part of the advice on
    // the page. Code 77 stands for a code the console has no text of its own for and must be shown
    // like a failed connection.
    void loginFailureShowsItsMessageAndStops_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("advice");
        const QString check = "check the recorder's address and port";
        QTest::newRow("password") << 1 << "Password is error." << "log in again with the right password";
        QTest::newRow("user") << 2 << "The user is not exited." << "with a user the recorder knows";
        QTest::newRow("logined") << 4 << "The user has logined." << "end that session";
        QTest::newRow("locked") << 5 << "The user is locked." << "once the user has been unlocked";
        QTest::newRow("invalid") << 6 << "The user is invalid." << "with a valid user";
        QTest::newRow("main connect") << 9 << "Main Connect Fail." << check;
        QTest::newRow("cannot connect") << int(KV_LOGIN_CANNOT_CONNECT) << "Fail To Connect." << check;
        QTest::newRow("unknown code") << 77 << "Fail To Connect." << check;
    }

    void loginFailureShowsItsMessageAndStops()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(QString, advice);
        scriptDevice();
        // Scripted after scriptDevice, so that it replaces the successful login. The answer to the
        // box is arranged before the console opens, because the box is modal.
        m_fake->script(Op::LoginDevice, loginReply(0, code));
        ModalAnswer::clickButtonLater("Ok");
        OrvConsole* console = open();
        QTRY_COMPARE_WITH_TIMEOUT(ModalAnswer::shownCount(), 1, LoadTimeoutMs);
        QCOMPARE(ModalAnswer::lastShown().text, message);
        QCOMPARE(ModalAnswer::lastShown().title, QString("Error"));
        // The worker quits: no further login, the tree and page stay disabled.
        auto* worker = console->findChild<QThread*>();
        QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), LoadTimeoutMs);
        QCOMPARE(m_fake->count(Op::LoginDevice), 1);
        QVERIFY(!console->tree()->isEnabled());
        QVERIFY(!console->currentPage()->isEnabled());
        // The state stays at login, since none succeeded. That keeps the tree and page locked even
        // after the message has been answered.
        QCOMPARE(console->operationState(), int(ConsoleRules::StateLogin));
        // Not a grey window without a word: the page area says what happened and what to do,
        // and the busy line is gone.
        auto* failure = console->findChild<QLabel*>("loginFailure");
        QVERIFY(failure);
        // The label is waited for because the box is counted as shown before it has been answered,
        // and the page area may change only after that.
        QTRY_VERIFY_WITH_TIMEOUT(failure->isVisible(), LoadTimeoutMs);
        QVERIFY(failure->text().startsWith(message));
        QVERIFY2(failure->text().contains(advice), qPrintable(failure->text()));
        QVERIFY(failure->text().contains("Close this window"));
        QVERIFY(console->currentPage()->isHidden());
        QVERIFY(!console->findChild<QLabel*>("busyText")->isVisible());
        // With everything else locked, the exit button must still work, as the text tells the user
        // to close the window.
        QVERIFY(console->findChild<PushButton*>()->isEnabled());
    }

    // Beside the spinner a line says what it waits for, and goes with it.
    void theBusyLineSaysWhatIsHappening()
    {
        // Each line is looked at before control returns to the event loop, so before any
        // outcome can be shown.
        scriptDevice();
        OrvConsole* console = open();
        auto* line = console->findChild<QLabel*>("busyText");
        QVERIFY(line);
        QVERIFY(line->isVisible());
        QCOMPARE(line->text(), QString("Logging in\u2026"));
        // The accessible name follows the visible text, so a screen reader announces the same
        // step.
        QCOMPARE(line->accessibleName(), line->text());
        QTRY_VERIFY_WITH_TIMEOUT(ConsoleDriver::loaded(console), LoadTimeoutMs);
        QVERIFY(!line->isVisible());

        // get_config is called by name on the console's own thread, so it has run when
        // invokeMethod returns and the line can be read at once.
        QVERIFY(QMetaObject::invokeMethod(console, "get_config"));
        QVERIFY(line->isVisible());
        QCOMPARE(line->text(), QString("Reading\u2026"));
        QTRY_VERIFY_WITH_TIMEOUT(ConsoleDriver::loaded(console), LoadTimeoutMs);
        QVERIFY(!line->isVisible());

        QVERIFY(ConsoleDriver::click(console, "TCP/IP"));
        QTRY_VERIFY_WITH_TIMEOUT(ConsoleDriver::loaded(console), LoadTimeoutMs);
        // Saving is tried on the TCP/IP page, whose record can be written; the version page shown
        // before only displays values.
        QVERIFY(QMetaObject::invokeMethod(console, "save_config"));
        QVERIFY(line->isVisible());
        QCOMPARE(line->text(), QString("Saving\u2026"));
        QTRY_VERIFY_WITH_TIMEOUT(ConsoleDriver::loaded(console), LoadTimeoutMs);
        QVERIFY(!line->isVisible());
    }

    void retriedLoginCodesShowNothing()
    {
        scriptDevice();
        m_fake->script(Op::LoginDevice, loginReply(0, KV_LOGIN_BUSY));
        OrvConsole* console = open();
        // A second attempt proves that the busy code led to a retry. The successful reply is
        // scripted only now, so the retries cannot end before they have been counted.
        QTRY_VERIFY_WITH_TIMEOUT(m_fake->count(Op::LoginDevice) >= 2, LoadTimeoutMs);
        QCOMPARE(ModalAnswer::shownCount(), 0);
        m_fake->script(Op::LoginDevice, loginReply(9, 0));
        QTRY_VERIFY_WITH_TIMEOUT(idle(console), LoadTimeoutMs);
        QCOMPARE(ModalAnswer::shownCount(), 0);
    }

    void disconnectDuringLoginIsReportedAndLogsInAgain()
    {
        SdkApi held = *m_fake->api();
        g_fakeLogin = held.LoginDevice;
        held.LoginDevice = &heldLogin;
        g_holdLogin = false;
        g_loginHeld = false;
        DeviceClient::setSdkApi(&held);

        scriptDevice();
        // The timeout code makes the worker try again by itself. The test first sees one attempt
        // made, then sets the hold, so it is a later attempt that gets caught inside the library.
        m_fake->script(Op::LoginDevice, loginReply(0, KV_LOGIN_TIMEOUT));
        OrvConsole* console = open();
        QTRY_VERIFY_WITH_TIMEOUT(m_fake->count(Op::LoginDevice) >= 1, LoadTimeoutMs);
        g_holdLogin = true;
        QTRY_VERIFY_WITH_TIMEOUT(g_loginHeld.load(), LoadTimeoutMs);
        // Scripted while the login is held, so the held attempt itself succeeds once it is let go,
        // after the disconnect has been reported.
        m_fake->script(Op::LoginDevice, loginReply(9, 0));
        ModalAnswer::clickButtonLater("Ok");
        QVERIFY(m_fake->fireDisconnect(0, true));
        QTRY_COMPARE_WITH_TIMEOUT(ModalAnswer::shownCount(), 1, LoadTimeoutMs);
        QCOMPARE(ModalAnswer::lastShown().text, QString("Disconnected..."));
        g_holdLogin = false;
        QTRY_VERIFY_WITH_TIMEOUT(idle(console), LoadTimeoutMs);
        // Counted again after the console has logged in: the one disconnect may not be announced a
        // second time when the held login returns.
        QCOMPARE(modalBoxesNamed("Disconnected..."), 1);
        QVERIFY(console->currentPage()->isEnabled());
    }

    void failedRefreshShowsOperateFailedAndKeepsThePage()
    {
        scriptDevice("V2.5.0", 8);
        OrvConsole* console = open();
        QTRY_VERIFY_WITH_TIMEOUT(idle(console), LoadTimeoutMs);
        m_fake->script(Op::QueryDeviceState, B::QueryDeviceInfo, fail());
        ModalAnswer::clickButtonLater("Ok");
        QVERIFY(QMetaObject::invokeMethod(console, "get_config"));
        QTRY_COMPARE_WITH_TIMEOUT(ModalAnswer::shownCount(), 1, LoadTimeoutMs);
        QCOMPARE(ModalAnswer::lastShown().text, QString("Operate Failed!"));
        QTRY_VERIFY_WITH_TIMEOUT(ConsoleDriver::treeUsable(console), LoadTimeoutMs);
        QVERIFY(console->currentPage()->isEnabled());
        QCOMPARE(labelText(console, "versionValue"), QString("V2.5.0,Build:2026-3-14"));
    }

    void failedFirstLoadLeavesThePageDisabled()
    {
        scriptDevice();
        m_fake->script(Op::GetDeviceConfig, B::CmdNetwork, fail());
        OrvConsole* console = open();
        QTRY_VERIFY_WITH_TIMEOUT(idle(console), LoadTimeoutMs);
        ModalAnswer::clickButtonLater("Ok");
        QVERIFY(ConsoleDriver::click(console, "TCP/IP"));
        QTRY_COMPARE_WITH_TIMEOUT(ModalAnswer::shownCount(), 1, LoadTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(ConsoleDriver::treeUsable(console), LoadTimeoutMs);
        QVERIFY(!console->currentPage()->isEnabled());

        // Coming back later loads it again.
        m_fake->script(Op::GetDeviceConfig, B::CmdNetwork, ok(networkBlock("10.0.0.64")));
        QVERIFY(ConsoleDriver::click(console, "Version"));
        QTRY_VERIFY_WITH_TIMEOUT(idle(console), LoadTimeoutMs);
        QVERIFY(ConsoleDriver::click(console, "TCP/IP"));
        QTRY_VERIFY_WITH_TIMEOUT(idle(console) && console->currentPage()->isEnabled(), LoadTimeoutMs);
    }

    // A failed load keeps its page disabled, and the page area says why with a Retry button
    // that the keyboard reaches and that loads the page again; one box for the failed load.
    void failedLoadSaysWhyAndRetryLoadsThePage_data()
    {
        QTest::addColumn<int>("lastError");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no answer in time") << int(KV_ERR_TIMEOUT) << "The recorder did not answer in time.";
        QTest::newRow("refused") << int(KV_ERR_REFUSED) << "The recorder refused to send these settings.";
        QTest::newRow("unknown command") << int(KV_ERR_UNSUPPORTED) << "The recorder does not offer these settings.";
        QTest::newRow("connection lost") << int(KV_ERR_CONNECTION_LOST) << "The connection to the recorder was lost.";
        QTest::newRow("garbled answer") << int(KV_ERR_PROTOCOL) << "The recorder's answer could not be read.";
    }
    void failedLoadSaysWhyAndRetryLoadsThePage()
    {
        QFETCH(int, lastError);
        QFETCH(QString, reason);
        scriptDevice();
        Reply failed = fail();
        failed.lastError = lastError;
        m_fake->script(Op::GetDeviceConfig, B::CmdDns, failed);
        OrvConsole* console = open();
        QVERIFY(QTest::qWaitForWindowActive(console));
        QTRY_VERIFY_WITH_TIMEOUT(idle(console), LoadTimeoutMs);
        ModalAnswer::clickButtonLater("Ok");
        QVERIFY(ConsoleDriver::click(console, "TCP/IP"));
        QTRY_COMPARE_WITH_TIMEOUT(ModalAnswer::shownCount(), 1, LoadTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(idle(console), LoadTimeoutMs);
        QCOMPARE(ModalAnswer::lastShown().text, QString("Operate Failed!"));
        auto* notice = console->findChild<PageNotice*>("loadFailure");
        QVERIFY(notice);
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->message(), reason);
        QVERIFY(!console->currentPage()->isEnabled());
        QVERIFY(console->currentPage()->isHidden());
        QPushButton* retry = notice->actionButton();
        QCOMPARE(retry->text(), QString("Retry"));
        QTRY_COMPARE_WITH_TIMEOUT(console->focusWidget(), retry, LoadTimeoutMs);
        // From the tree too, with Tab; the closed box may have left no window active.
        QApplication::setActiveWindow(console);
        QVERIFY(QTest::qWaitForWindowActive(console));
        console->tree()->setFocus(Qt::OtherFocusReason);
        QVERIFY(FocusWalk::tabTo(retry));

        m_fake->script(Op::GetDeviceConfig, B::CmdDns, ok(QByteArray(B::DnsSize, '\0')));
        const int networkReads = m_fake->calls(Op::GetDeviceConfig).size();
        QVERIFY(FocusWalk::typeKey(Qt::Key_Space));
        QVERIFY(notice->isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(ConsoleDriver::loaded(console), LoadTimeoutMs);
        QVERIFY(console->currentPage()->isVisible());
        QCOMPARE(console->currentPage()->findChild<CIPLineEdit*>("ipEdit")->address(), QString("10.0.0.64"));
        QCOMPARE(m_fake->calls(Op::GetDeviceConfig).size(), networkReads + 2);
        QCOMPARE(ModalAnswer::shownCount(), 1);
        QCOMPARE(m_fake->count(Op::LoginDevice), 1);
    }

    // Over a connection the library reported lost nothing can be read: Retry logs in again,
    // and that login loads the page.
    void retryAfterALostConnectionLogsInAgain()
    {
        scriptDevice();
        OrvConsole* console = open();
        QTRY_VERIFY_WITH_TIMEOUT(idle(console), LoadTimeoutMs);
        QVERIFY(m_fake->fireDisconnect(7));
        ModalAnswer::clickButtonLater("Ok");
        QVERIFY(ConsoleDriver::click(console, "TCP/IP"));
        QTRY_COMPARE_WITH_TIMEOUT(ModalAnswer::shownCount(), 1, LoadTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(idle(console), LoadTimeoutMs);
        auto* notice = console->findChild<PageNotice*>("loadFailure");
        QVERIFY(notice && notice->isVisible());
        QCOMPARE(notice->message(), QString("The connection to the recorder was lost."));

        QTest::mouseClick(notice->actionButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(ConsoleDriver::loaded(console), LoadTimeoutMs);
        QCOMPARE(m_fake->count(Op::LoginDevice), 2);
        QCOMPARE(console->currentPage()->RecordSize(), TcpIpRecord::Size);
        QVERIFY(notice->isHidden());
        // The loss was told once, by the failed load's box; the new login shows none.
        QCOMPARE(ModalAnswer::shownCount(), 1);
    }

    void saveWritesThePageRecord()
    {
        OrvConsole* console = openOnTcpIpPage();
        QVERIFY(console);
        QVERIFY(QMetaObject::invokeMethod(console, "save_config"));
        QTRY_VERIFY_WITH_TIMEOUT(idle(console) && m_fake->count(Op::SetDeviceConfig) == 2, LoadTimeoutMs);
        const auto writes = m_fake->calls(Op::SetDeviceConfig);
        QCOMPARE(writes[0].number, B::CmdNetwork);
        QCOMPARE(RB::text(writes[0].data.constData(), writes[0].data.size(),
                          B::Network::CardsOffset + B::Network::CardIp, B::Network::AddressSize),
                 QByteArray("10.0.0.64"));
        QCOMPARE(writes[1].number, B::CmdDns);
        QCOMPARE(ModalAnswer::shownCount(), 0);
        // The look back reads the two blocks written, nothing else: four calls in all.
        const auto calls = m_fake->calls();
        const int fromSave = indexOf(Op::SetDeviceConfig);
        QStringList after;
        for (int i = fromSave; i < calls.size(); ++i)
            after << QStringLiteral("%1 %2").arg(FakeSdk::opName(calls[i].op)).arg(calls[i].number);
        QCOMPARE(after, QStringList({"SetDeviceConfig 2", "SetDeviceConfig 28", "GetDeviceConfig 2", "GetDeviceConfig 28"}));
    }

    // The save belongs to the page it was asked on, even when the user moves on at once.
    void switchRightAfterSaveStillSavesThatPage()
    {
        OrvConsole* console = openOnTcpIpPage();
        QVERIFY(console);
        QVERIFY(QMetaObject::invokeMethod(console, "save_config"));
        // Clicked without a wait between, so the save is still pending when the current page
        // changes. The writes must carry the record of the page that was left.
        QVERIFY(ConsoleDriver::click(console, "Version"));
        QTRY_VERIFY_WITH_TIMEOUT(idle(console) && console->currentPage()->isEnabled(), LoadTimeoutMs);
        QCOMPARE(m_fake->count(Op::SetDeviceConfig), 2);
        QCOMPARE(m_fake->calls(Op::SetDeviceConfig).first().number, B::CmdNetwork);
        QCOMPARE(console->currentPage()->RecordSize(), VersionRecord::Size);
        QCOMPARE(ModalAnswer::shownCount(), 0);
    }

    // Escape typed into a page closes the console like Escape anywhere else, not the page.
    void escapeInsideAPageHidesTheConsole()
    {
        OrvConsole* console = openOnTcpIpPage();
        QVERIFY(console);
        OrvDlg* page = console->currentPage();
        auto* field = page->findChild<QLineEdit*>();
        QVERIFY(field);
        QTest::keyClick(field, Qt::Key_Escape);
        // isHidden tells whether the page itself was hidden. isVisible would be false either way
        // here, because the console around the page is hidden.
        QVERIFY(!page->isHidden());
        QVERIFY(console->isHidden());
    }

    // A page switch while a refresh runs must not leave the new page enabled unloaded.
    void switchDuringRefreshLoadsTheNewPage()
    {
        scriptDevice();
        OrvConsole* console = open();
        QTRY_VERIFY_WITH_TIMEOUT(idle(console), LoadTimeoutMs);
        // The number of reads before the refresh. Only the calls after this index are counted
        // below, so reads made by the login do not matter.
        const int networkReads = int(m_fake->calls(Op::GetDeviceConfig).size());
        QVERIFY(QMetaObject::invokeMethod(console, "get_config"));
        QVERIFY(ConsoleDriver::click(console, "TCP/IP"));
        QTRY_VERIFY_WITH_TIMEOUT(idle(console) && console->currentPage()->isEnabled(), LoadTimeoutMs);
        QCOMPARE(console->currentPage()->RecordSize(), TcpIpRecord::Size);
        int commandTwo = 0;
        const auto reads = m_fake->calls(Op::GetDeviceConfig);
        for (int i = networkReads; i < reads.size(); ++i)
            commandTwo += reads[i].number == B::CmdNetwork ? 1 : 0;
        // Exactly one network read: none would mean that the page was enabled without its record,
        // two that the switch was carried out twice.
        QCOMPARE(commandTwo, 1);
        QCOMPARE(ModalAnswer::shownCount(), 0);
    }

    // Six places for the focus and two keys make twelve rows. An empty last column means that the
    // key must cause no device call.
    void returnAndEnterNeverEndTheSession_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("clicks"); // what a focused button runs, or empty
        for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
            const QByteArray k = key == Qt::Key_Return ? "Return" : "keypad Enter";
            QTest::newRow(k + " in an address field") << "address field" << key << "";
            QTest::newRow(k + " in the card box") << "card box" << key << "";
            QTest::newRow(k + " on the DHCP box") << "dhcp box" << key << "";
            QTest::newRow(k + " in the tree") << "tree" << key << "";
            QTest::newRow(k + " on a focused Refresh") << "Refresh" << key << "refresh";
            QTest::newRow(k + " on a focused Save") << "Save" << key << "save";
        }
    }

    // Return and Enter act where the user is: a focused button is clicked, anything else
    // is left as it is, and the console and its device session stay.
    void returnAndEnterNeverEndTheSession()
    {
        QFETCH(QString, target);
        QFETCH(int, key);
        QFETCH(QString, clicks);
        OrvConsole* console = openOnTcpIpPage();
        QVERIFY(console);
        // A widget receives the keyboard focus only in an active window, so the console is
        // activated before the focus is set.
        QApplication::setActiveWindow(console);
        QVERIFY(QTest::qWaitForWindowActive(console));
        OrvDlg* page = console->currentPage();
        QWidget* widget = nullptr;
        if (target == "address field")
            widget = page->findChild<CIPLineEdit*>("ipEdit")->findChild<QLineEdit*>();
        else if (target == "card box")
            widget = page->findChild<QComboBox*>("cardBox");
        else if (target == "dhcp box")
            widget = page->findChild<QCheckBox*>("dhcpBox");
        else if (target == "tree")
            widget = console->tree();
        else
            widget = target == "Refresh" ? page->refreshButton() : page->saveButton();
        QVERIFY(widget);
        widget->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY_WITH_TIMEOUT(widget->hasFocus(), LoadTimeoutMs);
        // Taken just before the key press, so the comparisons below see only the calls which that
        // key caused.
        const int reads = m_fake->count(Op::GetDeviceConfig);
        const int writes = m_fake->count(Op::SetDeviceConfig);

        // The keypad's Enter arrives with the keypad modifier, as from a real keyboard, so code
        // that looks at the modifiers takes the same way as for a user.
        QTest::keyClick(widget, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        if (!clicks.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(idle(console), LoadTimeoutMs);

        QVERIFY(console->isVisible());
        QVERIFY(!console->sessionEnded());
        QCOMPARE(m_fake->count(Op::LogoutDevice), 0);
        QCOMPARE(m_fake->count(Op::CleanupSdk), 0);
        QVERIFY(!console->operationRunning());
        // A save reads its record back from the recorder too.
        QCOMPARE(m_fake->count(Op::GetDeviceConfig) > reads, clicks == "refresh" || clicks == "save");
        QCOMPARE(m_fake->count(Op::SetDeviceConfig) > writes, clicks == "save");
        QCOMPARE(ModalAnswer::shownCount(), 0);
    }

    // The two rows reach a message box by different roads: a login refused with code 5, and a
    // refresh that fails on a loaded page.
    void destroyedWhileItsMessageIsOpen_data()
    {
        QTest::addColumn<bool>("duringLogin");
        QTest::newRow("The user is locked.") << true;
        QTest::newRow("Operate Failed!") << false;
    }

    // A host may destroy the console while a poll's message box waits for its answer; the
    // box's return must not touch the freed console.
    void destroyedWhileItsMessageIsOpen()
    {
        QFETCH(bool, duringLogin);
        scriptDevice();
        if (duringLogin) {
            m_fake->script(Op::LoginDevice, loginReply(0, 5));
            open();
        } else {
            QVERIFY(openOnTcpIpPage());
            m_fake->script(Op::GetDeviceConfig, B::CmdNetwork, fail());
            QVERIFY(QMetaObject::invokeMethod(m_console.get(), "get_config"));
        }
        // Arranged before the Ok click, so the console is destroyed first, with its box still
        // open, and the box is answered afterwards. That is the order in which a return into the
        // freed console would happen.
        ModalAnswer::actLater([this](QWidget*) { m_console.reset(); }, 0, "KvMessageBox");
        ModalAnswer::clickButtonLater("Ok");
        QVERIFY(ModalAnswer::waitDone(LoadTimeoutMs));
        QVERIFY(!m_console);
        QCOMPARE(ModalAnswer::lastShown().answer, QString("Ok"));
        // Destroying the console must itself have released the library, once; cleanup has not run
        // yet.
        QCOMPARE(m_fake->count(Op::CleanupSdk), 1);
        QTest::qWait(50); // anything left queued for the console runs now
    }

    // Only the console's own free area drags it: a locked tree or a disabled page hands its
    // presses to the console, and they must not move the window.
    void dragStartsOnlyOnTheConsolesFreeArea()
    {
        scriptDevice();
        m_fake->script(Op::LoginDevice, loginReply(0, KV_LOGIN_BUSY)); // tree and page stay disabled
        OrvConsole* console = open();
        console->move(100, 80);
        QVERIFY(console->treeLocked());
        QVERIFY(!console->currentPage()->isEnabled());
        auto drag = [console](const QPoint& local) {
            const QPoint start = console->pos();
            QWidget* target = console->childAt(local);
            if (!target)
                target = console;
            const QPoint global = console->mapToGlobal(local);
            QMouseEvent press(QEvent::MouseButtonPress, target->mapFrom(console, local), global, Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &press);
            QMouseEvent move(QEvent::MouseMove, local + QPoint(30, 20), global + QPoint(30, 20), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(console, &move);
            QMouseEvent release(QEvent::MouseButtonRelease, local + QPoint(30, 20), global + QPoint(30, 20),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(console, &release);
            const QPoint moved = console->pos() - start;
            console->move(start);
            return moved;
        };
        const QPoint inTree = console->tree()->mapTo(console, console->tree()->rect().center());
        const QPoint inPage = console->currentPage()->mapTo(console, console->currentPage()->rect().center());
        QCOMPARE(drag(inTree), QPoint(0, 0));
        QCOMPARE(drag(inPage), QPoint(0, 0));
        QCOMPARE(drag(QPoint(300, 20)), QPoint(30, 20)); // the title band
        QCOMPARE(drag(QPoint(console->width() - 3, 200)), QPoint(30, 20)); // the right margin
    }

    void exitButtonEndsTheSessionAndALaterInitLogsInAgain()
    {
        scriptDevice();
        OrvConfig config;
        ModalAnswer::actLater([](QWidget* w) {
            QTRY_VERIFY_WITH_TIMEOUT(ConsoleDriver::treeUsable(w), LoadTimeoutMs);
            QTest::mouseClick(w->findChild<PushButton*>(), Qt::LeftButton);
        }, 0, "OrvConsole");
        QVERIFY(config.Init(const_cast<char*>("127.0.0.1"), 8000, const_cast<char*>("admin"),
                            const_cast<char*>("secret"), nullptr));
        QCOMPARE(m_fake->count(Op::LogoutDevice), 1);
        QCOMPARE(m_fake->count(Op::CleanupSdk), 1);

        ModalAnswer::actLater([](QWidget* w) {
            QTRY_VERIFY_WITH_TIMEOUT(ConsoleDriver::treeUsable(w), LoadTimeoutMs);
            QTest::keyClick(w, Qt::Key_Escape);
        }, 0, "OrvConsole");
        QVERIFY(config.Init(const_cast<char*>("other"), 1, nullptr, const_cast<char*>("x"), nullptr));
        QCOMPARE(m_fake->count(Op::LoginDevice), 2);
        QCOMPARE(m_fake->calls(Op::LoginDevice).last().address, QByteArray("127.0.0.1"));
        QVERIFY(ModalAnswer::waitDone());
    }

    // The host keeps running while the call under way ends; the session is then released in
    // order (the call, logout, cleanup) before Init returns.
    void exitDuringACallHidesAtOnceAndReleasesInOrder()
    {
        holdQueriesOnDemand();
        scriptDevice();
        OrvConfig config;
        // Shows that the callback ran at all. Its checks sit inside it, so without this flag a
        // callback that never came would pass unnoticed.
        bool sawWait = false;
        closeDuringARefresh(&config, [&](QWidget* console) {
            sawWait = true;
            QVERIFY(console->isHidden());
            QVERIFY(g_queryHeld.load());
            QCOMPARE(m_fake->count(Op::LogoutDevice), 0);
            // Released only after the checks: until here the refresh is inside the library, the
            // window is already hidden and no logout may have been made.
            g_holdQueries = false;
        });
        QVERIFY(sawWait);
        QVERIFY(releasedAfterTheRefresh());
    }

    void destroyingTheObjectWhileTheExitButtonWaits()
    {
        holdQueriesOnDemand();
        scriptDevice();
        // On the heap because the callback deletes it while Init is still on the stack. Init must
        // then return without touching the object, and the session must be released in the same
        // order as in an ordinary exit.
        auto* config = new OrvConfig;
        bool destroyed = false;
        closeDuringARefresh(config, [&](QWidget*) {
            g_holdQueries = false;
            delete config;
            destroyed = true;
        });
        QVERIFY(destroyed);
        QVERIFY(releasedAfterTheRefresh());
    }

    // A second console opened while the first one is still closing logs in only after the
    // first session is released.
    void initDuringAClosingSessionWaitsForItsRelease()
    {
        holdQueriesOnDemand();
        scriptDevice();
        OrvConfig config;
        closeDuringARefresh(&config, [&](QWidget*) {
            // The call under way ends only once the new Init has started.
            QTimer::singleShot(100, [] { g_holdQueries = false; });
            OrvConfig other;
            ModalAnswer::actLater([](QWidget* w) {
                QTRY_VERIFY_WITH_TIMEOUT(ConsoleDriver::treeUsable(w), LoadTimeoutMs);
                QTest::keyClick(w, Qt::Key_Escape);
            }, 0, "OrvConsole");
            QVERIFY(other.Init(const_cast<char*>("10.1.1.9"), 9000, const_cast<char*>("second"),
                               const_cast<char*>("other"), nullptr));
        });
        QCOMPARE(m_fake->count(Op::LoginDevice), 2);
        const FakeSdk::Call second = m_fake->calls(Op::LoginDevice).last();
        QCOMPARE(second.address, QByteArray("10.1.1.9"));
        QCOMPARE(second.user, QByteArray("second"));
        QCOMPARE(m_fake->count(Op::CleanupSdk), 2);
        const int firstCleanup = indexOf(Op::CleanupSdk);
        QVERIFY(indexOf(Op::LogoutDevice) < firstCleanup);
        QVERIFY(indexOf(Op::InitSdk, 1) > firstCleanup);
        QVERIFY(indexOf(Op::LoginDevice, firstCleanup) > firstCleanup);
        QVERIFY(ModalAnswer::waitDone());
    }

    void escapeKeepsTheSessionUntilTheObjectIsDestroyed()
    {
        scriptDevice();
        QPointer<QThread> worker;
        {
            OrvConfig config;
            ModalAnswer::actLater([&worker](QWidget* w) {
                QTRY_VERIFY_WITH_TIMEOUT(ConsoleDriver::treeUsable(w), LoadTimeoutMs);
                worker = w->findChild<QThread*>();
                QTest::keyClick(w, Qt::Key_Escape);
            }, 0, "OrvConsole");
            QVERIFY(config.Init(const_cast<char*>("127.0.0.1"), 8000, const_cast<char*>("admin"),
                                const_cast<char*>("secret"), nullptr));
            QVERIFY(worker && worker->isRunning());
            QCOMPARE(m_fake->count(Op::CleanupSdk), 0);

            // A second Init shows the same console without logging in again.
            ModalAnswer::pressEscapeLater(0, "OrvConsole");
            QVERIFY(config.Init(const_cast<char*>("elsewhere"), 9000, const_cast<char*>("u"),
                                const_cast<char*>("p"), nullptr));
            QCOMPARE(m_fake->count(Op::LoginDevice), 1);
        }
        QVERIFY(worker.isNull());
        QCOMPARE(m_fake->count(Op::LogoutDevice), 1);
        QCOMPARE(m_fake->count(Op::CleanupSdk), 1);
    }

    void destroyingAnUnusedObjectDoesNothing()
    {
        { OrvConfig config; }
        // The library is started only when a console is needed, so an object that was never used
        // has nothing to release.
        QCOMPARE(m_fake->count(Op::InitSdk), 0);
    }

    // 775 is the smallest width the window allows, checked again below, and 1100 makes it stretch
    // the strip beyond that.
    void titleStripLineAtAnyWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("minimum") << 775;
        QTest::newRow("wide") << 1100;
    }

    void titleStripLineAtAnyWidth()
    {
        QFETCH(int, width);
        scriptDevice();
        // The busy reply keeps the console logging in, so no page load changes the window while
        // its picture is taken.
        m_fake->script(Op::LoginDevice, loginReply(0, KV_LOGIN_BUSY));
        OrvConsole* console = open();
        console->resize(width, 600);
        QCOMPARE(console->minimumSize(), QSize(775, 569));
        const QImage image = console->grab().toImage();
        // The line is one pixel high, in row 39. It is sampled in the middle and 6 pixels from the
        // right edge, which at 1100 is column 1094, so a line drawn for the minimum width would be
        // caught. Rows 38 and 40 must have other colours.
        QCOMPARE(image.pixelColor(width / 2, 39).rgb(), QColor(0xDC, 0xE4, 0xEB).rgb());
        QCOMPARE(image.pixelColor(width - 6, 39).rgb(), QColor(0xDC, 0xE4, 0xEB).rgb());
        QCOMPARE(image.pixelColor(width / 2, 38).rgb(), QColor(0xEC, 0xF5, 0xFB).rgb());
        QCOMPARE(image.pixelColor(width / 2, 40).rgb() == QColor(0xDC, 0xE4, 0xEB).rgb(), false);
    }
};

// The console is made of widgets, so this program needs a full QApplication, unlike the command
// line tests, which run without a user interface.
QTEST_MAIN(ConsoleTest)
#include "tst_console.moc"
