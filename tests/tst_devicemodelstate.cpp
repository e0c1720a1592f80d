// The simulated recorder's state file: what survives a restart, writes it refuses to lose, and
// state files refused at start with the reason.
#include "kvnetsdk/kvnetsdk.h"
#include "recorder-sim/DeviceModel.h"
#include "records/RecordBytes.h"
#include "support/ModelProbe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using sim::DeviceModel;
using namespace RecordBytes;

// Gives a model a state file, writes settings and disk commands, and looks at what the file and
// later models then hold. setStateFile() both reads an existing file and names the place for later
// saves, and it can be called before or after the profile is loaded. A write is accepted only if
// it can be saved, and a file that fails its checks is neither taken over nor overwritten. Each
// test works in a temporary directory that is removed when the test ends.
class TestDeviceModelState : public QObject, public ModelProbe
{
    Q_OBJECT

private slots:
    void stateSurvivesRestart();
    void refusedWriteLeavesStateFile();
    void unwritableStateRefusesWrite();
    void badStateFileRejected();
    void stateFileCheckedAtStart_data();
    void stateFileCheckedAtStart();
    void badStateDisksNamed_data();
    void badStateDisksNamed();
};

void TestDeviceModelState::stateSurvivesRestart()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("hybrid.state.json"));
    QString error;
    QByteArray network, dns, plan, local, netMain, netSub, disks, netDisks;
    {
        auto m = loadedModel(QStringLiteral("hybrid"));
        QVERIFY2(m->setStateFile(path, &error), qPrintable(error));
        // Naming the file does not create it; the first accepted write does, as the check after it
        // shows.
        QVERIFY(!QFile::exists(path));
        // The file holds a format's outcome as soon as the recorder takes it on.
        m->setFormatTime(DeviceModel::MaxFormatMs);
        network = mutate(fetch(*m, Network).data, QStringLiteral("ip"));
        dns = mutate(fetch(*m, Dns).data, QStringLiteral("dns"));
        plan = mutate(fetch(*m, RecordPlan).data, QStringLiteral("plan"));
        local = mutate(fetch(*m, LocalEncode).data, QStringLiteral("local"));
        netMain = mutate(fetch(*m, NetConfig, 0).data, QStringLiteral("net size"));
        netSub = mutate(fetch(*m, NetConfig, 1).data, QStringLiteral("net sub fps"));
        QCOMPARE(m->setConfig(2, -1, network), 0);
        QVERIFY(QFile::exists(path));
        QCOMPARE(m->setConfig(28, -1, dns), 0);
        QCOMPARE(m->setConfig(5, -1, plan), 0);
        QCOMPARE(m->setConfig(3, -1, local), 0);
        QCOMPARE(m->setNetEncodeConfig(0, netMain), 0);
        QCOMPARE(m->setNetEncodeConfig(1, netSub), 0);
        // Taken before the format starts and then edited below into the list expected after the
        // restart.
        disks = fetch(*m, Disks).data;
        QCOMPARE(m->control(2, diskParam(0, 0)), 0);
        QCOMPARE(m->control(103, diskParam(1, 2)), 0);
        QCOMPARE(int(u8(fetch(*m, Disks).data.constData(), 3076, 4 + 8)), 0); // still formatting
        // The model is gone before its format ends, so the outcome cannot be fetched and is built
        // by hand: the total at offset 4 is copied to the free space at 8, and the status at 12 is
        // set to running.
        setU32(disks.data(), disks.size(), 4 + 4, u32(disks.constData(), disks.size(), 4)); // free = total
        setU8(disks.data(), disks.size(), 4 + 8, 1);
        // A mode change is complete at once, so this list can be taken as it stands.
        netDisks = fetch(*m, NetDisks).data;
    }
    // Both orders: state file before and after the profile.
    for (bool stateFirst : {false, true}) {
        // Neither round writes a setting, so both start from the same file.
        DeviceModel m;
        if (stateFirst)
            QVERIFY2(m.setStateFile(path, &error), qPrintable(error));
        QVERIFY2(m.loadProfileData(profileBytes(QStringLiteral("hybrid")), &error), qPrintable(error));
        if (!stateFirst)
            QVERIFY2(m.setStateFile(path, &error), qPrintable(error));
        QCOMPARE(fetch(m, Network).data, network);
        QCOMPARE(fetch(m, Dns).data, dns);
        QCOMPARE(fetch(m, RecordPlan).data, plan);
        QCOMPARE(fetch(m, LocalEncode).data, local);
        QCOMPARE(fetch(m, NetConfig, 0).data, netMain);
        QCOMPARE(fetch(m, NetConfig, 1).data, netSub);
        QCOMPARE(fetch(m, Disks).data, disks);
        QCOMPARE(fetch(m, NetDisks).data, netDisks);
    }
    // Without the state file the recorder starts from its profile.
    auto fresh = loadedModel(QStringLiteral("hybrid"));
    // Without this check the comparisons above could also pass if the changed block were equal to
    // the profile's own.
    QVERIFY(fetch(*fresh, Network).data != network);
}

void TestDeviceModelState::refusedWriteLeavesStateFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("state.json"));
    auto m = loadedModel(QStringLiteral("local8"));
    QString error;
    QVERIFY2(m->setStateFile(path, &error), qPrintable(error));
    // One accepted write first shows that saving to this path works. Otherwise an untouched marker
    // would prove nothing.
    QCOMPARE(m->setConfig(28, -1, mutate(fetch(*m, Dns).data, QStringLiteral("dns"))), 0);
    // Replace the file with a marker: any later write would overwrite it.
    {
        // The inner scope closes the file, so the marker is on disk before the next write is
        // tried.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("marker");
    }
    QCOMPARE(m->setConfig(2, -1, mutate(fetch(*m, Network).data, QStringLiteral("ip short"))), int(KV_ERR_REFUSED));
    QCOMPARE(m->setConfig(5, -1, mutate(fetch(*m, RecordPlan).data, QStringLiteral("longer"))),
             int(KV_ERR_SIZE_MISMATCH));
    // The block is written back just as it was read, so it is refused for its kind and not for its
    // content.
    QCOMPARE(m->setConfig(1, -1, fetch(*m, DeviceConfig).data), int(KV_ERR_REFUSED));
    // The list has no disk 7. Disk commands are saved too, so a refused one must also leave the
    // file alone.
    QCOMPARE(m->control(2, diskParam(7, 0)), int(KV_ERR_REFUSED));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("marker"));
}

void TestDeviceModelState::unwritableStateRefusesWrite()
{
    // A setting the recorder cannot keep is refused rather than lost at the next restart.
    QTemporaryDir dir;
    // The directory has to exist at first, because setStateFile() refuses a path whose directory
    // is missing.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("gone")));
    const QString path = dir.filePath(QStringLiteral("gone/state.json"));
    auto m = loadedModel(QStringLiteral("local8"));
    QString error;
    QVERIFY2(m->setStateFile(path, &error), qPrintable(error));
    // The directory disappears while the recorder runs.
    QVERIFY(QDir(dir.filePath(QStringLiteral("gone"))).removeRecursively());
    const QByteArray dns = fetch(*m, Dns).data;
    const QByteArray disks = fetch(*m, Disks).data;
    QCOMPARE(m->setConfig(28, -1, mutate(dns, QStringLiteral("dns"))), int(KV_ERR_REFUSED));
    // A format is saved when it starts, so it is refused as well when the file cannot be written.
    QCOMPARE(m->control(2, diskParam(0, 0)), int(KV_ERR_REFUSED));
    // The settings in memory stay as they were too, so the model does not show a value that a
    // restart would lose.
    QCOMPARE(fetch(*m, Dns).data, dns);
    QCOMPARE(fetch(*m, Disks).data, disks);
}

void TestDeviceModelState::badStateFileRejected()
{
    QTemporaryDir dir;
    const QString otherProfile = dir.filePath(QStringLiteral("other.json"));
    {
        auto hybrid = loadedModel(QStringLiteral("hybrid"));
        QString error;
        QVERIFY(hybrid->setStateFile(otherProfile, &error));
        // The write creates the file: a valid state, but of another profile than the one that will
        // read it.
        QCOMPARE(hybrid->setConfig(28, -1, mutate(fetch(*hybrid, Dns).data, QStringLiteral("dns"))), 0);
    }
    const QString garbage = dir.filePath(QStringLiteral("garbage.json"));
    {
        QFile f(garbage);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The JSON is well formed and names the right profile, but the four base64 characters give
        // only three bytes, too few for a DNS block.
        f.write("{\"format\": 1, \"profile\": \"local8\", \"dns\": \"AAAA\"}");
    }
    for (const QString& path : {otherProfile, garbage}) {
        auto m = loadedModel(QStringLiteral("local8"));
        const QByteArray dns = fetch(*m, Dns).data;
        QString error;
        QVERIFY(!m->setStateFile(path, &error));
        QVERIFY2(error.startsWith(path + QLatin1String(": ")), qPrintable(error));
        // The path stands in the message once, so no layer on the way up has put it in front a
        // second time.
        QCOMPARE(error.count(path), 1);
        QCOMPARE(fetch(*m, Dns).data, dns);
        // Not adopted: a later write does not overwrite the rejected file.
        const QByteArray fileBefore = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        // With no file adopted there is nothing to save to, and the write is accepted in memory
        // alone.
        QCOMPARE(m->setConfig(28, -1, mutate(dns, QStringLiteral("dns"))), 0);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), fileBefore);
    }
}

void TestDeviceModelState::stateFileCheckedAtStart_data()
{
    QTest::addColumn<QString>("where");   // below the test's directory, or an absolute path
    // A part of the message; the full text starts with the path, which differs from run to run.
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing directory") << QStringLiteral("missing/state.json") << QStringLiteral("does not exist");
    // A path below a plain file gets the same reason as one below a missing directory.
    QTest::newRow("directory is a file") << QStringLiteral("plain/state.json") << QStringLiteral("does not exist");
    QTest::newRow("state is a directory") << QStringLiteral("folder") << QStringLiteral("is a directory");
    // Read-only for root as well.
    QTest::newRow("read-only file system") << QStringLiteral("/proc/orv-state.json")
                                           << QStringLiteral("cannot create files in /proc");
}

void TestDeviceModelState::stateFileCheckedAtStart()
{
    // A state that could never be saved is refused at start, with the file and the reason,
    // instead of refusing every write later.
    QFETCH(QString, where);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    {
        QFile plain(dir.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
    }
    // This folder and the file above are the two entries expected at the end. A file left by the
    // check would make three, even a hidden one.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // An absolute path is used as it is; the others go below the temporary directory.
    const QString path = where.startsWith(QLatin1Char('/')) ? where : dir.filePath(where);
    auto m = loadedModel(QStringLiteral("local8"));
    QString error;
    QVERIFY(!m->setStateFile(path, &error));
    QVERIFY2(error.startsWith(path + QLatin1String(": ")), qPrintable(error));
    QCOMPARE(error.count(path), 1);
    QVERIFY2(error.contains(reason), qPrintable(error));
    // Nothing is left behind by the check.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
}

void TestDeviceModelState::badStateDisksNamed_data()
{
    // Raw text and not a JSON value, because one row has to be cut off in the middle.
    QTest::addColumn<QByteArray>("disks");
    QTest::addColumn<QString>("named");
    QTest::newRow("disks a number") << QByteArray("5") << QStringLiteral("disks: expected an object");
    QTest::newRow("disks a list") << QByteArray("[]") << QStringLiteral("disks: expected an object");
    QTest::newRow("list a number") << QByteArray("{\"first\": 3}") << QStringLiteral("disks.first: expected an array");
    QTest::newRow("entries numbers") << QByteArray("{\"first\": [1, 2]}")
                                     << QStringLiteral("disks.first[0]: expected an object");
    // The first entry is valid, so the message has to count up to the entry at fault, index 1.
    QTest::newRow("second entry text")
        << QByteArray("{\"first\": [{\"totalMB\": 10, \"freeMB\": 5, \"status\": 1, \"mode\": 1}, \"x\"]}")
        << QStringLiteral("disks.first[1]: expected an object");
    // The disk commands set modes 1 to 3, so 9 is refused, and the message names the field as well
    // as the entry.
    QTest::newRow("bad mode")
        << QByteArray("{\"first\": [{\"totalMB\": 10, \"freeMB\": 5, \"status\": 1, \"mode\": 1},"
                      " {\"totalMB\": 10, \"freeMB\": 5, \"status\": 1, \"mode\": 9}]}")
        << QStringLiteral("disks.first[1].mode");
    // The brace that the test adds closes only the disk entry. The list and the objects around it
    // stay open, so parsing fails and gives a position instead of a field.
    QTest::newRow("truncated") << QByteArray("{\"first\": [{\"totalMB\": 1") << QStringLiteral("at offset");
}

void TestDeviceModelState::badStateDisksNamed()
{
    // The whole state is refused, with the field named: nothing of it is taken.
    QFETCH(QByteArray, disks);
    QFETCH(QString, named);
    auto m = loadedModel(QStringLiteral("local8"));
    const QByteArray dns = fetch(*m, Dns).data;
    // The rest of the state is valid, so only the disks can be the reason for refusing it. Its DNS
    // block differs from the model's, so a state taken in part would show in the last check.
    const QByteArray saved = "{\"format\": 1, \"profile\": \"local8\", \"dns\": \""
                             + mutate(dns, QStringLiteral("dns")).toBase64() + "\", \"disks\": " + disks + "}";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("state.json"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(saved);
    }
    QString error;
    QVERIFY(!m->setStateFile(path, &error));
    QVERIFY2(error.contains(named), qPrintable(error));
    QCOMPARE(error.count(path), 1);
    // The DNS block in the file was good and is still not taken: a state is accepted as a whole or
    // not at all.
    QCOMPARE(fetch(*m, Dns).data, dns);
}

QTEST_GUILESS_MAIN(TestDeviceModelState)
#include "tst_devicemodelstate.moc"
