#include "cli/EncodeSettings.h"

#include "cli/JsonCheck.h"
#include "records/EncodeRecord.h"
#include "records/RecordBytes.h"

#include <QJsonArray>
#include <memory>

namespace L = EncodeLayout;
namespace RB = RecordBytes;
using Kind = ValueNames::Kind;

namespace {

// What the record says about its channels, in the page's terms.
struct Channels {
    int local = 0;          // local channels with settings
    int localCount = 0;     // where network channel numbers start
    int network = 0;
    bool hasSub = false;

    explicit Channels(const EncodeRecord& r)
    {
        const bool net = r.networkFlag() != 0;
        localCount = qBound(0, r.localChannelCount(), int(L::MaxLocalChannels));
        const bool localData = RB::i32(r.data(), r.size(), L::LocalSettingsFlag) != 0 || (net && localCount > 0);
        if (localData)
            local = net ? localCount : qBound(0, r.channelCount(), int(L::MaxLocalChannels));
        network = net ? qBound(0, r.networkChannelCount(), int(L::MaxNetChannels)) : 0;
        hasSub = (r.streamFlags() & 0x2) != 0;
    }
    bool netStreamOpen(const EncodeRecord& r, bool main, int i) const
    {
        return !r.netLocked(main, i) && r.isNetChannelUsable(i);
    }
};

QJsonObject localStream(const EncodeRecord& r, int ch, bool main)
{
    const int s = EncodeRecord::streamOf(main);
    QJsonObject o{{QStringLiteral("on"), ValueNames::flagToJson(r.streamOn(ch, s))},
                  {QStringLiteral("rateControl"), ValueNames::toJson(Kind::RateControl, r.rateControl(ch, s))},
                  {QStringLiteral("fps"), int(r.frameRate(ch, s))},
                  {QStringLiteral("resolution"), ValueNames::toJson(Kind::Resolution, r.resolution(ch, s))},
                  {QStringLiteral("quality"), ValueNames::toJson(Kind::LocalQuality, r.quality(ch, s))},
                  {QStringLiteral("bitRate"), int(r.bitRate(ch, s))},
                  {QStringLiteral("audio"), ValueNames::flagToJson(r.audio(ch, s))}};
    if (main)
        o.insert(QStringLiteral("compression"), ValueNames::toJson(Kind::LocalCompression, r.compression(ch, s)));
    return o;
}

QJsonObject netStream(const EncodeRecord& r, int i, bool main)
{
    return QJsonObject{{QStringLiteral("compression"), ValueNames::toJson(Kind::NetCompression, r.netCompression(main, i))},
                       {QStringLiteral("width"), r.netWidth(main, i)},
                       {QStringLiteral("height"), r.netHeight(main, i)},
                       {QStringLiteral("fps"), r.netFrameRate(main, i)},
                       {QStringLiteral("quality"), ValueNames::toJson(Kind::NetQuality, r.netQuality(main, i))},
                       {QStringLiteral("rateControl"), ValueNames::toJson(Kind::RateControl, r.netRateControl(main, i))},
                       {QStringLiteral("bitRate"), r.netBitRate(main, i)}};
}

constexpr int MaxI32 = 0x7FFFFFFF;
constexpr int MinI32 = -MaxI32 - 1;

// Without a record the channel's kind is unknown, so each field is checked against the
// widest form it may take; with one, against the channel's own.
enum class StreamKind { Unknown, Local, Network };

void applyStream(const QJsonObject& o, const QString& path, StreamKind kind, bool main, int index, EncodeRecord* r,
                 JsonCheck& check)
{
    check.keys(o, path, {"on", "rateControl", "fps", "compression", "resolution", "quality", "bitRate", "audio", "width",
                         "height"});
    const bool local = kind == StreamKind::Local;
    const bool network = kind == StreamKind::Network;
    const int s = EncodeRecord::streamOf(main);
    for (auto it = o.begin(); it != o.end() && !check.failed(); ++it) {
        const QString key = it.key();
        const QString p = JsonCheck::at(path, key);
        const QJsonValue v = it.value();
        const bool localOnly = key == QLatin1String("on") || key == QLatin1String("resolution") || key == QLatin1String("audio");
        const bool netOnly = key == QLatin1String("width") || key == QLatin1String("height");
        if (network && localOnly) {
            check.fail(p, QStringLiteral("not a setting of a network channel"));
            return;
        }
        if (local && (netOnly || (!main && key == QLatin1String("compression")))) {
            check.fail(p, main ? QStringLiteral("not a setting of a local channel")
                               : QStringLiteral("not a setting of a local sub stream"));
            return;
        }
        // A local stream holds bytes (and a 16-bit bit rate), a network stream 32-bit values.
        const int lo = local ? 0 : MinI32;
        const int byteMax = local ? 255 : MaxI32;
        if (key == QLatin1String("on") || key == QLatin1String("audio")) {
            const uint8_t b = uint8_t(check.flag(v, p, 255));
            if (r && !check.failed())
                key == QLatin1String("on") ? r->setStreamOn(index, s, b) : r->setAudio(index, s, b);
        } else if (key == QLatin1String("rateControl")) {
            const int c = check.coded(Kind::RateControl, v, p, lo, byteMax);
            if (r && !check.failed())
                network ? r->setNetRateControl(main, index, c) : r->setRateControl(index, s, uint8_t(c));
        } else if (key == QLatin1String("fps")) {
            const int c = int(check.integer(v, p, lo, byteMax));
            if (r && !check.failed())
                network ? r->setNetFrameRate(main, index, c) : r->setFrameRate(index, s, uint8_t(c));
        } else if (key == QLatin1String("compression")) {
            // Both tables share "H264" and "H265"; a name of either is taken until the kind is known.
            int c = 0;
            QString why;
            if (local || (!network && ValueNames::fromJson(Kind::LocalCompression, v, lo, byteMax, &c, &why)))
                c = check.coded(Kind::LocalCompression, v, p, lo, byteMax);
            else
                c = check.coded(Kind::NetCompression, v, p, lo, byteMax);
            if (r && !check.failed())
                network ? r->setNetCompression(main, index, c) : r->setCompression(index, s, uint8_t(c));
        } else if (key == QLatin1String("resolution")) {
            const int c = check.coded(Kind::Resolution, v, p, 0, 255);
            if (r && !check.failed())
                r->setResolution(index, s, uint8_t(c));
        } else if (key == QLatin1String("quality")) {
            const int c = check.coded(network ? Kind::NetQuality : Kind::LocalQuality, v, p, lo, byteMax);
            if (r && !check.failed())
                network ? r->setNetQuality(main, index, c) : r->setQuality(index, s, uint8_t(c));
        } else if (key == QLatin1String("bitRate")) {
            const int c = int(check.integer(v, p, lo, local ? 65535 : MaxI32));
            if (r && !check.failed())
                network ? r->setNetBitRate(main, index, c) : r->setBitRate(index, s, uint16_t(c));
        } else {
            const int c = int(check.integer(v, p, lo, byteMax));
            if (r && !check.failed())
                key == QLatin1String("width") ? r->setNetWidth(main, index, c) : r->setNetHeight(main, index, c);
        }
    }
}

} // namespace

QJsonObject EncodeSettings::decode(const QByteArray& record)
{
    const EncodeRecord r(record.constData(), record.size());
    const Channels ch(r);
    QJsonObject channels;
    for (int c = 0; c < ch.local; ++c) {
        QJsonObject o{{QStringLiteral("main"), localStream(r, c, true)}};
        if (ch.hasSub)
            o.insert(QStringLiteral("sub"), localStream(r, c, false));
        channels.insert(QString::number(c + 1), o);
    }
    for (int i = 0; i < ch.network; ++i) {
        QJsonObject o;
        if (ch.netStreamOpen(r, true, i))
            o.insert(QStringLiteral("main"), netStream(r, i, true));
        if (ch.netStreamOpen(r, false, i))
            o.insert(QStringLiteral("sub"), netStream(r, i, false));
        if (!o.isEmpty())
            channels.insert(QString::number(ch.localCount + i + 1), o);
    }
    return QJsonObject{{QStringLiteral("channels"), channels}};
}

void EncodeSettings::apply(const QJsonObject& settings, const QString& path, QByteArray* record, JsonCheck& check)
{
    check.keys(settings, path, {"channels"});
    if (!settings.contains(QLatin1String("channels")) || check.failed())
        return;
    std::unique_ptr<EncodeRecord> r;
    if (record)
        r = std::make_unique<EncodeRecord>(record->constData(), record->size());
    const QString cpath = JsonCheck::at(path, QStringLiteral("channels"));
    const QJsonObject channels = check.object(settings.value(QLatin1String("channels")), cpath);
    for (auto it = channels.begin(); it != channels.end() && !check.failed(); ++it) {
        const QString p = JsonCheck::at(cpath, it.key());
        const int c = check.number(it.key(), cpath, MaxChannelNumber);
        const QJsonObject channel = check.object(it.value(), p);
        check.keys(channel, p, {"main", "sub"});
        if (check.failed())
            return;
        StreamKind kind = StreamKind::Unknown;
        int index = c;
        std::unique_ptr<Channels> known;
        if (r) {
            known = std::make_unique<Channels>(*r);
            if (c < known->local) {
                kind = StreamKind::Local;
            } else if (c >= known->localCount && c - known->localCount < known->network) {
                kind = StreamKind::Network;
                index = c - known->localCount;
            } else {
                check.fail(p, QStringLiteral("the recorder has no channel %1").arg(c + 1));
                return;
            }
        }
        for (const bool main : {true, false}) {
            const QString key = main ? QStringLiteral("main") : QStringLiteral("sub");
            if (!channel.contains(key) || check.failed())
                continue;
            const QString sp = JsonCheck::at(p, key);
            const QJsonObject stream = check.object(channel.value(key), sp);
            if (kind == StreamKind::Local && !main && !known->hasSub)
                check.fail(sp, QStringLiteral("the recorder has no sub stream"));
            if (kind == StreamKind::Network && !known->netStreamOpen(*r, main, index))
                check.fail(sp, QStringLiteral("the recorder does not let this stream be set"));
            if (!check.failed())
                applyStream(stream, sp, kind, main, index, r.get(), check);
        }
    }
    if (r && !check.failed())
        r->copyTo(record->data(), record->size());
}

void EncodeSettings::restoreRaw(const QByteArray& raw, QByteArray* record)
{
    if (raw.size() != L::Size || record->size() != L::Size)
        return;
    RB::copyIn(record->data(), record->size(), L::LocalChannels, raw.constData() + L::LocalChannels, L::LocalChannelsSize);
    // The heads and the locked flags are the recorder's; only the open streams are restored.
    const EncodeRecord current(record->constData(), record->size());
    for (const int base : {int(L::NetConfigMain), int(L::NetConfigSub)}) {
        const bool main = base == L::NetConfigMain;
        for (int i = 0; i < L::MaxNetChannels; ++i) {
            if (current.netLocked(main, i))
                continue;
            const int off = base + L::NeBlocks + i * L::NetStreamSize;
            RB::copyIn(record->data(), record->size(), off, raw.constData() + off, L::NetStreamSize);
        }
    }
}
