// The TCP/IP page through the console against the recorder simulator: edit, save, refresh,
// log in afresh, and a save the recorder refuses.
#include "client/DeviceClient.h"
#include "console/ConsoleRules.h"
#include "console/OrvConsole.h"
#include "pages/CIPLineEdit.h"
#include "pages/OrvDlg.h"
#include "recorder-sim/RecorderSim.h"
#include "support/ConsoleDriver.h"
#include "support/ModalAnswer.h"

#include <QLabel>
#include <QTreeView>
#include <QtTest>
#include <memory>

namespace {

constexpr int LoadTimeoutMs = 10000;
const char* const User = "page-tester";

// Idle, and the page shown has its record.
bool loaded(OrvConsole* console)
{
    return ConsoleDriver::idle(console) && console->currentPage()->isEnabled();
}

} // namespace

class TcpIpEndToEndTest : public QObject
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

    void closeConsole()
    {
        m_console.reset();
    }

    void go(OrvConsole* console, const QString& item)
    {
        QVERIFY(ConsoleDriver::click(console, item));
        QTRY_VERIFY_WITH_TIMEOUT(loaded(console), LoadTimeoutMs);
    }

    CIPLineEdit* editor(OrvConsole* console, const char* name)
    {
        return console->currentPage()->findChild<CIPLineEdit*>(QString::fromLatin1(name));
    }

private Q_SLOTS:
    void init()
    {
        ModalAnswer::reset();
        m_sim = std::make_unique<sim::RecorderSim>();
        QString error;
        QVERIFY2(m_sim->model().loadProfile("local8", &error), qPrintable(error));
        m_password = QByteArray::number(QDateTime::currentMSecsSinceEpoch(), 36) + "-page";
        m_sim->model().addAccount(User, m_password, true);
        QVERIFY2(m_sim->start(QHostAddress::LocalHost, 0, &error), qPrintable(error));
    }

    void cleanup()
    {
        closeConsole();
        DeviceClient::Release();
        m_sim.reset();
    }

    void savedAddressesReachTheRecorder()
    {
        OrvConsole* console = openConsole();
        QTRY_VERIFY_WITH_TIMEOUT(loaded(console), LoadTimeoutMs);
        auto* version = console->currentPage()->findChild<QLabel*>("versionValue");
        QVERIFY(version);
        QCOMPARE(version->text(), QString("V3.2.1,Build:2023-5-17"));
        go(console, "TCP/IP");
        QCOMPARE(editor(console, "ipEdit")->address(), QString("192.168.1.64"));
        QCOMPARE(editor(console, "firstDnsEdit")->address(), QString("192.168.1.1"));

        editor(console, "ipEdit")->setAddress("192.168.1.99");
        editor(console, "firstDnsEdit")->setAddress("1.1.1.1");
        QVERIFY(QMetaObject::invokeMethod(console, "save_config"));
        QTRY_VERIFY_WITH_TIMEOUT(loaded(console), LoadTimeoutMs);
        QCOMPARE(ModalAnswer::shownCount(), 0);

        // Unsaved typing is replaced by what the recorder now holds.
        editor(console, "ipEdit")->setAddress("1.2.3.4");
        QVERIFY(QMetaObject::invokeMethod(console, "get_config"));
        QTRY_VERIFY_WITH_TIMEOUT(loaded(console) && editor(console, "ipEdit")->address() == "192.168.1.99",
                                 LoadTimeoutMs);
        QCOMPARE(editor(console, "firstDnsEdit")->address(), QString("1.1.1.1"));
        QCOMPARE(editor(console, "gatewayEdit")->address(), QString("192.168.1.1"));

        // A new session reads the same from the recorder.
        closeConsole();
        console = openConsole();
        QTRY_VERIFY_WITH_TIMEOUT(loaded(console), LoadTimeoutMs);
        go(console, "TCP/IP");
        QCOMPARE(editor(console, "ipEdit")->address(), QString("192.168.1.99"));
        QCOMPARE(editor(console, "firstDnsEdit")->address(), QString("1.1.1.1"));
    }

    void refusedSaveLeavesPageAndCacheAsTheyWere()
    {
        OrvConsole* console = openConsole();
        QTRY_VERIFY_WITH_TIMEOUT(loaded(console), LoadTimeoutMs);
        go(console, "TCP/IP");
        sim::SimFaults faults;
        faults.failCommands = QStringList{"SetDeviceConfig:2"};
        m_sim->setFaults(faults);

        editor(console, "ipEdit")->setAddress("192.168.1.77");
        ModalAnswer::clickButtonLater("Ok");
        QVERIFY(QMetaObject::invokeMethod(console, "save_config"));
        QTRY_COMPARE_WITH_TIMEOUT(ModalAnswer::shownCount(), 1, LoadTimeoutMs);
        QCOMPARE(ModalAnswer::lastShown().text, QString("Operate Failed!"));
        QTRY_VERIFY(loaded(console));
        QCOMPARE(editor(console, "ipEdit")->address(), QString("192.168.1.77"));

        // Leaving and coming back is served from the client's cache: the old record.
        go(console, "Version");
        go(console, "TCP/IP");
        QCOMPARE(editor(console, "ipEdit")->address(), QString("192.168.1.64"));
        m_sim->setFaults(sim::SimFaults());
        QVERIFY(QMetaObject::invokeMethod(console, "get_config"));
        QTRY_VERIFY_WITH_TIMEOUT(loaded(console), LoadTimeoutMs);
        QCOMPARE(editor(console, "ipEdit")->address(), QString("192.168.1.64"));
    }
};

QTEST_MAIN(TcpIpEndToEndTest)
#include "tst_tcpipendtoend.moc"
