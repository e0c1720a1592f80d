#include "records/EncodeRecord.h"

#include "records/EncodeFields.h"
#include "records/RecordBytes.h"

#include <algorithm>
#include <cstring>

namespace L = EncodeLayout;
namespace RB = RecordBytes;

namespace {
constexpr long long Invalid = -1;   // an offset every RecordBytes accessor rejects

bool inRange(int index, int count) { return index >= 0 && index < count; }
long long abilityBase(bool main) { return main ? L::NetAbilityMain : L::NetAbilitySub; }
long long configBase(bool main) { return main ? L::NetConfigMain : L::NetConfigSub; }
}

EncodeRecord::EncodeRecord() : m_bytes(size_t(Size), 0) {}

EncodeRecord::EncodeRecord(const void* data, int size) : m_bytes(size_t(Size), 0)
{
    assign(data, size);
}

bool EncodeRecord::assign(const void* data, int size)
{
    if (!data || size != Size) return false;
    std::memcpy(m_bytes.data(), data, size_t(Size));
    return true;
}

bool EncodeRecord::copyTo(void* out, int size) const
{
    if (!out || size != Size) return false;
    std::memcpy(out, m_bytes.data(), size_t(Size));
    return true;
}

void EncodeRecord::clear() { std::fill(m_bytes.begin(), m_bytes.end(), uint8_t(0)); }

int32_t EncodeRecord::readI32(long long off) const { return RB::i32(m_bytes.data(), Size, off); }
void EncodeRecord::writeI32(long long off, int32_t v) { RB::setI32(m_bytes.data(), Size, off, v); }
uint8_t EncodeRecord::readU8(long long off) const { return RB::u8(m_bytes.data(), Size, off); }
void EncodeRecord::writeU8(long long off, uint8_t v) { RB::setU8(m_bytes.data(), Size, off, v); }

void EncodeRecord::writeText(long long off, int fieldLen, const QByteArray& text)
{
    RB::setText(m_bytes.data(), Size, off, fieldLen, text);
}

// ---- header ------------------------------------------------------------------------------

int32_t EncodeRecord::videoStandard() const { return readI32(L::VideoStandard); }
void EncodeRecord::setVideoStandard(int32_t v) { writeI32(L::VideoStandard, v); }
int32_t EncodeRecord::channelCount() const { return readI32(L::ChannelCount); }
void EncodeRecord::setChannelCount(int32_t v) { writeI32(L::ChannelCount, v); }
int32_t EncodeRecord::audioCount() const { return readI32(L::AudioCount); }
void EncodeRecord::setAudioCount(int32_t v) { writeI32(L::AudioCount, v); }

// ---- DeviceTypeInfo ----------------------------------------------------------------------

bool EncodeRecord::deviceTypeValid() const { return readI32(L::DeviceTypeValid) != 0; }
void EncodeRecord::setDeviceTypeValid(int32_t v) { writeI32(L::DeviceTypeValid, v); }

QByteArray EncodeRecord::deviceTypeText() const
{
    return RB::text(m_bytes.data(), Size, L::DeviceType + L::DevTypeText, L::DevTypeTextSize);
}
void EncodeRecord::setDeviceTypeText(const QByteArray& text)
{
    writeText(L::DeviceType + L::DevTypeText, L::DevTypeTextSize, text);
}

QByteArray EncodeRecord::modeText() const
{
    return RB::text(m_bytes.data(), Size, L::DeviceType + L::DevModeText, L::DevModeTextSize);
}
void EncodeRecord::setModeText(const QByteArray& text)
{
    writeText(L::DeviceType + L::DevModeText, L::DevModeTextSize, text);
}

uint32_t EncodeRecord::deviceFlags() const { return RB::u32(m_bytes.data(), Size, L::DeviceType + L::DevFlags); }
void EncodeRecord::setDeviceFlags(uint32_t v) { RB::setU32(m_bytes.data(), Size, L::DeviceType + L::DevFlags, v); }

// ---- ChannelLimitTable -------------------------------------------------------------------

int32_t EncodeRecord::channelLimit(int ch) const
{
    if (!inRange(ch, L::MaxLocalChannels)) return 0;
    return readI32(L::ChannelLimits + L::LimitFirst + L::LimitStride * ch);
}
void EncodeRecord::setChannelLimit(int ch, int32_t code)
{
    if (!inRange(ch, L::MaxLocalChannels)) return;
    writeI32(L::ChannelLimits + L::LimitFirst + L::LimitStride * ch, code);
}

// ---- ChannelCounts / channel kind --------------------------------------------------------

int32_t EncodeRecord::localChannelCount() const { return readI32(L::ChannelCounts + L::CountsLocal); }
void EncodeRecord::setLocalChannelCount(int32_t v) { writeI32(L::ChannelCounts + L::CountsLocal, v); }
int32_t EncodeRecord::networkChannelCount() const { return readI32(L::ChannelCounts + L::CountsNetwork); }
void EncodeRecord::setNetworkChannelCount(int32_t v) { writeI32(L::ChannelCounts + L::CountsNetwork, v); }
int32_t EncodeRecord::networkFlag() const { return readI32(L::NetworkFlag); }
void EncodeRecord::setNetworkFlag(int32_t v) { writeI32(L::NetworkFlag, v); }

bool EncodeRecord::isNetworkChannel(int ch) const
{
    return networkFlag() != 0 && ch >= localChannelCount();
}

int EncodeRecord::networkIndex(int ch) const
{
    if (!isNetworkChannel(ch)) return -1;
    const long long index = (long long)ch - localChannelCount();
    return index > 0x7FFFFFFF ? 0x7FFFFFFF : int(index);
}

// ---- EncodeAbility -----------------------------------------------------------------------

uint32_t EncodeRecord::mainResolutionMask() const { return RB::u32(m_bytes.data(), Size, L::EncodeAbility + L::AbMainResMask); }
void EncodeRecord::setMainResolutionMask(uint32_t v) { RB::setU32(m_bytes.data(), Size, L::EncodeAbility + L::AbMainResMask, v); }
uint32_t EncodeRecord::compressionMask() const { return RB::u32(m_bytes.data(), Size, L::EncodeAbility + L::AbCompressionMask); }
void EncodeRecord::setCompressionMask(uint32_t v) { RB::setU32(m_bytes.data(), Size, L::EncodeAbility + L::AbCompressionMask, v); }
uint32_t EncodeRecord::streamFlags() const { return RB::u32(m_bytes.data(), Size, L::EncodeAbility + L::AbStreamFlags); }
void EncodeRecord::setStreamFlags(uint32_t v) { RB::setU32(m_bytes.data(), Size, L::EncodeAbility + L::AbStreamFlags, v); }

uint32_t EncodeRecord::subResolutionMask(int mainRes) const
{
    if (!inRange(mainRes, 32)) return 0;
    return RB::u32(m_bytes.data(), Size, L::EncodeAbility + L::AbSubResMasks + 4 * mainRes);
}
void EncodeRecord::setSubResolutionMask(int mainRes, uint32_t v)
{
    if (!inRange(mainRes, 32)) return;
    RB::setU32(m_bytes.data(), Size, L::EncodeAbility + L::AbSubResMasks + 4 * mainRes, v);
}

int32_t EncodeRecord::groupCount() const { return readI32(L::EncodeAbility + L::AbGroupCount); }
void EncodeRecord::setGroupCount(int32_t v) { writeI32(L::EncodeAbility + L::AbGroupCount, v); }

long long EncodeRecord::groupOffset(int g)
{
    if (!inRange(g, L::MaxGroups)) return Invalid;
    return L::EncodeAbility + L::AbGroups + (long long)L::GroupSize * g;
}

uint32_t EncodeRecord::groupCapacity(int g) const
{
    const long long o = groupOffset(g);
    return o < 0 ? 0 : RB::u32(m_bytes.data(), Size, o + L::GroupCapacity);
}
void EncodeRecord::setGroupCapacity(int g, uint32_t v)
{
    const long long o = groupOffset(g);
    if (o >= 0) RB::setU32(m_bytes.data(), Size, o + L::GroupCapacity, v);
}
uint16_t EncodeRecord::groupChannels(int g) const
{
    const long long o = groupOffset(g);
    return o < 0 ? 0 : RB::u16(m_bytes.data(), Size, o + L::GroupChannels);
}
void EncodeRecord::setGroupChannels(int g, uint16_t v)
{
    const long long o = groupOffset(g);
    if (o >= 0) RB::setU16(m_bytes.data(), Size, o + L::GroupChannels, v);
}
uint16_t EncodeRecord::groupSharing(int g) const
{
    const long long o = groupOffset(g);
    return o < 0 ? 0 : RB::u16(m_bytes.data(), Size, o + L::GroupSharing);
}
void EncodeRecord::setGroupSharing(int g, uint16_t v)
{
    const long long o = groupOffset(g);
    if (o >= 0) RB::setU16(m_bytes.data(), Size, o + L::GroupSharing, v);
}
void EncodeRecord::setGroup(int g, uint32_t capacity, uint16_t channels, uint16_t sharing)
{
    setGroupCapacity(g, capacity);
    setGroupChannels(g, channels);
    setGroupSharing(g, sharing);
}

uint8_t EncodeRecord::fpsLimit(int res) const
{
    return inRange(res, 32) ? readU8(L::EncodeAbility + L::AbFpsLimits + res) : 0;
}
void EncodeRecord::setFpsLimit(int res, uint8_t v)
{
    if (inRange(res, 32)) writeU8(L::EncodeAbility + L::AbFpsLimits + res, v);
}
uint8_t EncodeRecord::limitSwitch() const { return readU8(L::EncodeAbility + L::AbLimitSwitch); }
void EncodeRecord::setLimitSwitch(uint8_t v) { writeU8(L::EncodeAbility + L::AbLimitSwitch, v); }

// ---- local StreamBlocks ------------------------------------------------------------------

long long EncodeRecord::streamOffset(int ch, int stream)
{
    if (!inRange(ch, L::MaxLocalChannels)) return Invalid;
    const long long block = L::LocalChannels + (long long)L::LocalChannelSize * ch;
    if (stream == MainStream) return block + L::ChMainStream;
    if (!inRange(stream, L::SubStreamEntries)) return Invalid;
    return block + L::ChSubStreams + (long long)L::StreamSize * stream;
}

uint8_t EncodeRecord::streamByte(int ch, int stream, int field) const
{
    const long long o = streamOffset(ch, stream);
    return o < 0 ? 0 : readU8(o + field);
}
void EncodeRecord::setStreamByte(int ch, int stream, int field, uint8_t v)
{
    const long long o = streamOffset(ch, stream);
    if (o >= 0) writeU8(o + field, v);
}

uint8_t EncodeRecord::streamOn(int ch, int stream) const { return streamByte(ch, stream, L::StOn); }
void EncodeRecord::setStreamOn(int ch, int stream, uint8_t v) { setStreamByte(ch, stream, L::StOn, v); }
uint8_t EncodeRecord::rateControl(int ch, int stream) const { return streamByte(ch, stream, L::StRateControl); }
void EncodeRecord::setRateControl(int ch, int stream, uint8_t v) { setStreamByte(ch, stream, L::StRateControl, v); }
uint8_t EncodeRecord::frameRate(int ch, int stream) const { return streamByte(ch, stream, L::StFrameRate); }
void EncodeRecord::setFrameRate(int ch, int stream, uint8_t v) { setStreamByte(ch, stream, L::StFrameRate, v); }
uint8_t EncodeRecord::compression(int ch, int stream) const { return streamByte(ch, stream, L::StCompression); }
void EncodeRecord::setCompression(int ch, int stream, uint8_t v) { setStreamByte(ch, stream, L::StCompression, v); }
uint8_t EncodeRecord::resolution(int ch, int stream) const { return streamByte(ch, stream, L::StResolution); }
void EncodeRecord::setResolution(int ch, int stream, uint8_t v) { setStreamByte(ch, stream, L::StResolution, v); }
uint8_t EncodeRecord::quality(int ch, int stream) const { return streamByte(ch, stream, L::StQuality); }
void EncodeRecord::setQuality(int ch, int stream, uint8_t v) { setStreamByte(ch, stream, L::StQuality, v); }
uint8_t EncodeRecord::audio(int ch, int stream) const { return streamByte(ch, stream, L::StAudio); }
void EncodeRecord::setAudio(int ch, int stream, uint8_t v) { setStreamByte(ch, stream, L::StAudio, v); }

uint16_t EncodeRecord::bitRate(int ch, int stream) const
{
    const long long o = streamOffset(ch, stream);
    return o < 0 ? 0 : RB::u16(m_bytes.data(), Size, o + L::StBitRate);
}
void EncodeRecord::setBitRate(int ch, int stream, uint16_t v)
{
    const long long o = streamOffset(ch, stream);
    if (o >= 0) RB::setU16(m_bytes.data(), Size, o + L::StBitRate, v);
}

// ---- NetEncodeAbility --------------------------------------------------------------------

bool EncodeRecord::netNoChoices(bool main, int i) const
{
    return inRange(i, L::MaxNetChannels) && readI32(abilityBase(main) + L::NaNoChoices + 4 * i) != 0;
}
void EncodeRecord::setNetNoChoices(bool main, int i, int32_t v)
{
    if (inRange(i, L::MaxNetChannels)) writeI32(abilityBase(main) + L::NaNoChoices + 4 * i, v);
}

int32_t EncodeRecord::netChoiceCount(bool main, int i) const
{
    if (!inRange(i, L::MaxNetChannels)) return 0;
    return readI32(abilityBase(main) + L::NaEntries + (long long)L::NaEntrySize * i);
}
void EncodeRecord::setNetChoiceCount(bool main, int i, int32_t v)
{
    if (inRange(i, L::MaxNetChannels)) writeI32(abilityBase(main) + L::NaEntries + (long long)L::NaEntrySize * i, v);
}

long long EncodeRecord::netChoiceOffset(bool main, int i, int k)
{
    if (!inRange(i, L::MaxNetChannels) || !inRange(k, L::NaMaxChoices)) return Invalid;
    // Each entry starts with its int32 choice count.
    return abilityBase(main) + L::NaEntries + (long long)L::NaEntrySize * i + 4 + (long long)L::NaChoiceSize * k;
}

EncodeRecord::NetChoice EncodeRecord::netChoice(bool main, int i, int k) const
{
    NetChoice c;
    const long long o = netChoiceOffset(main, i, k);
    if (o < 0) return c;
    c.compression = readI32(o + L::NcCompression);
    c.width = readI32(o + L::NcWidth);
    c.height = readI32(o + L::NcHeight);
    c.maxFps = readI32(o + L::NcMaxFps);
    c.maxBitRate = readI32(o + L::NcMaxBitRate);
    return c;
}

void EncodeRecord::setNetChoice(bool main, int i, int k, const NetChoice& c)
{
    const long long o = netChoiceOffset(main, i, k);
    if (o < 0) return;
    writeI32(o + L::NcCompression, c.compression);
    writeI32(o + L::NcWidth, c.width);
    writeI32(o + L::NcHeight, c.height);
    writeI32(o + L::NcMaxFps, c.maxFps);
    writeI32(o + L::NcMaxBitRate, c.maxBitRate);
}

// ---- NetEncodeConfig ---------------------------------------------------------------------

bool EncodeRecord::netLocked(bool main, int i) const
{
    return inRange(i, L::MaxNetChannels) && readI32(configBase(main) + L::NeLocked + 4 * i) != 0;
}
void EncodeRecord::setNetLocked(bool main, int i, int32_t v)
{
    if (inRange(i, L::MaxNetChannels)) writeI32(configBase(main) + L::NeLocked + 4 * i, v);
}

long long EncodeRecord::fieldOffset(const EncodeFields::Field& f, int index, int stream)
{
    const long long base = f.stream == EncodeFields::Stream::Local ? streamOffset(index, stream)
                                                                   : netBlockOffset(stream == MainStream, index);
    return base < 0 ? Invalid : base + f.offset;
}
int32_t EncodeRecord::value(const EncodeFields::Field& f, int index, int stream) const
{
    const long long o = fieldOffset(f, index, stream);
    if (o < 0) return 0;
    return f.width == 1 ? readU8(o) : f.width == 2 ? RB::u16(m_bytes.data(), Size, o) : readI32(o);
}
void EncodeRecord::setValue(const EncodeFields::Field& f, int index, int stream, int32_t v)
{
    const long long o = fieldOffset(f, index, stream);
    if (o < 0) return;
    if (f.width == 1) writeU8(o, uint8_t(v));
    else if (f.width == 2) RB::setU16(m_bytes.data(), Size, o, uint16_t(v));
    else writeI32(o, v);
}
long long EncodeRecord::netBlockOffset(bool main, int i)
{
    if (!inRange(i, L::MaxNetChannels)) return Invalid;
    return configBase(main) + L::NeBlocks + (long long)L::NetStreamSize * i;
}

int32_t EncodeRecord::netField(bool main, int i, int field) const
{
    const long long o = netBlockOffset(main, i);
    return o < 0 ? 0 : readI32(o + field);
}
void EncodeRecord::setNetField(bool main, int i, int field, int32_t v)
{
    const long long o = netBlockOffset(main, i);
    if (o >= 0) writeI32(o + field, v);
}

int32_t EncodeRecord::netCompression(bool main, int i) const { return netField(main, i, L::NsCompression); }
void EncodeRecord::setNetCompression(bool main, int i, int32_t v) { setNetField(main, i, L::NsCompression, v); }
int32_t EncodeRecord::netWidth(bool main, int i) const { return netField(main, i, L::NsWidth); }
void EncodeRecord::setNetWidth(bool main, int i, int32_t v) { setNetField(main, i, L::NsWidth, v); }
int32_t EncodeRecord::netHeight(bool main, int i) const { return netField(main, i, L::NsHeight); }
void EncodeRecord::setNetHeight(bool main, int i, int32_t v) { setNetField(main, i, L::NsHeight, v); }
int32_t EncodeRecord::netFrameRate(bool main, int i) const { return netField(main, i, L::NsFrameRate); }
void EncodeRecord::setNetFrameRate(bool main, int i, int32_t v) { setNetField(main, i, L::NsFrameRate, v); }
int32_t EncodeRecord::netQuality(bool main, int i) const { return netField(main, i, L::NsQuality); }
void EncodeRecord::setNetQuality(bool main, int i, int32_t v) { setNetField(main, i, L::NsQuality, v); }
int32_t EncodeRecord::netRateControl(bool main, int i) const { return netField(main, i, L::NsRateControl); }
void EncodeRecord::setNetRateControl(bool main, int i, int32_t v) { setNetField(main, i, L::NsRateControl, v); }
int32_t EncodeRecord::netBitRate(bool main, int i) const { return netField(main, i, L::NsBitRate); }
void EncodeRecord::setNetBitRate(bool main, int i, int32_t v) { setNetField(main, i, L::NsBitRate, v); }

// ---- ModelText / ability words -----------------------------------------------------------

QByteArray EncodeRecord::modelText() const
{
    return RB::text(m_bytes.data(), Size, L::ModelText, L::ModelTextSize);
}
void EncodeRecord::setModelText(const QByteArray& text) { writeText(L::ModelText, L::ModelTextSize, text); }

int64_t EncodeRecord::netAbilityWord(int i) const
{
    if (!inRange(i, L::MaxNetChannels)) return 0;
    return RB::i64(m_bytes.data(), Size, L::NetAbilityWords + (long long)L::NetAbilityWordSize * i);
}
void EncodeRecord::setNetAbilityWord(int i, int64_t v)
{
    if (!inRange(i, L::MaxNetChannels)) return;
    RB::put<int64_t>(m_bytes.data(), Size, L::NetAbilityWords + (long long)L::NetAbilityWordSize * i, v);
}

bool EncodeRecord::isUsableAbilityWord(int64_t word)
{
    return word >= -1 && (word & 0x10) != 0 && (word & 0x10000) != 0;
}

bool EncodeRecord::isNetChannelUsable(int i) const
{
    return inRange(i, L::MaxNetChannels) && isUsableAbilityWord(netAbilityWord(i));
}
