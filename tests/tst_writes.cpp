// What the programs write reaches its file or stream whole, or the program fails: standard
// output on a full disk or a closed pipe, and every file they write (backups, the
// simulator's state, screenshots) on a disk that fills up, a real small tmpfs where one can
// be mounted, and a preloaded stand-in (tests/fulldisk) everywhere.
#include "output/CommittedFile.h"
#include "support/SimProcess.h"

#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every run here is of a healthy program; the limit only stops a test that would hang.
constexpr int HealthyMs = 120000;

enum class Sink { Capture, DiskFull, ClosedPipe, ClosedPipeSignal };

struct Run {
    int exit = -1;      // -1: killed by a signal (see signal), -2: it did not end in time
    int signal = 0;
    QByteArray out;
    QByteArray err;
};

// The program with its standard output on sink; input on its standard input.
Run runProgram(const QString& program, const QStringList& args, Sink sink, const QProcessEnvironment& env,
               const QByteArray& input = QByteArray())
{
    Run r;
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    int inPipe[2] = {-1, -1};
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0 || ::pipe2(inPipe, O_CLOEXEC) != 0)
        return r;
    int outFd = outPipe[1];
    if (sink == Sink::DiskFull)
        outFd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (sink == Sink::ClosedPipe || sink == Sink::ClosedPipeSignal) {
        ::close(outPipe[0]);
        outPipe[0] = -1;
    }
    // A signal ignored here stays ignored in the child; the others get SIGPIPE's default.
    ::signal(SIGPIPE, SIG_IGN);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    if (sink != Sink::ClosedPipe)
        sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);

    QList<QByteArray> argBytes{QFile::encodeName(program)};
    for (const QString& a : args)
        argBytes << a.toLocal8Bit();
    QList<QByteArray> envBytes;
    for (const QString& e : env.toStringList())
        envBytes << e.toLocal8Bit();
    QVector<char*> argv;
    QVector<char*> envp;
    for (QByteArray& a : argBytes)
        argv << a.data();
    for (QByteArray& e : envBytes)
        envp << e.data();
    argv << nullptr;
    envp << nullptr;
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv.at(0), &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(inPipe[0]);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (outFd != outPipe[1])
        ::close(outFd);
    if (spawned != 0) {
        ::close(inPipe[1]);
        ::close(errPipe[0]);
        if (outPipe[0] >= 0)
            ::close(outPipe[0]);
        return r;
    }
    if (!input.isEmpty() && ::write(inPipe[1], input.constData(), size_t(input.size())) != input.size())
        qWarning("the program's input was not all written");
    ::close(inPipe[1]);

    struct Stream {
        int fd;
        QByteArray* into;
    };
    QVector<Stream> streams{{errPipe[0], &r.err}};
    if (outPipe[0] >= 0)
        streams.append({outPipe[0], &r.out});
    QElapsedTimer clock;
    clock.start();
    while (!streams.isEmpty() && clock.elapsed() < HealthyMs) {
        QVector<pollfd> fds;
        for (const Stream& st : streams)
            fds.append({st.fd, POLLIN, 0});
        if (::poll(fds.data(), nfds_t(fds.size()), 200) <= 0)
            continue;
        for (int i = fds.size() - 1; i >= 0; --i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[65536];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                streams[i].into->append(buffer, int(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                streams.remove(i);
            }
        }
    }
    int status = 0;
    if (!streams.isEmpty()) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        for (const Stream& st : streams)
            ::close(st.fd);
        r.exit = -2;
        return r;
    }
    if (::waitpid(pid, &status, 0) != pid)
        return r;
    if (WIFEXITED(status))
        r.exit = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        r.signal = WTERMSIG(status);
    return r;
}

QString binary(const char* name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
}

// The test's environment, for the programs' output to be judged by: no display needed.
QProcessEnvironment plainEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("ORV_FULL_PATH"));
    return env;
}

// The files under prefix (a directory and its slash) sit on a disk that takes room more
// bytes, in all; with syncFails syncing them fails as a disk that lost them.
QProcessEnvironment fullDisk(const QString& prefix, qint64 room, bool syncFails)
{
    QProcessEnvironment env = plainEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(ORV_FULLDISK_LIBRARY));
    env.insert(QStringLiteral("ORV_FULL_PATH"), prefix);
    env.insert(QStringLiteral("ORV_FULL_ROOM"), QString::number(room));
    if (syncFails)
        env.insert(QStringLiteral("ORV_FULL_SYNC"), QStringLiteral("EIO"));
    // The sanitizer's runtime wants to come first; the stand-in only passes calls on.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), asan + (asan.isEmpty() ? "" : ":") + QStringLiteral("verify_asan_link_order=0"));
    return env;
}

QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The rows of a writer on a disk that fills up: what the disk still takes, whether a sync
// fails, and the reason the program must give.
void fullDiskRows()
{
    QTest::addColumn<qint64>("room");
    QTest::addColumn<bool>("syncFails");
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("no room") << qint64(0) << false << QByteArray("No space left on device");
    QTest::newRow("room for a part") << qint64(1000) << false << QByteArray("No space left on device");
    QTest::newRow("the sync fails") << (qint64(1) << 30) << true << QByteArray("Input/output error");
}

} // namespace

class TestWrites : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    SimProcess m_recorder;
    QString m_profile;
    const QByteArray m_password = QByteArrayLiteral("writes-Pass-1");

    QStringList recorderArgs() const
    {
        return {"--address", "127.0.0.1", "--port", QString::number(m_recorder.port()), "--user", "writer"};
    }
    QProcessEnvironment withPassword(QProcessEnvironment env) const
    {
        env.insert(QStringLiteral("ORV_PASSWORD"), QString::fromLatin1(m_password));
        return env;
    }
    // A fresh empty directory for one row's files.
    QString freshDir(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        QDir(path).removeRecursively();
        return QDir().mkpath(path) ? path : QString();
    }
    // The row's disk (see fullDiskRows): a fresh directory on it, the environment a program
    // writes there with, and the reason it must give.
    struct FullDiskRow {
        QString dir;
        QProcessEnvironment env;
        QByteArray reason;
    };
    FullDiskRow fullDiskRow(const QString& name)
    {
        QFETCH(qint64, room);
        QFETCH(bool, syncFails);
        QFETCH(QByteArray, reason);
        const QString dir = freshDir(name);
        return {dir, fullDisk(dir + QLatin1Char('/'), room, syncFails), reason};
    }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void standardOutputLost_data();
    void standardOutputLost();
    void simulatorNobodyCanFind_data();
    void simulatorNobodyCanFind();
    void backupOnAFullDisk_data();
    void backupOnAFullDisk();
    void backupsOfManyRecordersOnAFullDisk();
    void backupOntoAFullTmpfs();
    void stateFileOnAFullDisk_data();
    void stateFileOnAFullDisk();
    void screenshotOnAFullDisk_data();
    void screenshotOnAFullDisk();
    void screenshotOfAMissingItem_data();
    void screenshotOfAMissingItem();
    void screenshotWaitsForASlowRecorder();
    void committedFileReplacesWhole();
};

void TestWrites::initTestCase()
{
    QVERIFY(m_dir.isValid());
    for (const char* program : {"orvconfig-cli", "orvconfig-host", "orv-recorder-sim"})
        QVERIFY2(QFileInfo(binary(program)).isExecutable(), program);
    QVERIFY(QFileInfo::exists(QStringLiteral(ORV_FULLDISK_LIBRARY)));
    m_profile = m_dir.filePath(QStringLiteral("profile.json"));
    QVERIFY(SimProcess::writeProfile(m_profile, QStringLiteral("local8"), QStringLiteral("writer"), m_password));
    QVERIFY2(m_recorder.start({"--profile", m_profile, "--listen", "127.0.0.1:0"}), m_recorder.errorText().constData());
}

void TestWrites::cleanupTestCase()
{
    m_recorder.stop();
}

void TestWrites::standardOutputLost_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("needsRecorder");
    QTest::addColumn<int>("sink");
    struct Case {
        const char* name;
        const char* program;
        QStringList args;
        QByteArray input;
        int status;
        bool needsRecorder;
    };
    const QList<Case> cases = {
        {"cli help", "orvconfig-cli", {"--help"}, {}, 7, false},
        {"cli version", "orvconfig-cli", {"--version"}, {}, 7, false},
        {"cli export", "orvconfig-cli", {"export", "--out", "-"}, {}, 7, true},
        {"cli show json", "orvconfig-cli", {"show", "--json"}, {}, 7, true},
        {"host help", "orvconfig-host", {"--help"}, {}, 1, false},
        {"host version", "orvconfig-host", {"--version"}, {}, 1, false},
        {"host screenshot", "orvconfig-host", {"--demo", "--screenshot", "-"}, {}, 1, false},
        {"sim help", "orv-recorder-sim", {"--help"}, {}, 1, false},
        {"sim version", "orv-recorder-sim", {"--version"}, {}, 1, false},
        {"sim account", "orv-recorder-sim", {"--make-account", "op", "--role", "operator"}, "Op-Pass-1\n", 1, false},
    };
    const QList<QPair<const char*, Sink>> sinks = {
        {"full disk", Sink::DiskFull}, {"closed pipe", Sink::ClosedPipe}, {"closed pipe, SIGPIPE", Sink::ClosedPipeSignal}};
    for (const Case& c : cases)
        for (const auto& sink : sinks)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(c.name), QLatin1String(sink.first))))
                << QString::fromLatin1(c.program) << c.args << c.input << c.status << c.needsRecorder << int(sink.second);
}

// The program ends with its failure status and says why, once; where SIGPIPE is not ignored,
// the signal may end it first, as it ends any program writing to a pipe nobody reads.
void TestWrites::standardOutputLost()
{
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    QFETCH(bool, needsRecorder);
    QFETCH(int, sink);
    if (needsRecorder)
        args << recorderArgs();
    // A healthy run first: the command itself works and has something to say.
    const Run healthy = runProgram(binary(qPrintable(program)), args, Sink::Capture, withPassword(plainEnvironment()), input);
    QVERIFY2(healthy.exit == 0, healthy.err.constData());
    QVERIFY(!healthy.out.isEmpty());

    const Run r = runProgram(binary(qPrintable(program)), args, Sink(sink), withPassword(plainEnvironment()), input);
    if (Sink(sink) == Sink::ClosedPipeSignal && r.signal == SIGPIPE)
        return;
    QVERIFY2(r.signal == 0, qPrintable(QStringLiteral("signal %1").arg(r.signal)));
    QCOMPARE(r.exit, status);
    const QByteArray said = QFileInfo(program).fileName().toLatin1() + ": cannot write to standard output: " +
                            (Sink(sink) == Sink::DiskFull ? "No space left on device" : "Broken pipe");
    QVERIFY2(r.err.contains(said), r.err.constData());
    QCOMPARE(r.err.count("cannot write to standard output"), 1);
}

void TestWrites::simulatorNobodyCanFind_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("one recorder") << QStringList();
    QTest::newRow("a fleet") << QStringList{"--recorders", "2"};
}

// The listening line is how a caller learns the port: without it the simulator does not serve.
void TestWrites::simulatorNobodyCanFind()
{
    QFETCH(QStringList, args);
    const Run r = runProgram(binary("orv-recorder-sim"), QStringList{"--profile", m_profile, "--listen", "127.0.0.1:0"} << args,
                             Sink::DiskFull, plainEnvironment());
    QCOMPARE(r.exit, 1);
    QVERIFY2(r.err.contains("orv-recorder-sim: cannot write to standard output: No space left on device"), r.err.constData());
}

void TestWrites::backupOnAFullDisk_data()
{
    fullDiskRows();
    QTest::newRow("room enough") << (qint64(1) << 30) << false << QByteArray();
    QTest::newRow("room for a part, over an older backup") << qint64(4096) << false << QByteArray("No space left on device");
}

// orvconfig-cli export --out FILE, as the Ansible collection's backup option runs it.
void TestWrites::backupOnAFullDisk()
{
    const FullDiskRow disk = fullDiskRow(QStringLiteral("backup"));
    const QString& dir = disk.dir;
    const QByteArray& reason = disk.reason;
    const bool olderBackup = QByteArray(QTest::currentDataTag()).contains("older backup");
    QVERIFY(!dir.isEmpty());
    const QString file = QDir(dir).filePath(QStringLiteral("recorder.json"));
    const QByteArray older = R"({"format": "orvconfig-settings", "formatVersion": 1, "settings": {}})";
    if (olderBackup) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(older) == older.size());
    }
    const Run r = runProgram(binary("orvconfig-cli"), QStringList{"export", "--out", file} << recorderArgs(), Sink::Capture,
                             withPassword(disk.env));
    if (reason.isEmpty()) {
        QVERIFY2(r.exit == 0, r.err.constData());
        QVERIFY(r.out.contains("exported"));
        QCOMPARE(entries(dir), QStringList{QStringLiteral("recorder.json")});
        const QJsonObject backup = QJsonDocument::fromJson(contents(file)).object();
        QCOMPARE(backup.value(QLatin1String("format")).toString(), QStringLiteral("orvconfig-settings"));
        QVERIFY(backup.value(QLatin1String("settings")).toObject().contains(QLatin1String("encode")));
        return;
    }
    QCOMPARE(r.exit, 2);
    QVERIFY2(r.err.contains(file.toUtf8() + ": cannot write: " + reason), r.err.constData());
    QVERIFY2(!r.out.contains("exported"), r.out.constData());
    // Nothing that looks like a backup, and an older one as it was.
    QCOMPARE(entries(dir), olderBackup ? QStringList{QStringLiteral("recorder.json")} : QStringList());
    if (olderBackup)
        QCOMPARE(contents(file), older);
}

// With --hosts each worker writes its recorder's backup; the run reports the one that failed.
void TestWrites::backupsOfManyRecordersOnAFullDisk()
{
    const QString dir = freshDir(QStringLiteral("backups"));
    QVERIFY(!dir.isEmpty());
    const QString hosts = m_dir.filePath(QStringLiteral("hosts.txt"));
    {
        QFile f(hosts);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("127.0.0.1:%1 writer\n").arg(m_recorder.port()).toUtf8());
    }
    const QString file = QDir(dir).filePath(QStringLiteral("127.0.0.1_%1.json").arg(m_recorder.port()));
    const Run r = runProgram(binary("orvconfig-cli"), {"export", "--hosts", hosts, "--out", dir, "--json"}, Sink::Capture,
                             withPassword(fullDisk(dir + QLatin1Char('/'), 20000, false)));
    QCOMPARE(r.exit, 2);
    const QJsonObject line = QJsonDocument::fromJson(r.out.trimmed()).object();
    QCOMPARE(line.value(QLatin1String("status")).toString(), QStringLiteral("bad-input"));
    QVERIFY2(line.value(QLatin1String("message")).toString().contains(file + QStringLiteral(": cannot write: No space left on device")),
             r.out.constData());
    QCOMPARE(entries(dir), QStringList());
}

// The issue as it was found: a 64 KiB tmpfs and a backup three times that size. Needs a
// mount namespace (root, or user namespaces); skipped where neither is allowed.
void TestWrites::backupOntoAFullTmpfs()
{
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        QSKIP("no unshare(1) here to mount a small tmpfs");
    const QString dir = freshDir(QStringLiteral("tmpfs"));
    QVERIFY(!dir.isEmpty());
    QStringList how{"--mount"};
    if (::geteuid() != 0)
        how << "--map-root-user";
    // Mounted, the command run, what is left listed, all inside the namespace that holds the mount.
    const QString script = QStringLiteral(
        "mount -t tmpfs -o size=64k orv-full \"$0\" || exit 97\n"
        "\"$@\"; status=$?\n"
        "ls -A \"$0\" >&2\n"
        "exit $status\n");
    const Run probe = runProgram(unshare, QStringList(how) << "sh" << "-c" << "mount -t tmpfs -o size=64k orv-full \"$0\"" << dir,
                                 Sink::Capture, plainEnvironment());
    if (probe.exit != 0)
        QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs here: %1").arg(QString::fromLocal8Bit(probe.err.trimmed()))));
    const QString file = QDir(dir).filePath(QStringLiteral("backup.json"));
    const Run r = runProgram(unshare, QStringList(how) << "sh" << "-c" << script << dir << binary("orvconfig-cli") << "export"
                                                       << "--out" << file << recorderArgs(),
                             Sink::Capture, withPassword(plainEnvironment()));
    QCOMPARE(r.exit, 2);
    const QList<QByteArray> said = r.err.trimmed().split('\n');
    // The message, and an empty listing of the tmpfs after it.
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.value(0).contains(file.toUtf8() + ": cannot write: No space left on device"), r.err.constData());
    QVERIFY(!r.out.contains("exported"));
    QCOMPARE(entries(dir), QStringList()); // and nothing beneath, outside the namespace
}

void TestWrites::stateFileOnAFullDisk_data()
{
    fullDiskRows();
}

// A setting the simulator cannot keep in its state file is refused, not reported as stored.
void TestWrites::stateFileOnAFullDisk()
{
    const FullDiskRow disk = fullDiskRow(QStringLiteral("state"));
    QVERIFY(!disk.dir.isEmpty());
    const QString state = QDir(disk.dir).filePath(QStringLiteral("state.json"));
    SimProcess sim;
    QVERIFY2(sim.start({"--profile", m_profile, "--listen", "127.0.0.1:0", "--state", state}, disk.env),
             sim.errorText().constData());
    const QString document = m_dir.filePath(QStringLiteral("change.json"));
    const QByteArray change = R"({"format": "orvconfig-settings", "formatVersion": 1, "settings": )"
                              R"({"encode": {"channels": {"1": {"main": {"bitRate": 1000}}}}}})";
    {
        QFile f(document);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(change) == change.size());
    }
    const Run r = runProgram(binary("orvconfig-cli"),
                             {"apply", document, "--address", "127.0.0.1", "--port", QString::number(sim.port()), "--user", "writer"},
                             Sink::Capture, withPassword(plainEnvironment()));
    QCOMPARE(r.exit, 5);
    QVERIFY2(r.out.contains("encode: not written"), r.out.constData());
    QCOMPARE(sim.stop(), 0);
    QVERIFY2(sim.errorText().contains(state.toUtf8() + ": cannot write the state file: " + disk.reason),
             sim.errorText().constData());
    QCOMPARE(entries(disk.dir), QStringList());
}

void TestWrites::screenshotOnAFullDisk_data()
{
    fullDiskRows();
}

void TestWrites::screenshotOnAFullDisk()
{
    const FullDiskRow disk = fullDiskRow(QStringLiteral("shots"));
    QVERIFY(!disk.dir.isEmpty());
    const QString shot = QDir(disk.dir).filePath(QStringLiteral("console.png"));
    const Run r = runProgram(binary("orvconfig-host"), {"--demo", "--screenshot", shot}, Sink::Capture, disk.env);
    QCOMPARE(r.exit, 1);
    QVERIFY2(r.err.contains("cannot write " + shot.toUtf8() + ": " + disk.reason), r.err.constData());
    QCOMPARE(entries(disk.dir), QStringList());
}

// Against a recorder slow to answer, the picture is still of the page asked for once it has
// loaded: the same picture as against a quick one, not the console still logging in.
void TestWrites::screenshotWaitsForASlowRecorder()
{
    const QStringList args{"--demo", "--select", "TCP/IP", "--screenshot", "-"};
    const Run quick = runProgram(binary("orvconfig-host"), args, Sink::Capture, plainEnvironment());
    const Run slow = runProgram(binary("orvconfig-host"), QStringList(args) << "--answer-delay" << "1500", Sink::Capture,
                                plainEnvironment());
    QCOMPARE(quick.exit, 0);
    QCOMPARE(slow.exit, 0);
    const QImage expected = QImage::fromData(quick.out, "PNG");
    QVERIFY(!expected.isNull());
    QCOMPARE(QImage::fromData(slow.out, "PNG"), expected);
}

void TestWrites::screenshotOfAMissingItem_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("status");
    QTest::newRow("an item of the tree") << QStringLiteral("TCP/IP") << 0;
    QTest::newRow("no such item") << QStringLiteral("NoSuchItem") << 2;
}

// A picture of another page than the one asked for is no picture: nothing is written.
void TestWrites::screenshotOfAMissingItem()
{
    QFETCH(QString, item);
    QFETCH(int, status);
    const QString dir = freshDir(QStringLiteral("select"));
    QVERIFY(!dir.isEmpty());
    const QString shot = QDir(dir).filePath(QStringLiteral("console.png"));
    const Run toFile = runProgram(binary("orvconfig-host"), {"--demo", "--select", item, "--screenshot", shot}, Sink::Capture,
                                  plainEnvironment());
    QCOMPARE(toFile.exit, status);
    const Run toOutput = runProgram(binary("orvconfig-host"), {"--demo", "--select", item, "--screenshot", "-"}, Sink::Capture,
                                    plainEnvironment());
    QCOMPARE(toOutput.exit, status);
    if (status == 0) {
        QVERIFY(contents(shot).startsWith("\x89PNG"));
        QVERIFY(toOutput.out.startsWith("\x89PNG"));
        return;
    }
    for (const Run& r : {toFile, toOutput})
        QVERIFY2(r.err.contains("orvconfig-host: no tree item \"" + item.toUtf8() + "\""), r.err.constData());
    QCOMPARE(entries(dir), QStringList());
    QCOMPARE(toOutput.out, QByteArray());
}

// In the test's own process: the file holds exactly the new bytes, nothing is left beside it,
// and a file that cannot be made says why.
void TestWrites::committedFileReplacesWhole()
{
    const QString dir = freshDir(QStringLiteral("committed"));
    QVERIFY(!dir.isEmpty());
    const QString path = QDir(dir).filePath(QStringLiteral("f.json"));
    QString why;
    QByteArray big(300000, 'x');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char('a' + i % 26);
    QVERIFY2(CommittedFile::write(path, big, &why), qPrintable(why));
    QCOMPARE(contents(path), big);
    QVERIFY2(CommittedFile::write(path, "short", &why), qPrintable(why));
    QCOMPARE(contents(path), QByteArray("short"));
    QCOMPARE(entries(dir), QStringList{QStringLiteral("f.json")});
    why.clear();
    QVERIFY(!CommittedFile::write(QDir(dir).filePath(QStringLiteral("missing/f.json")), "x", &why));
    QVERIFY2(!why.isEmpty(), "no reason given");
    QCOMPARE(entries(dir), QStringList{QStringLiteral("f.json")});
}

QTEST_GUILESS_MAIN(TestWrites)
#include "tst_writes.moc"
