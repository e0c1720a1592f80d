#include "recorder-sim/BlockValidator.h"

#include "recorder-sim/DeviceImage.h"
#include "recorder-sim/SimLayout.h"
#include "records/DeviceBlocks.h"
#include "records/EncodeLayout.h"
#include "records/RecordBytes.h"
#include "records/RecordPlanRecord.h"
#include "records/TcpIpFields.h"
#include "records/TcpIpRecord.h"

#include <QList>

#include <algorithm>

namespace sim {

namespace B = DeviceBlocks;
namespace E = EncodeLayout;
namespace P = RecordPlanRecord;
using namespace RecordBytes;

namespace {

bool parseQuad(const QByteArray& text, uint32_t* value)
{
    const QList<QByteArray> parts = text.split('.');
    if (parts.size() != 4)
        return false;
    uint32_t v = 0;
    for (const QByteArray& part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (char c : part)
            if (c < '0' || c > '9')
                return false;
        const int octet = part.toInt();
        if (octet > 255)
            return false;
        v = (v << 8) | uint32_t(octet);
    }
    if (value)
        *value = v;
    return true;
}

// Why the address field F at OFFSET of a block is refused; empty when it is not. DHCP: the
// card's DHCP is on.
QString address(const char* b, int n, const TcpIpFields::Field& f, int offset, bool dhcp)
{
    const QByteArray t = text(b, n, offset, f.width);
    const bool mask = f.type == TcpIpFields::Type::Mask;
    const bool mayBeEmpty = f.empty == TcpIpFields::Empty::Always || (f.empty == TcpIpFields::Empty::WithDhcp && dhcp);
    if ((mask ? BlockValidator::isSubnetMask(t) : BlockValidator::isDottedQuad(t))
        || (mayBeEmpty && BlockValidator::isEmptyAddress(t)))
        return QString();
    return QLatin1String(f.deviceName) + " '" + QString::fromLatin1(t) + (mask ? "' is not a mask" : "' is not a dotted quad");
}

// The plan block starts at record offset 4; these are offsets inside the block.
constexpr int planPeriod(int c, int d, int p) { return P::period(c, d, p) - P::PlanBlock; }

int maxLocalFps(const DeviceImage& device)
{
    // Per-channel mode lets the large resolutions run at 30 frames whatever the standard.
    return (device.videoStandard == 1 || device.channelMode) ? 30 : 25;
}

// what: the stream's name, made only when the stream is refused.
template <typename Name>
QString checkStream(const QByteArray& block, int offset, Name what, const DeviceImage& device, bool main)
{
    const char* b = block.constData();
    const int n = block.size();
    if (u8(b, n, offset + E::StRateControl) > 1)
        return what() + ": rate control must be 0 (CBR) or 1 (VBR)";
    if (u8(b, n, offset + E::StFrameRate) > maxLocalFps(device))
        return what() + QStringLiteral(": frame rate above %1").arg(maxLocalFps(device));
    if (u8(b, n, offset + E::StQuality) > 6)
        return what() + ": quality code above 6";
    const uint8_t res = u8(b, n, offset + E::StResolution);
    if (res > 31)
        return what() + ": resolution code above 31";
    if (main) {
        if (!(device.mainResolutionMask & (1u << res)))
            return what() + QStringLiteral(": resolution %1 not offered").arg(res);
        const uint8_t comp = u8(b, n, offset + E::StCompression);
        if (comp > 31 || !(device.compressionMask & (1u << comp)))
            return what() + QStringLiteral(": compression %1 not offered").arg(comp);
    }
    return QString();
}

} // namespace

bool BlockValidator::isDottedQuad(const QByteArray& text)
{
    return parseQuad(text, nullptr);
}

bool BlockValidator::isEmptyAddress(const QByteArray& text)
{
    return text.isEmpty() || text == "...";
}

bool BlockValidator::isSubnetMask(const QByteArray& text)
{
    uint32_t v = 0;
    if (!parseQuad(text, &v))
        return false;
    // Inverted, a contiguous mask is 2^k - 1.
    const uint32_t inv = ~v;
    return (inv & (inv + 1)) == 0;
}

QString BlockValidator::network(const QByteArray& block, int cardCount)
{
    if (block.size() != B::NetworkSize)
        return QStringLiteral("network block has %1 bytes").arg(block.size());
    const char* b = block.constData();
    const int n = block.size();
    namespace N = B::Network;
    for (int c = 0; c < cardCount && c < N::MaxCards; ++c) {
        const bool dhcp = u8(b, n, TcpIpRecord::cardFlags(c) - TcpIpRecord::NetworkBlock) & N::FlagDhcp;
        const QString name = QStringLiteral("card %1").arg(c);
        for (const TcpIpFields::Field& f : TcpIpFields::all())
            if (f.scope == TcpIpFields::Scope::Card && f.type != TcpIpFields::Type::Flag) {
                const QString why = address(b, n, f, f.offset(c) - TcpIpRecord::NetworkBlock, dhcp);
                if (!why.isEmpty())
                    return name + ": " + why;
            }
        if (!dhcp && text(b, n, TcpIpRecord::cardIp(c) - TcpIpRecord::NetworkBlock, N::AddressSize) == "0.0.0.0")
            return name + ": no IP address";
    }
    return QString();
}

QString BlockValidator::dns(const QByteArray& block)
{
    if (block.size() != B::DnsSize)
        return QStringLiteral("DNS block has %1 bytes").arg(block.size());
    for (const TcpIpFields::Field& f : TcpIpFields::all())
        if (f.scope == TcpIpFields::Scope::Dns) {
            const QString why = address(block.constData(), block.size(), f, f.offset(0) - TcpIpRecord::DnsBlock, false);
            if (!why.isEmpty())
                return why;
        }
    return QString();
}

// What the channel's abilities allow beyond the ranges every stream keeps: in per-channel mode
// the large pictures need a large enough limit, and the first sub stream takes only the sizes
// its main stream's resolution offers.
QString checkChannelAbilities(const QByteArray& block, int ch, const DeviceImage& device)
{
    const char* b = block.constData();
    const int n = block.size();
    const int base = ch * E::LocalChannelSize;
    const uint8_t mainRes = u8(b, n, base + E::ChMainStream + E::StResolution);
    if (device.channelMode && !device.channelLimits.isEmpty()) {
        constexpr int Res720p = 17, Res1080p = 18;
        const int32_t limit = i32(device.channelLimits.constData(), device.channelLimits.size(),
                                  E::LimitFirst + E::LimitStride * ch);
        if ((mainRes == Res1080p && limit != Res1080p) || (mainRes == Res720p && limit != Res720p && limit != Res1080p))
            return QStringLiteral("channel %1 main: resolution %2 above the channel's limit %3").arg(ch).arg(mainRes).arg(limit);
    }
    const char* a = device.encodeAbility.constData();
    const int an = device.encodeAbility.size();
    constexpr uint32_t FirstSubStream = 2;
    if (an == 0 || !(u32(a, an, E::AbStreamFlags) & FirstSubStream))
        return QString();
    const uint8_t subRes = u8(b, n, base + E::ChSubStreams + E::StResolution);
    const uint32_t subMask = u32(a, an, E::AbSubResMasks + 4 * mainRes);
    if (subRes > 31 || !(subMask & (1u << subRes)))
        return QStringLiteral("channel %1 sub 0: resolution %2 not offered with main resolution %3")
            .arg(ch).arg(subRes).arg(mainRes);
    return QString();
}

// A picture size the camera lists for the compression, or the size and compression it already has.
bool offeredSize(const QByteArray& ability, int i, const QByteArray& block, const QByteArray& current, int off)
{
    const char* b = block.constData();
    const char* cur = current.constData();
    const int n = block.size();
    const int comp = i32(b, n, off + E::NsCompression);
    const int width = i32(b, n, off + E::NsWidth);
    const int height = i32(b, n, off + E::NsHeight);
    if (comp == i32(cur, n, off + E::NsCompression) && width == i32(cur, n, off + E::NsWidth) &&
        height == i32(cur, n, off + E::NsHeight))
        return true;
    const char* a = ability.constData();
    const int an = ability.size();
    const int entry = E::NaEntries + i * E::NaEntrySize;
    const int count = qBound(0, i32(a, an, entry), E::NaMaxChoices);
    if (i32(a, an, E::NaNoChoices + 4 * i) != 0 || count == 0)
        return true; // the camera lists nothing to choose from
    for (int k = 0; k < count; ++k) {
        const int c = entry + 4 + k * E::NaChoiceSize;
        if (i32(a, an, c + E::NcCompression) == comp && i32(a, an, c + E::NcWidth) == width &&
            i32(a, an, c + E::NcHeight) == height)
            return true;
    }
    return false;
}

QString BlockValidator::localEncode(const QByteArray& block, const DeviceImage& device)
{
    if (block.size() != B::LocalEncodeSize)
        return QStringLiteral("local encode block has %1 bytes").arg(block.size());
    for (int ch = 0; ch < device.localChannels && ch < E::MaxLocalChannels; ++ch) {
        const int base = ch * E::LocalChannelSize;
        QString why = checkStream(
            block, base + E::ChMainStream, [ch] { return QStringLiteral("channel %1 main").arg(ch); }, device, true);
        for (int s = 0; why.isEmpty() && s < E::SubStreamEntries; ++s)
            why = checkStream(
                block, base + E::ChSubStreams + s * E::StreamSize,
                [ch, s] { return QStringLiteral("channel %1 sub %2").arg(ch).arg(s); }, device, false);
        if (why.isEmpty())
            why = checkChannelAbilities(block, ch, device);
        if (!why.isEmpty())
            return why;
    }
    return QString();
}

QString BlockValidator::netEncodeConfig(const QByteArray& block, const QByteArray& current,
                                        const QByteArray& ability, int networkChannels)
{
    if (block.size() != B::NetEncodeConfigSize)
        return QStringLiteral("network encode block has %1 bytes").arg(block.size());
    if (current.size() != B::NetEncodeConfigSize)
        return QStringLiteral("no network encode settings");
    // The head and the locked flags are the recorder's; they cannot be set.
    if (block.left(E::NeBlocks) != current.left(E::NeBlocks))
        return QStringLiteral("head or locked flags changed");
    const char* b = block.constData();
    const char* cur = current.constData();
    const int n = block.size();
    for (int i = 0; i < E::MaxNetChannels; ++i) {
        const int off = E::NeBlocks + i * E::NetStreamSize;
        const bool same = std::equal(b + off, b + off + E::NetStreamSize, cur + off);
        if (same)
            continue;
        if (i >= networkChannels)
            return QStringLiteral("network index %1 does not exist").arg(i);
        if (i32(cur, n, E::NeLocked + 4 * i))
            return QStringLiteral("network index %1 is locked").arg(i);
        // The highest rates any choice of the channel allows, and the page's defaults.
        int maxFps = 30, maxBitRate = 16384;
        const int entry = E::NaEntries + i * E::NaEntrySize;
        const int count = qBound(0, i32(ability.constData(), ability.size(), entry), E::NaMaxChoices);
        for (int k = 0; k < count; ++k) {
            const int ch = entry + 4 + k * E::NaChoiceSize;
            maxFps = qMax(maxFps, i32(ability.constData(), ability.size(), ch + E::NcMaxFps));
            maxBitRate = qMax(maxBitRate, i32(ability.constData(), ability.size(), ch + E::NcMaxBitRate));
        }
        auto name = [i] { return QStringLiteral("network index %1").arg(i); };
        const int comp = i32(b, n, off + E::NsCompression);
        const int width = i32(b, n, off + E::NsWidth);
        const int height = i32(b, n, off + E::NsHeight);
        const int fps = i32(b, n, off + E::NsFrameRate);
        const int quality = i32(b, n, off + E::NsQuality);
        const int rc = i32(b, n, off + E::NsRateControl);
        const int rate = i32(b, n, off + E::NsBitRate);
        if (comp < 0 || comp > 4)
            return name() + QStringLiteral(": compression %1 unknown").arg(comp);
        if (width < 1 || width > 8192 || height < 1 || height > 8192)
            return name() + QStringLiteral(": picture size %1x%2").arg(width).arg(height);
        if (!offeredSize(ability, i, block, current, off))
            return name() + QStringLiteral(": picture size %1x%2 not offered for compression %3").arg(width).arg(height).arg(comp);
        if (fps < 0 || fps > maxFps)
            return name() + QStringLiteral(": frame rate %1").arg(fps);
        if (quality < 0 || quality > 5)
            return name() + QStringLiteral(": quality %1").arg(quality);
        if (rc < 0 || rc > 1)
            return name() + QStringLiteral(": rate control %1").arg(rc);
        if (rate < 0 || rate > maxBitRate)
            return name() + QStringLiteral(": bit rate %1").arg(rate);
    }
    return QString();
}

QString BlockValidator::recordPlan(const QByteArray& block)
{
    if (block.size() != B::RecordPlanSize)
        return QStringLiteral("record plan block has %1 bytes").arg(block.size());
    const char* b = block.constData();
    const int n = block.size();
    for (int c = 0; c < P::MaxChannels; ++c)
        for (int d = 0; d < P::Days; ++d)
            for (int p = 0; p < P::Periods; ++p) {
                const int off = planPeriod(c, d, p);
                const int32_t flags = i32(b, n, off + P::PFlags);
                const int32_t sh = i32(b, n, off + P::PStartHour), sm = i32(b, n, off + P::PStartMinute),
                              ss = i32(b, n, off + P::PStartSecond);
                const int32_t eh = i32(b, n, off + P::PEndHour), em = i32(b, n, off + P::PEndMinute),
                              es = i32(b, n, off + P::PEndSecond);
                const char* why = nullptr;
                if (flags & ~(P::FlagMotion | P::FlagAlarm | P::FlagRegular))
                    why = "unknown record type";
                else if (sh < 0 || sh > 23 || sm < 0 || sm > 59 || ss < 0 || ss > 59)
                    why = "start time out of range";
                else if (eh < 0 || eh > 24 || em < 0 || em > 59 || es < 0 || es > 59)
                    why = "end time out of range";
                else if (eh == 24 && (em != 0 || es != 0))
                    why = "end after 24:00:00";
                if (why)
                    return QStringLiteral("channel %1 day %2 period %3: %4").arg(c).arg(d).arg(p).arg(QLatin1String(why));
            }
    return QString();
}

QString BlockValidator::settings(const DeviceImage& device, const QByteArray (&netReference)[2])
{
    QString why = network(device.network, device.cardCount);
    if (why.isEmpty())
        why = dns(device.dns);
    if (why.isEmpty() && !device.localEncode.isEmpty())
        why = localEncode(device.localEncode, device);
    for (int s = 0; s < 2 && why.isEmpty(); ++s)
        if (!device.netConfig[s].isEmpty())
            why = netEncodeConfig(device.netConfig[s], netReference[s], device.netAbility[s], device.networkChannels);
    if (why.isEmpty())
        why = recordPlan(device.recordPlan);
    return why;
}

}
