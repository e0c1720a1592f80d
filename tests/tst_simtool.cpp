// The simulator's command line as an operator meets it: what it says about a bad profile or
// a state file it could never write, and the account entries it makes.
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// Runs the simulator program as a child process and checks its exit code and what it prints.
// initTestCase() finds the program, and each test then goes through run(), which feeds standard
// input and waits for the end. The program is expected to exit with 1 for a profile or state file
// it cannot use and with 2 for options it refuses; negative codes come from run() itself. The
// tests share one temporary directory, in which nothing may create "nowhere", since two data
// tables rely on its absence.
class TestSimTool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void badProfileNamedOnce();
    void unwritableStateStopsStart_data();
    void unwritableStateStopsStart();
    void makeAccountWithRole_data();
    void makeAccountWithRole();
    void badFleetRefused_data();
    void badFleetRefused();

private:
    // Runs the simulator to its end; its exit code, stderr in *err.
    int run(const QStringList& args, QByteArray* out, QByteArray* err, const QByteArray& input = QByteArray());

    QString m_sim;
    QTemporaryDir m_dir;
};

void TestSimTool::initTestCase()
{
    // The simulator must be built into the same directory as this test. If it is not there, the
    // failed check below stops the whole run, because QTest runs no test after a failed
    // initTestCase().
    m_sim = QCoreApplication::applicationDirPath() + QStringLiteral("/orv-recorder-sim");
    QVERIFY2(QFileInfo(m_sim).isExecutable(), qPrintable(m_sim));
}

// Returns -1 if the program did not start, -2 if it was still running after ten seconds and -3 if
// it crashed. With -1 and -2 the output arguments are left untouched, so callers compare the code
// first.
int TestSimTool::run(const QStringList& args, QByteArray* out, QByteArray* err, const QByteArray& input)
{
    QProcess p;
    p.start(m_sim, args);
    if (!p.waitForStarted(5000))
        return -1;
    p.write(input);
    // Ends the program's standard input once the bytes are written, so a read there meets the end
    // of input and does not wait for more.
    p.closeWriteChannel();
    if (!p.waitForFinished(10000)) {
        p.kill();
        // Waits for the killed process to be gone before the QProcess is destroyed.
        p.waitForFinished(2000);
        return -2; // it went on serving
    }
    *out = p.readAllStandardOutput();
    *err = p.readAllStandardError();
    // After a crash exitCode() means nothing, hence the separate value.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -3;
}

void TestSimTool::badProfileNamedOnce()
{
    const QString path = m_dir.filePath(QStringLiteral("broken.json"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The JSON is well formed up to where it breaks off, so the parser meets its error at the end
    // of the text.
    f.write("{\"profile\": \"x\", \"io\": ");
    f.close();
    QByteArray out, err;
    QCOMPARE(run({"--profile", path, "--listen", "127.0.0.1:0"}, &out, &err), 1);
    // The path must appear, but a second layer must not repeat it in its own message.
    QCOMPARE(err.count(path.toUtf8()), 1);
    QVERIFY2(err.contains("offset"), err.constData());
}

void TestSimTool::unwritableStateStopsStart_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("missing directory") << m_dir.filePath(QStringLiteral("nowhere/state.json"))
                                       << QByteArray("does not exist");
    QTest::newRow("read-only file system") << QStringLiteral("/proc/orv-state.json")
                                           << QByteArray("cannot create files in /proc");
    // Opening a FIFO for reading would wait for a writer.
    const QString fifo = m_dir.filePath(QStringLiteral("fifo-state.json"));
    // mkfifo() fails if the name is already taken.
    QFile::remove(fifo);
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QTest::newRow("a FIFO") << fifo << QByteArray("not a regular file");
}

void TestSimTool::unwritableStateStopsStart()
{
    // Started anyway, the recorder would refuse every write with only a log line.
    QFETCH(QString, state);
    QFETCH(QByteArray, reason);
    QByteArray out, err;
    // Profile and address are good, so only the state path can stop the start. A program that
    // waited on the FIFO would give -2 here, after ten seconds.
    QCOMPARE(run({"--profile", "local8", "--listen", "127.0.0.1:0", "--state", state}, &out, &err), 1);
    QVERIFY(!out.contains("listening"));
    QCOMPARE(err.count(state.toUtf8()), 1);
    QVERIFY2(err.contains(reason), err.constData());
}

void TestSimTool::makeAccountWithRole_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("role");   // empty: refused
    QTest::newRow("default") << QStringList() << QStringLiteral("viewer");
    QTest::newRow("operator") << QStringList{"--role", "operator"} << QStringLiteral("operator");
    QTest::newRow("administrator") << QStringList{"--role", "administrator"} << QStringLiteral("administrator");
    QTest::newRow("--admin") << QStringList{"--admin"} << QStringLiteral("administrator");
    QTest::newRow("unknown role") << QStringList{"--role", "root"} << QString();
}

void TestSimTool::makeAccountWithRole()
{
    QFETCH(QStringList, options);
    QFETCH(QString, role);
    QByteArray out, err;
    // The password goes in as a line on standard input and not as an argument.
    const int code = run(QStringList{"--make-account", "keeper"} + options, &out, &err, "Tidewater-88\n");
    if (role.isEmpty()) {
        QCOMPARE(code, 2);
        QVERIFY(err.contains("--role"));
        return;
    }
    QCOMPARE(code, 0);
    // Standard output must hold the JSON entry and nothing else: with other text around it the
    // parse gives an empty object and the checks below fail.
    const QJsonObject entry = QJsonDocument::fromJson(out).object();
    QCOMPARE(entry.value("user").toString(), QStringLiteral("keeper"));
    QCOMPARE(entry.value("role").toString(), role);
    QVERIFY(!out.contains("Tidewater"));
}

void TestSimTool::badFleetRefused_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("reason");
    QFile plain(m_dir.filePath(QStringLiteral("plain-state.json")));
    // Opening for writing creates the file. It stays on disk, empty, when the QFile closes at the
    // end of this function, ready for the rows that name it.
    QVERIFY(plain.open(QIODevice::WriteOnly));
    // The expected text stops before the upper limit, so these rows do not depend on how the limit
    // is printed.
    QTest::newRow("none") << QStringList{"--recorders", "0"} << QByteArray("--recorders wants a count from 1 to");
    QTest::newRow("negative") << QStringList{"--recorders", "-3"} << QByteArray("--recorders wants a count from 1 to");
    QTest::newRow("not a number") << QStringList{"--recorders", "many"} << QByteArray("--recorders wants a count from 1 to");
    QTest::newRow("beyond the most") << QStringList{"--recorders", "10001"} << QByteArray("--recorders wants a count from 1 to");
    // Ten recorders starting at port 65530 need 65530 to 65539, and the last port is 65535.
    QTest::newRow("past the last port") << QStringList{"--recorders", "10", "--listen", "127.0.0.1:65530"}
                                        << QByteArray("ports up to 65539, past 65535");
    // With several recorders --state has to name a directory, not a file as for a single one.
    QTest::newRow("state is a file") << QStringList{"--recorders", "3", "--state", plain.fileName()}
                                     << QByteArray("is not a directory");
    QTest::newRow("state is missing") << QStringList{"--recorders", "3", "--state", m_dir.filePath("nowhere")}
                                      << QByteArray("is not a directory");
}

void TestSimTool::badFleetRefused()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, reason);
    QByteArray out, err;
    // The row's options come last, so the port row gives --listen twice, and its expected text
    // holds only if the later one wins.
    QCOMPARE(run(QStringList{"--profile", "local8", "--listen", "127.0.0.1:0"} + options, &out, &err), 2);
    QVERIFY(!out.contains("listening"));
    QVERIFY2(err.contains(reason), err.constData());
}

// Needs no display, but still creates the application object that applicationDirPath() in
// initTestCase() depends on.
QTEST_GUILESS_MAIN(TestSimTool)
#include "tst_simtool.moc"
