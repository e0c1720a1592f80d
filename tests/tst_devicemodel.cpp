// The simulated recorder's model, called directly: profiles, blocks, logins, writes, disks
// and the state file.
#include "client/RecordBytes.h"
#include "client/kvnetsdk.h"
#include "kvnetsdk/proto/Auth.h"
#include "recorder-sim/DeviceModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <map>
#include <memory>
#include <thread>

using sim::DeviceModel;
using namespace RecordBytes;

namespace {

enum Request {
    DeviceConfig, Network, LocalEncode, RecordPlan, Dns, Disks, NetDisks, DeviceInfo, EncodeAbility, ModelText,
    ChannelCounts, DeviceType, ChannelLimits, AddressSets, NetAbility, NetConfig, NetWord, LoginInfo
};

struct Reply {
    int code = -1;
    QByteArray data;
};

Reply fetch(DeviceModel& m, int request, int arg = 0)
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
    case LoginInfo: r.code = 0; r.data = m.loginInfo(); break;
    }
    return r;
}

QByteArray profileBytes(const QString& name)
{
    QFile f(QStringLiteral(":/profiles/%1.json").arg(name));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

QJsonObject profileObject(const QString& name)
{
    return QJsonDocument::fromJson(profileBytes(name)).object();
}

std::unique_ptr<DeviceModel> loadedModel(const QString& name)
{
    auto m = std::make_unique<DeviceModel>();
    QString error;
    if (!m->loadProfileData(profileBytes(name), &error))
        qWarning() << name << error;
    return m;
}

// One model per profile for the tests that only read.
DeviceModel& sharedModel(const QString& name)
{
    static std::map<QString, std::unique_ptr<DeviceModel>> models;
    std::unique_ptr<DeviceModel>& m = models[name];
    if (!m)
        m = loadedModel(name);
    return *m;
}

// Replaces (or, for an undefined value, removes) the value at a dotted path; numbers index arrays.
QJsonValue withValue(const QJsonValue& node, const QStringList& path, int i, const QJsonValue& value)
{
    if (i == path.size())
        return value;
    bool isIndex = false;
    const int index = path.at(i).toInt(&isIndex);
    if (isIndex && node.isArray()) {
        QJsonArray a = node.toArray();
        if (value.isUndefined() && i == path.size() - 1)
            a.removeAt(index);
        else
            a.replace(index, withValue(a.at(index), path, i + 1, value));
        return a;
    }
    QJsonObject o = node.toObject();
    if (value.isUndefined() && i == path.size() - 1)
        o.remove(path.at(i));
    else
        o.insert(path.at(i), withValue(o.value(path.at(i)), path, i + 1, value));
    return o;
}

QByteArray edited(const QString& profile, const QString& path, const QJsonValue& value)
{
    const QJsonValue root = withValue(profileObject(profile), path.split(QLatin1Char('.')), 0, value);
    return QJsonDocument(root.toObject()).toJson();
}

// A profile account entry with few key iterations, so that the login tables run quickly.
QJsonObject quickEntry(const QString& user, const QByteArray& password)
{
    const QByteArray salt = KvAuth::randomBytes(KvAuth::SaltSize);
    const int iterations = 8;
    return QJsonObject{{"user", user},
                       {"salt", QString::fromLatin1(salt.toHex())},
                       {"iterations", iterations},
                       {"key", QString::fromLatin1(KvAuth::deriveKey(password, salt, iterations).toHex())}};
}

// Deriving is slow at the default iterations, so each key is derived once.
QByteArray keyFor(const QByteArray& password, const QByteArray& salt, int iterations)
{
    static QHash<QByteArray, QByteArray> keys;
    const QByteArray id = password + '\0' + salt + '\0' + QByteArray::number(iterations);
    if (!keys.contains(id))
        keys.insert(id, KvAuth::deriveKey(password, salt, iterations));
    return keys.value(id);
}

// One login round as the library does it, with the password the caller holds.
int attempt(DeviceModel& m, const QString& user, const QByteArray& password)
{
    const sim::AccountChallenge c = m.challenge(user);
    const QByteArray key = keyFor(password, c.salt, c.iterations);
    const QByteArray serverNonce = KvAuth::randomBytes(KvAuth::NonceSize);
    const QByteArray clientNonce = KvAuth::randomBytes(KvAuth::NonceSize);
    return m.login(user, serverNonce, clientNonce, KvAuth::proof(key, serverNonce, clientNonce, user.toUtf8()));
}

int attemptWithKey(DeviceModel& m, const QString& user, const QByteArray& key)
{
    const QByteArray serverNonce = KvAuth::randomBytes(KvAuth::NonceSize);
    const QByteArray clientNonce = KvAuth::randomBytes(KvAuth::NonceSize);
    return m.login(user, serverNonce, clientNonce, KvAuth::proof(key, serverNonce, clientNonce, user.toUtf8()));
}

QByteArray runtimePassword()
{
    return KvAuth::randomBytes(12).toHex();
}

QByteArray diskParam(int index, int op)
{
    QByteArray p(12, '\0');
    setI32(p.data(), p.size(), 4, index);
    setI32(p.data(), p.size(), 8, op);
    return p;
}

void putText(QByteArray& block, int offset, int len, const QByteArray& t)
{
    setText(block.data(), block.size(), offset, len, t);
}

} // namespace

class TestDeviceModel : public QObject
{
    Q_OBJECT

private slots:
    void blockSizes_data();
    void blockSizes();
    void profileValues_data();
    void profileValues();
    void installedProfilesMatchCompiledIn();
    void login_data();
    void login();
    void logoutFreesSession();
    void lockClearsOnReload();
    void addedAccount();
    void unknownUserChallenge();
    void acceptedWrite_data();
    void acceptedWrite();
    void networkWriteKeepsMac();
    void refusedWrite_data();
    void refusedWrite();
    void unknownRequests();
    void diskCommand_data();
    void diskCommand();
    void formattingDiskTakesNoOtherCommand();
    void stateSurvivesRestart();
    void refusedWriteLeavesStateFile();
    void unwritableStateRefusesWrite();
    void badStateFileRejected();
    void stateFileCheckedAtStart_data();
    void stateFileCheckedAtStart();
    void badStateDisksNamed_data();
    void badStateDisksNamed();
    void malformedProfile_data();
    void malformedProfile();
    void concurrentAccess();
};

void TestDeviceModel::blockSizes_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("request");
    QTest::addColumn<int>("arg");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("size");

    struct Row { int request; int arg; int size; };
    const Row common[] = {{DeviceConfig, 0, 592}, {Network, 0, 1928}, {LocalEncode, 0, 12288}, {RecordPlan, 0, 37888},
                          {Dns, 0, 288}, {Disks, 0, 3076}, {DeviceInfo, 0, 1000}, {EncodeAbility, 0, 660},
                          {ModelText, 0, 32}, {ChannelCounts, 0, 16}, {DeviceType, 0, 832}, {LoginInfo, 0, 56}};
    for (const char* p : {"local8", "hybrid", "channel-mode"})
        for (const Row& r : common)
            QTest::addRow("%s/%d", p, r.request) << p << r.request << r.arg << 0 << r.size;

    QTest::newRow("local8/second disks") << "local8" << int(NetDisks) << 0 << 0 << 3076;
    QTest::newRow("local8/address sets") << "local8" << int(AddressSets) << 0 << 0 << 200;
    QTest::newRow("local8/no limits") << "local8" << int(ChannelLimits) << 0 << int(KV_ERR_UNSUPPORTED) << 0;
    QTest::newRow("local8/no net ability") << "local8" << int(NetAbility) << 0 << int(KV_ERR_UNSUPPORTED) << 0;
    QTest::newRow("local8/no net config") << "local8" << int(NetConfig) << 1 << int(KV_ERR_UNSUPPORTED) << 0;
    QTest::newRow("local8/no net word") << "local8" << int(NetWord) << 8 << int(KV_ERR_UNSUPPORTED) << 0;

    QTest::newRow("hybrid/second disks") << "hybrid" << int(NetDisks) << 0 << 0 << 3076;
    QTest::newRow("hybrid/address sets") << "hybrid" << int(AddressSets) << 0 << 0 << 200;
    QTest::newRow("hybrid/no limits") << "hybrid" << int(ChannelLimits) << 0 << int(KV_ERR_UNSUPPORTED) << 0;
    QTest::newRow("hybrid/net ability main") << "hybrid" << int(NetAbility) << 0 << 0 << 20748;
    QTest::newRow("hybrid/net ability sub") << "hybrid" << int(NetAbility) << 1 << 0 << 20748;
    QTest::newRow("hybrid/net config main") << "hybrid" << int(NetConfig) << 0 << 0 << 1164;
    QTest::newRow("hybrid/net config sub") << "hybrid" << int(NetConfig) << 1 << 0 << 1164;
    QTest::newRow("hybrid/bad stream") << "hybrid" << int(NetConfig) << 2 << int(KV_ERR_BAD_ARGUMENT) << 0;
    QTest::newRow("hybrid/net word 4") << "hybrid" << int(NetWord) << 4 << 0 << 32;
    QTest::newRow("hybrid/net word 7") << "hybrid" << int(NetWord) << 7 << 0 << 32;
    QTest::newRow("hybrid/local channel as net") << "hybrid" << int(NetWord) << 3 << int(KV_ERR_BAD_ARGUMENT) << 0;
    QTest::newRow("hybrid/past the net channels") << "hybrid" << int(NetWord) << 8 << int(KV_ERR_BAD_ARGUMENT) << 0;

    QTest::newRow("channel-mode/limits") << "channel-mode" << int(ChannelLimits) << 0 << 0 << 392;
    QTest::newRow("channel-mode/no address sets") << "channel-mode" << int(AddressSets) << 0 << int(KV_ERR_UNSUPPORTED) << 0;
    QTest::newRow("channel-mode/no second disks") << "channel-mode" << int(NetDisks) << 0 << int(KV_ERR_UNSUPPORTED) << 0;
}

void TestDeviceModel::blockSizes()
{
    QFETCH(QString, profile);
    QFETCH(int, request);
    QFETCH(int, arg);
    QFETCH(int, code);
    QFETCH(int, size);
    const Reply r = fetch(sharedModel(profile), request, arg);
    QCOMPARE(r.code, code);
    QCOMPARE(r.data.size(), size);
}

void TestDeviceModel::profileValues_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("request");
    QTest::addColumn<int>("arg");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("expected");

    auto row = [](const char* name, const char* profile, int request, int arg, int offset, const char* type,
                  const QVariant& v) {
        QTest::newRow(name) << QString::fromLatin1(profile) << request << arg << offset << QString::fromLatin1(type) << v;
    };
    const QString serial = QStringLiteral("KV7216HQHI0820230517CCWR412837561");
    row("video inputs", "local8", DeviceConfig, 0, 557, "u8", 8);
    row("audio inputs", "local8", DeviceConfig, 0, 558, "u8", 4);
    row("alarm inputs", "local8", DeviceConfig, 0, 562, "u8", 8);
    row("alarm outputs", "local8", DeviceConfig, 0, 563, "u8", 2);
    row("card count", "local8", DeviceConfig, 0, 564, "u8", 2);
    row("video standard 0", "local8", DeviceConfig, 0, 586, "u8", 0);
    row("serial", "local8", DeviceConfig, 0, 460, "text", serial);
    row("version", "local8", DeviceInfo, 0, 88, "text", QStringLiteral("V3.2.1"));
    row("build date", "local8", DeviceInfo, 0, 216, "u32", (2023 << 16) | (5 << 8) | 17);
    row("login serial", "local8", LoginInfo, 0, 0, "text", serial);
    row("login channels", "local8", LoginInfo, 0, 52, "u8", 8);
    row("card0 ip", "local8", Network, 0, 32, "text", QStringLiteral("192.168.1.64"));
    row("card0 mask", "local8", Network, 0, 48, "text", QStringLiteral("255.255.255.0"));
    row("card0 gateway", "local8", Network, 0, 64, "text", QStringLiteral("192.168.1.1"));
    row("card0 flags", "local8", Network, 0, 82, "u8", 0);
    row("card0 mac", "local8", Network, 0, 84, "text", QStringLiteral("00:1a:7d:3c:52:e1"));
    row("card1 ip", "local8", Network, 0, 124, "text", QStringLiteral("10.10.20.64"));
    row("card1 flags dhcp+keep", "local8", Network, 0, 174, "u8", 6);
    row("card1 mac", "local8", Network, 0, 176, "text", QStringLiteral("00:1a:7d:3c:52:e2"));
    row("dns first", "local8", Dns, 0, 0, "text", QStringLiteral("192.168.1.1"));
    row("dns alternate", "local8", Dns, 0, 16, "text", QStringLiteral("8.8.8.8"));
    row("set0 manual ip", "local8", AddressSets, 0, 8, "text", QStringLiteral("192.168.1.64"));
    row("set0 dhcp ip", "local8", AddressSets, 0, 56, "text", QStringLiteral("192.168.1.107"));
    row("set1 dhcp ip", "local8", AddressSets, 0, 152, "text", QStringLiteral("10.10.31.7"));
    row("set1 dhcp gateway", "local8", AddressSets, 0, 184, "text", QStringLiteral("10.10.0.1"));
    row("type text", "local8", DeviceType, 0, 4, "text", QStringLiteral("KV_DVR_7216HQHI-K1"));
    row("mode text", "local8", DeviceType, 0, 36, "text", QStringLiteral("NORMAL"));
    row("type flags", "local8", DeviceType, 0, 548, "u32", 0);
    row("local count", "local8", ChannelCounts, 0, 4, "i32", 8);
    row("network count", "local8", ChannelCounts, 0, 8, "i32", 0);
    row("model", "local8", ModelText, 0, 0, "text", QStringLiteral("KV_DVR_7216"));
    row("main res mask", "local8", EncodeAbility, 0, 4, "u32",
        qint64(1 << 0 | 1 << 1 | 1 << 3 | 1 << 4 | 1 << 17 | 1 << 18 | 1 << 20));
    row("compression mask", "local8", EncodeAbility, 0, 8, "u32", (1 << 7) | (1 << 11));
    row("stream flags", "local8", EncodeAbility, 0, 12, "u32", 2);
    row("sub mask of D1", "local8", EncodeAbility, 0, 16, "u32", (1 << 3) | (1 << 4));
    row("sub mask of 720p", "local8", EncodeAbility, 0, 16 + 4 * 17, "u32", 1 | (1 << 3) | (1 << 4));
    row("group count", "local8", EncodeAbility, 0, 144, "i32", 2);
    row("group0 capacity", "local8", EncodeAbility, 0, 148, "u32", 50688000);
    row("group0 channels", "local8", EncodeAbility, 0, 152, "u16", 4);
    row("group0 sharing", "local8", EncodeAbility, 0, 154, "u16", 0);
    row("group1 channels", "local8", EncodeAbility, 0, 164, "u16", 4);
    row("fps limit 1080p", "local8", EncodeAbility, 0, 532 + 18, "u8", 15);
    row("limit switch", "local8", EncodeAbility, 0, 564, "u8", 1);
    row("ch0 main on", "local8", LocalEncode, 0, 36, "u8", 1);
    row("ch0 main vbr", "local8", LocalEncode, 0, 37, "u8", 1);
    row("ch0 main fps", "local8", LocalEncode, 0, 38, "u8", 25);
    row("ch0 main h264", "local8", LocalEncode, 0, 39, "u8", 7);
    row("ch0 main D1", "local8", LocalEncode, 0, 40, "u8", 0);
    row("ch0 main quality", "local8", LocalEncode, 0, 41, "u8", 5);
    row("ch0 main bitrate", "local8", LocalEncode, 0, 42, "u16", 2048);
    row("ch0 main audio", "local8", LocalEncode, 0, 44, "u8", 1);
    row("ch0 sub fps", "local8", LocalEncode, 0, 110, "u8", 15);
    row("ch0 sub CIF", "local8", LocalEncode, 0, 112, "u8", 3);
    row("ch0 sub bitrate", "local8", LocalEncode, 0, 114, "u16", 512);
    row("ch2 main h265", "local8", LocalEncode, 0, 2 * 384 + 39, "u8", 11);
    row("ch4 main 720p", "local8", LocalEncode, 0, 4 * 384 + 40, "u8", 17);
    row("ch4 main cbr", "local8", LocalEncode, 0, 4 * 384 + 37, "u8", 0);
    row("ch5 main audio off", "local8", LocalEncode, 0, 5 * 384 + 44, "u8", 0);
    row("ch6 sub off", "local8", LocalEncode, 0, 6 * 384 + 108, "u8", 0);
    row("ch7 sub QCIF", "local8", LocalEncode, 0, 7 * 384 + 112, "u8", 4);
    row("ch8 absent", "local8", LocalEncode, 0, 8 * 384 + 36, "u8", 0);
    row("plan ch0 sun regular", "local8", RecordPlan, 0, 4, "i32", 4);
    row("plan ch0 sun end 24", "local8", RecordPlan, 0, 4 + 16, "i32", 24);
    row("plan ch4 sun motion+alarm", "local8", RecordPlan, 0, 4 * 1184 + 4, "i32", 3);
    row("plan ch4 mon p1 motion", "local8", RecordPlan, 0, 4 * 1184 + 4 + 168 + 28, "i32", 1);
    row("plan ch4 mon p1 start 8", "local8", RecordPlan, 0, 4 * 1184 + 4 + 168 + 28 + 4, "i32", 8);
    row("plan ch4 mon p2 regular+alarm", "local8", RecordPlan, 0, 4 * 1184 + 4 + 168 + 56, "i32", 6);
    row("plan ch8 unused", "local8", RecordPlan, 0, 8 * 1184 + 4, "i32", 0);
    row("disk count", "local8", Disks, 0, 0, "u32", 2);
    row("disk0 total", "local8", Disks, 0, 4, "u32", 1907729);
    row("disk0 free", "local8", Disks, 0, 8, "u32", 523114);
    row("disk0 running", "local8", Disks, 0, 12, "u8", 1);
    row("disk1 sleeping", "local8", Disks, 0, 24, "u8", 0);
    row("disk1 number", "local8", Disks, 0, 25, "u8", 1);
    row("no second disks", "local8", NetDisks, 0, 0, "u32", 0);

    row("hybrid local", "hybrid", ChannelCounts, 0, 4, "i32", 4);
    row("hybrid network", "hybrid", ChannelCounts, 0, 8, "i32", 4);
    row("hybrid login channels", "hybrid", LoginInfo, 0, 52, "u8", 8);
    row("hybrid video inputs", "hybrid", DeviceConfig, 0, 557, "u8", 4);
    row("hybrid net0 unlocked", "hybrid", NetConfig, 0, 12, "i32", 0);
    row("hybrid net1 main locked", "hybrid", NetConfig, 0, 16, "i32", 1);
    row("hybrid net1 sub unlocked", "hybrid", NetConfig, 1, 16, "i32", 0);
    row("hybrid net0 compression", "hybrid", NetConfig, 0, 140, "i32", 0);
    row("hybrid net0 width", "hybrid", NetConfig, 0, 144, "i32", 1920);
    row("hybrid net0 height", "hybrid", NetConfig, 0, 148, "i32", 1080);
    row("hybrid net0 fps", "hybrid", NetConfig, 0, 152, "i32", 25);
    row("hybrid net0 quality", "hybrid", NetConfig, 0, 160, "i32", 1);
    row("hybrid net0 vbr", "hybrid", NetConfig, 0, 164, "i32", 1);
    row("hybrid net0 bitrate", "hybrid", NetConfig, 0, 168, "i32", 4096);
    row("hybrid net1 h265", "hybrid", NetConfig, 0, 172, "i32", 4);
    row("hybrid net0 sub width", "hybrid", NetConfig, 1, 144, "i32", 704);
    row("hybrid choices", "hybrid", NetAbility, 0, 140, "i32", 6);
    row("hybrid choice0 width", "hybrid", NetAbility, 0, 148, "i32", 1920);
    row("hybrid choice0 max bitrate", "hybrid", NetAbility, 0, 160, "i32", 8192);
    row("hybrid choice3 h265", "hybrid", NetAbility, 0, 144 + 60, "i32", 4);
    row("hybrid net1 choices", "hybrid", NetAbility, 0, 140 + 644, "i32", 6);
    row("hybrid sub choices", "hybrid", NetAbility, 1, 140, "i32", 4);
    row("hybrid net3 sub no choices", "hybrid", NetAbility, 1, 24, "i32", 1);
    row("hybrid net0 word", "hybrid", NetWord, 4, 16, "i64", 0x10010);
    row("hybrid net2 word unusable", "hybrid", NetWord, 6, 16, "i64", 0x10);
    row("hybrid net3 word all bits", "hybrid", NetWord, 7, 16, "i64", -1);
    row("hybrid second disks", "hybrid", NetDisks, 0, 0, "u32", 2);
    row("hybrid second disk1 number", "hybrid", NetDisks, 0, 4 + 12 + 9, "u8", 1);

    row("cm mode", "channel-mode", DeviceType, 0, 36, "text", QStringLiteral("CHANNEL"));
    row("cm flags", "channel-mode", DeviceType, 0, 548, "u32", 0x200);
    row("cm type", "channel-mode", DeviceType, 0, 4, "text", QStringLiteral("KV_DVR_5108HQ"));
    row("cm limit ch0", "channel-mode", ChannelLimits, 0, 12, "i32", 18);
    row("cm limit ch1", "channel-mode", ChannelLimits, 0, 24, "i32", 18);
    row("cm limit ch2", "channel-mode", ChannelLimits, 0, 36, "i32", 17);
    row("cm limit ch3", "channel-mode", ChannelLimits, 0, 48, "i32", 17);
    row("cm limit ch4", "channel-mode", ChannelLimits, 0, 60, "i32", 20);
    row("cm video standard 1", "channel-mode", DeviceConfig, 0, 586, "u8", 1);
    row("cm model", "channel-mode", ModelText, 0, 0, "text", QStringLiteral("KV_DVR_5108"));
    row("cm ch0 main 1080p", "channel-mode", LocalEncode, 0, 40, "u8", 18);
    row("cm ch4 main fps 30", "channel-mode", LocalEncode, 0, 4 * 384 + 38, "u8", 30);
    row("cm disk2 error", "channel-mode", Disks, 0, 4 + 24 + 8, "u8", 2);
}

void TestDeviceModel::profileValues()
{
    QFETCH(QString, profile);
    QFETCH(int, request);
    QFETCH(int, arg);
    QFETCH(int, offset);
    QFETCH(QString, type);
    QFETCH(QVariant, expected);
    const Reply r = fetch(sharedModel(profile), request, arg);
    QCOMPARE(r.code, 0);
    const char* b = r.data.constData();
    const int n = r.data.size();
    if (type == QLatin1String("text"))
        QCOMPARE(QString::fromLatin1(text(b, n, offset, n - offset)), expected.toString());
    else if (type == QLatin1String("u8"))
        QCOMPARE(qint64(u8(b, n, offset)), expected.toLongLong());
    else if (type == QLatin1String("u16"))
        QCOMPARE(qint64(u16(b, n, offset)), expected.toLongLong());
    else if (type == QLatin1String("u32"))
        QCOMPARE(qint64(u32(b, n, offset)), expected.toLongLong());
    else if (type == QLatin1String("i32"))
        QCOMPARE(qint64(i32(b, n, offset)), expected.toLongLong());
    else
        QCOMPARE(qint64(i64(b, n, offset)), expected.toLongLong());
}

void TestDeviceModel::installedProfilesMatchCompiledIn()
{
    // The build copies the profiles beside the executables; a bare name finds the compiled-in copy.
    for (const QString& name : {QStringLiteral("local8"), QStringLiteral("hybrid"), QStringLiteral("channel-mode")}) {
        const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/profiles/") + name +
                             QStringLiteral(".json");
        DeviceModel fromFile, byName;
        QString error;
        QVERIFY2(fromFile.loadProfile(path, &error), qPrintable(error));
        QVERIFY2(byName.loadProfile(name, &error), qPrintable(error));
        QCOMPARE(fetch(fromFile, LocalEncode).data, fetch(byName, LocalEncode).data);
        QCOMPARE(fetch(fromFile, DeviceConfig).data, fetch(byName, DeviceConfig).data);
    }
    DeviceModel m;
    QString error;
    QVERIFY(!m.loadProfile(QStringLiteral("no-such-profile"), &error));
    QVERIFY(error.contains(QLatin1String("no-such-profile")));
}

void TestDeviceModel::login_data()
{
    QTest::addColumn<int>("lockAfter");
    QTest::addColumn<int>("busy");
    QTest::addColumn<int>("maxSessions");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<QStringList>("steps");   // right, wrong, unknown
    QTest::addColumn<QList<int>>("codes");

    QTest::newRow("right password") << 0 << 0 << 0 << true << QStringList{"right"} << QList<int>{0};
    QTest::newRow("wrong password") << 0 << 0 << 0 << true << QStringList{"wrong"} << QList<int>{1};
    QTest::newRow("unknown user") << 0 << 0 << 0 << true << QStringList{"unknown"} << QList<int>{2};
    QTest::newRow("too many sessions") << 0 << 0 << 2 << true << QStringList{"right", "right", "right"}
                                       << QList<int>{0, 0, 4};
    QTest::newRow("locked after three") << 3 << 0 << 0 << true << QStringList{"wrong", "wrong", "wrong", "right"}
                                        << QList<int>{1, 1, 1, 5};
    QTest::newRow("no lock without option") << 0 << 0 << 0 << true
                                            << QStringList{"wrong", "wrong", "wrong", "wrong", "right"}
                                            << QList<int>{1, 1, 1, 1, 0};
    QTest::newRow("success resets failures") << 3 << 0 << 0 << true
                                             << QStringList{"wrong", "wrong", "right", "wrong", "wrong", "right"}
                                             << QList<int>{1, 1, 0, 1, 1, 0};
    QTest::newRow("unknown users never lock") << 1 << 0 << 0 << true << QStringList{"unknown", "unknown", "right"}
                                              << QList<int>{2, 2, 0};
    QTest::newRow("not remote") << 0 << 0 << 0 << false << QStringList{"right"} << QList<int>{6};
    QTest::newRow("not remote, wrong password") << 0 << 0 << 0 << false << QStringList{"wrong"} << QList<int>{1};
    QTest::newRow("busy first two") << 0 << 2 << 0 << true << QStringList{"right", "wrong", "right"}
                                    << QList<int>{7, 7, 0};
}

void TestDeviceModel::login()
{
    QFETCH(int, lockAfter);
    QFETCH(int, busy);
    QFETCH(int, maxSessions);
    QFETCH(bool, remote);
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, codes);

    const QByteArray password = runtimePassword();
    QJsonObject entry = quickEntry(QStringLiteral("operator"), password);
    entry.insert(QStringLiteral("remote"), remote);
    QJsonObject root = profileObject(QStringLiteral("local8"));
    root.insert(QStringLiteral("accounts"), QJsonArray{entry});
    root.insert(QStringLiteral("login"), QJsonObject{{"lockAfterFailures", lockAfter}, {"busyLogins", busy},
                                                    {"maxSessions", maxSessions}});
    DeviceModel m;
    QString error;
    QVERIFY2(m.loadProfileData(QJsonDocument(root).toJson(), &error), qPrintable(error));

    QList<int> got;
    for (const QString& step : steps) {
        if (step == QLatin1String("right"))
            got << attempt(m, QStringLiteral("operator"), password);
        else if (step == QLatin1String("wrong"))
            got << attempt(m, QStringLiteral("operator"), password + "x");
        else   // whatever key is used: the user does not exist
            got << attemptWithKey(m, QStringLiteral("operatorx"), KvAuth::randomBytes(KvAuth::KeySize));
    }
    QCOMPARE(got, codes);
}

void TestDeviceModel::logoutFreesSession()
{
    const QByteArray password = runtimePassword();
    QJsonObject entry = quickEntry(QStringLiteral("viewer"), password);
    entry.insert(QStringLiteral("maxSessions"), 1);
    QJsonObject root = profileObject(QStringLiteral("local8"));
    root.insert(QStringLiteral("accounts"), QJsonArray{entry});
    DeviceModel m;
    QString error;
    QVERIFY2(m.loadProfileData(QJsonDocument(root).toJson(), &error), qPrintable(error));
    QCOMPARE(attempt(m, QStringLiteral("viewer"), password), 0);
    QCOMPARE(attempt(m, QStringLiteral("viewer"), password), int(KV_LOGIN_TOO_MANY_SESSIONS));
    m.logout(QStringLiteral("viewer"));
    QCOMPARE(attempt(m, QStringLiteral("viewer"), password), 0);
    m.logout(QStringLiteral("viewer"));
    m.logout(QStringLiteral("viewer"));   // one too many does not open an extra slot
    QCOMPARE(attempt(m, QStringLiteral("viewer"), password), 0);
    QCOMPARE(attempt(m, QStringLiteral("viewer"), password), int(KV_LOGIN_TOO_MANY_SESSIONS));
}

void TestDeviceModel::lockClearsOnReload()
{
    const QByteArray password = runtimePassword();
    QJsonObject root = profileObject(QStringLiteral("local8"));   // locks after 3 failures
    root.insert(QStringLiteral("accounts"), QJsonArray{quickEntry(QStringLiteral("admin"), password)});
    const QByteArray profile = QJsonDocument(root).toJson();
    DeviceModel m;
    QString error;
    QVERIFY2(m.loadProfileData(profile, &error), qPrintable(error));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(attempt(m, QStringLiteral("admin"), "not-" + password), int(KV_LOGIN_BAD_PASSWORD));
    QCOMPARE(attempt(m, QStringLiteral("admin"), password), int(KV_LOGIN_LOCKED));
    // A reload restarts the recorder: the lock is gone.
    QVERIFY2(m.loadProfileData(profile, &error), qPrintable(error));
    QCOMPARE(attempt(m, QStringLiteral("admin"), password), 0);
}

void TestDeviceModel::addedAccount()
{
    // An entry made for a run-time password holds only its salted key, and it logs in.
    const QByteArray first = runtimePassword();
    const QJsonObject entry = DeviceModel::makeAccountEntry(QStringLiteral("root"), first, sim::AccountRole::Administrator);
    QVERIFY(!QJsonDocument(entry).toJson().contains(first));
    QCOMPARE(entry.value(QStringLiteral("role")).toString(), QStringLiteral("administrator"));
    QJsonObject root = profileObject(QStringLiteral("hybrid"));
    root.insert(QStringLiteral("accounts"), QJsonArray{entry});
    const QByteArray profile = QJsonDocument(root).toJson();
    DeviceModel m;
    QString error;
    QVERIFY2(m.loadProfileData(profile, &error), qPrintable(error));
    QCOMPARE(m.adminUser(), QStringLiteral("root"));
    QCOMPARE(attempt(m, QStringLiteral("root"), first), 0);

    m.addAccount(QStringLiteral("guest"), first, sim::AccountRole::Operator);
    QCOMPARE(m.adminUser(), QStringLiteral("root"));
    // Added accounts outlive a reload.
    QVERIFY2(m.loadProfileData(profile, &error), qPrintable(error));
    const sim::AccountChallenge before = m.challenge(QStringLiteral("guest"));
    QCOMPARE(attempt(m, QStringLiteral("guest"), first), 0);
    // A new password replaces the old key.
    const QByteArray second = runtimePassword();
    m.addAccount(QStringLiteral("guest"), second, sim::AccountRole::Operator);
    QVERIFY(m.challenge(QStringLiteral("guest")).salt != before.salt);
    QCOMPARE(attemptWithKey(m, QStringLiteral("guest"), keyFor(first, before.salt, before.iterations)),
             int(KV_LOGIN_BAD_PASSWORD));
    QCOMPARE(attempt(m, QStringLiteral("guest"), second), 0);

    DeviceModel none;
    QVERIFY(none.loadProfileData(profileBytes(QStringLiteral("hybrid")), &error));
    QCOMPARE(none.adminUser(), QString());
}

void TestDeviceModel::unknownUserChallenge()
{
    QJsonObject root = profileObject(QStringLiteral("local8"));
    root.insert(QStringLiteral("accounts"), QJsonArray{quickEntry(QStringLiteral("admin"), runtimePassword())});
    auto m = std::make_unique<DeviceModel>();
    QString error;
    QVERIFY2(m->loadProfileData(QJsonDocument(root).toJson(), &error), qPrintable(error));
    const sim::AccountChallenge known = m->challenge(QStringLiteral("admin"));
    const sim::AccountChallenge a1 = m->challenge(QStringLiteral("nobody"));
    const sim::AccountChallenge a2 = m->challenge(QStringLiteral("nobody"));
    const sim::AccountChallenge b = m->challenge(QStringLiteral("somebody"));
    QCOMPARE(a1.salt, a2.salt);
    QCOMPARE(a1.iterations, a2.iterations);
    QVERIFY(a1.salt != b.salt);
    QVERIFY(a1.salt != known.salt);
    QCOMPARE(a1.salt.size(), known.salt.size());
    QCOMPARE(a1.iterations, KvAuth::DefaultIterations);
    // Stable across a reload, but another recorder answers differently.
    QVERIFY(m->loadProfileData(profileBytes(QStringLiteral("local8")), &error));
    QCOMPARE(m->challenge(QStringLiteral("nobody")).salt, a1.salt);
    auto other = loadedModel(QStringLiteral("local8"));
    QVERIFY(other->challenge(QStringLiteral("nobody")).salt != a1.salt);
}

namespace {

enum Target { TNetwork, TDns, TLocal, TPlan, TNetMain, TNetSub, TDeviceConfig, TCommand17 };

Reply readTarget(DeviceModel& m, int target)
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

int writeTarget(DeviceModel& m, int target, const QByteArray& block)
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

// A named change of a block; returns the changed copy.
QByteArray mutate(QByteArray b, const QString& change)
{
    char* p = b.data();
    const int n = b.size();
    const int plan = 3 * 1184 + 4 + 2 * 168 + 28;   // channel 3, Tuesday, period 1 (block offsets)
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

} // namespace

void TestDeviceModel::acceptedWrite_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("target");
    QTest::addColumn<QStringList>("changes");
    QTest::newRow("network ip") << "local8" << int(TNetwork) << QStringList{"ip"};
    QTest::newRow("network dhcp") << "local8" << int(TNetwork) << QStringList{"dhcp on"};
    QTest::newRow("dns") << "local8" << int(TDns) << QStringList{"dns"};
    QTest::newRow("dns cleared") << "hybrid" << int(TDns) << QStringList{"dns empty"};
    QTest::newRow("local encode") << "local8" << int(TLocal) << QStringList{"local"};
    QTest::newRow("local encode 30 fps") << "channel-mode" << int(TLocal) << QStringList{"local"};
    QTest::newRow("record plan") << "local8" << int(TPlan) << QStringList{"plan"};
    QTest::newRow("net main") << "hybrid" << int(TNetMain) << QStringList{"net size"};
    QTest::newRow("net sub of locked main") << "hybrid" << int(TNetSub) << QStringList{"net sub fps", "net locked stream"};
}

void TestDeviceModel::acceptedWrite()
{
    QFETCH(QString, profile);
    QFETCH(int, target);
    QFETCH(QStringList, changes);
    auto m = loadedModel(profile);
    const int readOnly[] = {DeviceConfig, DeviceInfo, EncodeAbility, ModelText, ChannelCounts, DeviceType,
                            ChannelLimits, AddressSets, NetAbility};
    QList<QByteArray> before;
    for (int r : readOnly)
        before << fetch(*m, r).data;

    const Reply original = readTarget(*m, target);
    QCOMPARE(original.code, 0);
    QByteArray block = original.data;
    for (const QString& c : changes)
        block = mutate(block, c);
    QVERIFY(block != original.data);
    QCOMPARE(writeTarget(*m, target, block), 0);
    QCOMPARE(readTarget(*m, target).data, block);

    for (int i = 0; i < int(sizeof(readOnly) / sizeof(readOnly[0])); ++i)
        QCOMPARE(fetch(*m, readOnly[i]).data, before.at(i));
}

void TestDeviceModel::networkWriteKeepsMac()
{
    auto m = loadedModel(QStringLiteral("local8"));
    const QByteArray original = fetch(*m, Network).data;
    QByteArray block = mutate(original, QStringLiteral("ip"));
    putText(block, 32 + 52, 40, "de:ad:be:ef:00:01");
    QCOMPARE(m->setConfig(2, -1, block), 0);
    const QByteArray now = fetch(*m, Network).data;
    QCOMPARE(text(now.constData(), now.size(), 32, 16), QByteArray("192.168.1.99"));
    QCOMPARE(text(now.constData(), now.size(), 84, 40), QByteArray("00:1a:7d:3c:52:e1"));
}

void TestDeviceModel::refusedWrite_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("code");
    const int size = KV_ERR_SIZE_MISMATCH, refused = KV_ERR_REFUSED;
    QTest::newRow("network short") << "local8" << int(TNetwork) << "shorter" << size;
    QTest::newRow("network long") << "local8" << int(TNetwork) << "longer" << size;
    QTest::newRow("ip three parts") << "local8" << int(TNetwork) << "ip short" << refused;
    QTest::newRow("ip octet 300") << "local8" << int(TNetwork) << "ip octet" << refused;
    QTest::newRow("ip letters") << "local8" << int(TNetwork) << "ip letters" << refused;
    QTest::newRow("mask with holes") << "local8" << int(TNetwork) << "mask holes" << refused;
    QTest::newRow("gateway text") << "local8" << int(TNetwork) << "gateway text" << refused;
    QTest::newRow("dns short") << "local8" << int(TDns) << "shorter" << size;
    QTest::newRow("dns bad") << "local8" << int(TDns) << "dns bad" << refused;
    QTest::newRow("local short") << "local8" << int(TLocal) << "shorter" << size;
    QTest::newRow("local 31 fps at 25") << "local8" << int(TLocal) << "local fps" << refused;
    QTest::newRow("local 31 fps at 30") << "channel-mode" << int(TLocal) << "local fps" << refused;
    QTest::newRow("local mjpg not offered") << "local8" << int(TLocal) << "local mjpg" << refused;
    QTest::newRow("local svga not offered") << "local8" << int(TLocal) << "local res" << refused;
    QTest::newRow("local rate control") << "local8" << int(TLocal) << "local rc" << refused;
    QTest::newRow("plan long") << "local8" << int(TPlan) << "longer" << size;
    QTest::newRow("plan end 25") << "local8" << int(TPlan) << "plan end 25" << refused;
    QTest::newRow("plan start -1") << "local8" << int(TPlan) << "plan start -1" << refused;
    QTest::newRow("plan end 24:30") << "local8" << int(TPlan) << "plan end 24:30" << refused;
    QTest::newRow("plan flags") << "local8" << int(TPlan) << "plan flags" << refused;
    QTest::newRow("net short") << "hybrid" << int(TNetMain) << "shorter" << size;
    QTest::newRow("net locked stream") << "hybrid" << int(TNetMain) << "net locked stream" << refused;
    QTest::newRow("net unlock") << "hybrid" << int(TNetMain) << "net unlock" << refused;
    QTest::newRow("net past count") << "hybrid" << int(TNetSub) << "net past count" << refused;
    QTest::newRow("net codec") << "hybrid" << int(TNetMain) << "net codec" << refused;
    QTest::newRow("net bitrate") << "hybrid" << int(TNetMain) << "net bitrate" << refused;
    QTest::newRow("device config read-only") << "local8" << int(TDeviceConfig) << "serial" << refused;
    QTest::newRow("query block as config") << "local8" << int(TCommand17) << "serial" << int(KV_ERR_UNSUPPORTED);
}

void TestDeviceModel::refusedWrite()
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
    QCOMPARE(readTarget(m, target).data, original);
}

void TestDeviceModel::unknownRequests()
{
    auto m = loadedModel(QStringLiteral("local8"));
    QByteArray reply("stale");
    QCOMPARE(m->getConfig(99, -1, &reply), int(KV_ERR_UNSUPPORTED));
    QVERIFY(reply.isEmpty());
    QCOMPARE(m->queryState(99, &reply), int(KV_ERR_UNSUPPORTED));
    QCOMPARE(m->setConfig(99, -1, QByteArray(16, '\0')), int(KV_ERR_UNSUPPORTED));
    QCOMPARE(m->control(55, diskParam(0, 0)), int(KV_ERR_UNSUPPORTED));
    QCOMPARE(m->setNetEncodeConfig(0, QByteArray(1164, '\0')), int(KV_ERR_UNSUPPORTED));

    DeviceModel empty;
    QCOMPARE(empty.getConfig(1, -1, &reply), int(KV_ERR_NOT_INITIALIZED));
    QCOMPARE(empty.loginInfo().size(), 56);
    QCOMPARE(attemptWithKey(empty, QStringLiteral("admin"), KvAuth::randomBytes(KvAuth::KeySize)),
             int(KV_LOGIN_UNKNOWN_USER));
}

void TestDeviceModel::diskCommand_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("param");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("disk");      // entry to look at afterwards
    QTest::addColumn<bool>("changed");

    QTest::newRow("format first list") << "local8" << 2 << diskParam(0, 0) << 0 << 0 << true;
    QTest::newRow("read-only first list") << "local8" << 2 << diskParam(1, 2) << 0 << 1 << true;
    QTest::newRow("redundant first list") << "channel-mode" << 2 << diskParam(3, 3) << 0 << 3 << true;
    QTest::newRow("format error disk") << "channel-mode" << 2 << diskParam(2, 0) << 0 << 2 << true;
    QTest::newRow("index past the list") << "local8" << 2 << diskParam(2, 0) << int(KV_ERR_REFUSED) << 0 << false;
    QTest::newRow("negative index") << "local8" << 2 << diskParam(-1, 1) << int(KV_ERR_REFUSED) << 0 << false;
    QTest::newRow("unknown operation") << "local8" << 2 << diskParam(0, 4) << int(KV_ERR_REFUSED) << 0 << false;
    QTest::newRow("short parameter") << "local8" << 2 << diskParam(0, 0).left(8) << int(KV_ERR_SIZE_MISMATCH) << 0
                                     << false;
    QTest::newRow("empty second list") << "local8" << 103 << diskParam(0, 0) << int(KV_ERR_REFUSED) << 0 << false;
    QTest::newRow("format second list") << "hybrid" << 103 << diskParam(0, 0) << int(KV_ERR_IN_PROGRESS) << 0
                                        << true;
    QTest::newRow("read/write second list") << "hybrid" << 103 << diskParam(1, 1) << 0 << 1 << true;
    QTest::newRow("no second list") << "channel-mode" << 103 << diskParam(0, 0) << int(KV_ERR_UNSUPPORTED) << 0
                                    << false;
}

void TestDeviceModel::diskCommand()
{
    QFETCH(QString, profile);
    QFETCH(int, command);
    QFETCH(QByteArray, param);
    QFETCH(int, code);
    QFETCH(int, disk);
    QFETCH(bool, changed);
    constexpr int FormatMs = 300;
    auto m = loadedModel(profile);
    m->setFormatTime(FormatMs);
    const int list = command == 2 ? Disks : NetDisks;
    const QByteArray before = fetch(*m, list).data;
    int answerAfter = -1;
    QCOMPARE(m->control(command, param, &answerAfter), code);
    const QByteArray after = fetch(*m, list).data;
    const int op = i32(param.constData(), param.size(), 8);
    // Only a format of the first list is answered when the work is done.
    QCOMPARE(answerAfter, changed && op == 0 && command == 2 ? FormatMs : 0);
    if (!changed) {
        QCOMPARE(after, before);
        return;
    }
    const int entry = 4 + 12 * disk;
    const char* b = before.constData();
    const char* a = after.constData();
    const int n = after.size();
    QCOMPARE(u32(a, n, entry), u32(b, n, entry));   // total never changes
    if (op == 0) {
        // Under way: the old space, not running.
        QCOMPARE(u32(a, n, entry + 4), u32(b, n, entry + 4));
        QCOMPARE(int(u8(a, n, entry + 8)), 0);
        QTRY_COMPARE(int(u8(fetch(*m, list).data.constData(), n, entry + 8)), 1); // running when done
        const QByteArray done = fetch(*m, list).data;
        QCOMPARE(u32(done.constData(), n, entry + 4), u32(b, n, entry));           // free = total
        QCOMPARE(u32(done.constData(), n, entry), u32(b, n, entry));
        QCOMPARE(u8(done.constData(), n, entry + 10), u8(b, n, entry + 10));      // mode kept
    } else {
        QCOMPARE(u32(a, n, entry + 4), u32(b, n, entry + 4));
        QCOMPARE(int(u8(a, n, entry + 10)), op);             // the disk's mode
        QCOMPARE(u8(a, n, entry + 8), u8(b, n, entry + 8));
    }
    QCOMPARE(u8(a, n, entry + 9), u8(b, n, entry + 9));
}

void TestDeviceModel::formattingDiskTakesNoOtherCommand()
{
    auto m = loadedModel(QStringLiteral("hybrid"));
    m->setFormatTime(400);
    QCOMPARE(m->formatTime(), 400);
    QCOMPARE(m->control(103, diskParam(0, 0)), int(KV_ERR_IN_PROGRESS));
    QCOMPARE(m->control(103, diskParam(0, 2)), int(KV_ERR_REFUSED));
    QCOMPARE(m->control(103, diskParam(0, 0)), int(KV_ERR_REFUSED));
    QCOMPARE(m->control(103, diskParam(1, 2)), 0);   // the other disk is free
    QCOMPARE(m->control(2, diskParam(0, 2)), 0);     // the same index in the other list too
    QTRY_COMPARE(m->control(103, diskParam(0, 2)), 0);
    QCOMPARE(int(u8(fetch(*m, NetDisks).data.constData(), 3076, 4 + 10)), 2);

    // A reload ends every format; the time is kept within its bounds.
    m->setFormatTime(60000);
    QCOMPARE(m->formatTime(), int(DeviceModel::MaxFormatMs));
    m->setFormatTime(-5);
    QCOMPARE(m->formatTime(), 0);
    m->setFormatTime(DeviceModel::MaxFormatMs);
    QCOMPARE(m->control(2, diskParam(0, 0)), 0);
    QCOMPARE(int(u8(fetch(*m, Disks).data.constData(), 3076, 4 + 8)), 0);
    QCOMPARE(m->control(2, diskParam(0, 1)), int(KV_ERR_REFUSED));
    QString error;
    QVERIFY2(m->loadProfileData(profileBytes(QStringLiteral("hybrid")), &error), qPrintable(error));
    QCOMPARE(m->control(2, diskParam(0, 1)), 0);
}

void TestDeviceModel::stateSurvivesRestart()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("hybrid.state.json"));
    QString error;
    QByteArray network, dns, plan, local, netMain, netSub, disks, netDisks;
    {
        auto m = loadedModel(QStringLiteral("hybrid"));
        QVERIFY2(m->setStateFile(path, &error), qPrintable(error));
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
        disks = fetch(*m, Disks).data;
        QCOMPARE(m->control(2, diskParam(0, 0)), 0);
        QCOMPARE(m->control(103, diskParam(1, 2)), 0);
        QCOMPARE(int(u8(fetch(*m, Disks).data.constData(), 3076, 4 + 8)), 0); // still formatting
        setU32(disks.data(), disks.size(), 4 + 4, u32(disks.constData(), disks.size(), 4)); // free = total
        setU8(disks.data(), disks.size(), 4 + 8, 1);
        netDisks = fetch(*m, NetDisks).data;
    }
    // Both orders: state file before and after the profile.
    for (bool stateFirst : {false, true}) {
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
    QVERIFY(fetch(*fresh, Network).data != network);
}

void TestDeviceModel::refusedWriteLeavesStateFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("state.json"));
    auto m = loadedModel(QStringLiteral("local8"));
    QString error;
    QVERIFY2(m->setStateFile(path, &error), qPrintable(error));
    QCOMPARE(m->setConfig(28, -1, mutate(fetch(*m, Dns).data, QStringLiteral("dns"))), 0);
    // Replace the file with a marker: any later write would overwrite it.
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("marker");
    }
    QCOMPARE(m->setConfig(2, -1, mutate(fetch(*m, Network).data, QStringLiteral("ip short"))), int(KV_ERR_REFUSED));
    QCOMPARE(m->setConfig(5, -1, mutate(fetch(*m, RecordPlan).data, QStringLiteral("longer"))),
             int(KV_ERR_SIZE_MISMATCH));
    QCOMPARE(m->setConfig(1, -1, fetch(*m, DeviceConfig).data), int(KV_ERR_REFUSED));
    QCOMPARE(m->control(2, diskParam(7, 0)), int(KV_ERR_REFUSED));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("marker"));
}

void TestDeviceModel::unwritableStateRefusesWrite()
{
    // A setting the recorder cannot keep is refused rather than lost at the next restart.
    QTemporaryDir dir;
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
    QCOMPARE(m->control(2, diskParam(0, 0)), int(KV_ERR_REFUSED));
    QCOMPARE(fetch(*m, Dns).data, dns);
    QCOMPARE(fetch(*m, Disks).data, disks);
}

void TestDeviceModel::badStateFileRejected()
{
    QTemporaryDir dir;
    const QString otherProfile = dir.filePath(QStringLiteral("other.json"));
    {
        auto hybrid = loadedModel(QStringLiteral("hybrid"));
        QString error;
        QVERIFY(hybrid->setStateFile(otherProfile, &error));
        QCOMPARE(hybrid->setConfig(28, -1, mutate(fetch(*hybrid, Dns).data, QStringLiteral("dns"))), 0);
    }
    const QString garbage = dir.filePath(QStringLiteral("garbage.json"));
    {
        QFile f(garbage);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\"format\": 1, \"profile\": \"local8\", \"dns\": \"AAAA\"}");
    }
    for (const QString& path : {otherProfile, garbage}) {
        auto m = loadedModel(QStringLiteral("local8"));
        const QByteArray dns = fetch(*m, Dns).data;
        QString error;
        QVERIFY(!m->setStateFile(path, &error));
        QVERIFY2(error.startsWith(path + QLatin1String(": ")), qPrintable(error));
        QCOMPARE(error.count(path), 1);
        QCOMPARE(fetch(*m, Dns).data, dns);
        // Not adopted: a later write does not overwrite the rejected file.
        const QByteArray fileBefore = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        QCOMPARE(m->setConfig(28, -1, mutate(dns, QStringLiteral("dns"))), 0);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), fileBefore);
    }
}

void TestDeviceModel::stateFileCheckedAtStart_data()
{
    QTest::addColumn<QString>("where");   // below the test's directory, or an absolute path
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing directory") << QStringLiteral("missing/state.json") << QStringLiteral("does not exist");
    QTest::newRow("directory is a file") << QStringLiteral("plain/state.json") << QStringLiteral("does not exist");
    QTest::newRow("state is a directory") << QStringLiteral("folder") << QStringLiteral("is a directory");
    // Read-only for root as well.
    QTest::newRow("read-only file system") << QStringLiteral("/proc/orv-state.json")
                                           << QStringLiteral("cannot create files in /proc");
}

void TestDeviceModel::stateFileCheckedAtStart()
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
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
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

void TestDeviceModel::badStateDisksNamed_data()
{
    QTest::addColumn<QByteArray>("disks");
    QTest::addColumn<QString>("named");
    QTest::newRow("disks a number") << QByteArray("5") << QStringLiteral("disks: expected an object");
    QTest::newRow("disks a list") << QByteArray("[]") << QStringLiteral("disks: expected an object");
    QTest::newRow("list a number") << QByteArray("{\"first\": 3}") << QStringLiteral("disks.first: expected an array");
    QTest::newRow("entries numbers") << QByteArray("{\"first\": [1, 2]}")
                                     << QStringLiteral("disks.first[0]: expected an object");
    QTest::newRow("second entry text")
        << QByteArray("{\"first\": [{\"totalMB\": 10, \"freeMB\": 5, \"status\": 1, \"mode\": 1}, \"x\"]}")
        << QStringLiteral("disks.first[1]: expected an object");
    QTest::newRow("bad mode")
        << QByteArray("{\"first\": [{\"totalMB\": 10, \"freeMB\": 5, \"status\": 1, \"mode\": 1},"
                      " {\"totalMB\": 10, \"freeMB\": 5, \"status\": 1, \"mode\": 9}]}")
        << QStringLiteral("disks.first[1].mode");
    QTest::newRow("truncated") << QByteArray("{\"first\": [{\"totalMB\": 1") << QStringLiteral("at offset");
}

void TestDeviceModel::badStateDisksNamed()
{
    // The whole state is refused, with the field named: nothing of it is taken.
    QFETCH(QByteArray, disks);
    QFETCH(QString, named);
    auto m = loadedModel(QStringLiteral("local8"));
    const QByteArray dns = fetch(*m, Dns).data;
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
    QCOMPARE(fetch(*m, Dns).data, dns);
}

void TestDeviceModel::malformedProfile_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");
    const QJsonValue remove(QJsonValue::Undefined);
    auto parse = [](const char* t) { return QJsonDocument::fromJson(QByteArray("[") + t + "]").array().at(0); };

    QTest::newRow("not json") << QByteArray("{ not json") << "not valid JSON";
    QTest::newRow("array") << QByteArray("[1, 2]") << "not a JSON object";
    QTest::newRow("empty") << QByteArray() << "not valid JSON";
    QTest::newRow("no io") << edited("local8", "io", remove) << "io: missing";
    QTest::newRow("no disks") << edited("local8", "disks", remove) << "disks: missing";
    QTest::newRow("count too big") << edited("local8", "io.videoInputs", 300) << "io.videoInputs";
    QTest::newRow("count not a number") << edited("local8", "io.audioInputs", "four") << "io.audioInputs";
    QTest::newRow("misspelt field") << edited("local8", "io.videoInput", 8) << "unknown field 'videoInput'";
    QTest::newRow("bad ip") << edited("local8", "network.cards.0.ip", "192.168.1") << "network.cards[0].ip";
    QTest::newRow("bad dns") << edited("local8", "network.dns.first", "dns.example") << "network.dns.first";
    QTest::newRow("no cards") << edited("local8", "network.cards", QJsonArray()) << "network.cards";
    QTest::newRow("serial too long") << edited("local8", "identity.serial", QString(60, QLatin1Char('S')))
                                     << "identity.serial";
    QTest::newRow("bad date") << edited("local8", "identity.buildDate", "17.05.2023") << "identity.buildDate";
    QTest::newRow("unknown resolution") << edited("local8", "encodeAbility.mainResolutions", parse("[\"D7\"]"))
                                        << "unknown name 'D7'";
    QTest::newRow("plan hour 25") << edited("local8", "recordPlan.0.periods.0.end", "25:00") << "end time";
    QTest::newRow("plan type") << edited("local8", "recordPlan.0.periods.0.types", parse("[\"always\"]"))
                               << "recordPlan[0].periods[0].types[0]";
    QTest::newRow("fps above standard") << edited("local8", "localChannels.default.main.fps", 30)
                                        << "settings a recorder would refuse";
    QTest::newRow("net channel count") << edited("hybrid", "channelCounts.network", 3) << "channelCounts.network";
    QTest::newRow("net channels missing") << edited("hybrid", "networkChannels", remove) << "networkChannels";
    QTest::newRow("bad ability word") << edited("hybrid", "networkChannels.channels.0.abilityWord", "lots")
                                      << "abilityWord";
    QTest::newRow("free above total") << edited("local8", "disks.first.0.freeMB", 99999999) << "disks.first[0].freeMB";
    QTest::newRow("account key") << edited("local8", "accounts", parse("[{\"user\":\"a\",\"salt\":\"00ff\",\"key\":\"abcd\"}]"))
                                 << "accounts[0]";
    QTest::newRow("account password field")
        << edited("local8", "accounts", parse("[{\"user\":\"a\",\"password\":\"x\",\"salt\":\"00\",\"key\":\"00\"}]"))
        << "unknown field 'password'";
    QTest::newRow("limit name") << edited("channel-mode", "channelLimits.0", "8K") << "channelLimits[0]";
}

void TestDeviceModel::malformedProfile()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    DeviceModel& m = sharedModel(QStringLiteral("channel-mode"));
    const QByteArray before = fetch(m, DeviceConfig).data;
    QString error;
    QVERIFY(!m.loadProfileData(json, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    // The recorder keeps the profile it had.
    QCOMPARE(fetch(m, DeviceConfig).data, before);
    QCOMPARE(fetch(m, ChannelLimits).code, 0);
}

void TestDeviceModel::concurrentAccess()
{
    auto m = loadedModel(QStringLiteral("local8"));
    const QByteArray a = fetch(*m, RecordPlan).data;
    const QByteArray b = mutate(a, QStringLiteral("plan"));
    std::atomic<int> torn{0};
    std::atomic<int> failed{0};
    auto writer = [&](const QByteArray& block) {
        for (int i = 0; i < 100; ++i)
            if (m->setConfig(5, -1, block) != 0)
                ++failed;
    };
    auto reader = [&] {
        for (int i = 0; i < 200; ++i) {
            const QByteArray r = fetch(*m, RecordPlan).data;
            if (r != a && r != b)
                ++torn;
        }
    };
    std::thread t1(writer, a), t2(writer, b), t3(reader), t4(reader);
    t1.join();
    t2.join();
    t3.join();
    t4.join();
    QCOMPARE(torn.load(), 0);
    QCOMPARE(failed.load(), 0);
}

QTEST_GUILESS_MAIN(TestDeviceModel)
#include "tst_devicemodel.moc"
