#include "recorder-sim/ProfileIdentityReader.h"

#include "kvnetsdk/kvnetsdk.h"
#include "recorder-sim/DeviceImage.h"
#include "recorder-sim/ProfileParser.h"
#include "recorder-sim/SimLayout.h"
#include "records/DeviceBlocks.h"
#include "records/EncodeLayout.h"
#include "records/RecordBytes.h"

#include <QDate>

namespace sim {

namespace B = DeviceBlocks;
namespace E = EncodeLayout;
using namespace RecordBytes;

void ProfileIdentityReader::read(const QJsonObject& root)
{
    namespace C = B::DeviceConfig;
    namespace I = B::DeviceInfo;
    const QString ipath = QStringLiteral("identity");
    const QJsonObject id = p.object(root, "identity", QString(), true);
    p.keys(id, ipath, {"serial", "model", "version", "buildDate"});
    const QByteArray serial = p.text(id, "serial", ipath, nullptr, C::SerialSize);
    // The extra 1 admits a text as long as the model field itself; serial and version are limited
    // by their bare field sizes.
    const QByteArray model = p.text(id, "model", ipath, nullptr, E::ModelTextSize + 1);
    const QByteArray version = p.text(id, "version", ipath, nullptr, I::VersionSize);
    const QByteArray dateText = p.text(id, "buildDate", ipath, nullptr, 16);
    const QDate date = QDate::fromString(QString::fromLatin1(dateText), Qt::ISODate);
    // Skipped after an earlier error, so a missing date is not reported again as badly written.
    if (!p.failed() && !date.isValid())
        p.fail(ProfileParser::at(ipath, "buildDate"), QStringLiteral("expected YYYY-MM-DD"));

    const QString opath = QStringLiteral("io");
    const QJsonObject io = p.object(root, "io", QString(), true);
    p.keys(io, opath, {"videoInputs", "audioInputs", "alarmInputs", "alarmOutputs", "channels", "videoStandard"});
    // Video and audio inputs must be given; the alarm counts and the video standard default to 0.
    const int video = int(p.required(io, "videoInputs", opath, 0, 255));
    const int audio = int(p.required(io, "audioInputs", opath, 0, 255));
    const int alarmIn = int(p.integer(io, "alarmInputs", opath, 0, 0, 255));
    const int alarmOut = int(p.integer(io, "alarmOutputs", opath, 0, 0, 255));
    d.videoStandard = int(p.integer(io, "videoStandard", opath, 0, 0, 255));

    // Channel counts decide how many channels the settings blocks describe.
    const QJsonObject counts = p.object(root, "channelCounts", QString(), false);
    // An empty "channelCounts" is treated as missing, and then no counts block is made.
    const bool hasCounts = root.contains(QStringLiteral("channelCounts")) && !counts.isEmpty();
    p.keys(counts, QStringLiteral("channelCounts"), {"local", "network"});
    // Without counts, the video inputs are taken as local channels, up to 32, and there are no
    // network channels: 40 inputs give 32 local and 0 network.
    d.localChannels = hasCounts ? int(p.required(counts, "local", QStringLiteral("channelCounts"), 0, 32)) : qMin(video, 32);
    d.networkChannels = hasCounts ? int(p.required(counts, "network", QStringLiteral("channelCounts"), 0, 32)) : 0;
    if (hasCounts) {
        d.channelCounts = QByteArray(B::ChannelCountsSize, '\0');
        char* c = d.channelCounts.data();
        // The total is computed, not read, so it cannot disagree with its two parts.
        setI32(c, B::ChannelCountsSize, SimLayout::CountsTotal, d.localChannels + d.networkChannels);
        setI32(c, B::ChannelCountsSize, E::CountsLocal, d.localChannels);
        setI32(c, B::ChannelCountsSize, E::CountsNetwork, d.networkChannels);
    }
    // An explicit "channels" wins. The default is capped to fit the single byte it is stored in:
    // 16 inputs and 8 network channels give 24, while 250 and 32 give 255.
    const int channels = int(p.integer(io, "channels", opath, qMin(255, video + d.networkChannels), 0, 255));

    d.deviceConfig = QByteArray(B::DeviceConfigSize, '\0');
    char* cfg = d.deviceConfig.data();
    const int cn = d.deviceConfig.size();
    setText(cfg, cn, C::SerialOffset, C::SerialSize, serial);
    setU8(cfg, cn, C::VideoInputs, uint8_t(video));
    setU8(cfg, cn, C::AudioInputs, uint8_t(audio));
    setU8(cfg, cn, C::AlarmInputs, uint8_t(alarmIn));
    setU8(cfg, cn, C::AlarmOutputs, uint8_t(alarmOut));
    setU8(cfg, cn, C::VideoStandard, uint8_t(d.videoStandard));
    // The card count (NetworkCards) is filled in by the network reader.

    d.deviceInfo = QByteArray(B::DeviceInfoSize, '\0');
    setText(d.deviceInfo.data(), B::DeviceInfoSize, I::VersionOffset, I::VersionSize, version);
    // Packs the year above the month and the day, one byte each for the last two: 2014-03-27
    // becomes 0x07DE031B. An invalid date leaves the field 0.
    if (date.isValid())
        setU32(d.deviceInfo.data(), B::DeviceInfoSize, I::BuildDate,
               uint32_t(date.year()) << 16 | uint32_t(date.month()) << 8 | uint32_t(date.day()));

    // The model text may fill all 32 bytes without a NUL.
    d.modelText = QByteArray(B::ModelTextSize, '\0');
    copyIn(d.modelText.data(), B::ModelTextSize, 0, model.constData(), qMin(model.size(), int(B::ModelTextSize)));

    d.loginInfo = QByteArray(KV_LOGININFO_SIZE, '\0');
    setText(d.loginInfo.data(), KV_LOGININFO_SIZE, KV_LOGININFO_SERIAL_OFFSET, KV_LOGININFO_SERIAL_SIZE, serial);
    setU8(d.loginInfo.data(), KV_LOGININFO_SIZE, KV_LOGININFO_CHANNELS_OFFSET, uint8_t(channels));

    const QString tpath = QStringLiteral("deviceType");
    const QJsonObject type = p.object(root, "deviceType", QString(), false);
    // Without this section neither the device type block nor d.channelMode is set here.
    if (!type.isEmpty()) {
        p.keys(type, tpath, {"type", "mode", "flags"});
        d.deviceType = QByteArray(B::DeviceTypeSize, '\0');
        char* t = d.deviceType.data();
        setText(t, B::DeviceTypeSize, E::DevTypeText, E::DevTypeTextSize,
                p.text(type, "type", tpath, nullptr, E::DevTypeTextSize));
        // The mode may be left out and is then empty; the type just above has no such default.
        const QByteArray mode = p.text(type, "mode", tpath, "", E::DevModeTextSize);
        setText(t, B::DeviceTypeSize, E::DevModeText, E::DevModeTextSize, mode);
        const uint32_t flags = uint32_t(p.integer(type, "flags", tpath, 0, 0, 0xFFFFFFFFLL));
        setU32(t, B::DeviceTypeSize, E::DevFlags, flags);
        // Needs both the exact text "CHANNEL" and the flag bit; either one alone leaves the mode
        // off.
        d.channelMode = mode == "CHANNEL" && (flags & E::DevFlagChannelLimits);
    }
}

}
