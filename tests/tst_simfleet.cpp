// The simulator serving a fleet from one process: every port its own device (serial number,
// card address), a write on one recorder leaves the others alone, each keeps its own state
// file across a restart, and a thousand recorders fit in one process of bounded size.
#include "kvnetsdk/kvnetsdk.h"
#include "recorder-sim/FleetProfile.h"
#include "records/DeviceBlocks.h"
#include "records/RecordBytes.h"
#include "support/ProcessUsage.h"
#include "support/SimProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonDocument>
#include <QJsonArray>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

#include <memory>
#include <sys/resource.h>
#include <vector>

namespace B = DeviceBlocks;
namespace N = DeviceBlocks::Network;

namespace {

const QByteArray Password = "Quarry-Bell-27";
constexpr int HealthyMs = 60000;

// One recorder of the fleet as the library sees it, logged in for as long as it lives.
struct FleetMember {
    // Above 0 means logged in. The tests and the destructor treat 0 or less as a login that
    // failed.
    int32_t handle = 0;
    QByteArray serial;

    // A failed login neither throws nor stops the test. It shows only in the handle, so check that
    // before relying on the other methods.
    explicit FleetMember(quint16 port)
    {
        QByteArray info(KV_LOGININFO_SIZE, '\0');
        int32_t error = -1;
        handle = LoginDevice("127.0.0.1", port, "keeper", Password.constData(), KV_LOGIN_MODE_NORMAL, 0, info.data(),
                             &error);
        serial = RecordBytes::text(info.constData(), info.size(), KV_LOGININFO_SERIAL_OFFSET, KV_LOGININFO_SERIAL_SIZE);
    }
    // Ends the session, so a member must be destroyed while its simulator still runs. Hold it as a
    // local or through a unique_ptr: a copy would carry the same handle and log it out a second
    // time.
    ~FleetMember()
    {
        if (handle > 0)
            LogoutDevice(handle);
    }
    // The whole block as the recorder returns it, or an empty array if the call fails, so callers
    // can tell a failed read from a block of zeros.
    QByteArray block(int32_t command, int size) const
    {
        QByteArray b(size, '\0');
        return GetDeviceConfig(handle, command, B::AllChannels, b.data(), b.size(), nullptr, HealthyMs) ? b : QByteArray();
    }
    QByteArray firstCardIp() const
    {
        const QByteArray net = block(B::CmdNetwork, B::NetworkSize);
        return RecordBytes::text(net.constData(), net.size(), N::CardsOffset + N::CardIp, N::AddressSize);
    }
    QByteArray firstDns() const
    {
        const QByteArray dns = block(B::CmdDns, B::DnsSize);
        return RecordBytes::text(dns.constData(), dns.size(), B::Dns::First, B::Dns::AddressSize);
    }
    // Reads the block, changes one address and writes it all back, so the other settings keep the
    // values just read. If the read fails it returns false and nothing is written.
    bool setFirstDns(const QByteArray& address) const
    {
        QByteArray dns = block(B::CmdDns, B::DnsSize);
        if (dns.isEmpty())
            return false;
        RecordBytes::setText(dns.data(), dns.size(), B::Dns::First, B::Dns::AddressSize, address);
        return SetDeviceConfig(handle, B::CmdDns, B::AllChannels, dns.constData(), dns.size(), HealthyMs);
    }
};

}

// The tests share one library initialisation and one profile, both set up in initTestCase. Those
// that start a fleet through SimProcess take their arguments from fleetArgs and log in through
// FleetMember. Recorder i, counted from 0, listens on the fleet's first port plus i and has the
// number i + 1 in its serial. The two heavier fleet tests replace the shared state directory with
// one of their own, so their recorders neither read nor add to the files that
// everyPortItsOwnDevice counts.
class TestSimFleet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void deviceNumbering_data();
    void deviceNumbering();
    void everyPortItsOwnDevice();
    void thousandInOneProcess();
    void openFileLimit_data();
    void openFileLimit();
    void recoversFromDescriptorExhaustion();

private:
    QStringList fleetArgs(int count) const;
    // Waits until every recorder of the fleet takes a login again; those that did not.
    static QList<int> notAccepting(quint16 firstPort, int count);

    QTemporaryDir m_dir;
    QString m_profile;
};

void TestSimFleet::initTestCase()
{
    QVERIFY(InitSdk(nullptr, nullptr, 0, 0));
    QVERIFY(QFileInfo(SimProcess::program()).isExecutable());
    m_profile = m_dir.filePath(QStringLiteral("fleet.json"));
    QVERIFY(SimProcess::writeProfile(m_profile, QStringLiteral("local8"), QStringLiteral("keeper"), Password));
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("states")));
}

void TestSimFleet::cleanupTestCase()
{
    CleanupSdk();
}

QStringList TestSimFleet::fleetArgs(int count) const
{
    // Port 0 lets the system choose, so tests must ask the running fleet for its first port. The
    // order matters to callers: they replace the profile at index 1 and the state directory as the
    // last argument.
    return {QStringLiteral("--profile"), m_profile, QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
            QStringLiteral("--recorders"), QString::number(count), QStringLiteral("--state"),
            m_dir.filePath(QStringLiteral("states"))};
}

void TestSimFleet::deviceNumbering_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("mac");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("wantIp");
    QTest::addColumn<QString>("wantMac");
    // Even the first recorder gets a new serial: the profile's KV12345678 becomes KV12340001,
    // while its addresses stay as they are.
    QTest::newRow("first keeps the profile's") << "192.168.1.64" << "255.255.255.0" << "00:1a:7d:3c:52:e1" << 0 << 20
                                               << "KV12340001" << "192.168.1.64" << "00:1a:7d:3c:52:e1";
    QTest::newRow("fifth") << "192.168.1.64" << "255.255.255.0" << "00:1a:7d:3c:52:e1" << 4 << 20 << "KV12340005"
                           << "192.168.1.68" << "00:1a:7d:3c:52:e5";
    // Inside the subnet, past neither the broadcast nor the network address.
    QTest::newRow("wraps in a /24") << "192.168.1.254" << "255.255.255.0" << "00:1a:7d:ff:ff:ff" << 1 << 20
                                    << "KV12340002" << "192.168.1.1" << "00:1a:7d:00:00:00";
    // Both additions carry into the next byte: 20.64 plus 999 is 24.39 (5184 + 999 = 6183 = 24 *
    // 256 + 39), and 52:e2 plus 999 is 56:c9.
    QTest::newRow("a /16 holds a thousand") << "10.10.20.64" << "255.255.0.0" << "00:1a:7d:3c:52:e2" << 999 << 1000
                                            << "KV12341000" << "10.10.24.39" << "00:1a:7d:3c:56:c9";
    // Number 10000 takes five digits of the serial instead of four, so its length stays the same.
    // A card address that cannot be parsed is passed through unchanged.
    QTest::newRow("five digits") << "10.0.0.1" << "255.0.0.0" << "bad mac" << 9999 << 10000 << "KV12310000"
                                 << "10.0.39.16" << "bad mac";
    // This mask leaves only two addresses, so the IP address is not moved at all, while the card
    // address still counts up by 7.
    QTest::newRow("a /31 stays") << "10.0.0.1" << "255.255.255.254" << "00:00:00:00:00:01" << 7 << 20 << "KV12340008"
                                 << "10.0.0.1" << "00:00:00:00:00:08";
}

void TestSimFleet::deviceNumbering()
{
    QFETCH(QString, ip);
    QFETCH(QString, mask);
    QFETCH(QString, mac);
    QFETCH(int, index);
    QFETCH(int, count);
    QFETCH(QString, serial);
    QFETCH(QString, wantIp);
    QFETCH(QString, wantMac);
    // The same card goes into the card list and the manual address set, because the numbering has
    // to move both to the same IP address.
    const QJsonObject card{{"ip", ip}, {"mask", mask}, {"mac", mac}};
    const QJsonObject profile{{"identity", QJsonObject{{"serial", "KV12345678"}}},
                              {"network", QJsonObject{{"cards", QJsonArray{card}},
                                                      {"addressSets", QJsonArray{QJsonObject{{"manual", card}}}}}}};
    const QJsonObject device = sim::FleetProfile::device(profile, index, count);
    QCOMPARE(device.value("identity").toObject().value("serial").toString(), serial);
    const QJsonObject network = device.value("network").toObject();
    const QJsonObject first = network.value("cards").toArray().at(0).toObject();
    QCOMPARE(first.value("ip").toString(), wantIp);
    QCOMPARE(first.value("mac").toString(), wantMac);
    QCOMPARE(network.value("addressSets").toArray().at(0).toObject().value("manual").toObject().value("ip").toString(), wantIp);
}

void TestSimFleet::everyPortItsOwnDevice()
{
    constexpr int Count = 20;
    constexpr int Written = 3, Neighbour = 4; // indexes from 0
    const QByteArray written = "192.0.2.53";
    QByteArray neighbourDns;
    {
        // The inner scope ends this simulator before its state files are counted and before a
        // second one starts on the same directory.
        SimProcess fleet;
        QVERIFY2(fleet.start(fleetArgs(Count)), fleet.errorText().constData());
        QVERIFY2(fleet.output().contains(QByteArray::number(Count) + " recorders"), fleet.output().constData());
        // Duplicates collapse in a set, so a size equal to the number of recorders proves that all
        // the values differ.
        QSet<QByteArray> serials, addresses;
        for (int i = 0; i < Count; ++i) {
            const FleetMember r(quint16(fleet.port() + i));
            QVERIFY2(r.handle > 0, qPrintable(QStringLiteral("recorder %1").arg(i + 1)));
            // Numbered from 1, in the serial's last digits.
            QVERIFY2(r.serial.endsWith(QByteArray::number(i + 1).rightJustified(4, '0')), r.serial.constData());
            serials << r.serial;
            addresses << r.firstCardIp();
        }
        QCOMPARE(serials.size(), Count);
        QCOMPARE(addresses.size(), Count);
        // A single failed read would add one empty address, which still counts as distinct, so the
        // size check alone would miss it.
        QVERIFY(!addresses.contains(QByteArray()));

        const FleetMember one(quint16(fleet.port() + Written));
        const FleetMember other(quint16(fleet.port() + Neighbour));
        neighbourDns = other.firstDns();
        // The neighbour must start with a different address, or finding it unchanged later would
        // not show that the write stayed on one recorder.
        QVERIFY(!neighbourDns.isEmpty() && neighbourDns != written);
        QVERIFY(one.setFirstDns(written));
        QCOMPARE(one.firstDns(), written);
        QCOMPARE(other.firstDns(), neighbourDns);
    }   // logged out before the fleet stops
    // One state file per recorder, named by its number.
    const QDir states(m_dir.filePath(QStringLiteral("states")));
    QCOMPARE(int(states.entryList({QStringLiteral("recorder-*.json")}, QDir::Files).size()), Count);

    SimProcess again;
    // The same arguments lead to the same state directory, but the system chooses the ports
    // afresh, so the logins below use the new process's port.
    QVERIFY2(again.start(fleetArgs(Count)), again.errorText().constData());
    const FleetMember one(quint16(again.port() + Written));
    const FleetMember other(quint16(again.port() + Neighbour));
    QVERIFY(one.handle > 0 && other.handle > 0);
    QCOMPARE(one.firstDns(), written);
    QCOMPARE(other.firstDns(), neighbourDns);
    QVERIFY(one.serial.endsWith("0004") && other.serial.endsWith("0005"));
}

void TestSimFleet::thousandInOneProcess()
{
    constexpr int Count = 1000;
    QTemporaryDir states;
    QStringList args = fleetArgs(Count);
    args.last() = states.path();
    SimProcess fleet;
    QVERIFY2(fleet.start(args), fleet.errorText().constData());
    // A listening socket each, a few of the process's own; threads by cores, not recorders.
    const int fds = ProcessUsage::openDescriptors(fleet.pid());
    const qint64 rssKiB = ProcessUsage::residentKiB(fleet.pid());
    // Linux keeps one directory per thread under the process's task directory, so counting them
    // counts the threads.
    const int threads = int(QDir(QStringLiteral("/proc/%1/task").arg(fleet.pid())).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
    qInfo("%d recorders: %d descriptors, %d threads, VmRSS %lld KiB (%lld KiB a recorder)", Count, fds, threads, rssKiB,
          rssKiB / Count);
    // With 8 threads, for example, 1000 to 1032 descriptors pass: one listening socket for each
    // recorder, 16 for the process and 2 for each thread.
    QVERIFY2(fds >= Count && fds <= Count + 16 + 2 * threads, qPrintable(QString::number(fds)));
    QVERIFY2(threads <= QThread::idealThreadCount() + 8, qPrintable(QString::number(threads)));
    QVERIFY2(rssKiB / Count <= 256, qPrintable(QString::number(rssKiB)));
    const FleetMember last(quint16(fleet.port() + Count - 1));
    QVERIFY(last.handle > 0);
    QVERIFY2(last.serial.endsWith("1000"), last.serial.constData());
    QVERIFY(!last.firstCardIp().isEmpty());
}

void TestSimFleet::openFileLimit_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("fits");
    // A soft limit of 128 and a hard one of 256.
    QTest::newRow("raised to the hard limit") << 150 << true;
    QTest::newRow("beyond the hard limit") << 1000 << false;
}

void TestSimFleet::openFileLimit()
{
    QFETCH(int, count);
    QFETCH(bool, fits);
    QProcess p;
    // The soft limit is lowered first because a hard limit may not go below it. With exec the
    // simulator replaces the shell and inherits both limits, so the state, exit code and terminate
    // signal below are the simulator's own.
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("ulimit -Sn 128 && ulimit -Hn 256 && exec \"$0\" \"$@\""),
                                        SimProcess::program(), QStringLiteral("--profile"), QStringLiteral("local8"),
                                        QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                                        QStringLiteral("--recorders"), QString::number(count)});
    QVERIFY(p.waitForStarted(HealthyMs));
    if (fits) {
        QByteArray out;
        // Each read drains the pipe, so the output is gathered in case the word arrives in pieces.
        // The wait also ends when the process exits, and the next check tells the two apart.
        QTRY_VERIFY_WITH_TIMEOUT((out += p.readAllStandardOutput()).contains("listening") || p.state() == QProcess::NotRunning,
                                 HealthyMs);
        QVERIFY2(p.state() == QProcess::Running, p.readAllStandardError().constData());
        p.terminate();
        QVERIFY(p.waitForFinished(HealthyMs));
        QCOMPARE(p.exitCode(), 0);
        return;
    }
    QVERIFY(p.waitForFinished(HealthyMs));
    QCOMPARE(p.exitCode(), 1);
    const QByteArray err = p.readAllStandardError();
    // The refusal has to name both the number of recorders asked for and the limit that stands in
    // the way.
    QVERIFY2(err.contains("1000 recorders need at least") && err.contains("only 256"), err.constData());
    QVERIFY(!p.readAllStandardOutput().contains("listening"));
}

// Each round tries the recorders still on the list and drops those that take a login. Every trial
// member is destroyed at once, so the probing itself holds no sessions. An empty result means that
// all of them accepted.
QList<int> TestSimFleet::notAccepting(quint16 firstPort, int count)
{
    QList<int> left;
    for (int i = 0; i < count; ++i)
        left << i;
    QDeadlineTimer deadline(HealthyMs);
    while (!left.isEmpty() && !deadline.hasExpired()) {
        for (auto it = left.begin(); it != left.end();)
            it = FleetMember(quint16(firstPort + *it)).handle > 0 ? left.erase(it) : it + 1;
        if (!left.isEmpty())
            QTest::qWait(200);
    }
    return left;
}

// The process is filled twice, first with connections that never log in, then with real sessions.
// Each time it must stay below its limit without spinning, and once the load is gone every
// recorder must accept again.
void TestSimFleet::recoversFromDescriptorExhaustion()
{
    // 20 recorders in a process that may open 200 files: the 48 pre-login places each has on
    // its own would be 960 descriptors.
    constexpr int Count = 20, OpenFiles = 200, HeldEach = 48, Sources = 6;
    rlimit own{};
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &own) == 0);
    own.rlim_cur = own.rlim_max; // the crowd's sockets are this process's
    ::setrlimit(RLIMIT_NOFILE, &own);
    // Read again because raising the limit may have failed. The crowd needs 20 * 48 + 512 = 1472
    // files here, and the test is skipped if fewer are allowed.
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &own) == 0);
    if (own.rlim_cur != RLIM_INFINITY && own.rlim_cur < rlim_t(Count * HeldEach + 512))
        QSKIP("this process may not open enough files for the crowd");
    if (!QTcpSocket().bind(QHostAddress(QStringLiteral("127.0.%1.1").arg(Sources)), 0))
        QSKIP("no 127.0.x.1 addresses on this machine");
    QTemporaryDir states;
    QStringList args = fleetArgs(Count);
    args.last() = states.path();
    // Sessions without a per-account limit, so that they can take every descriptor.
    QFile profile(m_profile);
    QVERIFY(profile.open(QIODevice::ReadOnly));
    QJsonObject json = QJsonDocument::fromJson(profile.readAll()).object();
    QJsonObject login = json.value(QStringLiteral("login")).toObject();
    login.insert(QStringLiteral("maxSessions"), 0);
    json.insert(QStringLiteral("login"), login);
    QFile many(states.filePath(QStringLiteral("many-sessions.json")));
    // The file object stays open until the test ends, so without the flush the simulator could
    // read an incomplete profile.
    QVERIFY(many.open(QIODevice::WriteOnly) && many.write(QJsonDocument(json).toJson()) > 0 && many.flush());
    args[1] = many.fileName();
    SimProcess fleet;
    fleet.setOpenFileLimit(OpenFiles);
    QVERIFY2(fleet.start(args), fleet.errorText().constData());
    QVERIFY2(notAccepting(fleet.port(), Count).isEmpty(), "a recorder did not accept at start");

    // Processor time the simulator uses during two seconds in which the test asks nothing of it. A
    // loop that kept retrying a failing accept would use nearly all of that time; the checks allow
    // less than half of one core.
    const auto idleCpuMs = [&fleet] {
        const qint64 before = ProcessUsage::cpuMs(fleet.pid());
        QTest::qWait(2000);
        return ProcessUsage::cpuMs(fleet.pid()) - before;
    };
    // Connections that never log in, from a few addresses, as many as every recorder takes.
    {
        std::vector<std::unique_ptr<QTcpSocket>> crowd;
        for (int i = 0; i < Count; ++i)
            for (int k = 0; k < HeldEach; ++k) {
                crowd.push_back(std::make_unique<QTcpSocket>());
                QTcpSocket& s = *crowd.back();
                QVERIFY(s.bind(QHostAddress(QStringLiteral("127.0.%1.1").arg(1 + k % Sources)), 0));
                s.connectToHost(QHostAddress::LocalHost, quint16(fleet.port() + i));
            }
        // Waits until every attempt is decided, whether it connected or was refused. Not all of
        // them need to succeed.
        QTRY_VERIFY_WITH_TIMEOUT(std::none_of(crowd.begin(), crowd.end(), [](const std::unique_ptr<QTcpSocket>& s) {
                                     return s->state() == QAbstractSocket::ConnectingState
                                         || s->state() == QAbstractSocket::HostLookupState;
                                 }),
                                 HealthyMs);
        const int fds = ProcessUsage::openDescriptors(fleet.pid());
        const qint64 cpu = idleCpuMs();
        qInfo("crowd of %d held: simulator at %d descriptors, %lld ms of processor time in 2 s", int(crowd.size()), fds,
              cpu);
        QVERIFY2(fds < OpenFiles, qPrintable(QString::number(fds)));
        QVERIFY2(cpu >= 0 && cpu < 1000, qPrintable(QString::number(cpu)));
        // The owner, who logged in before, still gets in meanwhile.
        QVERIFY(FleetMember(quint16(fleet.port())).handle > 0);
    }
    QList<int> left = notAccepting(fleet.port(), Count);
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("%1 recorders never accepted again").arg(left.size())));

    // Logged-in sessions until the process has no place left, then one more waiting.
    {
        std::vector<std::unique_ptr<FleetMember>> sessions;
        // The sessions go round the recorders in turn. Each holds a descriptor in the simulator,
        // so a process limited to 200 must refuse one before the loop runs out.
        for (int n = 0; n < OpenFiles; ++n) {
            sessions.push_back(std::make_unique<FleetMember>(quint16(fleet.port() + n % Count)));
            if (sessions.back()->handle <= 0)
                break;
        }
        const int fds = ProcessUsage::openDescriptors(fleet.pid());
        // The last entry is the refused login. More than 20 entries therefore means that at least
        // 20 logins succeeded, one on every recorder.
        QVERIFY2(sessions.back()->handle <= 0 && int(sessions.size()) > Count,
                 qPrintable(QStringLiteral("%1 sessions").arg(sessions.size())));
        QVERIFY2(fds < OpenFiles, qPrintable(QString::number(fds)));
        QTcpSocket waiting;
        // The kernel completes this connection from the listen queue even though the simulator has
        // no descriptor left to accept it. The listening socket therefore stays ready, which is
        // the state in which a careless loop would spin.
        waiting.connectToHost(QHostAddress::LocalHost, fleet.port());
        QVERIFY(waiting.waitForConnected(HealthyMs));
        const qint64 cpu = idleCpuMs();
        qInfo("%d sessions until the process was full, at %d descriptors; %lld ms of processor time in 2 s",
              int(sessions.size()) - 1, fds, cpu);
        QVERIFY2(cpu >= 0 && cpu < 1000, qPrintable(QString::number(cpu)));
    }
    // The sessions were logged out at the end of the block above, so their descriptors are free
    // for new logins.
    left = notAccepting(fleet.port(), Count);
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("%1 recorders never accepted again").arg(left.size())));
    QCOMPARE(fleet.stop(), 0);
}

QTEST_GUILESS_MAIN(TestSimFleet)
#include "tst_simfleet.moc"
