#include "cli/DeviceFacts.h"

#include "cli/JsonCheck.h"
#include "cli/RecordSet.h"
#include "cli/ValueNames.h"
#include "records/EncodeRecord.h"
#include "records/RecordBytes.h"
#include "records/StorageRecord.h"
#include "records/TcpIpRecord.h"
#include "records/VersionRecord.h"

#include <QJsonArray>

namespace RB = RecordBytes;
namespace V = VersionRecord;
namespace T = TcpIpRecord;
namespace S = StorageRecord;

namespace {

// A text holds at most 512 bytes of the recorder's, each of which may read as a three-byte
// replacement character.
constexpr int MaxText = 3 * 512;
constexpr qint64 MaxI32 = 0x7FFFFFFF;

enum class Type { Text, Integer, Macs, Disks };

// The facts a document's device section may hold, in the order they are checked.
struct Fact {
    const char* name;
    Type type;
    qint64 min, max;   // of an integer
};
const Fact kFacts[] = {
    {"serial", Type::Text, 0, 0},
    {"version", Type::Text, 0, 0},
    {"model", Type::Text, 0, 0},
    {"deviceType", Type::Text, 0, 0},
    {"mode", Type::Text, 0, 0},
    {"channels", Type::Integer, 0, 255},
    {"videoInputs", Type::Integer, -MaxI32 - 1, MaxI32},
    {"audioInputs", Type::Integer, -MaxI32 - 1, MaxI32},
    {"alarmInputs", Type::Integer, -MaxI32 - 1, MaxI32},
    {"alarmOutputs", Type::Integer, -MaxI32 - 1, MaxI32},
    {"videoStandard", Type::Integer, -MaxI32 - 1, MaxI32},
    {"localChannels", Type::Integer, -MaxI32 - 1, MaxI32},
    {"networkChannels", Type::Integer, -MaxI32 - 1, MaxI32},
    {"networkCards", Type::Integer, 0, T::MaxCards},
    {"macs", Type::Macs, 0, 0},
    {"disks", Type::Disks, 0, 0},
};

void checkMacs(const QJsonValue& value, const QString& mpath, JsonCheck& check)
{
    const QJsonObject macs = check.object(value, mpath);
    for (auto it = macs.begin(); it != macs.end() && !check.failed(); ++it) {
        check.number(it.key(), mpath, T::MaxCards);
        check.string(it.value(), JsonCheck::at(mpath, it.key()), MaxText);
    }
}

void checkDisks(const QJsonValue& disks, const QString& dpath, JsonCheck& check)
{
    if (!disks.isArray() || disks.toArray().size() > S::Lists * S::MaxEntries) {
        check.fail(dpath, QStringLiteral("expected a list of at most %1 disks").arg(S::Lists * S::MaxEntries));
        return;
    }
    const QJsonArray list = disks.toArray();
    for (int i = 0; i < list.size() && !check.failed(); ++i) {
        const QString p = dpath + QStringLiteral("[%1]").arg(i);
        const QJsonObject disk = check.object(list.at(i), p);
        check.keys(disk, p, {"list", "disk", "status", "mode", "freeMB", "totalMB"});
        const struct {
            const char* key;
            qint64 min, max;
        } numbers[] = {{"list", 1, S::Lists},
                       {"disk", 1, 0xFF + 1}, // a one-byte disk number, shown from 1
                       {"freeMB", 0, 0xFFFFFFFFLL},
                       {"totalMB", 0, 0xFFFFFFFFLL}};
        for (const auto& f : numbers)
            if (disk.contains(QLatin1String(f.key)) && !check.failed())
                check.integer(disk.value(QLatin1String(f.key)), JsonCheck::at(p, QLatin1String(f.key)), f.min, f.max);
        if (disk.contains(QLatin1String("status")) && !check.failed())
            check.coded(ValueNames::Kind::DiskStatus, disk.value(QLatin1String("status")),
                        JsonCheck::at(p, QStringLiteral("status")), 0, 255);
        if (disk.contains(QLatin1String("mode")) && !check.failed())
            check.coded(ValueNames::Kind::DiskMode, disk.value(QLatin1String("mode")), JsonCheck::at(p, QStringLiteral("mode")),
                        0, 255);
    }
}

} // namespace

QStringList DeviceFacts::names()
{
    QStringList out;
    for (const Fact& f : kFacts)
        out << QLatin1String(f.name);
    return out;
}

QJsonObject DeviceFacts::versionPage(const QByteArray& r)
{
    const char* b = r.constData();
    const int n = r.size();
    QJsonObject o;
    for (const V::Field& f : V::Fields)
        o.insert(QLatin1String(f.name), f.text ? QJsonValue(RB::utf8Text(b, n, f.offset, f.size)) : QJsonValue(RB::i32(b, n, f.offset)));
    return o;
}

QJsonObject DeviceFacts::storagePage(const QByteArray& r)
{
    const char* b = r.constData();
    const int n = r.size();
    QJsonArray disks;
    for (int l = 0; l < S::Lists; ++l) {
        const int list = l == 0 ? S::FirstList : S::SecondList;
        if (!RB::i32(b, n, list + S::ListAnswered))
            continue;
        const int count = int(qMin<uint32_t>(RB::u32(b, n, list + S::ListCount), uint32_t(S::MaxEntries)));
        for (int i = 0; i < count; ++i) {
            const int e = list + S::ListEntries + i * S::EntrySize;
            disks.append(QJsonObject{
                {QStringLiteral("list"), l + 1},
                {QStringLiteral("disk"), int(RB::u8(b, n, e + DeviceBlocks::DiskList::Number)) + 1},
                {QStringLiteral("status"), ValueNames::toJson(ValueNames::Kind::DiskStatus, RB::u8(b, n, e + DeviceBlocks::DiskList::Status))},
                {QStringLiteral("mode"), ValueNames::toJson(ValueNames::Kind::DiskMode, RB::u8(b, n, e + S::EntryMode))},
                {QStringLiteral("freeMB"), double(RB::u32(b, n, e + DeviceBlocks::DiskList::Free))},
                {QStringLiteral("totalMB"), double(RB::u32(b, n, e + DeviceBlocks::DiskList::Total))}});
        }
    }
    return QJsonObject{{QStringLiteral("disks"), disks}};
}

QJsonObject DeviceFacts::decode(const RecordSet& records)
{
    QJsonObject o;
    o.insert(QStringLiteral("channels"), records.channelCount);
    if (records.has(PageKind::Version)) {
        const QJsonObject v = versionPage(records[PageKind::Version]);
        for (auto it = v.begin(); it != v.end(); ++it)
            o.insert(it.key(), it.value());
    }
    if (records.has(PageKind::Encode)) {
        const EncodeRecord e(records[PageKind::Encode].constData(), records[PageKind::Encode].size());
        o.insert(QStringLiteral("model"), QString::fromUtf8(e.modelText()));
        if (e.deviceTypeValid()) {
            o.insert(QStringLiteral("deviceType"), QString::fromUtf8(e.deviceTypeText()));
            o.insert(QStringLiteral("mode"), QString::fromUtf8(e.modeText()));
        }
        o.insert(QStringLiteral("videoStandard"), e.videoStandard());
        o.insert(QStringLiteral("localChannels"), e.localChannelCount());
        o.insert(QStringLiteral("networkChannels"), e.networkFlag() ? e.networkChannelCount() : 0);
    }
    if (records.has(PageKind::TcpIp)) {
        const QByteArray& r = records[PageKind::TcpIp];
        const int cards = qBound(0, RB::i32(r.constData(), r.size(), T::CardCount), int(T::MaxCards));
        o.insert(QStringLiteral("networkCards"), cards);
        QJsonObject macs;
        for (int c = 0; c < cards; ++c)
            macs.insert(QString::number(c + 1), RB::utf8Text(r.constData(), r.size(), T::cardMac(c), T::MacSize));
        o.insert(QStringLiteral("macs"), macs);
    }
    if (records.has(PageKind::Storage))
        o.insert(QStringLiteral("disks"), storagePage(records[PageKind::Storage]).value(QLatin1String("disks")));
    return o;
}

void DeviceFacts::check(const QJsonObject& facts, const QString& path, JsonCheck& check)
{
    check.keys(facts, path, names());
    for (const Fact& f : kFacts) {
        const QString key = QLatin1String(f.name);
        if (!facts.contains(key) || check.failed())
            continue;
        const QJsonValue v = facts.value(key);
        const QString p = JsonCheck::at(path, key);
        switch (f.type) {
        case Type::Text: check.string(v, p, MaxText); break;
        case Type::Integer: check.integer(v, p, f.min, f.max); break;
        case Type::Macs: checkMacs(v, p, check); break;
        case Type::Disks: checkDisks(v, p, check); break;
        }
    }
}

QString DeviceFacts::mismatch(const QJsonObject& file, const QJsonObject& recorder)
{
    const QString model = QStringLiteral("model");
    if (file.contains(model) && file.value(model) != recorder.value(model))
        return QStringLiteral("the file is for model %1, the recorder is %2")
            .arg(file.value(model).toString(), recorder.value(model).toString());
    const QString channels = QStringLiteral("channels");
    if (file.contains(channels) && file.value(channels).toInt() != recorder.value(channels).toInt())
        return QStringLiteral("the file is for %1 channels, the recorder has %2")
            .arg(file.value(channels).toInt())
            .arg(recorder.value(channels).toInt());
    return QString();
}
