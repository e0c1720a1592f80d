// orvconfig-cli's command line as a program sees it: --version, "-" for standard input in
// diff, apply and --password-file, errors in input files as JSON with --json, and the
// default number of workers.
#include "cli/RecordSet.h"
#include "client/DeviceClient.h"
#include "recorder-sim/RecorderSim.h"
#include "records/EncodeRecord.h"
#include "support/CliHarness.h"
#include "support/SimSession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <memory>
#include <unistd.h>

namespace {

// Upper bound in milliseconds on each wait for the tool: its start, its end, the appearance of its
// workers. A wait ends as soon as its condition holds, so the long limit costs a passing run
// nothing.
constexpr int HealthyMs = 60000;

// What one run of the tool left behind. An exit of -1 with both outputs empty means the process
// did not start or did not end within HealthyMs, so the checks for exit 0, 1 or 2 fail on it.
struct Run {
    int exit = -1;
    QByteArray out;
    QByteArray err;
    // Parses the whole of standard output as one JSON text. Anything else gives an empty object,
    // whose values read as empty texts, so a check that a key is absent needs another check on the
    // result beside it.
    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

// Sets one field, the main stream's bit rate of channel "1", to 1000. The closing brace must stay
// the last byte: the padding in documentFromStandardInputInPieces() chops off one byte and puts
// the brace back.
const QByteArray Change = R"({"format": "orvconfig-settings", "formatVersion": 1,
    "settings": {"encode": {"channels": {"1": {"main": {"bitRate": 1000}}}}}})";

} // namespace

// Runs the real orvconfig-cli as a child process and judges it by exit code, standard output and
// standard error. Most tests start a simulated recorder with startSim(), run the tool through
// program() or programFed(), and use bitRate() to see what the recorder then holds. recorder() and
// bitRate() use the session without a check, so startSim() has to come first. Tests of the
// version, the help and bad input files run with no session, and cleanup() drops the session after
// each test so that no recorder state carries over.
class CliCommandLineTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Null outside a test that called startSim(). programFed() relies on that: without a session
    // it has no password to hand on.
    std::unique_ptr<SimSession> m_session;

    // The program with args; input on its standard input, or stdinFile as it.
    Run program(const QStringList& args, const QByteArray& input = QByteArray(), bool withPassword = true,
                const QString& stdinFile = QString())
    {
        // One piece means no pause. With the default empty input nothing is written and the
        // channel is closed, so the tool meets the end of its input at once.
        return programFed(args, {input}, withPassword, stdinFile);
    }

    // The same with its standard input written in pieces, 0.3 s apart, as a slow writer does.
    Run programFed(const QStringList& args, const QList<QByteArray>& pieces, bool withPassword = true,
                   const QString& stdinFile = QString())
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A password set in the caller's environment would otherwise reach the tool and let a run
        // succeed that is meant to have none.
        env.remove("ORV_PASSWORD");
        if (withPassword && m_session)
            env.insert("ORV_PASSWORD", QString::fromLatin1(m_session->password()));
        p.setProcessEnvironment(env);
        // QProcess connects the file itself, so the writing and closing below are skipped in this
        // case.
        if (!stdinFile.isEmpty())
            p.setStandardInputFile(stdinFile);
        p.start(QCoreApplication::applicationDirPath() + "/orvconfig-cli", args);
        Run r;
        if (!p.waitForStarted(HealthyMs))
            return r;
        if (stdinFile.isEmpty()) {
            for (int i = 0; i < pieces.size(); ++i) {
                if (i > 0) {
                    // write() only queues the bytes. Without this wait the earlier piece could
                    // still sit in the queue during the sleep and reach the tool together with the
                    // next one, and the slow writer would not be tested.
                    p.waitForBytesWritten(HealthyMs);
                    QThread::msleep(300);
                }
                p.write(pieces.at(i));
            }
            // Gives the tool its end of file once the queued bytes are out. A tool that reads to
            // the end would otherwise wait until HealthyMs runs out.
            p.closeWriteChannel();
        }
        // Also sends what is still queued and collects the output meanwhile, which is why inputs
        // larger than a pipe holds get through. On a timeout the exit stays -1, and the destructor
        // of p kills the process.
        if (!p.waitForFinished(HealthyMs))
            return r;
        r.exit = p.exitCode();
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

    // Connection arguments to append to a command. They leave the password out, since each test
    // chooses whether it comes from the environment or from standard input.
    QStringList recorder() const
    {
        return {"--port", QString::number(m_session->port()), "--user", QString::fromLatin1(m_session->user())};
    }

    void startSim()
    {
        m_session = std::make_unique<SimSession>();
        QString error;
        QVERIFY2(m_session->start("local8", &error), qPrintable(error));
    }

    // Decodes the recorder's present encode record, so that an apply is judged by its effect and
    // not by its own report. Index 0 here is channel "1" of the document.
    int bitRate() const
    {
        const QByteArray e = CliHarness(*m_session).read(PageKind::Encode);
        return EncodeRecord(e.constData(), e.size()).bitRate(0, EncodeRecord::MainStream);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The tool must lie beside the test program. Checked once here, because its absence would
        // otherwise show in each test merely as an exit of -1.
        QVERIFY(QFile::exists(QCoreApplication::applicationDirPath() + "/orvconfig-cli"));
    }
    void cleanup()
    {
        // Qt Test calls this after a failed test too, so the next one still begins without a
        // session.
        m_session.reset();
        CliHarness::releaseAll();
    }

    void version()
    {
        // No recorder runs and no password is set, so the version has to be printed without
        // either.
        for (const QString& flag : {QString("--version"), QString("-v")}) {
            const Run r = program({flag});
            QCOMPARE(r.exit, 0);
            // The project's version as every other program and package says it.
            QCOMPARE(r.out, QByteArray("orvconfig-cli " ORV_VERSION "\n"));
            QVERIFY(r.err.isEmpty());
        }
    }

    // One worker per core the tool may run on unless --jobs says otherwise, never more than
    // 64 nor more than the descriptor limit leaves room for.
    void defaultJobsFollowTheMachine()
    {
        const Run r = program({"--help"});
        QCOMPARE(r.exit, 0);
        cpu_set_t set;
        CPU_ZERO(&set);
        // A child process inherits the affinity mask and the descriptor limit, so the values read
        // here are the ones the tool sees. The mask can hold fewer cores than the machine has.
        QCOMPARE(::sched_getaffinity(0, sizeof set, &set), 0);
        rlimit files {};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &files), 0);
        int expected = qMin(CPU_COUNT(&set), 64);
        // A limit of 256 allows (256 - 32) / 8 = 28 workers; 1024 allows 124, so there the cap of
        // 64 decides. An infinite limit is left out because as a signed number it would be -1 and
        // the result negative.
        if (files.rlim_cur != RLIM_INFINITY)
            expected = qMin<qint64>(expected, (qint64(files.rlim_cur) - 32) / 8);
        // A limit below 40 makes the division give zero or less; one worker remains the least.
        expected = qMax(expected, 1);
        // simplified() turns line breaks and indentation into single spaces, so the phrase is
        // found however the help text is wrapped.
        QVERIFY2(r.out.simplified().contains(QString("(default: one per core, here %1; at most 64)").arg(expected).toUtf8()),
                 r.out.constData());
    }

    void documentFromStandardInput()
    {
        startSim();
        // Read first because the diff line must name the recorder's own value beside the file's
        // 1000.
        const int before = bitRate();
        Run r = program(QStringList{"diff", "-"} + recorder(), Change);
        // Exit 1 means that differences were found; 2, further down, means that the input was
        // refused.
        QCOMPARE(r.exit, 1);
        QVERIFY2(r.out.contains(QString("encode.channels.1.main.bitRate: recorder %1, file 1000\n").arg(before).toUtf8()),
                 r.out.constData());
        r = program(QStringList{"apply", "-", "--json"} + recorder(), Change);
        QVERIFY2(r.exit == 0, r.out + r.err);
        QCOMPARE(r.json().value("status").toString(), QString("ok"));
        QCOMPARE(bitRate(), 1000);
        // A damaged document from standard input is refused as one from a file is.
        r = program(QStringList{"apply", "-"} + recorder(), Change.left(40));
        // The first 40 bytes end inside the key "formatVersion", so the JSON is cut off in the
        // middle of a string.
        QCOMPARE(r.exit, 2);
        QVERIFY2(r.err.startsWith("orvconfig-cli: standard input: not valid JSON"), r.err.constData());
    }

    // A pipe is read to its end, however the document arrives: a real export is larger than
    // one read of a pipe gives, and a writer may pause. Up to 16 MiB, not a byte more.
    void documentFromStandardInputInPieces()
    {
        startSim();
        const int before = bitRate();
        // A byte-order mark first, as some editors write it; padding before the last brace
        // makes it 200 KB, so that any part of it alone is not JSON.
        const auto padded = [](int size) { return Change.chopped(1) + QByteArray(size - Change.size(), ' ') + "}"; };
        // padded() gives exactly the size asked for: the brace taken off is put back after the
        // spaces. With the mark's three bytes this makes 204803.
        const QByteArray document = "\xEF\xBB\xBF" + padded(200 * 1024);
        // The cut at byte 102401 falls in the padding, so the first piece holds the whole setting
        // but lacks the last brace.
        const int half = document.size() / 2;
        Run r = programFed(QStringList{"diff", "-"} + recorder(), {document.left(half), document.mid(half)});
        QVERIFY2(r.exit == 1, r.err.constData());
        QVERIFY2(r.out.contains(QString("encode.channels.1.main.bitRate: recorder %1, file 1000\n").arg(before).toUtf8()),
                 r.out.constData());
        // 16777217 bytes, one above the limit. The text is valid JSON, so its size is the one
        // reason to refuse it.
        const QByteArray tooLarge = padded(16 * 1024 * 1024 + 1);
        r = programFed(QStringList{"diff", "-"} + recorder(), {tooLarge.left(70000), tooLarge.mid(70000)});
        QCOMPARE(r.exit, 2);
        QVERIFY2(r.err.contains("standard input: more than 16777216 bytes"), r.err.constData());
        // The password too, however it is written.
        const QByteArray password = m_session->password();
        // The password is split after three bytes and followed by a second line. The run succeeds
        // if the tool joins the pieces and stops the password at the line break; the environment
        // holds none to fall back on.
        r = programFed(QStringList{"show", "--page", "version", "--password-file", "-"} + recorder(),
                       {password.left(3), password.mid(3) + "\nwhat follows is read and dropped\n"}, false);
        QVERIFY2(r.exit == 0, r.err.constData());
        // The password line is complete in the first piece, yet the run is refused: the limit
        // counts the whole input, not just the line that is used.
        r = programFed(QStringList{"show", "--page", "version", "--password-file", "-"} + recorder(),
                       {password + "\n", QByteArray(16 * 1024 * 1024, 'x')}, false);
        QCOMPARE(r.exit, 2);
        QVERIFY2(r.err.contains("--password-file -: more than 16777216 bytes on standard input"), r.err.constData());
    }

    // The workers of --hosts get the document that came on the parent's standard input.
    void documentFromStandardInputToEveryRecorder()
    {
        startSim();
        const QString hosts = m_dir.filePath("hosts");
        QVERIFY(CliHarness::writeFile(hosts, "127.0.0.1:" + QByteArray::number(m_session->port()) + " " + m_session->user() + "\n"));
        // recorder() is not appended, since the hosts line already gives address, port and user.
        // The password comes through the environment.
        const Run r = program({"apply", "-", "--hosts", hosts, "--json"}, Change);
        QVERIFY2(r.exit == 0, r.out + r.err);
        QCOMPARE(r.json().value("status").toString(), QString("ok"));
        QCOMPARE(bitRate(), 1000);
    }

    // The copy the workers read lives in memory only: nothing in TMPDIR while they run, and
    // nothing after the tool is killed.
    void documentCopyLeavesNothingOnDisk()
    {
        startSim();
        sim::SimFaults slow;
        // Slows the recorder's answers so that the workers are still busy while the test looks at
        // them.
        slow.delayMs = 3000;
        m_session->recorder().setFaults(slow);
        const QString hosts = m_dir.filePath("hosts-slow");
        QVERIFY(CliHarness::writeFile(hosts, "127.0.0.1:" + QByteArray::number(m_session->port()) + " " + m_session->user() + "\n"));
        // A directory of the test's own, empty at the start, so whatever appears in it comes from
        // the tool or its workers.
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        // Started by hand because programFed() returns after the process has ended, while this
        // test has to look at it running.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORV_PASSWORD", QString::fromLatin1(m_session->password()));
        env.insert("TMPDIR", tmp.path());
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationDirPath() + "/orvconfig-cli", {"diff", "-", "--hosts", hosts});
        QVERIFY(p.waitForStarted(HealthyMs));
        p.write(Change);
        p.closeWriteChannel();
        // Linux lists here the process ids of the children that the main thread started, separated
        // by spaces.
        const QString children = QString("/proc/%1/task/%1/children").arg(p.processId());
        const auto workers = [&children] {
            QFile f(children);
            return f.open(QIODevice::ReadOnly) ? f.readAll().simplified() : QByteArray();
        };
        // Before a worker exists an empty directory would prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(!workers().isEmpty(), HealthyMs);
        // The ids must be taken before the parent is killed, as its entry under /proc goes away
        // with it.
        const QByteArray running = workers();
        // Listed while the workers run but checked only after the kills below: a failing check
        // returns from the test at once and would leave them running.
        const QStringList left = QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        ::kill(pid_t(p.processId()), SIGKILL);
        QVERIFY(p.waitForFinished(HealthyMs));
        // SIGKILL on the parent does not reach its children, so each worker is ended here.
        for (const QByteArray& worker : running.split(' '))
            ::kill(pid_t(worker.toLongLong()), SIGKILL);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(' ')));
        // SIGKILL leaves the tool no chance to tidy up, so a file that is removed only on an
        // orderly exit would show in this second listing.
        const QStringList after = QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QVERIFY2(after.isEmpty(), qPrintable(after.join(' ')));
    }

    void passwordFromStandardInput()
    {
        startSim();
        Run r = program(QStringList{"show", "--page", "version", "--password-file", "-"} + recorder(),
                        m_session->password() + "\n", false);
        QVERIFY2(r.exit == 0, r.err.constData());
        // The serial number in the output shows that the recorder was actually read with this
        // password.
        QVERIFY(r.out.contains("device.serial: "));
        r = program(QStringList{"show", "--page", "version", "--password-file", "-"} + recorder(), "", false);
        QCOMPARE(r.exit, 2);
        QVERIFY2(r.err.contains("--password-file -: no password on the first line of standard input"), r.err.constData());
        const QString file = m_dir.filePath("doc.json");
        QVERIFY(CliHarness::writeFile(file, Change));
        // One stream cannot serve as both, so the tool has to refuse the combination instead of
        // taking the document's first line as the password.
        r = program(QStringList{"apply", "-", "--password-file", "-"} + recorder(), Change, false);
        QCOMPARE(r.exit, 2);
        QVERIFY2(r.err.contains("the document and --password-file cannot both come from standard input"), r.err.constData());
    }

    // Typed on a terminal the password would show: a terminal as standard input is refused.
    void passwordNotFromATerminal()
    {
        startSim();
        // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test
        // itself.
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
            QSKIP("no pseudo-terminal on this machine");
        const QString terminal = QString::fromLatin1(::ptsname(master));
        // The master side stays open until the run is over, since the terminal it belongs to
        // cannot be used once it is closed.
        const Run r = program(QStringList{"show", "--page", "version", "--password-file", "-"} + recorder(), QByteArray(), false,
                              terminal);
        ::close(master);
        QCOMPARE(r.exit, 2);
        QVERIFY2(r.err.contains("--password-file -: standard input is a terminal"), r.err.constData());
    }

    // A worker hands the document's warnings on in its one result line (the Ansible modules
    // read nothing else); a parent of workers says them once on standard error, for all.
    void workersHandWarningsOn()
    {
        startSim();
        const QString file = m_dir.filePath("reversed.json");
        QVERIFY(CliHarness::writeFile(file, R"({"format": "orvconfig-settings", "formatVersion": 1,
            "settings": {"recordplan": {"channels": {"2": {"tue": [
                {"types": ["regular"], "start": "22:00:00", "end": "06:00:00"}]}}}}})"));
        // The path counts periods from 0 and the sentence from 1, so tue[0] is "period 1".
        const QString warning = "settings.recordplan.channels.2.tue[0]: channel 2 tue period 1 ends before it starts "
                                "(22:00:00-06:00:00) and is written as it is; to record past midnight, split it into "
                                "22:00:00-24:00:00 on tue and 00:00:00-06:00:00 on wed";
        // As a worker the tool gets the password as a line on standard input, so none is put in
        // the environment. Exit 1 from the dry run says that the recorder differs from the
        // document.
        Run r = program(QStringList{"apply", file, "--dry-run", "--worker"} + recorder(), m_session->password() + "\n", false);
        QVERIFY2(r.exit == 1, r.out + r.err);
        QCOMPARE(r.out.count('\n'), 1);
        QCOMPARE(r.json().value("warnings").toArray(), QJsonArray{warning});
        QVERIFY2(!r.err.contains("warning"), r.err.constData());
        // Without warnings the result has none to hand on.
        const QString plain = m_dir.filePath("plain.json");
        QVERIFY(CliHarness::writeFile(plain, Change));
        r = program(QStringList{"apply", plain, "--dry-run", "--worker"} + recorder(), m_session->password() + "\n", false);
        QVERIFY2(r.exit == 1, r.out + r.err);
        QVERIFY2(!r.json().contains("warnings"), r.out.constData());

        const QString hosts = m_dir.filePath("hosts");
        const QByteArray line = "127.0.0.1:" + QByteArray::number(m_session->port()) + " " + m_session->user() + "\n";
        QVERIFY(CliHarness::writeFile(hosts, line));
        r = program({"apply", file, "--dry-run", "--hosts", hosts, "--json"});
        QVERIFY2(r.exit == 1, r.out + r.err);
        // Compared whole, so a second copy of the warning or any other message fails the test.
        QCOMPARE(r.err, ("orvconfig-cli: warning: " + file + ": " + warning + "\n").toUtf8());
        QCOMPARE(r.out.count('\n'), 1);
        QCOMPARE(r.json().value("status").toString(), QString("differs"));
        // The parent has already given the warning on standard error, so its result must not
        // repeat the worker's list. The status checked above proves that there is a result to look
        // in.
        QVERIFY2(!r.json().contains("warnings"), r.out.constData());
    }

    void inputErrorsAsJson_data()
    {
        // Decides which argument gets the faulty file: the document itself, or --hosts beside a
        // good document.
        QTest::addColumn<QString>("kind");   // document or hosts
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("field");  // empty: none
        QTest::addColumn<QString>("message");
        QTest::newRow("not JSON") << "document" << QByteArray("backup") << "" << "not valid JSON";
        QTest::newRow("not a document") << "document" << QByteArray("{}") << "format" << "format: not a settings document";
        QTest::newRow("key given twice")
            << "document"
            << QByteArray(R"({"format": "orvconfig-settings", "formatVersion": 1, "formatVersion": 1})")
            << "formatVersion" << "formatVersion: given twice";
        QTest::newRow("wrong type") << "document"
                                    << QByteArray(R"({"format": "orvconfig-settings", "formatVersion": 1,
                                       "settings": {"tcpip": {"dns": {"first": 7}}}})")
                                    << "settings.tcpip.dns.first" << "settings.tcpip.dns.first: expected a text";
        // The length is given because the text holds a zero byte, where a plain C string would
        // end. The first line takes 9 bytes and the second 13, together 22.
        QTest::newRow("hosts line") << "hosts" << QByteArray("10.1.1.1\n10.1.1.2 a\0b\n", 22) << ""
                                    << "line 2: holds the control character 0x00";
    }

    void inputErrorsAsJson()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, content);
        QFETCH(QString, field);
        QFETCH(QString, message);
        const QString file = m_dir.filePath("input-" + kind);
        QVERIFY(CliHarness::writeFile(file, content));
        const QString document = m_dir.filePath("good.json");
        QVERIFY(CliHarness::writeFile(document, Change));
        // Nothing listens on port 9: a tool that went on would say so instead.
        const QStringList args = kind == "hosts" ? QStringList{"apply", document, "--hosts", file, "--json", "--port", "9"}
                                                 : QStringList{"apply", file, "--json", "--port", "9"};
        // No session exists in this test, and the run gets no password either: the input file has
        // to be refused before one is needed.
        const Run r = program(args, QByteArray(), false);
        QCOMPARE(r.exit, 2);
        const QJsonObject o = r.json();
        QCOMPARE(o.value("status").toString(), QString("bad-input"));
        QCOMPARE(o.value("exit").toInt(), 2);
        QCOMPARE(o.value("command").toString(), QString("apply"));
        QCOMPARE(o.value("file").toString(), file);
        QCOMPARE(o.value("field").toString(), field);
        // A missing key also reads as an empty text, so the comparison above cannot tell "no
        // field" from an empty one. This check demands that the key itself be absent.
        QCOMPARE(o.contains("field"), !field.isEmpty());
        // Only the beginning is compared, which leaves room for further detail after the message.
        QVERIFY2(o.value("message").toString().startsWith(file + ": " + message), qPrintable(o.value("message").toString()));
        // Standard error says it as before.
        QVERIFY2(r.err.startsWith(("orvconfig-cli: " + file + ": " + message).toUtf8()), r.err.constData());
    }
};

// Creates a QCoreApplication, which applicationDirPath() needs to find the tool, and requires no
// display.
QTEST_GUILESS_MAIN(CliCommandLineTest)
#include "tst_clicommandline.moc"
