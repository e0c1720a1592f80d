// Where the password is while orvconfig-cli runs: out of the environment of the tool and of
// its workers, and in one buffer of the tool's own (the device client keeps its own copy).
// The "recorder" here accepts the connection and never answers, so the tool is caught
// waiting in its login, with every copy it makes before a login made.
#include "support/ProcessMemory.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

namespace {

constexpr int HealthyMs = 60000;

}

class CliSecretsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void passwordLeavesTheEnvironment_data()
    {
        QTest::addColumn<QString>("source");   // env, file or hosts
        // In the tool: its buffer, and the device client's copy where it logs in itself.
        QTest::addColumn<int>("ownCopies");
        QTest::newRow("ORV_PASSWORD, one recorder") << "env" << 2;
        QTest::newRow("--password-file, one recorder") << "file" << 2;
        QTest::newRow("ORV_PASSWORD, --hosts") << "hosts" << 1;
        QTest::newRow("ORV_PASSWORD given twice") << "twice" << 2;
    }

    void passwordLeavesTheEnvironment()
    {
        QFETCH(QString, source);
        QFETCH(int, ownCopies);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        const QByteArray password = "cli-secret-" + QByteArray::number(QDateTime::currentMSecsSinceEpoch(), 36);

        QStringList args{"show", "--page", "version", "--user", "admin"};
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORV_PASSWORD", QString::fromLatin1(password));
        if (source == "file") {
            const QString file = dir.filePath("password");
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(password + "\n");
            f.close();
            QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
            args << "--password-file" << file;
            // The variable is taken out even where the file is what counts.
            env.insert("ORV_PASSWORD", "unused-" + QString::fromLatin1(password));
        }
        if (source == "hosts") {
            const QString hosts = dir.filePath("hosts");
            QFile f(hosts);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("127.0.0.1:" + QByteArray::number(silent.serverPort()) + " admin\n");
            f.close();
            args << "--hosts" << hosts << "--timeout" << "600";
        } else {
            args << "--port" << QString::number(silent.serverPort());
        }
        QProcess cli;
        cli.setProcessEnvironment(env);
        // QProcess keeps one value per name: a second copy needs an environment made by hand.
        const QByteArray second = "second-" + password;
        const ProcessMemory::Spawned twice = source == "twice"
            ? ProcessMemory::spawn(QCoreApplication::applicationDirPath() + "/orvconfig-cli", args,
                                   env.toStringList() << "ORV_PASSWORD=" + QString::fromLatin1(second))
            : ProcessMemory::Spawned();
        if (source != "twice") {
            cli.start(QCoreApplication::applicationDirPath() + "/orvconfig-cli", args);
            QVERIFY(cli.waitForStarted(HealthyMs));
        } else {
            QVERIFY(twice.pid > 0);
        }
        QVERIFY2(silent.waitForNewConnection(HealthyMs), "the tool never connected");

        QVector<qint64> processes{source == "twice" ? twice.pid : cli.processId()};
        if (source == "hosts") {
            QElapsedTimer t;
            t.start();
            while (ProcessMemory::children(cli.processId()).isEmpty() && t.elapsed() < HealthyMs)
                QTest::qWait(50);
            processes << ProcessMemory::children(cli.processId());
            QCOMPARE(processes.size(), 2);
        }
        QVector<int> copies;
        for (qint64 pid : processes) {
            const QByteArray variables = ProcessMemory::environment(pid);
            QVERIFY(!variables.isEmpty());
            QVERIFY2(!variables.contains("ORV_PASSWORD"), qPrintable(QString("process %1").arg(pid)));
            QVERIFY(!variables.contains(password));
            copies << ProcessMemory::count(pid, password);
        }
#if !defined(__SANITIZE_ADDRESS__)
        // (The sanitizer's runtime keeps a copy of the environment it started with.)
        if (source == "twice")
            QVERIFY(ProcessMemory::count(twice.pid, second) <= 0);
#endif
        for (qint64 pid : processes.mid(1))
            ::kill(pid_t(pid), SIGKILL);
        if (source == "twice")
            ProcessMemory::reap(twice);
        cli.kill();
        cli.waitForFinished(HealthyMs);
        if (copies.contains(-1))
            QSKIP("this machine does not let a test read another process's memory");
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer's quarantine keeps freed blocks as they were, whoever freed them.
        qInfo("copies of the password: %d in the tool", copies.first());
        Q_UNUSED(ownCopies)
#else
        QVERIFY2(copies.first() <= ownCopies, qPrintable(QString("%1 copies of the password in the tool").arg(copies.first())));
        if (copies.size() > 1)
            QVERIFY2(copies.at(1) <= 2, qPrintable(QString("%1 copies of the password in the worker").arg(copies.at(1))));
#endif
    }
};

QTEST_GUILESS_MAIN(CliSecretsTest)
#include "tst_clisecrets.moc"
