/*
 * Turns the profile's channel limits, encode abilities and stream settings into the fixed-layout
 * blocks the image holds. read() fills the limits and abilities itself, then hands the local and
 * network sections to their own methods, which write each stream at an offset worked out from its
 * channel. The channel counts in d size the loops and the checks, so they must be set before
 * read() is called. Blocks start as zeros, so a field nothing writes stays 0. Errors are collected
 * in p, and read() itself does not stop at them.
 */
#include "recorder-sim/ProfileEncodeReader.h"

#include "recorder-sim/DeviceImage.h"
#include "recorder-sim/ProfileParser.h"
#include "recorder-sim/SimLayout.h"
#include "records/DeviceBlocks.h"
#include "records/EncodeFields.h"
#include "records/EncodeLayout.h"
#include "records/RecordBytes.h"

#include <QVector>

namespace sim {

namespace B = DeviceBlocks;
namespace E = EncodeLayout;
using namespace RecordBytes;

namespace {

using Named = ProfileParser::Named;

// The codes are stored in the blocks and also serve as indexes into the tables of sub resolutions
// and frame rate limits, so they must stay below 32.
const Named kResolutions[] = {
    {"D1", 0},     {"HD1", 1},   {"BCIF", 2},  {"CIF", 3},    {"QCIF", 4},  {"VGA", 5},   {"QVGA", 6},
    {"SVCD", 7},   {"QQVGA", 8}, {"SVGA", 9},  {"XVGA", 10},  {"WXGA", 11}, {"SXGA", 12}, {"WSXGA", 13},
    {"UXGA", 14},  {"WUXGA", 15}, {"LTF", 16}, {"720p", 17},  {"1080p", 18}, {"960p", 19}, {"WD1", 20},
    {"1024p", 21}, {"5M", 29},   {"4M", 31}};
const Named kLocalCompressions[] = {{"DIVX_MPEG4", 0}, {"MS_MPEG4", 1}, {"MPEG2", 2}, {"MPEG1", 3}, {"H263", 4},
                                    {"MJPG", 5},       {"FCC_MPEG4", 6}, {"H264", 7}, {"H265", 11}};
// Network streams use other codes than local ones: H265 is 4 here and 11 in the local table, where
// 4 means H263. The two tables must not be swapped.
const Named kNetCompressions[] = {{"H264", 0}, {"JPEG", 1}, {"MPEG4", 2}, {"MJPEG", 3}, {"H265", 4}};
const Named kLocalQuality[] = {{"worst", 1}, {"worse", 2}, {"bad", 3}, {"normal", 4}, {"better", 5}, {"best", 6}};
// The scale runs opposite to the local one: best is 0 here and 6 there.
const Named kNetQuality[] = {{"best", 0}, {"better", 1}, {"normal", 2}, {"bad", 3}, {"worse", 4}, {"worst", 5}};
const Named kRateControl[] = {{"CBR", 0}, {"VBR", 1}};

// Keys in over replace those in base, and the rest of base stays. A base with fps 25 and bitRate
// 2048 under an over with fps 10 gives fps 10 and bitRate 2048.
QJsonObject merged(QJsonObject base, const QJsonObject& over)
{
    for (auto it = over.begin(); it != over.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

}

void ProfileEncodeReader::read(const QJsonObject& root)
{
    // Channel limits: one resolution per channel, only on recorders that have the table.
    if (root.contains(QStringLiteral("channelLimits"))) {
        const QString lpath = QStringLiteral("channelLimits");
        const QJsonArray limits = p.array(root, "channelLimits", QString(), E::MaxLocalChannels);
        // The table has its full size however short the list is. Channels past the end of the list
        // keep 0, which is also the code of D1.
        d.channelLimits = QByteArray(B::ChannelLimitsSize, '\0');
        for (int ch = 0; ch < limits.size() && ch < E::MaxLocalChannels; ++ch)
            setI32(d.channelLimits.data(), B::ChannelLimitsSize, E::LimitFirst + E::LimitStride * ch,
                   p.code(limits.at(ch), ProfileParser::item(lpath, ch), kResolutions, 0, 31));
    }

    // These masks hold when the profile has no encodeAbility section: each resolution bit is set,
    // and each compression named in the local table, which makes 0x8FF (bits 0 to 7 and 11).
    d.mainResolutionMask = 0xFFFFFFFFu;
    d.compressionMask = 0;
    for (const Named& n : kLocalCompressions)
        d.compressionMask |= 1u << n.code;

    const QString apath = QStringLiteral("encodeAbility");
    const QJsonObject ab = p.object(root, "encodeAbility", QString(), false);
    // An empty section counts as a missing one: no ability block is built, and the masks above
    // stay.
    if (!ab.isEmpty()) {
        p.keys(ab, apath, {"mainResolutions", "compressions", "streamFlags", "subResolutions", "groups",
                           "fpsLimits", "limitSwitch"});
        d.encodeAbility = QByteArray(B::EncodeAbilitySize, '\0');
        char* a = d.encodeAbility.data();
        const int n = B::EncodeAbilitySize;
        setU32(a, n, SimLayout::AbilityChannels, uint32_t(d.localChannels));
        d.mainResolutionMask = p.codeMask(ab.value(QStringLiteral("mainResolutions")), ProfileParser::at(apath, "mainResolutions"),
                                          kResolutions);
        d.compressionMask = p.codeMask(ab.value(QStringLiteral("compressions")), ProfileParser::at(apath, "compressions"),
                                       kLocalCompressions);
        setU32(a, n, E::AbMainResMask, d.mainResolutionMask);
        setU32(a, n, E::AbCompressionMask, d.compressionMask);
        setU32(a, n, E::AbStreamFlags, uint32_t(p.integer(ab, "streamFlags", apath, 0, 0, 0xFFFFFFFFLL)));

        // Sub resolutions per main resolution; "default" fills every entry not named.
        const QString spath = ProfileParser::at(apath, "subResolutions");
        const QJsonObject subs = p.object(ab, "subResolutions", apath, false);
        uint32_t fallback = 0;
        if (subs.contains(QStringLiteral("default")))
            fallback = p.codeMask(subs.value(QStringLiteral("default")), ProfileParser::at(spath, "default"), kResolutions);
        // The fallback goes into all 32 entries first, and the named ones then overwrite theirs;
        // the other order would lose them. Without a "default" the entries not named hold an empty
        // mask.
        for (int r = 0; r < 32; ++r)
            setU32(a, n, E::AbSubResMasks + 4 * r, fallback);
        for (auto it = subs.begin(); it != subs.end(); ++it) {
            if (it.key() == QLatin1String("default"))
                continue;
            const QString kp = spath + QLatin1Char('.') + it.key();
            const int r = p.code(QJsonValue(it.key()), kp, kResolutions, 0, 31);
            // Each entry is a four-byte mask at the main resolution's code: the key "1080p" has
            // code 18 and lands 72 bytes into the table.
            setU32(a, n, E::AbSubResMasks + 4 * r, p.codeMask(it.value(), kp, kResolutions));
        }

        const QString gpath = ProfileParser::at(apath, "groups");
        const QJsonArray groups = p.array(ab, "groups", apath, E::MaxGroups);
        setI32(a, n, E::AbGroupCount, groups.size());
        // The second bound keeps the writes inside the block's group table even if the profile
        // lists more groups than it holds.
        for (int g = 0; g < groups.size() && g < E::MaxGroups; ++g) {
            const QString gp = ProfileParser::item(gpath, g);
            const QJsonObject group = p.objectAt(groups, g, gpath);
            p.keys(group, gp, {"capacity", "channels", "sharing"});
            const int base = E::AbGroups + g * E::GroupSize;
            setU32(a, n, base + E::GroupCapacity, uint32_t(p.required(group, "capacity", gp, 0, 0xFFFFFFFFLL)));
            setU16(a, n, base + E::GroupChannels, uint16_t(p.required(group, "channels", gp, 0, 32)));
            setU16(a, n, base + E::GroupSharing, uint16_t(p.integer(group, "sharing", gp, 0, 0, 65535)));
        }

        const QString fpath = ProfileParser::at(apath, "fpsLimits");
        const QJsonObject fps = p.object(ab, "fpsLimits", apath, false);
        for (auto it = fps.begin(); it != fps.end(); ++it) {
            const QString kp = fpath + QLatin1Char('.') + it.key();
            const int r = p.code(QJsonValue(it.key()), kp, kResolutions, 0, 31);
            // This table has one byte per resolution, so "720p" is simply byte 17. Resolutions not
            // named keep 0.
            setU8(a, n, E::AbFpsLimits + r, uint8_t(p.integer(it.value(), kp, 0, 255)));
        }
        setU8(a, n, E::AbLimitSwitch, p.boolean(ab, "limitSwitch", apath, false) ? 1 : 0);
    }

    const QJsonObject local = p.object(root, "localChannels", QString(), false);
    if (!local.isEmpty())
        localChannels(local, QStringLiteral("localChannels"));
    const QJsonObject net = p.object(root, "networkChannels", QString(), false);
    // Leaving out the network section is an error only if the recorder has network channels. The
    // local section may be missing in either case, and then no local block is built.
    if (!net.isEmpty())
        networkChannels(net, QStringLiteral("networkChannels"));
    else if (d.networkChannels > 0)
        p.fail(QStringLiteral("networkChannels"), QStringLiteral("missing for %1 network channels").arg(d.networkChannels));
}

// Builds the four streams of each local channel from "default" and the overrides that list the
// channel. Merging comes before stream() checks the result, so an override may give only the keys
// it changes; required keys such as fps can come from the default.
void ProfileEncodeReader::localChannels(const QJsonObject& o, const QString& path)
{
    p.keys(o, path, {"default", "overrides"});
    const QJsonObject def = p.object(o, "default", path, true);
    const QString opath = ProfileParser::at(path, "overrides");
    const QJsonArray overrides = p.array(o, "overrides", path, 64);
    const char* const streams[] = {"main", "sub", "sub2", "sub3"};
    // The main stream has an offset of its own, while the three sub streams lie one after another,
    // StreamSize apart.
    const int offsets[] = {E::ChMainStream, E::ChSubStreams, E::ChSubStreams + E::StreamSize,
                           E::ChSubStreams + 2 * E::StreamSize};

    d.localEncode = QByteArray(B::LocalEncodeSize, '\0');
    char* blk = d.localEncode.data();
    p.keys(def, ProfileParser::at(path, "default"), {"main", "sub", "sub2", "sub3"});
    QVector<QVector<int>> overrideChannels;
    for (int i = 0; i < overrides.size(); ++i) {
        const QString ip = ProfileParser::item(opath, i);
        const QJsonObject ov = p.objectAt(overrides, i, opath);
        p.keys(ov, ip, {"channels", "main", "sub", "sub2", "sub3"});
        // The channel lists are read once, before the channel loop. One is added per override, in
        // order, so entry i here belongs to overrides.at(i). The bound is kept at 1 or more for a
        // recorder without local channels.
        overrideChannels << p.indexes(ov.value(QStringLiteral("channels")), ProfileParser::at(ip, "channels"),
                                      qMax(1, d.localChannels));
    }
    // An error found so far ends the loop, so a mistake in the default is not reported again for
    // each channel.
    for (int ch = 0; ch < d.localChannels && !p.failed(); ++ch) {
        setI32(blk, B::LocalEncodeSize, ch * E::LocalChannelSize + SimLayout::LocalChannelNumber, ch);
        for (int s = 0; s < 4; ++s) {
            QJsonObject settings = p.object(def, streams[s], ProfileParser::at(path, "default"), false);
            // Overrides apply in the order of the array, so the last one wins key by key. If
            // entries 0 and 2 both list channel 3 and set fps, channel 3 gets the fps of entry 2,
            // but keeps a bitRate that only entry 0 sets.
            for (int i = 0; i < overrides.size(); ++i)
                if (overrideChannels.value(i).contains(ch))
                    settings = merged(settings, p.object(overrides.at(i).toObject(), streams[s], ProfileParser::item(opath, i), false));
            // A stream that neither the default nor an override describes is skipped and stays all
            // zeros, without an error for its required keys.
            if (!settings.isEmpty())
                stream(settings, path + QStringLiteral("[channel %1].%2").arg(ch).arg(QLatin1String(streams[s])), blk,
                       ch * E::LocalChannelSize + offsets[s]);
        }
    }
}

// Writes one local stream's settings into block at offset, taking positions, widths and most
// ranges from the EncodeFields table. Keys left out mean on, CBR, H264, normal quality and no
// audio; fps and bitRate must be given. The path serves only to name the place in error messages.
void ProfileEncodeReader::stream(const QJsonObject& o, const QString& path, char* block, int offset)
{
    namespace F = EncodeFields;
    using F::Id;
    p.keys(o, path, {"on", "rateControl", "fps", "compression", "resolution", "quality", "bitRate", "audio"});
    const int n = B::LocalEncodeSize;
    // A profile describes a recorder, so each value is one the recorder takes.
    const auto field = [](Id id) { return *F::find(F::Stream::Local, id); };
    const auto put = [&](Id id, qint64 v) {
        const F::Field f = field(id);
        // Any width other than 2 is written as a single byte, so a wider field in the table would
        // lose its upper bytes here.
        f.width == 2 ? setU16(block, n, offset + f.offset, uint16_t(v)) : setU8(block, n, offset + f.offset, uint8_t(v));
    };
    const auto lo = [&](Id id) { return int(field(id).min); };
    const auto hi = [&](Id id) { return int(field(id).max); };
    put(Id::On, p.boolean(o, "on", path, true) ? 1 : 0);
    put(Id::RateControl, p.code(o, "rateControl", path, kRateControl, 0, lo(Id::RateControl), hi(Id::RateControl)));
    put(Id::FrameRate, p.required(o, "fps", path, lo(Id::FrameRate), hi(Id::FrameRate)));
    put(Id::Compression, p.code(o, "compression", path, kLocalCompressions, 7, lo(Id::Compression), hi(Id::Compression)));
    put(Id::Resolution, p.code(o.value(QStringLiteral("resolution")), ProfileParser::at(path, "resolution"), kResolutions,
                               lo(Id::Resolution), hi(Id::Resolution)));
    put(Id::Quality, p.code(o, "quality", path, kLocalQuality, 4, lo(Id::Quality), hi(Id::Quality)));
    put(Id::BitRate, p.required(o, "bitRate", path, lo(Id::BitRate), hi(Id::BitRate)));
    put(Id::Audio, p.boolean(o, "audio", path, false) ? 1 : 0);
}

// Builds an ability block and a settings block for each of the two streams, covering all network
// channels, and one ability word block per channel. The number of channels listed must equal
// d.networkChannels, but a mismatch is only reported, and the entries that are there are still
// read.
void ProfileEncodeReader::networkChannels(const QJsonObject& o, const QString& path)
{
    p.keys(o, path, {"mainChoices", "subChoices", "channels"});
    const QJsonArray mainChoices = p.array(o, "mainChoices", path, E::NaMaxChoices);
    const QJsonArray subChoices = p.array(o, "subChoices", path, E::NaMaxChoices);
    const QString cpath = ProfileParser::at(path, "channels");
    const QJsonArray channels = p.array(o, "channels", path, E::MaxNetChannels);
    if (channels.size() != d.networkChannels)
        p.fail(cpath, QStringLiteral("%1 entries, but channelCounts.network is %2").arg(channels.size()).arg(d.networkChannels));

    // Both streams' blocks must exist before the channel loop, which writes each channel's main
    // and sub parts into them.
    for (int s = 0; s < 2; ++s) {
        d.netAbility[s] = QByteArray(B::NetEncodeAbilitySize, '\0');
        d.netConfig[s] = QByteArray(B::NetEncodeConfigSize, '\0');
        setI32(d.netAbility[s].data(), B::NetEncodeAbilitySize, SimLayout::NetHeadStream, s);
        setI32(d.netAbility[s].data(), B::NetEncodeAbilitySize, SimLayout::NetHeadChannels, d.networkChannels);
        setI32(d.netConfig[s].data(), B::NetEncodeConfigSize, SimLayout::NetHeadStream, s);
        setI32(d.netConfig[s].data(), B::NetEncodeConfigSize, SimLayout::NetHeadChannels, d.networkChannels);
    }
    for (int i = 0; i < channels.size() && i < E::MaxNetChannels; ++i) {
        const QString ip = ProfileParser::item(cpath, i);
        const QJsonObject ch = p.objectAt(channels, i, cpath);
        p.keys(ch, ip, {"name", "abilityWord", "main", "sub"});
        if (ch.contains(QStringLiteral("name")) && !ch.value(QStringLiteral("name")).isString())
            p.fail(ProfileParser::at(ip, "name"), QStringLiteral("expected a text"));

        // A null ability word: the recorder does not answer the query for this channel.
        QByteArray word;
        const QJsonValue wv = ch.value(QStringLiteral("abilityWord"));
        // Null and missing differ here. Null leaves the word block empty, while a missing key
        // gives a block with the value 0x10010.
        if (!wv.isNull()) {
            qint64 w = 0x10010;
            if (!wv.isUndefined() && !p.toInt64(wv, &w))
                p.fail(ProfileParser::at(ip, "abilityWord"), QStringLiteral("expected an integer or a \"0x...\" text"));
            word = QByteArray(B::NetAbilityBlockSize, '\0');
            // Network channels count on from the local ones: with 4 local channels, entry 2 is
            // channel 6.
            setI32(word.data(), B::NetAbilityBlockSize, SimLayout::AbilityBlockChannel, d.localChannels + i);
            put<int64_t>(word.data(), B::NetAbilityBlockSize, B::NetAbilityWordOffset, w);
        }
        // An empty block is added too, because EncodeState::abilityWord finds a channel's block by
        // its position in this list.
        d.netAbilityBlocks << word;

        const char* const streams[] = {"main", "sub"};
        for (int s = 0; s < 2; ++s) {
            const QString sp = ProfileParser::at(ip, streams[s]);
            const QJsonObject so = p.object(ch, streams[s], ip, true);
            p.keys(so, sp, {"locked", "noChoices", "choices", "stream"});
            setI32(d.netConfig[s].data(), B::NetEncodeConfigSize, E::NeLocked + 4 * i,
                   p.boolean(so, "locked", sp, false) ? 1 : 0);
            setI32(d.netAbility[s].data(), B::NetEncodeAbilitySize, E::NaNoChoices + 4 * i,
                   p.boolean(so, "noChoices", sp, false) ? 1 : 0);
            // A stream's own "choices" replaces the shared list as a whole, even when it is an
            // empty array; the two are not merged. The path passed on follows the list used, so an
            // error in a shared list names the shared list and not the channel.
            const QJsonArray list = so.contains(QStringLiteral("choices"))
                                        ? p.array(so, "choices", sp, E::NaMaxChoices)
                                        : (s == 0 ? mainChoices : subChoices);
            choices(list, so.contains(QStringLiteral("choices")) ? ProfileParser::at(sp, "choices")
                                                                  : ProfileParser::at(path, s == 0 ? "mainChoices" : "subChoices"),
                    E::NaEntries + i * E::NaEntrySize, &d.netAbility[s]);
            netStream(p.object(so, "stream", sp, true), ProfileParser::at(sp, "stream"), i, &d.netConfig[s]);
        }
    }
}

// Writes one channel's list of choices at entryOffset in the ability block: a four-byte count,
// then the choices one after another.
void ProfileEncodeReader::choices(const QJsonArray& a, const QString& path, int entryOffset, QByteArray* ability)
{
    char* b = ability->data();
    const int n = ability->size();
    setI32(b, n, entryOffset, a.size());
    for (int k = 0; k < a.size() && k < E::NaMaxChoices; ++k) {
        const QString kp = ProfileParser::item(path, k);
        const QJsonObject c = p.objectAt(a, k, path);
        p.keys(c, kp, {"compression", "width", "height", "maxFps", "maxBitRate"});
        // The 4 skips the count, so choice 2 starts at entryOffset + 4 + 2 * NaChoiceSize.
        const int off = entryOffset + 4 + k * E::NaChoiceSize;
        setI32(b, n, off + E::NcCompression, p.code(c.value(QStringLiteral("compression")), ProfileParser::at(kp, "compression"),
                                                    kNetCompressions, 0, 255));
        setI32(b, n, off + E::NcWidth, int32_t(p.required(c, "width", kp, 1, 8192)));
        setI32(b, n, off + E::NcHeight, int32_t(p.required(c, "height", kp, 1, 8192)));
        setI32(b, n, off + E::NcMaxFps, int32_t(p.required(c, "maxFps", kp, 1, 120)));
        setI32(b, n, off + E::NcMaxBitRate, int32_t(p.required(c, "maxBitRate", kp, 1, 1 << 20)));
    }
}

// Writes one network channel's stream into the settings block, at the place given by its index
// among the network channels. Left out, quality is better and the rate control CBR.
void ProfileEncodeReader::netStream(const QJsonObject& o, const QString& path, int index, QByteArray* config)
{
    namespace F = EncodeFields;
    using F::Id;
    p.keys(o, path, {"compression", "width", "height", "fps", "quality", "rateControl", "bitRate"});
    const int off = E::NeBlocks + index * E::NetStreamSize;
    const auto put = [&](Id id, qint64 v) {
        // Each field is written as four bytes here, unlike in a local stream, where the table's
        // width decides.
        setI32(config->data(), config->size(), off + F::find(F::Stream::Network, id)->offset, int32_t(v));
    };
    // A camera's stream is described as the camera has it, which may be what the recorder would
    // refuse from a page (an unknown compression, a rate control without a name): its ranges
    // are wider than the table's.
    put(Id::Compression,
        p.code(o.value(QStringLiteral("compression")), ProfileParser::at(path, "compression"), kNetCompressions, 0, 255));
    // A size of 0 is accepted for a camera's current stream, while a choice must be at least 1 by
    // 1.
    put(Id::Width, p.required(o, "width", path, 0, 8192));
    put(Id::Height, p.required(o, "height", path, 0, 8192));
    put(Id::FrameRate, p.required(o, "fps", path, 0, 255));
    put(Id::Quality, p.code(o, "quality", path, kNetQuality, 1, 0, 5));
    put(Id::RateControl, p.code(o, "rateControl", path, kRateControl, 0, 0, 255));
    put(Id::BitRate, p.required(o, "bitRate", path, 0, 1 << 20));
}

}
