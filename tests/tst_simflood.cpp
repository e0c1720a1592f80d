// The simulator, run as a program, under a login flood spread over many addresses: one
// never-finished login from each of 127.0.0.2-50, each reconnecting the moment it is closed.
// The owner must still get in, every time from an address that logged in before (kept in the
// state file across a restart) and within a few tries from an address never seen, while the
// simulator's descriptors and memory stay bounded. Loopback only.
#include "kvnetsdk/kvnetsdk.h"
#include "kvnetsdk/proto/Frame.h"
#include "kvnetsdk/proto/LoginMessages.h"
#include "recorder-sim/SimLimits.h"
#include "support/HandLogin.h"
#include "support/LoginFlood.h"
#include "support/ProcessUsage.h"
#include "support/SimProcess.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

const QByteArray OwnerPassword = "Harbour-Lantern-61";
constexpr int HealthyMs = 60000;
// Tries a newcomer may need.
constexpr int FewTries = 5;

QString loopback(int last)
{
    return QStringLiteral("127.0.0.%1").arg(last);
}

}

class TestSimFlood : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void ownerGetsInDuringSpreadFlood();

private:
    QStringList simArgs() const;
    // Tracks the simulator's descriptors and memory at their highest.
    void sample(qint64 pid);

    QTemporaryDir m_dir;
    QString m_profile;
    int m_maxFds = 0;
    qint64 m_maxRssKiB = 0;
};

void TestSimFlood::initTestCase()
{
    // The crowd needs the rest of 127.0.0.0/8, which Linux routes to the loopback.
    if (!QTcpSocket().bind(QHostAddress(loopback(50)), 0))
        QSKIP("no 127.0.0.50 on this machine");
    QVERIFY(QFileInfo(SimProcess::program()).isExecutable());
    m_profile = m_dir.filePath(QStringLiteral("owner.json"));
    QVERIFY(SimProcess::writeProfile(m_profile, QStringLiteral("local8"), QStringLiteral("owner"), OwnerPassword));
}

QStringList TestSimFlood::simArgs() const
{
    return {QStringLiteral("--profile"), m_profile, QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
            QStringLiteral("--state"), m_dir.filePath(QStringLiteral("state.json"))};
}

void TestSimFlood::sample(qint64 pid)
{
    m_maxFds = std::max(m_maxFds, ProcessUsage::openDescriptors(pid));
    m_maxRssKiB = std::max(m_maxRssKiB, ProcessUsage::residentKiB(pid));
}

void TestSimFlood::ownerGetsInDuringSpreadFlood()
{
    const QString known = loopback(60);
    {
        // The owner's earlier login, remembered by the device across a restart.
        SimProcess first;
        QVERIFY2(first.start(simArgs()), first.errorText().constData());
        QCOMPARE(HandLogin::run(known, first.port(), KV_LOGIN_MODE_NORMAL, "owner", OwnerPassword), int(KV_LOGIN_OK));
        QCOMPARE(first.stop(), 0);
    }
    QFile state(m_dir.filePath(QStringLiteral("state.json")));
    QVERIFY(state.open(QIODevice::ReadOnly));
    QVERIFY(state.readAll().contains(known.toUtf8()));

    SimProcess sim;
    QVERIFY2(sim.start(simArgs()), sim.errorText().constData());
    const int baseFds = ProcessUsage::openDescriptors(sim.pid());
    const qint64 baseRssKiB = ProcessUsage::residentKiB(sim.pid());
    QVERIFY(baseFds > 0 && baseRssKiB > 0);

    QStringList crowd;
    for (int last = 2; last <= 50; ++last)
        crowd << loopback(last);
    KvProto::LoginMessages::Hello hello;
    hello.mode = KV_LOGIN_MODE_NORMAL;
    hello.user = "owner";
    KvProto::Frame greeting;
    greeting.type = KvProto::MsgHello;
    greeting.requestId = 1;
    greeting.payload = KvProto::LoginMessages::encodeHello(hello);
    LoginFlood flood(crowd, sim.port(), greeting.encode());
    QElapsedTimer floodTime;
    floodTime.start();
    flood.start();
    // More addresses than the pre-login slots: the ones left out are refused and come again.
    const sim::SimLimits limits;
    QVERIFY(crowd.size() > limits.maxPending);
    QTRY_VERIFY_WITH_TIMEOUT(flood.closed() >= 1000, HealthyMs);

    const quint64 closedBefore = flood.closed();
    int knownOk = 0, knownTries = 0;
    for (int i = 0; i < 10; ++i)
        for (const int mode : {KV_LOGIN_MODE_NORMAL, KV_LOGIN_MODE_ADMIN}) {
            ++knownTries;
            const int code = HandLogin::run(known, sim.port(), mode, "owner", OwnerPassword);
            knownOk += code == KV_LOGIN_OK;
            QCOMPARE(code, int(KV_LOGIN_OK));
            sample(sim.pid());
        }
    QStringList newcomerTries;
    const auto newcomer = [&](int last) {
        int tries = 0, code = -1;
        while (code != KV_LOGIN_OK && tries < FewTries) {
            ++tries;
            code = HandLogin::run(loopback(last), sim.port(), KV_LOGIN_MODE_NORMAL, "owner", OwnerPassword);
            sample(sim.pid());
        }
        newcomerTries << QString::number(tries);
        return code == KV_LOGIN_OK;
    };
    for (int last = 70; last <= 72; ++last)
        QVERIFY2(newcomer(last), qPrintable(loopback(last)));
    // Once the crowd's first logins ran out of time, every address of it is one that
    // reconnects after a failed start; newcomers still get in.
    while (floodTime.elapsed() < limits.loginWindowMs + 2000) {
        QTest::qWait(500);
        sample(sim.pid());
    }
    for (int last = 73; last <= 75; ++last)
        QVERIFY2(newcomer(last), qPrintable(loopback(last)));
    QVERIFY(HandLogin::run(known, sim.port(), KV_LOGIN_MODE_ADMIN, "owner", OwnerPassword) == KV_LOGIN_OK);
    // The flood went on all along.
    QVERIFY(flood.closed() > closedBefore + 100);
    qInfo("flood: %llu connections from %d addresses; owner from a known address %d of %d, from new addresses "
          "after %s tries; simulator descriptors %d at most (%d before), VmRSS %lld KiB at most (%lld before)",
          flood.connects(), int(crowd.size()), knownOk, knownTries, qPrintable(newcomerTries.join(QLatin1Char('/'))),
          m_maxFds, baseFds, m_maxRssKiB, baseRssKiB);
    flood.stop();

    // Every connection the simulator holds is one of its bounded slots.
    QVERIFY2(m_maxFds <= baseFds + limits.maxConnections + 8, qPrintable(QString::number(m_maxFds)));
    QVERIFY2(m_maxRssKiB <= baseRssKiB + 64 * 1024, qPrintable(QString::number(m_maxRssKiB)));
    QCOMPARE(sim.stop(), 0);
}

QTEST_GUILESS_MAIN(TestSimFlood)
#include "tst_simflood.moc"
