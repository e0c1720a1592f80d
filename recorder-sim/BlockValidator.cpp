/*
 * Checks blocks of recorder settings and returns the reason for the first thing refused, or an
 * empty string when a block is acceptable. The checks of whole blocks test the exact size first,
 * because the offsets used afterwards assume the full layout. Shared field tables supply most
 * ranges for addresses and streams; the device's masks, abilities and limits then narrow them. The
 * network encode check also needs the current block, since it judges only what changed. settings
 * runs the checks registered for each family over a whole device image.
 */
#include "recorder-sim/BlockValidator.h"

#include "recorder-sim/DeviceImage.h"
#include "recorder-sim/SimFamily.h"
#include "recorder-sim/SimLayout.h"
#include "records/DeviceBlocks.h"
#include "records/EncodeFields.h"
#include "records/EncodeLayout.h"
#include "records/PlanRules.h"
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

// Takes exactly four decimal parts of one to three digits, each up to 255. Leading zeros are
// accepted and read as decimal, so \"010\" is 10. The value is written only on success.
bool parseQuad(const QByteArray& text, uint32_t* value)
{
    const QList<QByteArray> parts = text.split('.');
    if (parts.size() != 4)
        return false;
    uint32_t v = 0;
    for (const QByteArray& part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        // Tested by hand because toInt would also accept a sign or surrounding spaces.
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
    // An empty field passes only if its rule allows it, always or while DHCP is on. A field that
    // holds text must be well formed even with DHCP on.
    const bool mayBeEmpty = f.empty == TcpIpFields::Empty::Always || (f.empty == TcpIpFields::Empty::WithDhcp && dhcp);
    if ((mask ? BlockValidator::isSubnetMask(t) : BlockValidator::isDottedQuad(t))
        || (mayBeEmpty && BlockValidator::isEmptyAddress(t)))
        return QString();
    return QLatin1String(f.deviceName) + " '" + QString::fromLatin1(t) + (mask ? "' is not a mask" : "' is not a dotted quad");
}

int maxLocalFps(const DeviceImage& device)
{
    // Per-channel mode lets the large resolutions run at 30 frames whatever the standard.
    return (device.videoStandard == 1 || device.channelMode) ? 30 : 25;
}

// A stream field's value as the block stores it.
int32_t fieldValue(const char* b, int n, int offset, const EncodeFields::Field& f)
{
    // One- and two-byte fields are read unsigned, so a byte of 0xFF is 255 and fails a maximum
    // instead of passing as -1. Only the wider ones can be negative.
    return f.width == 1 ? u8(b, n, offset + f.offset) : f.width == 2 ? u16(b, n, offset + f.offset) : i32(b, n, offset + f.offset);
}

// The recorder's words for a local stream field outside what it takes.
QString localRefusal(const EncodeFields::Field& f, int value, int maxFps)
{
    using EncodeFields::Id;
    // Only words the refusal; the caller has already found the value out of range.
    switch (f.id) {
    case Id::RateControl: return QStringLiteral("rate control must be 0 (CBR) or 1 (VBR)");
    case Id::FrameRate: return QStringLiteral("frame rate above %1").arg(maxFps);
    case Id::Quality: return QStringLiteral("quality code above %1").arg(f.max);
    case Id::Resolution: return QStringLiteral("resolution code above %1").arg(f.max);
    default: return QStringLiteral("%1 %2").arg(QLatin1String(f.name)).arg(value);
    }
}

// what: the stream's name, made only when the stream is refused.
template <typename Name>
QString checkStream(const QByteArray& block, int offset, Name what, const DeviceImage& device, bool main)
{
    namespace F = EncodeFields;
    const char* b = block.constData();
    const int n = block.size();
    for (const F::Field& f : F::all()) {
        // Fields that only a main stream has are skipped for sub streams, whose bytes there are
        // not judged.
        if (f.stream != F::Stream::Local || (f.mainOnly && !main))
            continue;
        const int32_t v = fieldValue(b, n, offset, f);
        // The frame rate's limit depends on the device, 25 or 30, so it replaces the table's
        // maximum.
        const int64_t max = f.rule == F::Rule::FrameRate ? maxLocalFps(device) : f.max;
        if (v < f.min || v > max)
            return what() + ": " + localRefusal(f, v, maxLocalFps(device));
    }
    // The table says which codes exist, the masks which of them this device offers: code n needs
    // bit n. A mask of 6 offers codes 1 and 2 and refuses 0.
    if (main) {
        const uint8_t res = u8(b, n, offset + E::StResolution);
        if (!(device.mainResolutionMask & (1u << res)))
            return what() + QStringLiteral(": resolution %1 not offered").arg(res);
        const uint8_t comp = u8(b, n, offset + E::StCompression);
        // Codes above 31 are refused first, since shifting a 32-bit value that far is undefined.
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
    // Three dots with nothing between them also count as no address; isDottedQuad refuses that
    // text because its parts are empty.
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
    // Cards past cardCount are not looked at, so whatever their bytes hold does not cause a
    // refusal.
    for (int c = 0; c < cardCount && c < N::MaxCards; ++c) {
        // The TcpIpRecord offsets count from the start of the page's record. Subtracting
        // NetworkBlock turns them into offsets within this block.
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
            // These fields belong to no card, hence index 0. DHCP is passed as off, so a field
            // that may be empty only with DHCP must be filled here.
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
        // Code 18 needs a limit of exactly 18; code 17 accepts 17 or 18. Other resolution codes
        // are not compared with the limit.
        if ((mainRes == Res1080p && limit != Res1080p) || (mainRes == Res720p && limit != Res720p && limit != Res1080p))
            return QStringLiteral("channel %1 main: resolution %2 above the channel's limit %3").arg(ch).arg(mainRes).arg(limit);
    }
    const char* a = device.encodeAbility.constData();
    const int an = device.encodeAbility.size();
    constexpr uint32_t FirstSubStream = 2;
    // FirstSubStream is a bit value, not an index. Without an ability block, or with the bit
    // clear, the first sub stream has no further restriction.
    if (an == 0 || !(u32(a, an, E::AbStreamFlags) & FirstSubStream))
        return QString();
    const uint8_t subRes = u8(b, n, base + E::ChSubStreams + E::StResolution);
    // One four-byte mask for each main resolution: with main resolution 18 it lies 72 bytes into
    // the table, and bit n set means the sub stream may use code n.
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
    // One size serves both blocks, so the caller must have checked that current is as long as
    // block.
    const int n = block.size();
    const int comp = i32(b, n, off + E::NsCompression);
    const int width = i32(b, n, off + E::NsWidth);
    const int height = i32(b, n, off + E::NsHeight);
    // The present choice stays valid even when the camera does not list it; otherwise a change of,
    // say, only the frame rate would be refused.
    if (comp == i32(cur, n, off + E::NsCompression) && width == i32(cur, n, off + E::NsWidth) &&
        height == i32(cur, n, off + E::NsHeight))
        return true;
    const char* a = ability.constData();
    const int an = ability.size();
    const int entry = E::NaEntries + i * E::NaEntrySize;
    // The count is read from the ability block, so it is held to the number of choices an entry
    // has room for.
    const int count = qBound(0, i32(a, an, entry), E::NaMaxChoices);
    if (i32(a, an, E::NaNoChoices + 4 * i) != 0 || count == 0)
        return true; // the camera lists nothing to choose from
    for (int k = 0; k < count; ++k) {
        // An entry opens with its four-byte count and the choices follow, so choice 2 starts at
        // entry + 4 + 2 * NaChoiceSize.
        const int c = entry + 4 + k * E::NaChoiceSize;
        if (i32(a, an, c + E::NcCompression) == comp && i32(a, an, c + E::NcWidth) == width &&
            i32(a, an, c + E::NcHeight) == height)
            return true;
    }
    return false;
}

// Why a changed network stream at OFF is refused; empty when it is taken. offered: whether the
// camera lists the stream's picture size for its compression.
template <typename Offered>
QString checkNetStream(const char* b, int n, int off, int maxFps, int maxBitRate, Offered offered)
{
    namespace F = EncodeFields;
    // Looks the offset up by id and uses the result unchecked, so each id asked for must be in the
    // network table.
    const auto value = [&](F::Id id) { return i32(b, n, off + F::find(F::Stream::Network, id)->offset); };
    // Fields are judged in table order and the first bad one gives the reason, so reordering the
    // table changes which message appears.
    for (const F::Field& f : F::all()) {
        if (f.stream != F::Stream::Network)
            continue;
        const int32_t v = i32(b, n, off + f.offset);
        // The caller's limits for this channel replace the table's maximum for frame rate and bit
        // rate; every other field keeps its own.
        const int64_t max = f.rule == F::Rule::FrameRate ? maxFps : f.rule == F::Rule::BitRate ? maxBitRate : f.max;
        if (v < f.min || v > max) {
            switch (f.id) {
            case F::Id::Compression: return QStringLiteral("compression %1 unknown").arg(v);
            case F::Id::Width:
            case F::Id::Height:
                return QStringLiteral("picture size %1x%2").arg(value(F::Id::Width)).arg(value(F::Id::Height));
            case F::Id::FrameRate: return QStringLiteral("frame rate %1").arg(v);
            case F::Id::Quality: return QStringLiteral("quality %1").arg(v);
            case F::Id::RateControl: return QStringLiteral("rate control %1").arg(v);
            case F::Id::BitRate: return QStringLiteral("bit rate %1").arg(v);
            default: return QStringLiteral("%1 %2").arg(QLatin1String(f.name)).arg(v);
            }
        }
        // The size is looked up once both its halves are in range.
        if (f.id == F::Id::Height && !offered())
            return QStringLiteral("picture size %1x%2 not offered for compression %3")
                .arg(value(F::Id::Width)).arg(value(F::Id::Height)).arg(value(F::Id::Compression));
    }
    return QString();
}

QString BlockValidator::localEncode(const QByteArray& block, const DeviceImage& device)
{
    if (block.size() != B::LocalEncodeSize)
        return QStringLiteral("local encode block has %1 bytes").arg(block.size());
    // Only channels the device has are judged; the block always holds room for more and the rest
    // is ignored.
    for (int ch = 0; ch < device.localChannels && ch < E::MaxLocalChannels; ++ch) {
        const int base = ch * E::LocalChannelSize;
        QString why = checkStream(
            block, base + E::ChMainStream, [ch] { return QStringLiteral("channel %1 main").arg(ch); }, device, true);
        // The loop stops at the first refusal, so a later sub stream cannot overwrite the reason.
        // Every sub stream entry is checked, whether or not the device offers it.
        for (int s = 0; why.isEmpty() && s < E::SubStreamEntries; ++s)
            why = checkStream(
                block, base + E::ChSubStreams + s * E::StreamSize,
                [ch, s] { return QStringLiteral("channel %1 sub %2").arg(ch).arg(s); }, device, false);
        // Runs only after the ranges have passed, because the main resolution read there serves as
        // an index into the mask table.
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
    // Without a full current block there is nothing to compare with, so every write is refused.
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
        // Unchanged streams are skipped before the index and lock tests. The block carries all
        // channels at once, so a caller can change one stream and send back locked ones as they
        // were.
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
        // The limits only go up from the defaults: choices of 25 and 60 frames give 60, a single
        // choice of 15 leaves 30.
        for (int k = 0; k < count; ++k) {
            const int ch = entry + 4 + k * E::NaChoiceSize;
            maxFps = qMax(maxFps, i32(ability.constData(), ability.size(), ch + E::NcMaxFps));
            maxBitRate = qMax(maxBitRate, i32(ability.constData(), ability.size(), ch + E::NcMaxBitRate));
        }
        // The size test is passed as a function so that it runs only once checkNetStream reaches
        // the height with the earlier fields in range.
        const QString why = checkNetStream(b, n, off, maxFps, maxBitRate, [&] { return offeredSize(ability, i, block, current, off); });
        if (!why.isEmpty())
            return QStringLiteral("network index %1: ").arg(i) + why;
    }
    return QString();
}

QString BlockValidator::recordPlan(const QByteArray& block)
{
    if (block.size() != B::RecordPlanSize)
        return QStringLiteral("record plan block has %1 bytes").arg(block.size());
    const char* b = block.constData();
    // Goes through every channel the block has room for, not just those of the device, so a bad
    // period in an unused channel is refused too.
    for (int c = 0; c < P::MaxChannels; ++c)
        for (int d = 0; d < P::Days; ++d) {
            // The plan block starts at record offset 4.
            const int day = P::day(c, d) - P::PlanBlock;
            for (int p = 0; p < P::Periods; ++p) {
                const P::Period v = P::readPeriod(b + day, P::DaySize, p);
                // Null when each part is in range. Only then are start and end judged together,
                // since a fault of the times means little for values out of range.
                const P::PeriodField* bad = P::outOfRange(v);
                const char* why = nullptr;
                if (bad)
                    why = bad->part == P::PeriodPart::Types   ? "unknown record type"
                        : bad->part == P::PeriodPart::Start ? "start time out of range"
                                                            : "end time out of range";
                else if (PlanRules::timeFault(v) == PlanRules::TimeFault::EndPastDay)
                    why = "end after 24:00:00"; // the other faults of the times are stored as they are
                if (why)
                    return QStringLiteral("channel %1 day %2 period %3: %4").arg(c).arg(d).arg(p).arg(QLatin1String(why));
            }
        }
    return QString();
}

QString BlockValidator::settings(const DeviceImage& device, const DeviceImage& reference)
{
    // The blocks are only read here; the accessors serve writes too.
    DeviceImage& image = const_cast<DeviceImage&>(device);
    DeviceImage& before = const_cast<DeviceImage&>(reference);
    // Walks the blocks in the order of the families' table and stops at the first refusal.
    for (const SimFamily& f : SimFamily::all())
        for (const SimBlock& b : f.blocks) {
            // An empty block stands for something the recorder does not have and is passed over,
            // unless its entry asks to be checked even then.
            if (!b.check || (!b.checkedWhenEmpty && b.field(image).isEmpty()))
                continue;
            // The check gets the block, the same block of the reference for comparing, and the
            // whole device for limits that lie outside the block.
            const QString why = b.check(b.field(image), b.field(before), device);
            if (!why.isEmpty())
                return why;
        }
    return QString();
}

}
