// orvconfig-cli --hosts: ten simulated recorders worked on by the program itself, a bounded
// number at a time, one result per recorder in the order of the hosts file.
#include "cli/HostList.h"
#include "cli/HostRunner.h"
#include "recorder-sim/RecorderSim.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <vector>

namespace {

// Several tests pick recorders 2, 3 and 6 by index, so the count must stay above 6. Runs with
// --jobs 10 match it, which leaves no recorder waiting for a free slot.
constexpr int Recorders = 10;
const char* const User = "fleet";

// What one run of the program left behind. exit stays -1 when the program did not finish, which
// equals no exit code the tests expect, so such a run fails its first comparison.
struct Run {
    int exit = -1;
    QStringList lines;
    QString err;
};

} // namespace

// The simulators are started once and shared by all tests, so a test that gives one a fault takes
// it back before its first check: a failing check leaves the test function at once. Recorder i of
// m_sims is the i-th host of the hosts file, and the tests expect its result in output line i,
// whichever worker ends first.
class CliHostsTest : public QObject
{
    Q_OBJECT

private:
    std::vector<std::unique_ptr<sim::RecorderSim>> m_sims;
    // Made from the clock, in base 36, when the test object is constructed. The simulators'
    // accounts and the program's environment both take it from here, so they agree within a run.
    QByteArray m_password = "fleet-" + QByteArray::number(QDateTime::currentMSecsSinceEpoch(), 36);
    QTemporaryDir m_dir;
    QString m_hosts;

    // Runs the program that lies beside the test binary and blocks until it ends. The password
    // goes through ORV_PASSWORD, not through the arguments, and is set on a copy of the
    // environment, so the test's own stays as it was.
    Run cli(const QStringList& args, const QByteArray& password)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORV_PASSWORD", QString::fromLatin1(password));
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationDirPath() + "/orvconfig-cli", args);
        Run r;
        // False both after two minutes and when the program could not be started. The untouched
        // Run goes back, and the QProcess destructor kills a program that is still running.
        if (!p.waitForFinished(120000))
            return r;
        r.exit = p.exitCode();
        const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        // Splitting an empty string gives one empty line, not none, so empty output is handled
        // apart; badHostsFileIsRefused relies on that. The trim above drops the last newline,
        // which would otherwise count as an eleventh line.
        r.lines = out.isEmpty() ? QStringList() : out.split('\n');
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // The form the program prints a recorder in. The port is asked from the simulator on each
    // call, so a test that stops one keeps its port beforehand.
    QString name(int i) const { return QString("127.0.0.1:%1").arg(m_sims.at(size_t(i))->port()); }

private Q_SLOTS:
    // Runs once before the tests. The hosts file can be written only after the simulators have
    // started, since their ports are not known earlier.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QFile::exists(QCoreApplication::applicationDirPath() + "/orvconfig-cli"));
        QByteArray hosts = "# the fleet\n";
        for (int i = 0; i < Recorders; ++i) {
            auto s = std::make_unique<sim::RecorderSim>();
            QString error;
            // Even indexes get local8 and odd ones hybrid; exportEveryRecorder tells the two apart
            // by model, so its expectation has to follow this choice.
            QVERIFY2(s->model().loadProfile(i % 2 ? "hybrid" : "local8", &error), qPrintable(error));
            s->model().addAccount(User, m_password, sim::AccountRole::Administrator);
            // Port 0 lets the system choose a free one, so ten simulators cannot collide with each
            // other or with other programs. Only after this call does port() give the number for
            // the hosts file.
            QVERIFY2(s->start(QHostAddress::LocalHost, 0, &error), qPrintable(error));
            hosts += "127.0.0.1:" + QByteArray::number(s->port()) + " " + User + "\n";
            m_sims.push_back(std::move(s));
        }
        m_hosts = m_dir.filePath("hosts");
        QFile f(m_hosts);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file is flushed and closed when f goes out of scope at the end of this function,
        // before a test starts a program that reads it.
        f.write(hosts);
    }

    // With three jobs for ten recorders, results can be ready in another order than the file's.
    // Line i must still belong to recorder i, and the file it names must hold that recorder's own
    // model.
    void exportEveryRecorder()
    {
        const QString out = m_dir.filePath("backups");
        QVERIFY(QDir().mkpath(out));
        const Run r = cli({"export", "--hosts", m_hosts, "--out", out, "--jobs", "3"}, m_password);
        QCOMPARE(r.exit, 0);
        QCOMPARE(r.lines.size(), Recorders);
        for (int i = 0; i < Recorders; ++i) {
            const QString file = QString("%1/127.0.0.1_%2.json").arg(out).arg(m_sims.at(size_t(i))->port());
            QCOMPARE(r.lines.at(i), QString("%1 ok exported to %2").arg(name(i), file));
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QJsonObject doc = QJsonDocument::fromJson(f.readAll()).object();
            QCOMPARE(doc.value("device").toObject().value("model").toString(),
                     QString(i % 2 ? "KV_HVR_7608" : "KV_DVR_7216"));
        }
    }

    void applyToEveryRecorder()
    {
        const QString file = m_dir.filePath("dns.json");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"({"format": "orvconfig-settings", "formatVersion": 1,
                    "settings": {"tcpip": {"dns": {"first": "10.0.0.53", "alternate": "10.0.1.53"}}}})");
        // QFile buffers what is written, so the file is closed before another process reads it.
        f.close();
        // With --json each output line is a complete object of its own, so the lines are parsed
        // one by one rather than as one array.
        const Run r = cli({"apply", file, "--hosts", m_hosts, "--json"}, m_password);
        QCOMPARE(r.exit, 0);
        QCOMPARE(r.lines.size(), Recorders);
        for (int i = 0; i < Recorders; ++i) {
            const QJsonObject o = QJsonDocument::fromJson(r.lines.at(i).toUtf8()).object();
            QCOMPARE(o.value("recorder").toString(), name(i));
            QCOMPARE(o.value("status").toString(), QString("ok"));
            QCOMPARE(o.value("pages").toArray().at(0).toObject().value("outcome").toString(), QString("written"));
        }
        // A separate run reads the recorders again, so finding no differences shows that the
        // values were stored and not merely reported as written.
        const Run again = cli({"diff", file, "--hosts", m_hosts, "--jobs", "10"}, m_password);
        QCOMPARE(again.exit, 0);
        for (int i = 0; i < Recorders; ++i)
            QCOMPARE(again.lines.at(i), name(i) + " ok no differences");
    }

    // One recorder gone, one refusing: each is reported on its own line; the others go on.
    void failuresStayWithTheirRecorder()
    {
        sim::SimFaults faults;
        faults.refuseLogin = 5;
        m_sims.at(3)->setFaults(faults);
        // Kept before the stop, because the hosts file names this port: the simulator must come
        // back on the same one, or the later tests could not reach it.
        const quint16 port = m_sims.at(6)->port();
        m_sims.at(6)->stop();
        const Run r = cli({"show", "--page", "version", "--hosts", m_hosts, "--jobs", "4"}, m_password);
        // Both recorders are put right before the results are looked at, so a failed comparison
        // below cannot carry the faults into the next test.
        m_sims.at(3)->setFaults(sim::SimFaults());
        QString error;
        QVERIFY2(m_sims.at(6)->start(QHostAddress::LocalHost, port, &error), qPrintable(error));
        // One recorder refused and one was unreachable, and the run ends with 6. Refusals alone
        // end with 5, as wrongPasswordEverywhere checks.
        QCOMPARE(r.exit, 6);
        QCOMPARE(r.lines.size(), Recorders);
        for (int i = 0; i < Recorders; ++i) {
            if (i == 3)
                QCOMPARE(r.lines.at(i), name(i) + " refused login refused: the account is locked");
            else if (i == 6)
                QCOMPARE(r.lines.at(i), QString("127.0.0.1:%1 unreachable cannot connect").arg(port));
            else
                QVERIFY2(r.lines.at(i).startsWith(name(i) + " ok "), qPrintable(r.lines.at(i)));
        }
    }

    // A recorder that stops answering is ended at its deadline; the others are not held up.
    // One --timeout covers every recorder of a run, so the short deadline is given to the
    // silent recorder alone, and the run with the healthy ones beside it has a generous one.
    void silentRecorderTimesOut()
    {
        sim::SimFaults faults;
        faults.silent = true;
        m_sims.at(2)->setFaults(faults);
        const QString alone = m_dir.filePath("silent-hosts");
        QFile f(alone);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(name(2).toLatin1() + " " + User + "\n");
        f.close();
        const Run quick = cli({"show", "--page", "version", "--hosts", alone, "--timeout", "2"}, m_password);
        // Ten jobs give each recorder its own worker from the start, so the silent one occupies no
        // slot that another waits for.
        const Run fleet = cli({"show", "--page", "version", "--hosts", m_hosts, "--jobs", "10"}, m_password);
        m_sims.at(2)->setFaults(sim::SimFaults());
        QCOMPARE(quick.exit, 6);
        // The line repeats the limit given on the command line, 2 s, and with one host in the file
        // it must be the whole output.
        QCOMPARE(quick.lines, QStringList{name(2) + " unreachable no result within 2 s"});
        // Under the generous deadline the silent recorder's worker gives up on its own.
        QCOMPARE(fleet.exit, 6);
        QCOMPARE(fleet.lines.size(), Recorders);
        for (int i = 0; i < Recorders; ++i)
            QVERIFY2(fleet.lines.at(i).startsWith(name(i) + (i == 2 ? " unreachable " : " ok ")),
                     qPrintable(fleet.lines.at(i)));
    }

    void wrongPasswordEverywhere()
    {
        const Run r = cli({"show", "--hosts", m_hosts}, "not-the-password");
        QCOMPARE(r.exit, 5);
        for (int i = 0; i < Recorders; ++i)
            QCOMPARE(r.lines.at(i), name(i) + " refused login refused: wrong password");
    }

    // Workers that note how many of them run at once: never more than --jobs.
    void workersAreBounded()
    {
        // Holds one file for each worker now running, so the number of files is the number of
        // workers at work.
        const QString running = m_dir.filePath("running");
        QVERIFY(QDir().mkpath(running));
        const QString counts = m_dir.filePath("counts");
        // Each shell adds a file named by its process id, appends the number of files to the
        // counts, stays for 0.2 s so that others overlap with it, and removes its file. Only then
        // does it read the secret from standard input, and it prints a result only if that is
        // s3cret, so the summary "fine" also proves the password arrived.
        const QString script = QString("touch %1/w.$$; ls %1 | wc -l >> %2; sleep 0.2; rm %1/w.$$; "
                                       "read -r secret; [ \"$secret\" = s3cret ] && echo '{\"exit\": 0, \"summary\": \"fine\"}'")
                                   .arg(running, counts);
        HostRunner runner("/bin/sh", [script](const RecorderSession::Target&) { return QStringList{"-c", script}; },
                          "s3cret", 3, 60000);
        QVector<RecorderSession::Target> targets(Recorders);
        for (int i = 0; i < Recorders; ++i)
            targets[i].address = QString("10.0.0.%1").arg(i + 1);   // never contacted: the workers are fakes
        QStringList order;
        QVector<HostRunner::Outcome> outcomes;
        runner.run(targets, [&](const HostRunner::Outcome& o) {
            order << o.target.address;
            outcomes << o;
        });
        QCOMPARE(order.size(), Recorders);
        for (int i = 0; i < Recorders; ++i) {
            QCOMPARE(order.at(i), targets.at(i).address);
            QCOMPARE(outcomes.at(i).exit, 0);
            QCOMPARE(outcomes.at(i).summary, QString("fine"));
        }
        // One number per worker. The piece after the last newline is empty and converts to 0,
        // which cannot raise the maximum; trimming removes the padding some versions of wc add.
        QFile f(counts);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> seen = f.readAll().split('\n');
        int most = 0;
        for (const QByteArray& n : seen)
            most = qMax(most, n.trimmed().toInt());
        // The lower bound matters as well: an empty counts file would give 0 and otherwise pass as
        // a run that kept its limit.
        QVERIFY2(most >= 1 && most <= 3, qPrintable(QString::number(most)));
    }

    // Port 8100 and user ops in the expectations are the defaults hostsFileLines passes to the
    // parser. Errors count lines from 1, with comments and blank lines included.
    void hostsFileLines_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("expected");   // "name user", or the error
        QTest::newRow("defaults") << QByteArray("10.1.1.1\n") << QStringList{"10.1.1.1:8100 ops"};
        QTest::newRow("port and user") << QByteArray("10.1.1.1:9000 admin") << QStringList{"10.1.1.1:9000 admin"};
        QTest::newRow("comments and blanks") << QByteArray("# site A\n\n  10.1.1.2  # lobby\n\t10.1.1.3:1 root\r\n")
                                             << QStringList{"10.1.1.2:8100 ops", "10.1.1.3:1 root"};
        QTest::newRow("IPv6") << QByteArray("[fd00::7]:8001 admin\nfd00::8\n")
                              << QStringList{"[fd00::7]:8001 admin", "[fd00::8]:8100 ops"};
        QTest::newRow("listed twice") << QByteArray("10.1.1.1\n10.1.1.1:8100 admin\n")
                                      << QStringList{"line 2: 10.1.1.1:8100 is listed twice"};
        QTest::newRow("another spelling") << QByteArray("127.0.0.1:9000\n127.1:9000 admin\n")
                                          << QStringList{"line 2: 127.1:9000 is listed twice (line 1 names the same recorder)"};
        QTest::newRow("by name") << QByteArray("localhost:9000\n# then\n127.0.0.1:9000\n")
                                 << QStringList{"line 3: 127.0.0.1:9000 is listed twice (line 1 names the same recorder)"};
        QTest::newRow("mapped into IPv6") << QByteArray("[::ffff:127.0.0.1]:9000\n0x7f.1:9000\n")
                                          << QStringList{"line 2: 0x7f.1:9000 is listed twice (line 1 names the same recorder)"};
        QTest::newRow("IPv6 spellings") << QByteArray("[::1]:9000\n[0:0::1]:9000\n")
                                        << QStringList{"line 2: [0:0::1]:9000 is listed twice (line 1 names the same recorder)"};
        // The port is part of a recorder's identity: one address with two ports makes two
        // recorders, even when the address is spelled differently.
        QTest::newRow("same address, other port") << QByteArray("127.0.0.1:9000\n127.1:9001\n")
                                                  << QStringList{"127.0.0.1:9000 ops", "127.1:9001 ops"};
        // The length is given because the text holds a NUL, at which a QByteArray built from the
        // bare literal would end. It counts 7 bytes, the NUL and 15 more, 23 in all.
        QTest::newRow("NUL in the address") << QByteArray("127.0.0\0.1:45678 admin\n", 23)
                                            << QStringList{"line 1: holds the control character 0x00; nothing was run"};
        QTest::newRow("NUL after the user") << QByteArray("10.1.1.1\n10.1.1.2 admin\0root\n", 29)
                                            << QStringList{"line 2: holds the control character 0x00; nothing was run"};
        QTest::newRow("escape in a comment") << QByteArray("10.1.1.1 # \x1b[2J\n")
                                             << QStringList{"line 1: holds the control character 0x1b; nothing was run"};
        // A CR is accepted just before the newline, as the CRLF row above shows, but not between
        // words.
        QTest::newRow("CR inside a line") << QByteArray("10.1.1.1\radmin\n")
                                          << QStringList{"line 1: holds the control character 0x0d; nothing was run"};
        QTest::newRow("DEL") << QByteArray("10.1.1.1 adm\x7fin\n") << QStringList{"line 1: holds the control character 0x7f; nothing was run"};
        QTest::newRow("not UTF-8") << QByteArray("10.1.1.1 adm\xffin\n") << QStringList{"line 1: not UTF-8 text; nothing was run"};
        QTest::newRow("port out of range") << QByteArray("10.1.1.1:65536\n") << QStringList{"line 1: expected ADDRESS[:PORT] [USER]"};
        QTest::newRow("extra word") << QByteArray("10.1.1.1 admin secret\n") << QStringList{"line 1: expected ADDRESS[:PORT] [USER]"};
        QTest::newRow("empty") << QByteArray("# nobody\n") << QStringList{"no recorder listed"};
    }

    // Targets and the error both end up in one list of strings, so a row can expect either outcome
    // and be compared in the same way.
    void hostsFileLines()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, expected);
        QVector<RecorderSession::Target> targets;
        QString error;
        QStringList got;
        if (HostList::parse(text, 8100, "ops", &targets, &error))
            for (const RecorderSession::Target& t : targets)
                got << t.name() + " " + t.user;
        else
            got << error;
        QCOMPARE(got, expected);
    }

    // The first line is well formed, yet nothing may be printed for it: one bad line refuses the
    // whole file before a recorder is worked on.
    void badHostsFileIsRefused()
    {
        const QString file = m_dir.filePath("bad-hosts");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("127.0.0.1:8000 admin\n127.0.0.1:99999 admin\n");
        f.close();
        const Run r = cli({"show", "--hosts", file}, m_password);
        QCOMPARE(r.exit, 2);
        QVERIFY(r.lines.isEmpty());
        QVERIFY2(r.err.contains(file + ": line 2: expected ADDRESS[:PORT] [USER]"), qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(CliHostsTest)
#include "tst_clihosts.moc"
