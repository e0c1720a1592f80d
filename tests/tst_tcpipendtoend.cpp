// The TCP/IP page through the console against the recorder simulator: edit, save, refresh,
// log in afresh, and a save the recorder refuses.
#include "console/OrvConsole.h"
#include "pages/CIPLineEdit.h"
#include "pages/COneIPLineEdit.h"
#include "pages/OrvDlg.h"
#include "recorder-sim/RecorderSim.h"
#include "records/DeviceBlocks.h"
#include "records/RecordBytes.h"
#include "records/TcpIpRecord.h"
#include "support/ConsoleDriver.h"
#include "support/ModalAnswer.h"
#include "support/SimSession.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {

constexpr int LoadTimeoutMs = SimSession::LoadTimeoutMs;
using ConsoleDriver::loaded;
namespace B = DeviceBlocks;
namespace TR = TcpIpRecord;

// Set in the run of this suite that tries an error box nobody answers.
const char* const UnansweredRun = "ORV_UNANSWERED_RUN";

} // namespace

class TcpIpEndToEndTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SimSession> m_session;

    OrvConsole* openConsole() { return m_session->openConsole(); }
    void closeConsole() { m_session->closeConsole(); }

    void go(const QString& item) { QVERIFY(m_session->showPage(item)); }

    // The console showing the loaded TCP/IP page of a recorder that refuses its saves; null
    // when it did not load.
    OrvConsole* tcpIpPageRefusingSaves()
    {
        OrvConsole* console = m_session->openPage("TCP/IP");
        sim::SimFaults faults;
        faults.failCommands = QStringList{"SetDeviceConfig:2"};
        m_session->recorder().setFaults(faults);
        return console;
    }

    // Searches the current page only, so go() has to come first; an unknown name gives null.
    // Looking it up on each use keeps no pointer across closeConsole().
    CIPLineEdit* editor(OrvConsole* console, const char* name)
    {
        return console->currentPage()->findChild<CIPLineEdit*>(QString::fromLatin1(name));
    }

    // An address as the recorder holds it: card c's gateway (c >= 0), or a DNS server.
    QString held(int command, int offset)
    {
        QByteArray block;
        if (m_session->model().getConfig(command, -1, &block) != 0)
            return QStringLiteral("(unreadable)");
        return QString::fromLatin1(RecordBytes::text(block.constData(), block.size(), offset, TR::AddressSize));
    }
    QString heldGateway(int c) { return held(B::CmdNetwork, TR::cardGateway(c) - TR::NetworkBlock); }
    QString heldDns(bool first) { return held(B::CmdDns, (first ? TR::dnsFirst() : TR::dnsAlternate()) - TR::DnsBlock); }

    void save(OrvConsole* console)
    {
        QTest::mouseClick(console->currentPage()->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(console), LoadTimeoutMs);
    }

    QString outcome(OrvConsole* console)
    {
        auto* label = console->findChild<QLabel*>("saveOutcome");
        return label && label->isVisible() ? label->text() : QString();
    }

    // Keys typed into an address from its first field, as a user types them.
    void type(OrvConsole* console, CIPLineEdit* edit, const QString& keys)
    {
        console->activateWindow();
        edit->field(0)->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(edit->field(0)->hasFocus(), LoadTimeoutMs);
        edit->field(0)->selectAll();
        for (const QChar ch : keys) {
            QWidget* w = QApplication::focusWidget();
            QVERIFY(w);
            if (ch == QLatin1Char(','))
                QTest::keyClick(w, Qt::Key_Comma);
            else
                QTest::keyClick(w, ch.toLatin1());
        }
        edit->field(3)->clearFocus();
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

    void savedAddressesReachTheRecorder()
    {
        OrvConsole* console = openConsole();
        QTRY_VERIFY_WITH_TIMEOUT(loaded(console), LoadTimeoutMs);
        auto* version = console->currentPage()->findChild<QLabel*>("versionValue");
        QVERIFY(version);
        QCOMPARE(version->text(), QString("V3.2.1,Build:2023-5-17"));
        go("TCP/IP");
        QCOMPARE(editor(console, "ipEdit")->address(), QString("192.168.1.64"));
        QCOMPARE(editor(console, "firstDnsEdit")->address(), QString("192.168.1.1"));

        editor(console, "ipEdit")->setAddress("192.168.1.99");
        editor(console, "firstDnsEdit")->setAddress("1.1.1.1");
        QVERIFY(QMetaObject::invokeMethod(console, "save_config"));
        QTRY_VERIFY_WITH_TIMEOUT(loaded(console), LoadTimeoutMs);
        // A refused save would have opened a box, so zero boxes means it was accepted.
        QCOMPARE(ModalAnswer::shownCount(), 0);

        // Unsaved typing is replaced by what the recorder now holds.
        editor(console, "ipEdit")->setAddress("1.2.3.4");
        QVERIFY(QMetaObject::invokeMethod(console, "get_config"));
        // Waiting for the address as well keeps the check from passing on a page that still shows
        // the typed 1.2.3.4.
        QTRY_VERIFY_WITH_TIMEOUT(loaded(console) && editor(console, "ipEdit")->address() == "192.168.1.99",
                                 LoadTimeoutMs);
        QCOMPARE(editor(console, "firstDnsEdit")->address(), QString("1.1.1.1"));
        // The gateway was not edited, so saving the other two addresses must leave it alone.
        QCOMPARE(editor(console, "gatewayEdit")->address(), QString("192.168.1.1"));

        // A new session reads the same from the recorder.
        closeConsole();
        console = openConsole();
        QTRY_VERIFY_WITH_TIMEOUT(loaded(console), LoadTimeoutMs);
        go("TCP/IP");
        QCOMPARE(editor(console, "ipEdit")->address(), QString("192.168.1.99"));
        QCOMPARE(editor(console, "firstDnsEdit")->address(), QString("1.1.1.1"));
    }

    void refusedSaveLeavesPageAndCacheAsTheyWere()
    {
        OrvConsole* console = tcpIpPageRefusingSaves();
        QVERIFY(console);

        editor(console, "ipEdit")->setAddress("192.168.1.77");
        ModalAnswer::clickButtonLater("Ok");
        QVERIFY(QMetaObject::invokeMethod(console, "save_config"));
        QTRY_COMPARE_WITH_TIMEOUT(ModalAnswer::shownCount(), 1, LoadTimeoutMs);
        QCOMPARE(ModalAnswer::lastShown().text, QString("Operate Failed!\n\nThe recorder refused one or more of these settings."));
        QTRY_VERIFY_WITH_TIMEOUT(loaded(console), LoadTimeoutMs);
        QCOMPARE(editor(console, "ipEdit")->address(), QString("192.168.1.77"));

        // Leaving asks first: the edits were not saved. Discarded, coming back is served
        // from the client's cache: the old record.
        ModalAnswer::clickButtonLater("Discard");
        go("Version");
        QCOMPARE(ModalAnswer::shownCount(), 2);
        QCOMPARE(ModalAnswer::lastShown().title, QString("Warning"));
        QCOMPARE(ModalAnswer::lastShown().text, QString("The changes on this page have not been saved. Save them now?"));
        go("TCP/IP");
        QCOMPARE(editor(console, "ipEdit")->address(), QString("192.168.1.64"));
        m_session->recorder().setFaults(sim::SimFaults());
        QVERIFY(QMetaObject::invokeMethod(console, "get_config"));
        QTRY_VERIFY_WITH_TIMEOUT(loaded(console), LoadTimeoutMs);
        QCOMPARE(editor(console, "ipEdit")->address(), QString("192.168.1.64"));
    }

    // The run below, on its own: a refused save whose error box the test did not expect.
    void unansweredErrorBox()
    {
        if (!qEnvironmentVariableIsSet(UnansweredRun))
            QSKIP("run by anUnansweredErrorBoxEndsTheWaitWithItsText");
        OrvConsole* console = tcpIpPageRefusingSaves();
        QVERIFY(console);
        ModalAnswer::clickButtonLater("Discard"); // for a question that never comes
        QVERIFY(QMetaObject::invokeMethod(console, "save_config"));
        QTRY_VERIFY_WITH_TIMEOUT(loaded(console), LoadTimeoutMs);
        qInfo("the wait has ended");
        QVERIFY(!m_session->waitLoaded());
        qInfo("so has the session's");
    }

    // An error box no answer was queued for ends the waits at once and fails the test with
    // its text, where it would have held them until their limits.
    void anUnansweredErrorBoxEndsTheWaitWithItsText()
    {
        if (qEnvironmentVariableIsSet(UnansweredRun))
            QSKIP("this is the run it starts");
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(UnansweredRun), QStringLiteral("1"));
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationFilePath(), {"unansweredErrorBox"});
        // Without the ending, the box would hold the run until this limit.
        const bool finished = run.waitForFinished(4 * LoadTimeoutMs);
        if (!finished) {
            run.kill();
            run.waitForFinished();
        }
        const QString output = QString::fromLocal8Bit(run.readAll());
        QVERIFY2(finished, qPrintable(output));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QVERIFY2(run.exitCode() != 0, qPrintable(output));
        QVERIFY2(output.contains("FAIL!  : TcpIpEndToEndTest::unansweredErrorBox() a message box came that no answer was "
                                 "queued for: \"Error\": \"Operate Failed!\n\nThe recorder refused one or more of these settings.\""),
                 qPrintable(output));
        QVERIFY2(output.contains("the wait has ended") && output.contains("so has the session's"), qPrintable(output));
        QVERIFY2(output.contains("Totals: 2 passed, 1 failed"), qPrintable(output));
    }

    // Port 1's gateway changed, then Port 2 (a DHCP card) looked at, then Save: the page
    // shows what the recorder took, says "Saved", and a later Save of the DNS server leaves
    // the gateway the user chose.
    void aSavedGatewayStaysSaved()
    {
        OrvConsole* console = openConsole();
        QTRY_VERIFY_WITH_TIMEOUT(loaded(console), LoadTimeoutMs);
        go("TCP/IP");
        editor(console, "gatewayEdit")->setAddress("192.168.1.254");
        auto* cards = console->currentPage()->findChild<QComboBox*>("cardBox");
        QVERIFY(cards && cards->count() == 2);
        cards->setCurrentIndex(1);
        save(console);
        QCOMPARE(ModalAnswer::shownCount(), 0);
        QCOMPARE(heldGateway(0), QString("192.168.1.254"));
        QCOMPARE(outcome(console), QString("Saved"));
        if (cards->currentIndex() != 0)
            cards->setCurrentIndex(0);
        QCOMPARE(editor(console, "gatewayEdit")->address(), QString("192.168.1.254"));

        editor(console, "firstDnsEdit")->setAddress("9.9.9.9");
        save(console);
        QCOMPARE(heldDns(true), QString("9.9.9.9"));
        QCOMPARE(heldGateway(0), QString("192.168.1.254"));
        QCOMPARE(heldGateway(1), QString("10.10.0.1"));
        QCOMPARE(outcome(console), QString("Saved"));
        // What the page shows is saved: leaving asks nothing.
        go("Version");
        QCOMPARE(ModalAnswer::shownCount(), 0);
    }

    // A recorder without an alternate DNS server keeps none when only the gateway is saved;
    // one typed with leading zeros or commas is stored as the plain dotted address.
    void anEmptyAddressStaysEmptyAndTypedOnesAreCanonical()
    {
        QJsonObject profile = SimSession::profileJson("local8");
        QJsonObject network = profile.value("network").toObject();
        QJsonObject dns = network.value("dns").toObject();
        dns.insert("alternate", "");
        network.insert("dns", dns);
        SimSession::Options options;
        options.profileFields = QJsonObject{{"network", network}};
        m_session = std::make_unique<SimSession>(options);
        QString error;
        QVERIFY2(m_session->start("local8", &error), qPrintable(error));
        OrvConsole* console = openConsole();
        QTRY_VERIFY_WITH_TIMEOUT(loaded(console), LoadTimeoutMs);
        go("TCP/IP");
        QCOMPARE(heldDns(false), QString());

        type(console, editor(console, "gatewayEdit"), "192168001254");
        QCOMPARE(editor(console, "gatewayEdit")->address(), QString("192.168.1.254"));
        save(console);
        QCOMPARE(ModalAnswer::shownCount(), 0);
        QCOMPARE(heldGateway(0), QString("192.168.1.254"));
        QCOMPARE(heldDns(false), QString());
        QCOMPARE(editor(console, "alternateDnsEdit")->address(), QString("..."));

        type(console, editor(console, "firstDnsEdit"), "10,20,30,41");
        save(console);
        QCOMPARE(ModalAnswer::shownCount(), 0);
        QCOMPARE(heldDns(true), QString("10.20.30.41"));
        QCOMPARE(heldDns(false), QString());
    }

    // The recorder takes the card's block and refuses the DNS block: the page shows what it
    // now holds and says that part of the save was applied.
    void aHalfAppliedSaveShowsWhatTheRecorderHolds()
    {
        OrvConsole* console = openConsole();
        QTRY_VERIFY_WITH_TIMEOUT(loaded(console), LoadTimeoutMs);
        go("TCP/IP");
        sim::SimFaults faults;
        faults.failCommands = QStringList{"SetDeviceConfig:28"};
        m_session->recorder().setFaults(faults);

        editor(console, "gatewayEdit")->setAddress("192.168.1.200");
        editor(console, "firstDnsEdit")->setAddress("7.7.7.7");
        ModalAnswer::clickButtonLater("Ok");
        save(console);
        QTRY_COMPARE_WITH_TIMEOUT(ModalAnswer::shownCount(), 1, LoadTimeoutMs);
        QCOMPARE(ModalAnswer::lastShown().title, QString("Error"));
        QCOMPARE(ModalAnswer::lastShown().text,
                 QString("Operate Failed!\n\nThe recorder refused one or more of these settings.\n\n"
                         "Part of the save was applied. The page now shows what the recorder holds."));
        QTRY_VERIFY_WITH_TIMEOUT(loaded(console), LoadTimeoutMs);
        QCOMPARE(heldGateway(0), QString("192.168.1.200"));
        QCOMPARE(heldDns(true), QString("192.168.1.1"));
        QCOMPARE(editor(console, "gatewayEdit")->address(), heldGateway(0));
        QCOMPARE(editor(console, "firstDnsEdit")->address(), heldDns(true));
        QVERIFY(console->currentPage()->isEnabled());
        // Coming back shows the same, from the cache, and nothing is left unsaved.
        m_session->recorder().setFaults(sim::SimFaults());
        go("Version");
        QCOMPARE(ModalAnswer::shownCount(), 1);
        go("TCP/IP");
        QCOMPARE(editor(console, "gatewayEdit")->address(), QString("192.168.1.200"));
    }
};

QTEST_MAIN(TcpIpEndToEndTest)
#include "tst_tcpipendtoend.moc"
