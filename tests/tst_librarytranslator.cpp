// Init's own translator: the console speaks the application's language without the host
// installing anything, unless the host has a translator for it already or opts out.
// The cases run in this order: the library's translator, once installed, stays for the process.
#include "client/DeviceClient.h"
#include "console/OrvConfig.h"
#include "records/DeviceBlocks.h"
#include "support/ConsoleDriver.h"
#include "support/ConsoleReplies.h"
#include "support/FakeSdk.h"
#include "support/ModalAnswer.h"

#include <QLabel>
#include <QLocale>
#include <QTranslator>
#include <QTreeView>
#include <QtTest>
#include <memory>

namespace B = DeviceBlocks;
using Op = FakeSdk::Op;
using namespace ConsoleReplies;

namespace {
// Sixty seconds, used both for the wait inside the console and as ModalAnswer's own limit.
constexpr int LoadTimeoutMs = 60000;
// Equal to the source text, so translate() also returns it when no installed translator has an
// entry.
const QString EnglishTitle = QStringLiteral("Remote Config");
const QString GermanTitle = QStringLiteral("Fernkonfiguration");
}

// Each case scripts a fake SDK, opens the console through Init, collects its label texts and then
// asks QCoreApplication::translate() what the application as a whole is left with.
class TestLibraryTranslator : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeSdk> m_fake;

    // Opens a console with Init and returns the texts of its labels, read once it has loaded.
    QStringList consoleLabels()
    {
        m_fake->script(Op::LoginDevice, loginReply(7, 0));
        m_fake->script(Op::LogoutDevice, ok());
        m_fake->script(Op::GetDeviceConfig, B::CmdDeviceConfig, ok(deviceConfig(8)));
        m_fake->script(Op::QueryDeviceState, B::QueryDeviceInfo, ok(deviceInfo("V2.5.0")));
        QStringList labels;
        // Queued before Init so that the action is already pending when the console appears. It
        // fills the local list by reference, which is why waitDone() comes before the return.
        ModalAnswer::actLater([&labels](QWidget* w) {
            // On a timeout the macro returns from this lambda only: no labels are read, no Escape
            // is sent, and the test function itself goes on.
            QTRY_VERIFY_WITH_TIMEOUT(ConsoleDriver::treeUsable(w), LoadTimeoutMs);
            for (const QLabel* label : w->findChildren<QLabel*>())
                labels << label->text();
            QTest::keyClick(w, Qt::Key_Escape);
        }, 0, "OrvConsole");
        OrvConfig config;
        // A failure comes back as a one-entry list, so the caller's label check fails and prints
        // the reason.
        if (!config.Init(const_cast<char*>("127.0.0.1"), 8000, const_cast<char*>("admin"),
                         const_cast<char*>("secret"), nullptr))
            return {QStringLiteral("<Init failed>")};
        if (!ModalAnswer::waitDone())
            return {QStringLiteral("<the console was not answered>")};
        return labels;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // German differs from the English source text, so a translation picked by locale shows up
        // in the labels.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // A value inherited from the shell would opt every case out.
        qunsetenv("ORVCONFIG_NO_TRANSLATOR");
    }

    void init()
    {
        ModalAnswer::reset();
        ModalAnswer::setTimeout(LoadTimeoutMs);
        m_fake = std::make_unique<FakeSdk>();
        DeviceClient::setSdkApi(m_fake->api());
    }

    void cleanup()
    {
        // Release comes first, while the fake can still take calls; the API is detached before the
        // fake it came from is destroyed.
        DeviceClient::Release();
        DeviceClient::setSdkApi(nullptr);
        m_fake.reset();
        // Runs after a failed case too, so the variable set by the second opt-out row can't reach
        // later cases.
        qunsetenv("ORVCONFIG_NO_TRANSLATOR");
    }

    void optingOutKeepsTheConsoleUntranslated_data()
    {
        QTest::addColumn<bool>("byCall");
        QTest::newRow("KeepHostTranslators()") << true;
        QTest::newRow("ORVCONFIG_NO_TRANSLATOR=1") << false;
    }

    void optingOutKeepsTheConsoleUntranslated()
    {
        QFETCH(bool, byCall);
        if (byCall)
            OrvConfig::KeepHostTranslators();
        else
            qputenv("ORVCONFIG_NO_TRANSLATOR", "1");
        const QStringList labels = consoleLabels();
        QVERIFY2(labels.contains(EnglishTitle), qPrintable(labels.join(QLatin1String(" | "))));
        // The labels cover the console alone; this lookup shows that nothing was installed
        // application-wide either.
        QCOMPARE(QCoreApplication::translate("OrvConsole", "Remote Config"), EnglishTitle);
    }

    void aTranslatorOfTheHostIsKept()
    {
        // The host chose Chinese although the locale is German.
        QTranslator host;
        QVERIFY(host.load(QStringLiteral(":/OrvConfig/i18n/orvconfig_zh_CN.qm")));
        QVERIFY(QCoreApplication::installTranslator(&host));
        const QString chineseTitle = QCoreApplication::translate("OrvConsole", "Remote Config");
        // Guards against a vacuous pass: without an entry, translate() would return "Remote
        // Config" and the label check below would accept an untranslated console.
        QVERIFY(chineseTitle != EnglishTitle && chineseTitle != GermanTitle);

        const QStringList labels = consoleLabels();
        // Removed before the checks, so the last lookup sees only what Init might have added.
        QCoreApplication::removeTranslator(&host);
        QVERIFY2(labels.contains(chineseTitle), qPrintable(labels.join(QLatin1String(" | "))));
        QVERIFY(!labels.contains(GermanTitle));
        // Nothing of the library's stays behind once the host's translator is gone.
        QCOMPARE(QCoreApplication::translate("OrvConsole", "Remote Config"), EnglishTitle);
    }

    void withoutATranslatorInitInstallsOneForTheLocale()
    {
        const QStringList labels = consoleLabels();
        QVERIFY2(labels.contains(GermanTitle), qPrintable(labels.join(QLatin1String(" | "))));
        // Init has returned by now, so the translator must outlive the console.
        QCOMPARE(QCoreApplication::translate("OrvConsole", "Remote Config"), GermanTitle);
    }
};

QTEST_MAIN(TestLibraryTranslator)
#include "tst_librarytranslator.moc"
