#include "support/ModelProbe.h"

#include "kvnetsdk/proto/Auth.h"
#include "recorder-sim/DeviceModel.h"
#include "records/RecordBytes.h"

#include <QFile>
#include <QJsonDocument>
#include <QtTest>

#include <map>

using sim::DeviceModel;
using namespace RecordBytes;

// Only the NetAbility, NetConfig and NetWord requests use arg. An unknown request calls nothing
// and returns the default Reply, with code -1 and no data.
ModelProbe::Reply ModelProbe::fetch(DeviceModel& m, int request, int arg)
{
    Reply r;
    switch (request) {
    case DeviceConfig: r.code = m.getConfig(1, -1, &r.data); break;
    case Network: r.code = m.getConfig(2, -1, &r.data); break;
    case LocalEncode: r.code = m.getConfig(3, -1, &r.data); break;
    case RecordPlan: r.code = m.getConfig(5, -1, &r.data); break;
    case Dns: r.code = m.getConfig(28, -1, &r.data); break;
    case Disks: r.code = m.queryState(4, &r.data); break;
    case NetDisks: r.code = m.queryState(10, &r.data); break;
    case DeviceInfo: r.code = m.queryState(15, &r.data); break;
    case EncodeAbility: r.code = m.queryState(17, &r.data); break;
    case ModelText: r.code = m.queryState(20, &r.data); break;
    case ChannelCounts: r.code = m.queryChannelCounts(&r.data); break;
    case DeviceType: r.code = m.queryDeviceType(&r.data); break;
    case ChannelLimits: r.code = m.queryChannelLimits(&r.data); break;
    case AddressSets: r.code = m.queryAddressSets(&r.data); break;
    case NetAbility: r.code = m.netEncodeAbility(arg, &r.data); break;
    case NetConfig: r.code = m.netEncodeConfig(arg, &r.data); break;
    case NetWord: r.code = m.netAbilityWord(arg, &r.data); break;
    // loginInfo() returns its block without a result code, so success is filled in here.
    case LoginInfo: r.code = 0; r.data = m.loginInfo(); break;
    }
    return r;
}

// Reads from the Qt resources. A name that is not compiled in gives an empty array, which
// profileObject() turns into an empty object.
QByteArray ModelProbe::profileBytes(const QString& name)
{
    QFile f(QStringLiteral(":/profiles/%1.json").arg(name));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

QJsonObject ModelProbe::profileObject(const QString& name)
{
    return QJsonDocument::fromJson(profileBytes(name)).object();
}

// A profile that fails to load only logs a warning. The model is returned all the same, so the
// pointer is never null and the failure shows up in the caller's own checks.
std::unique_ptr<DeviceModel> ModelProbe::loadedModel(const QString& name)
{
    auto m = std::make_unique<DeviceModel>();
    QString error;
    if (!m->loadProfileData(profileBytes(name), &error))
        qWarning() << name << error;
    return m;
}

DeviceModel& ModelProbe::sharedModel(const QString& name)
{
    // The models live until the process ends, so a change made through one reference is seen by
    // every later user of that profile.
    static std::map<QString, std::unique_ptr<DeviceModel>> models;
    std::unique_ptr<DeviceModel>& m = models[name];
    if (!m)
        m = loadedModel(name);
    return *m;
}

// Starts from a key instead of a password, so a test can try an arbitrary key. Fresh nonces are
// drawn for each attempt, and the same pair goes into the proof and the login call, as both sides
// must agree on them.
int ModelProbe::attemptWithKey(DeviceModel& m, const QString& user, const QByteArray& key)
{
    const QByteArray serverNonce = KvAuth::randomBytes(KvAuth::NonceSize);
    const QByteArray clientNonce = KvAuth::randomBytes(KvAuth::NonceSize);
    return m.login(user, serverNonce, clientNonce, KvAuth::proof(key, serverNonce, clientNonce, user.toUtf8()));
}

// Builds a 12-byte block with index at offset 4 and op at offset 8; the first four bytes stay
// zero.
QByteArray ModelProbe::diskParam(int index, int op)
{
    QByteArray p(12, '\0');
    setI32(p.data(), p.size(), 4, index);
    setI32(p.data(), p.size(), 8, op);
    return p;
}

void ModelProbe::putText(QByteArray& block, int offset, int len, const QByteArray& t)
{
    setText(block.data(), block.size(), offset, len, t);
}

// TDeviceConfig and TCommand17 both land in the default branch, so a refused write to either is
// checked against the device config block.
ModelProbe::Reply ModelProbe::readTarget(DeviceModel& m, int target)
{
    switch (target) {
    case TNetwork: return fetch(m, Network);
    case TDns: return fetch(m, Dns);
    case TLocal: return fetch(m, LocalEncode);
    case TPlan: return fetch(m, RecordPlan);
    case TNetMain: return fetch(m, NetConfig, 0);
    case TNetSub: return fetch(m, NetConfig, 1);
    default: return fetch(m, DeviceConfig);
    }
}

// The numbers must match those in fetch(), or a write would be compared with a different block.
int ModelProbe::writeTarget(DeviceModel& m, int target, const QByteArray& block)
{
    switch (target) {
    case TNetwork: return m.setConfig(2, -1, block);
    case TDns: return m.setConfig(28, -1, block);
    case TLocal: return m.setConfig(3, -1, block);
    case TPlan: return m.setConfig(5, -1, block);
    case TNetMain: return m.setNetEncodeConfig(0, block);
    case TNetSub: return m.setNetEncodeConfig(1, block);
    case TDeviceConfig: return m.setConfig(1, -1, block);
    default: return m.setConfig(17, -1, block);
    }
}

// Works on its own copy, so the caller's block is untouched. An unrecognised name returns the
// bytes unchanged, which the checks catch by requiring a difference.
QByteArray ModelProbe::mutate(QByteArray b, const QString& change)
{
    // The non-const data() call detaches the copy from the caller's buffer. The pointer and size
    // hold only while the length stays the same, so the branches that resize the block do not use
    // them.
    char* p = b.data();
    const int n = b.size();
    // This comes to 3552 + 4 + 336 + 28 = 3920. A period is seven 32-bit values, 28 bytes, so
    // period 1 starts 28 bytes into its day.
    const int plan = 3 * 1184 + 4 + 2 * 168 + 28;   // channel 3, Tuesday, period 1 (block offsets)
    // The "net" changes mostly address 32-byte entries that start at offset 140: "net sub fps"
    // writes at 140 + 32 + 12 = 184, in the second entry, and "net past count" at 140 + 5 * 32 =
    // 300, the start of the sixth.
    if (change == "ip") putText(b, 32, 16, "192.168.1.99");
    else if (change == "dhcp on") setU8(p, n, 82, 2);
    else if (change == "ip short") putText(b, 32, 16, "192.168.1");
    else if (change == "ip octet") putText(b, 32, 16, "300.1.1.1");
    else if (change == "ip letters") putText(b, 32, 16, "192.168.a.1");
    else if (change == "mask holes") putText(b, 48, 16, "255.0.255.0");
    else if (change == "gateway text") putText(b, 64, 16, "gateway");
    else if (change == "dns") putText(b, 0, 16, "10.0.0.53");
    else if (change == "dns empty") { putText(b, 0, 16, "..."); putText(b, 16, 16, ""); }
    else if (change == "dns bad") putText(b, 16, 16, "1.2.3");
    else if (change == "local") { setU16(p, n, 384 + 42, 4096); setU8(p, n, 384 + 38, 20); setU8(p, n, 384 + 39, 11); }
    else if (change == "local fps") setU8(p, n, 384 + 38, 31);
    else if (change == "local mjpg") setU8(p, n, 384 + 39, 5);
    else if (change == "local res") setU8(p, n, 384 + 40, 9);
    else if (change == "local rc") setU8(p, n, 384 + 108 + 1, 2);
    else if (change == "plan") {
        // The flags come first, then start and end as hour, minute and second: 9:15:00 to
        // 17:45:30. The end hour is the fifth value, at plan + 16, where "plan end 25" writes too.
        const int32_t v[7] = {1, 9, 15, 0, 17, 45, 30};
        for (int i = 0; i < 7; ++i) setI32(p, n, plan + 4 * i, v[i]);
    }
    else if (change == "plan end 25") setI32(p, n, plan + 16, 25);
    else if (change == "plan start -1") setI32(p, n, plan + 4, -1);
    else if (change == "plan end 24:30") { setI32(p, n, plan + 16, 24); setI32(p, n, plan + 20, 30); }
    else if (change == "plan flags") setI32(p, n, plan, 8);
    else if (change == "net size") { setI32(p, n, 140 + 4, 1280); setI32(p, n, 140 + 8, 720); setI32(p, n, 140 + 28, 3072); }
    else if (change == "net sub fps") setI32(p, n, 140 + 32 + 12, 10);
    else if (change == "net locked stream") setI32(p, n, 140 + 32 + 28, 1024);
    else if (change == "net unlock") setI32(p, n, 12 + 4, 0);
    else if (change == "net past count") setI32(p, n, 140 + 5 * 32, 1);
    else if (change == "net codec") setI32(p, n, 140, 9);
    else if (change == "net bitrate") setI32(p, n, 140 + 28, 100000);
    else if (change == "serial") putText(b, 460, 48, "FORGED");
    else if (change == "shorter") b.chop(1);
    else if (change == "longer") b.append('\0');
    return b;
}

// The names and types here must match the QFETCH lines in checkAcceptedWrite().
void ModelProbe::acceptedWriteColumns()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("target");
    QTest::addColumn<QStringList>("changes");
}

void ModelProbe::checkAcceptedWrite()
{
    QFETCH(QString, profile);
    QFETCH(int, target);
    QFETCH(QStringList, changes);
    // A fresh model for each row, because the write is meant to stick and would otherwise leak
    // into the next row.
    auto m = loadedModel(profile);
    const int readOnly[] = {DeviceConfig, DeviceInfo, EncodeAbility, ModelText, ChannelCounts, DeviceType,
                            ChannelLimits, AddressSets, NetAbility};
    // Taken before the write and compared by position afterwards, so both loops must walk readOnly
    // in the same order.
    QList<QByteArray> before;
    for (int r : readOnly)
        before << fetch(*m, r).data;

    const Reply original = readTarget(*m, target);
    QCOMPARE(original.code, 0);
    QByteArray block = original.data;
    // Changes build on one another in list order, and the result is sent as a single write.
    for (const QString& c : changes)
        block = mutate(block, c);
    // Guards against a misspelled change, or one that sets the value already present; either would
    // let the test pass without testing anything.
    QVERIFY(block != original.data);
    QCOMPARE(writeTarget(*m, target, block), 0);
    QCOMPARE(readTarget(*m, target).data, block);

    for (int i = 0; i < int(sizeof(readOnly) / sizeof(readOnly[0])); ++i)
        QCOMPARE(fetch(*m, readOnly[i]).data, before.at(i));
}

// As above, these must match the QFETCH lines in checkRefusedWrite().
void ModelProbe::refusedWriteColumns()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("code");
}

void ModelProbe::checkRefusedWrite()
{
    QFETCH(QString, profile);
    QFETCH(int, target);
    QFETCH(QString, change);
    QFETCH(int, code);
    DeviceModel& m = sharedModel(profile);   // refused writes leave it as it was
    const QByteArray original = readTarget(m, target).data;
    const QByteArray block = mutate(original, change);
    QVERIFY(block != original);
    QCOMPARE(writeTarget(m, target, block), code);
    // Besides proving the refusal had no effect, this protects the rows that follow, which use the
    // same shared model.
    QCOMPARE(readTarget(m, target).data, original);
}
