// The simulated recorder's model, called directly: what a profile builds into every block, the
// blocks that cannot be written, unknown requests and malformed profiles. Each record family
// has its suite beside this one (tst_devicemodel*).
#include "kvnetsdk/kvnetsdk.h"
#include "kvnetsdk/proto/Auth.h"
#include "recorder-sim/DeviceModel.h"
#include "recorder-sim/SimFamily.h"
#include "records/RecordBytes.h"
#include "support/ModelProbe.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using sim::DeviceModel;
using namespace RecordBytes;
using sim::SimBlock;
using sim::SimFamily;

namespace {

// Replaces (or, for an undefined value, removes) the value at a dotted path; numbers index arrays.
QJsonValue withValue(const QJsonValue& node, const QStringList& path, int i, const QJsonValue& value)
{
    // The path is used up, so the new value replaces whatever was here. The old node is not looked
    // at, which is why a key that did not exist can be added too.
    if (i == path.size())
        return value;
    bool isIndex = false;
    // A number counts as an index only when the node is an array; inside an object the same text
    // is an ordinary key.
    const int index = path.at(i).toInt(&isIndex);
    if (isIndex && node.isArray()) {
        // Qt's JSON types are values, so this is a copy. The change reaches the root only because
        // each level returns its copy and the caller puts it back.
        QJsonArray a = node.toArray();
        // Removal has to be decided at the parent, one step before the end of the path, because an
        // element can't delete itself. Replacing needs an index that already exists, so a path
        // can't make an array longer.
        if (value.isUndefined() && i == path.size() - 1)
            a.removeAt(index);
        else
            a.replace(index, withValue(a.at(index), path, i + 1, value));
        return a;
    }
    // A node that is missing or is no object turns into an empty object here, so a path through
    // unknown keys creates the levels it needs. For "network.cards.0.ip" the nodes are object,
    // object, array and object.
    QJsonObject o = node.toObject();
    if (value.isUndefined() && i == path.size() - 1)
        o.remove(path.at(i));
    else
        o.insert(path.at(i), withValue(o.value(path.at(i)), path, i + 1, value));
    return o;
}

// Returns the changed profile as JSON text, the form loadProfileData() takes, so every edited case
// also goes through the parser.
QByteArray edited(const QString& profile, const QString& path, const QJsonValue& value)
{
    const QJsonValue root = withValue(ModelProbe::profileObject(profile), path.split(QLatin1Char('.')), 0, value);
    return QJsonDocument(root.toObject()).toJson();
}

} // namespace

class TestDeviceModel : public QObject, public ModelProbe
{
    Q_OBJECT

private slots:
    void blockSizes_data();
    void blockSizes();
    void profileValues_data();
    void profileValues();
    void installedProfilesMatchCompiledIn();
    void refusedWrite_data();
    void refusedWrite();
    void unknownRequests();
    void familiesRegisteredOnce();
    void malformedProfile_data();
    void malformedProfile();
};

// The first rows hold for all three profiles, the named ones cover the blocks in which profiles
// differ. An error code goes with size 0: a refused request must not leave data in the reply.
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
    // Gives 36 rows, 12 blocks for each of three profiles. The request number is part of the row
    // name, as in "hybrid/" followed by the number, so a second entry for the same request would
    // produce duplicate names.
    for (const char* p : {"local8", "hybrid", "channel-mode"})
        for (const Row& r : common)
            QTest::addRow("%s/%d", p, r.request) << p << r.request << r.arg << 0 << r.size;

    // The casts to int are needed because QtTest checks the type of each streamed value against
    // its column, and an enum is not an int to it.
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
    // A bad argument differs from an unsupported request: this profile has network streams 0 and
    // 1, so stream 2 is out of range, whereas local8 has no network configuration at all.
    QTest::newRow("hybrid/bad stream") << "hybrid" << int(NetConfig) << 2 << int(KV_ERR_BAD_ARGUMENT) << 0;
    // Channels are numbered straight through, local ones first. With 4 local and 4 network
    // channels the network ones are 4 to 7, so 3 and 8 on either side must be refused.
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
    // The code is compared first, so an unexpected refusal is reported as such and not as a wrong
    // size.
    QCOMPARE(r.code, code);
    QCOMPARE(r.data.size(), size);
}

// Each row names a byte offset in a block and the type to read there. Offsets written as sums show
// the layout: start of the entry, then the field within it.
void TestDeviceModel::profileValues_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("request");
    QTest::addColumn<int>("arg");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("expected");

    // Converts the names to QString to match the column types; the expected value stays a QVariant
    // because rows hold either text or numbers.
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
    // The date is packed as year, month and day in one word: 2023 in the upper half, 5 in the next
    // byte, 17 in the lowest, which gives 132580625.
    row("build date", "local8", DeviceInfo, 0, 216, "u32", (2023 << 16) | (5 << 8) | 17);
    row("login serial", "local8", LoginInfo, 0, 0, "text", serial);
    row("login channels", "local8", LoginInfo, 0, 52, "u8", 8);
    row("card0 ip", "local8", Network, 0, 32, "text", QStringLiteral("192.168.1.64"));
    row("card0 mask", "local8", Network, 0, 48, "text", QStringLiteral("255.255.255.0"));
    row("card0 gateway", "local8", Network, 0, 64, "text", QStringLiteral("192.168.1.1"));
    row("card0 flags", "local8", Network, 0, 82, "u8", 0);
    row("card0 mac", "local8", Network, 0, 84, "text", QStringLiteral("00:1a:7d:3c:52:e1"));
    // Cards are 92 bytes apart: the address moves from 32 to 124, the flags from 82 to 174 and the
    // MAC from 84 to 176.
    row("card1 ip", "local8", Network, 0, 124, "text", QStringLiteral("10.10.20.64"));
    // Two bits are set here, 2 + 4 = 6, where card 0 has none.
    row("card1 flags dhcp+keep", "local8", Network, 0, 174, "u8", 6);
    row("card1 mac", "local8", Network, 0, 176, "text", QStringLiteral("00:1a:7d:3c:52:e2"));
    row("dns first", "local8", Dns, 0, 0, "text", QStringLiteral("192.168.1.1"));
    row("dns alternate", "local8", Dns, 0, 16, "text", QStringLiteral("8.8.8.8"));
    row("set0 manual ip", "local8", AddressSets, 0, 8, "text", QStringLiteral("192.168.1.64"));
    row("set0 dhcp ip", "local8", AddressSets, 0, 56, "text", QStringLiteral("192.168.1.107"));
    // Address sets are 96 bytes apart, so the DHCP address at 56 in set 0 is at 152 in set 1.
    // Within a set the DHCP part starts 48 bytes after the manual one.
    row("set1 dhcp ip", "local8", AddressSets, 0, 152, "text", QStringLiteral("10.10.31.7"));
    row("set1 dhcp gateway", "local8", AddressSets, 0, 184, "text", QStringLiteral("10.10.0.1"));
    row("type text", "local8", DeviceType, 0, 4, "text", QStringLiteral("KV_DVR_7216HQHI-K1"));
    row("mode text", "local8", DeviceType, 0, 36, "text", QStringLiteral("NORMAL"));
    row("type flags", "local8", DeviceType, 0, 548, "u32", 0);
    row("local count", "local8", ChannelCounts, 0, 4, "i32", 8);
    row("network count", "local8", ChannelCounts, 0, 8, "i32", 0);
    row("model", "local8", ModelText, 0, 0, "text", QStringLiteral("KV_DVR_7216"));
    // Each bit stands for the resolution code of the same number as used in the channel settings:
    // bit 0 is D1, 3 CIF, 4 QCIF, 17 720p and 18 1080p. The sum is 1441819.
    row("main res mask", "local8", EncodeAbility, 0, 4, "u32",
        qint64(1 << 0 | 1 << 1 | 1 << 3 | 1 << 4 | 1 << 17 | 1 << 18 | 1 << 20));
    // Bits 7 and 11 match the codes that the channel rows below expect for H.264 and H.265.
    row("compression mask", "local8", EncodeAbility, 0, 8, "u32", (1 << 7) | (1 << 11));
    row("stream flags", "local8", EncodeAbility, 0, 12, "u32", 2);
    row("sub mask of D1", "local8", EncodeAbility, 0, 16, "u32", (1 << 3) | (1 << 4));
    // There is one four-byte mask of sub resolutions for each main resolution code, starting at
    // 16. Code 17 is therefore at 16 + 68 = 84.
    row("sub mask of 720p", "local8", EncodeAbility, 0, 16 + 4 * 17, "u32", 1 | (1 << 3) | (1 << 4));
    row("group count", "local8", EncodeAbility, 0, 144, "i32", 2);
    row("group0 capacity", "local8", EncodeAbility, 0, 148, "u32", 50688000);
    row("group0 channels", "local8", EncodeAbility, 0, 152, "u16", 4);
    row("group0 sharing", "local8", EncodeAbility, 0, 154, "u16", 0);
    // Groups are 12 bytes apart: the channel count at 152 for group 0 is at 164 for group 1.
    row("group1 channels", "local8", EncodeAbility, 0, 164, "u16", 4);
    // Frame rate limits take one byte per resolution code from 532 on, so 1080p, code 18, is at
    // 550.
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
    // Sub stream fields follow the main ones at a distance of 72 bytes: frame rate 38 and 110,
    // resolution 40 and 112, bitrate 42 and 114.
    row("ch0 sub fps", "local8", LocalEncode, 0, 110, "u8", 15);
    row("ch0 sub CIF", "local8", LocalEncode, 0, 112, "u8", 3);
    row("ch0 sub bitrate", "local8", LocalEncode, 0, 114, "u16", 512);
    // Channels take 384 bytes each, so this field of channel 2 is at 768 + 39 = 807. The
    // 12288-byte block has room for 32 channels, whatever the profile uses.
    row("ch2 main h265", "local8", LocalEncode, 0, 2 * 384 + 39, "u8", 11);
    row("ch4 main 720p", "local8", LocalEncode, 0, 4 * 384 + 40, "u8", 17);
    row("ch4 main cbr", "local8", LocalEncode, 0, 4 * 384 + 37, "u8", 0);
    row("ch5 main audio off", "local8", LocalEncode, 0, 5 * 384 + 44, "u8", 0);
    row("ch6 sub off", "local8", LocalEncode, 0, 6 * 384 + 108, "u8", 0);
    row("ch7 sub QCIF", "local8", LocalEncode, 0, 7 * 384 + 112, "u8", 4);
    // The profile has channels 0 to 7; the slot after them still exists in the block and must read
    // as zero.
    row("ch8 absent", "local8", LocalEncode, 0, 8 * 384 + 36, "u8", 0);
    row("plan ch0 sun regular", "local8", RecordPlan, 0, 4, "i32", 4);
    row("plan ch0 sun end 24", "local8", RecordPlan, 0, 4 + 16, "i32", 24);
    // Recording types add up as bits: motion 1, alarm 2, regular 4. Motion with alarm is 3,
    // regular with alarm is 6.
    row("plan ch4 sun motion+alarm", "local8", RecordPlan, 0, 4 * 1184 + 4, "i32", 3);
    // Channels are 1184 bytes apart, days 168 and periods 28, after a 4-byte start. Channel 4,
    // Monday, period 1 is at 4736 + 4 + 168 + 28 = 4936; its start hour is 4 bytes further on.
    row("plan ch4 mon p1 motion", "local8", RecordPlan, 0, 4 * 1184 + 4 + 168 + 28, "i32", 1);
    row("plan ch4 mon p1 start 8", "local8", RecordPlan, 0, 4 * 1184 + 4 + 168 + 28 + 4, "i32", 8);
    row("plan ch4 mon p2 regular+alarm", "local8", RecordPlan, 0, 4 * 1184 + 4 + 168 + 56, "i32", 6);
    row("plan ch8 unused", "local8", RecordPlan, 0, 8 * 1184 + 4, "i32", 0);
    row("disk count", "local8", Disks, 0, 0, "u32", 2);
    row("disk0 total", "local8", Disks, 0, 4, "u32", 1907729);
    row("disk0 free", "local8", Disks, 0, 8, "u32", 523114);
    row("disk0 running", "local8", Disks, 0, 12, "u8", 1);
    // Disk entries are 12 bytes each after the 4-byte count, with the state at 8 and the number at
    // 9. The state of disk 1 is thus at 4 + 12 + 8 = 24.
    row("disk1 sleeping", "local8", Disks, 0, 24, "u8", 0);
    row("disk1 number", "local8", Disks, 0, 25, "u8", 1);
    // An empty second list is still a supported block with a count of 0, unlike channel-mode,
    // which refuses the request.
    row("no second disks", "local8", NetDisks, 0, 0, "u32", 0);

    row("hybrid local", "hybrid", ChannelCounts, 0, 4, "i32", 4);
    row("hybrid network", "hybrid", ChannelCounts, 0, 8, "i32", 4);
    row("hybrid login channels", "hybrid", LoginInfo, 0, 52, "u8", 8);
    row("hybrid video inputs", "hybrid", DeviceConfig, 0, 557, "u8", 4);
    row("hybrid net0 unlocked", "hybrid", NetConfig, 0, 12, "i32", 0);
    // The lock words form a table of their own, 4 bytes per network channel from 12 on, while the
    // settings start at 140 and take 32 bytes per channel. The argument selects the stream, so the
    // same offset can be locked in main and unlocked in sub.
    row("hybrid net1 main locked", "hybrid", NetConfig, 0, 16, "i32", 1);
    row("hybrid net1 sub unlocked", "hybrid", NetConfig, 1, 16, "i32", 0);
    row("hybrid net0 compression", "hybrid", NetConfig, 0, 140, "i32", 0);
    row("hybrid net0 width", "hybrid", NetConfig, 0, 144, "i32", 1920);
    row("hybrid net0 height", "hybrid", NetConfig, 0, 148, "i32", 1080);
    row("hybrid net0 fps", "hybrid", NetConfig, 0, 152, "i32", 25);
    row("hybrid net0 quality", "hybrid", NetConfig, 0, 160, "i32", 1);
    row("hybrid net0 vbr", "hybrid", NetConfig, 0, 164, "i32", 1);
    row("hybrid net0 bitrate", "hybrid", NetConfig, 0, 168, "i32", 4096);
    // Network channels use other compression codes than local ones: H.265 is 4 here and 11 in the
    // local block. This field is at 140 + 32 = 172.
    row("hybrid net1 h265", "hybrid", NetConfig, 0, 172, "i32", 4);
    row("hybrid net0 sub width", "hybrid", NetConfig, 1, 144, "i32", 704);
    row("hybrid choices", "hybrid", NetAbility, 0, 140, "i32", 6);
    row("hybrid choice0 width", "hybrid", NetAbility, 0, 148, "i32", 1920);
    row("hybrid choice0 max bitrate", "hybrid", NetAbility, 0, 160, "i32", 8192);
    // Choices take 20 bytes each from 144 on, so choice 3 starts at 144 + 60 = 204. Each network
    // channel has its own table, 644 bytes after the previous one.
    row("hybrid choice3 h265", "hybrid", NetAbility, 0, 144 + 60, "i32", 4);
    row("hybrid net1 choices", "hybrid", NetAbility, 0, 140 + 644, "i32", 6);
    row("hybrid sub choices", "hybrid", NetAbility, 1, 140, "i32", 4);
    // The marker for having no choices uses 4 bytes per network channel from 12 on, which puts
    // network channel 3 at 24.
    row("hybrid net3 sub no choices", "hybrid", NetAbility, 1, 24, "i32", 1);
    row("hybrid net0 word", "hybrid", NetWord, 4, 16, "i64", 0x10010);
    // Compared with 0x10010 of network channel 0, bit 16 is missing here and only bit 4 is left.
    row("hybrid net2 word unusable", "hybrid", NetWord, 6, 16, "i64", 0x10);
    // With all 64 bits set the signed reader gives -1, so the expected value is written that way.
    row("hybrid net3 word all bits", "hybrid", NetWord, 7, 16, "i64", -1);
    row("hybrid second disks", "hybrid", NetDisks, 0, 0, "u32", 2);
    row("hybrid second disk1 number", "hybrid", NetDisks, 0, 4 + 12 + 9, "u8", 1);

    row("cm mode", "channel-mode", DeviceType, 0, 36, "text", QStringLiteral("CHANNEL"));
    row("cm flags", "channel-mode", DeviceType, 0, 548, "u32", 0x200);
    row("cm type", "channel-mode", DeviceType, 0, 4, "text", QStringLiteral("KV_DVR_5108HQ"));
    // Limits are 12 bytes apart, starting at 12, and hold resolution codes: 18 is 1080p and 17 is
    // 720p.
    row("cm limit ch0", "channel-mode", ChannelLimits, 0, 12, "i32", 18);
    row("cm limit ch1", "channel-mode", ChannelLimits, 0, 24, "i32", 18);
    row("cm limit ch2", "channel-mode", ChannelLimits, 0, 36, "i32", 17);
    row("cm limit ch3", "channel-mode", ChannelLimits, 0, 48, "i32", 17);
    row("cm limit ch4", "channel-mode", ChannelLimits, 0, 60, "i32", 20);
    row("cm video standard 1", "channel-mode", DeviceConfig, 0, 586, "u8", 1);
    row("cm model", "channel-mode", ModelText, 0, 0, "text", QStringLiteral("KV_DVR_5108"));
    row("cm ch0 main 1080p", "channel-mode", LocalEncode, 0, 40, "u8", 18);
    // This profile has video standard 1 and allows 30 frames; local8 has standard 0, and there 30
    // is refused, as the malformed profile rows show.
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
    // Must come before any read, because a refused request returns no bytes to read a field from.
    QCOMPARE(r.code, 0);
    const char* b = r.data.constData();
    const int n = r.data.size();
    // QCOMPARE wants the same type on both sides, so every number is widened to qint64. That also
    // keeps large unsigned values positive next to the signed ones. Text may run to the end of the
    // block, since rows don't give a field width.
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
        // The path relies on the application object that the test main creates; without it Qt
        // doesn't know the executable's directory.
        const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/profiles/") + name +
                             QStringLiteral(".json");
        // Two new models per profile, so neither can show blocks left over from an earlier load.
        DeviceModel fromFile, byName;
        QString error;
        QVERIFY2(fromFile.loadProfile(path, &error), qPrintable(error));
        QVERIFY2(byName.loadProfile(name, &error), qPrintable(error));
        QCOMPARE(fetch(fromFile, LocalEncode).data, fetch(byName, LocalEncode).data);
        QCOMPARE(fetch(fromFile, DeviceConfig).data, fetch(byName, DeviceConfig).data);
    }
    DeviceModel m;
    QString error;
    // A name found neither as a file nor among the compiled-in profiles must fail, and the message
    // has to repeat the name.
    QVERIFY(!m.loadProfile(QStringLiteral("no-such-profile"), &error));
    QVERIFY(error.contains(QLatin1String("no-such-profile")));
}

// The columns come from ModelProbe, so these rows have to follow its order. Two refusals are told
// apart: a known configuration block that is read-only, and a block that can be queried but is no
// configuration block.
void TestDeviceModel::refusedWrite_data()
{
    refusedWriteColumns();
    const int refused = KV_ERR_REFUSED;
    QTest::newRow("device config read-only") << "local8" << int(TDeviceConfig) << "serial" << refused;
    QTest::newRow("query block as config") << "local8" << int(TCommand17) << "serial" << int(KV_ERR_UNSUPPORTED);
}

void TestDeviceModel::refusedWrite()
{
    // A failed QtTest check inside a helper returns only from that helper, so a step added after
    // this call would still run.
    checkRefusedWrite();
}

void TestDeviceModel::unknownRequests()
{
    auto m = loadedModel(QStringLiteral("local8"));
    // Filled beforehand so that the check for an empty reply proves the failed request cleared it,
    // and not merely that it was never written.
    QByteArray reply("stale");
    QCOMPARE(m->getConfig(99, -1, &reply), int(KV_ERR_UNSUPPORTED));
    QVERIFY(reply.isEmpty());
    QCOMPARE(m->queryState(99, &reply), int(KV_ERR_UNSUPPORTED));
    QCOMPARE(m->setConfig(99, -1, QByteArray(16, '\0')), int(KV_ERR_UNSUPPORTED));
    QCOMPARE(m->control(55, diskParam(0, 0)), int(KV_ERR_UNSUPPORTED));
    // 1164 bytes is the size the hybrid profile uses for this block, so the length is not what
    // gets refused; local8 has no network channels.
    QCOMPARE(m->setNetEncodeConfig(0, QByteArray(1164, '\0')), int(KV_ERR_UNSUPPORTED));

    // A model without a profile still answers: configuration requests say it is not initialized,
    // the login block keeps its full 56 bytes, and every user is unknown because no accounts were
    // loaded.
    DeviceModel empty;
    QCOMPARE(empty.getConfig(1, -1, &reply), int(KV_ERR_NOT_INITIALIZED));
    QCOMPARE(empty.loginInfo().size(), 56);
    QCOMPARE(attemptWithKey(empty, QStringLiteral("admin"), KvAuth::randomBytes(KvAuth::KeySize)),
             int(KV_LOGIN_UNKNOWN_USER));
}

// A request, a state file key or a profile section two families claim would be served,
// saved or read by the first only; a write with no key would be lost at the next start.
void TestDeviceModel::familiesRegisteredOnce()
{
    QSet<QString> requests, keys, sections;
    for (const SimFamily& f : SimFamily::all()) {
        QVERIFY2(f.readProfile, f.name);
        for (const char* s : f.sections) {
            QVERIFY2(!sections.contains(QLatin1String(s)), s);
            sections << QLatin1String(s);
        }
        for (const SimBlock& b : f.blocks) {
            if (b.request != SimBlock::Request::None) {
                const QString request = QStringLiteral("%1/%2").arg(int(b.request)).arg(b.code);
                QVERIFY2(!requests.contains(request), qPrintable(request));
                requests << request;
                QCOMPARE(SimFamily::find(b.request, b.code), &b);
            }
            if (b.stateKey) {
                QVERIFY2(!keys.contains(QLatin1String(b.stateKey)), b.stateKey);
                keys << QLatin1String(b.stateKey);
                QVERIFY2(b.field, b.stateKey);
            }
            if (b.writable) {
                QVERIFY2(b.stateKey && b.check && b.field && b.request == SimBlock::Request::Config, f.name);
            }
        }
    }
    QVERIFY(!SimFamily::find(SimBlock::Request::None, 0));
    QVERIFY(!sections.contains(QStringLiteral("profile")) && !sections.contains(QStringLiteral("description")));
}

// Most rows break one value in an otherwise good profile, so the error can come from that value
// alone. The expected message is a fragment, usually the path of the field.
void TestDeviceModel::malformedProfile_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");
    // An undefined value tells withValue() to remove the key instead of setting it.
    const QJsonValue remove(QJsonValue::Undefined);
    // Wraps the text in an array and takes its first element, so that any JSON value can be
    // parsed, not only a whole document.
    auto parse = [](const char* t) { return QJsonDocument::fromJson(QByteArray("[") + t + "]").array().at(0); };

    QTest::newRow("not json") << QByteArray("{ not json") << "not valid JSON";
    QTest::newRow("array") << QByteArray("[1, 2]") << "not a JSON object";
    QTest::newRow("empty") << QByteArray() << "not valid JSON";
    QTest::newRow("no io") << edited("local8", "io", remove) << "io: missing";
    QTest::newRow("no disks") << edited("local8", "disks", remove) << "disks: missing";
    // The count ends up in a single byte of the device block, which can't hold 300.
    QTest::newRow("count too big") << edited("local8", "io.videoInputs", 300) << "io.videoInputs";
    QTest::newRow("count not a number") << edited("local8", "io.audioInputs", "four") << "io.audioInputs";
    // This adds a key beside the correct videoInputs, so nothing is missing; the profile has to
    // fail because of the unknown name alone.
    QTest::newRow("misspelt field") << edited("local8", "io.videoInput", 8) << "unknown field 'videoInput'";
    // Edits write an index as ".0.", while the messages write it as "[0]".
    QTest::newRow("bad ip") << edited("local8", "network.cards.0.ip", "192.168.1") << "network.cards[0].ip";
    QTest::newRow("bad dns") << edited("local8", "network.dns.first", "dns.example") << "network.dns.first";
    QTest::newRow("no cards") << edited("local8", "network.cards", QJsonArray()) << "network.cards";
    QTest::newRow("serial too long") << edited("local8", "identity.serial", QString(60, QLatin1Char('S')))
                                     << "identity.serial";
    QTest::newRow("bad date") << edited("local8", "identity.buildDate", "17.05.2023") << "identity.buildDate";
    QTest::newRow("unknown resolution") << edited("local8", "encodeAbility.mainResolutions", parse("[\"D7\"]"))
                                        << "unknown name 'D7'";
    // An end of 24 is valid and used by the profile's own plan, so 25:00 is the first full hour
    // past the limit.
    QTest::newRow("plan hour 25") << edited("local8", "recordPlan.0.periods.0.end", "25:00") << "end time";
    QTest::newRow("plan type") << edited("local8", "recordPlan.0.periods.0.types", parse("[\"always\"]"))
                               << "recordPlan[0].periods[0].types[0]";
    // The value itself is a valid number; it fails only against the 25 frames of this profile's
    // video standard.
    QTest::newRow("fps above standard") << edited("local8", "localChannels.default.main.fps", 30)
                                        << "settings a recorder would refuse";
    // The profile describes 4 network channels, so a count of 3 contradicts its own list.
    QTest::newRow("net channel count") << edited("hybrid", "channelCounts.network", 3) << "channelCounts.network";
    QTest::newRow("net channels missing") << edited("hybrid", "networkChannels", remove) << "networkChannels";
    QTest::newRow("bad ability word") << edited("hybrid", "networkChannels.channels.0.abilityWord", "lots")
                                      << "abilityWord";
    // Far above the disk's total of 1907729, so the two fields disagree although each is a plain
    // number.
    QTest::newRow("free above total") << edited("local8", "disks.first.0.freeMB", 99999999) << "disks.first[0].freeMB";
    QTest::newRow("account key") << edited("local8", "accounts", parse("[{\"user\":\"a\",\"salt\":\"00ff\",\"key\":\"abcd\"}]"))
                                 << "accounts[0]";
    // A password in the profile is refused as an unknown field even when salt and key are given
    // beside it.
    QTest::newRow("account password field")
        << edited("local8", "accounts", parse("[{\"user\":\"a\",\"password\":\"x\",\"salt\":\"00\",\"key\":\"00\"}]"))
        << "unknown field 'password'";
    QTest::newRow("limit name") << edited("channel-mode", "channelLimits.0", "8K") << "channelLimits[0]";
}

void TestDeviceModel::malformedProfile()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    // A shared model with a good profile is used on purpose of the check: a load that fails
    // halfway would show up in its blocks and would also disturb other tests that read the same
    // model.
    DeviceModel& m = sharedModel(QStringLiteral("channel-mode"));
    const QByteArray before = fetch(m, DeviceConfig).data;
    QString error;
    QVERIFY(!m.loadProfileData(json, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    // The recorder keeps the profile it had.
    QCOMPARE(fetch(m, DeviceConfig).data, before);
    // Only channel-mode has limits among the three profiles, so this would fail if an edited
    // local8 or hybrid profile had been taken over.
    QCOMPARE(fetch(m, ChannelLimits).code, 0);
}

// Creates a QCoreApplication without a GUI, which the executable's path lookup above needs. The
// moc output follows because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDeviceModel)
#include "tst_devicemodel.moc"
