// Where the password is while a host runs the console against a recorder: not in the
// host's environment, and in no more places than the console's copy for logging in again
// and the device client's copy for the library.
#include "kvnetsdk/kvnetsdk.h"
#include "support/ProcessMemory.h"
#include "support/SimSession.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

namespace {

// The limit for what the healthy host and simulator do: generous for a busy machine.
constexpr int HealthyMs = 60000;

}

class TestHostSecrets : public QObject
{
    Q_OBJECT

private slots:
    void passwordOutOfEnvironmentAndFewCopies_data();
    void passwordOutOfEnvironmentAndFewCopies();
};

void TestHostSecrets::passwordOutOfEnvironmentAndFewCopies_data()
{
    QTest::addColumn<bool>("twice");
    QTest::newRow("ORV_PASSWORD") << false;
    // Started with the variable twice (QProcess cannot, so an environment made by hand):
    // neither copy stays.
    QTest::newRow("ORV_PASSWORD given twice") << true;
}

void TestHostSecrets::passwordOutOfEnvironmentAndFewCopies()
{
    QFETCH(bool, twice);
    // One session per account: a second login tells when the host's is open.
    SimSession::Options options;
    options.profileFields.insert("login", QJsonObject{{"maxSessions", 1}});
    SimSession recorder(options);
    QString error;
    QVERIFY2(recorder.start("local8", &error), qPrintable(error));
    const QByteArray& password = recorder.password();
    const QByteArray& user = recorder.user();

    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ORV_PASSWORD", QString::fromLatin1(password));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    host.setProcessEnvironment(env);
    const QString program = QCoreApplication::applicationDirPath() + "/orvconfig-host";
    const QStringList args{"--address", "127.0.0.1", "--port", QString::number(recorder.port()), "--user",
                           QString::fromLatin1(user)};
    const QByteArray second = "second-" + password;
    ProcessMemory::Spawned spawned;
    if (twice) {
        spawned = ProcessMemory::spawn(program, args, env.toStringList() << "ORV_PASSWORD=" + QString::fromLatin1(second));
        QVERIFY(spawned.pid > 0);
    } else {
        host.start(program, args);
        QVERIFY(host.waitForStarted(HealthyMs));
    }
    const qint64 pid = twice ? spawned.pid : host.processId();

    QVERIFY(InitSdk(nullptr, nullptr, 0, 0));
    QElapsedTimer t;
    t.start();
    int32_t code = -1;
    while (t.elapsed() < HealthyMs) {
        char info[KV_LOGININFO_SIZE] = {};
        const int32_t h = LoginDevice("127.0.0.1", recorder.port(), user.constData(), password.constData(),
                                      KV_LOGIN_MODE_NORMAL, 0, info, &code);
        if (h > 0)
            LogoutDevice(h);
        if (code == KV_LOGIN_TOO_MANY_SESSIONS)
            break;
        QTest::qWait(200);
    }
    CleanupSdk();
    QCOMPARE(code, int32_t(KV_LOGIN_TOO_MANY_SESSIONS));
    // Let the first page load, so that every buffer a running console uses has been used. Should
    // a busy machine make the load later, fewer buffers are checked, never a copy miscounted.
    QTest::qWait(1500);

    const QByteArray variables = ProcessMemory::environment(pid);
    QVERIFY(!variables.isEmpty());
    QVERIFY(!variables.contains("ORV_PASSWORD"));
    QVERIFY(!variables.contains(password));

    const int copies = ProcessMemory::count(pid, password);
    const int seconds = ProcessMemory::count(pid, second);
    ProcessMemory::reap(spawned);
    host.kill();
    host.waitForFinished(HealthyMs);
#if !defined(__SANITIZE_ADDRESS__)
    // (The sanitizer's runtime keeps a copy of the environment it started with.)
    QVERIFY(seconds <= 0);
#else
    Q_UNUSED(seconds)
#endif
    if (copies < 0)
        QSKIP("this machine does not let a test read another process's memory");
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's quarantine keeps freed blocks as they were, whoever freed them.
    qInfo("%d copies of the password, freed blocks included", copies);
#else
    QVERIFY2(copies <= 2, qPrintable(QStringLiteral("%1 copies of the password").arg(copies)));
#endif
}

QTEST_GUILESS_MAIN(TestHostSecrets)
#include "tst_hostsecrets.moc"
