/*
 * Translates stream settings between an encode record's bytes and document fields, driven by the
 * field table in EncodeFields. Reading and writing both take the channel layout from the record
 * through Channels, so a number that decode writes leads apply back to the same slot. apply edits
 * a scratch EncodeRecord and copies it back only after the whole document has passed; without a
 * record it checks against the widest ranges and writes nothing. restoreRaw bypasses the fields
 * and moves whole byte blocks.
 */
#include "cli/EncodeSettings.h"

#include "cli/JsonCheck.h"
#include "records/EncodeFields.h"
#include "records/EncodeRecord.h"
#include "records/RecordBytes.h"

#include <QJsonArray>
#include <algorithm>
#include <limits>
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

    // The counts come from the record, so each is clamped to its layout maximum before it bounds
    // an index. With the network flag set, localCount both limits the local channels and offsets
    // the network ones: 16 local and 8 network give numbers 1 to 16 and 17 to 24. Without it,
    // channelCount limits the local channels and there are no network ones.
    explicit Channels(const EncodeRecord& r)
    {
        const bool net = r.networkFlag() != 0;
        localCount = qBound(0, r.localChannelCount(), int(L::MaxLocalChannels));
        // Either the flag or, on a network recorder, a nonzero local count is enough. With
        // neither, local stays 0 and no local channel is decoded.
        const bool localData = RB::i32(r.data(), r.size(), L::LocalSettingsFlag) != 0 || (net && localCount > 0);
        if (localData)
            local = net ? localCount : qBound(0, r.channelCount(), int(L::MaxLocalChannels));
        network = net ? qBound(0, r.networkChannelCount(), int(L::MaxNetChannels)) : 0;
        hasSub = (r.streamFlags() & 0x2) != 0;
    }
    // The lock is kept per stream but usability per channel, so a channel may have its main stream
    // open and its sub stream closed.
    bool netStreamOpen(const EncodeRecord& r, bool main, int i) const
    {
        return !r.netLocked(main, i) && r.isNetChannelUsable(i);
    }
};

namespace F = EncodeFields;

// Flag and Number have no name table; toJson and fromJson deal with them before calling, so only
// RateControl relies on the final return.
Kind kindOf(F::Values values)
{
    switch (values) {
    case F::Values::LocalCompression: return Kind::LocalCompression;
    case F::Values::NetCompression: return Kind::NetCompression;
    case F::Values::LocalQuality: return Kind::LocalQuality;
    case F::Values::NetQuality: return Kind::NetQuality;
    case F::Values::Resolution: return Kind::Resolution;
    case F::Values::RateControl:
    case F::Values::Flag:
    case F::Values::Number: break;
    }
    return Kind::RateControl;
}

QJsonValue toJson(const F::Field& f, int value)
{
    if (f.values == F::Values::Flag)
        return ValueNames::flagToJson(value);
    if (f.values == F::Values::Number)
        return value;
    return ValueNames::toJson(kindOf(f.values), value);
}

// The document value V of field F within MIN..MAX; a fault in CHECK when it is not one.
int fromJson(const F::Field& f, const QJsonValue& v, const QString& path, int64_t min, int64_t max, JsonCheck& check)
{
    if (f.values == F::Values::Flag)
        return check.flag(v, path, int(max));
    if (f.values == F::Values::Number)
        return int(check.integer(v, path, min, max));
    return check.coded(kindOf(f.values), v, path, int(min), int(max));
}

// STREAM as the record stores it: MainStream or a sub entry of a local channel, MainStream or
// 0 of a network stream.
QJsonObject streamJson(const EncodeRecord& r, F::Stream kind, int index, bool main)
{
    const int stream = EncodeRecord::streamOf(main);
    QJsonObject o;
    // Leaving main-only fields out of a sub stream matches applyStream, which refuses them in a
    // local sub stream; decoded output would otherwise be rejected when applied.
    for (const F::Field& f : F::all())
        if (f.stream == kind && (main || !f.mainOnly))
            o.insert(QLatin1String(f.name), toJson(f, r.value(f, index, stream)));
    return o;
}

// The union of local and network names, each once. applyStream checks against it first, then
// refuses a field of the wrong kind with a message that says so.
QStringList streamKeys()
{
    QStringList keys;
    for (const F::Field& f : F::all())
        if (!keys.contains(QLatin1String(f.name)))
            keys << QLatin1String(f.name);
    return keys;
}

// Without a record the channel's kind is unknown, so each field is checked against the
// widest form it may take; with one, against the channel's own.
enum class StreamKind { Unknown, Local, Network };

// Stops at the first fault. Values go into r one at a time, so r may hold part of a stream when
// check fails; apply then skips the copy back. index is the slot among channels of the same kind,
// not the channel number.
void applyStream(const QJsonObject& o, const QString& path, StreamKind kind, bool main, int index, EncodeRecord* r,
                 JsonCheck& check)
{
    check.keys(o, path, streamKeys());
    const int s = EncodeRecord::streamOf(main);
    for (auto it = o.begin(); it != o.end() && !check.failed(); ++it) {
        const QByteArray key = it.key().toLatin1();
        const QString p = JsonCheck::at(path, it.key());
        const QJsonValue v = it.value();
        const F::Field* local = F::find(F::Stream::Local, key.constData());
        const F::Field* network = F::find(F::Stream::Network, key.constData());
        if (kind == StreamKind::Network && !network) {
            check.fail(p, QStringLiteral("not a setting of a network channel"));
            return;
        }
        if (kind == StreamKind::Local && (!local || (!main && local->mainOnly))) {
            check.fail(p, main ? QStringLiteral("not a setting of a local channel")
                               : QStringLiteral("not a setting of a local sub stream"));
            return;
        }
        // Dropping the other kind's field narrows both the range and the name table below to the
        // channel's own.
        if (kind == StreamKind::Local)
            network = nullptr;
        else if (kind == StreamKind::Network)
            local = nullptr;
        // An unknown kind takes what either kind's bytes hold, named as a local setting.
        const F::Field& f = local ? *local : *network;
        // Starting from inverted extremes lets a single field set the range alone and two fields
        // give their union: 0..10 and 1..30 become 0..30.
        int64_t lo = std::numeric_limits<int64_t>::max();
        int64_t hi = std::numeric_limits<int64_t>::min();
        for (const F::Field* k : {local, network})
            if (k) {
                lo = std::min(lo, F::storedMin(*k));
                hi = std::max(hi, F::storedMax(*k));
            }
        const F::Field* used = &f;
        // Both compression tables share "H264" and "H265"; a name of either is taken until the kind is known.
        if (local && network && f.id == F::Id::Compression) {
            int c = 0;
            QString why;
            if (!ValueNames::fromJson(kindOf(local->values), v, int(lo), int(hi), &c, &why))
                used = network;
        }
        const int c = fromJson(*used, v, p, lo, hi, check);
        if (r && !check.failed())
            r->setValue(f, index, s, c);
    }
}

} // namespace

// A local channel always gets a main entry, while a network channel with neither stream open is
// left out whole. Its number stays reserved: with 16 local channels, network slot 2 is "19" even
// when slots 0 and 1 are missing.
QJsonObject EncodeSettings::decode(const QByteArray& record)
{
    const EncodeRecord r(record.constData(), record.size());
    const Channels ch(r);
    QJsonObject channels;
    for (int c = 0; c < ch.local; ++c) {
        QJsonObject o{{QStringLiteral("main"), streamJson(r, F::Stream::Local, c, true)}};
        if (ch.hasSub)
            o.insert(QStringLiteral("sub"), streamJson(r, F::Stream::Local, c, false));
        channels.insert(QString::number(c + 1), o);
    }
    for (int i = 0; i < ch.network; ++i) {
        QJsonObject o;
        if (ch.netStreamOpen(r, true, i))
            o.insert(QStringLiteral("main"), streamJson(r, F::Stream::Network, i, true));
        if (ch.netStreamOpen(r, false, i))
            o.insert(QStringLiteral("sub"), streamJson(r, F::Stream::Network, i, false));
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
        // The result counts from zero: key "18" becomes 17, which with 16 local channels is
        // network slot 1.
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
            // The two ranges cannot overlap: with the network flag set, local equals localCount,
            // and without it network is 0.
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
            // known is filled only when there is a record, which is also when kind stops being
            // Unknown, so the kind test must come first in both conditions.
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

// Both arrays must have the full layout size; with any other size record is left untouched and no
// error is raised.
void EncodeSettings::restoreRaw(const QByteArray& raw, QByteArray* record)
{
    if (raw.size() != L::Size || record->size() != L::Size)
        return;
    RB::copyIn(record->data(), record->size(), L::LocalChannels, raw.constData() + L::LocalChannels, L::LocalChannelsSize);
    // The heads and the locked flags are the recorder's; only the open streams are restored.
    const EncodeRecord current(record->constData(), record->size());
    // Locks are read from record, not from raw, so the recorder's present state decides which
    // streams are overwritten. Every slot up to MaxNetChannels is visited, whatever the channel
    // count.
    for (const int base : {int(L::NetConfigMain), int(L::NetConfigSub)}) {
        const bool main = base == L::NetConfigMain;
        for (int i = 0; i < L::MaxNetChannels; ++i) {
            if (current.netLocked(main, i))
                continue;
            // Stream blocks follow the head: slot 2 of the main set starts at NetConfigMain +
            // NeBlocks + 2 * NetStreamSize. One offset serves both arrays because they share the
            // layout.
            const int off = base + L::NeBlocks + i * L::NetStreamSize;
            RB::copyIn(record->data(), record->size(), off, raw.constData() + off, L::NetStreamSize);
        }
    }
}
