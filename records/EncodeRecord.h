// The 58336-byte encode record with typed little-endian access to every field the encode page
// uses. Every accessor is bounds checked: an index outside its table reads 0 and writes nothing,
// so no value taken from the device can make the page touch memory outside the record.
#ifndef ENCODERECORD_H
#define ENCODERECORD_H

#include "records/EncodeLayout.h"

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace EncodeFields { struct Field; }

class EncodeRecord
{
public:
    static constexpr int Size = EncodeLayout::Size;
    // Stream selector of the local-channel accessors: the main stream, or sub-stream entry 0..2.
    static constexpr int MainStream = -1;

    // One entry of a NetEncodeAbility choice list.
    struct NetChoice {
        int32_t compression = 0;
        int32_t width = 0;
        int32_t height = 0;
        int32_t maxFps = 0;
        int32_t maxBitRate = 0;
    };

    EncodeRecord();                                // all zero
    EncodeRecord(const void* data, int size);      // copies when size is exactly Size, else all zero

    // Whole-record copies; both refuse a null pointer or a size other than Size.
    bool assign(const void* data, int size);
    bool copyTo(void* out, int size) const;
    void clear();
    uint8_t* data() { return m_bytes.data(); }
    const uint8_t* data() const { return m_bytes.data(); }
    int size() const { return Size; }

    // Header.
    int32_t videoStandard() const;       void setVideoStandard(int32_t v);
    int32_t channelCount() const;        void setChannelCount(int32_t v);
    int32_t audioCount() const;          void setAudioCount(int32_t v);

    // DeviceTypeInfo. Texts end at their first NUL or at the field's end.
    bool deviceTypeValid() const;        void setDeviceTypeValid(int32_t v);
    QByteArray deviceTypeText() const;   void setDeviceTypeText(const QByteArray& text);
    QByteArray modeText() const;         void setModeText(const QByteArray& text);
    uint32_t deviceFlags() const;        void setDeviceFlags(uint32_t v);

    // ChannelLimitTable: highest resolution code of local channel ch (0..31).
    int32_t channelLimit(int ch) const;  void setChannelLimit(int ch, int32_t code);

    // ChannelCounts and the network flag.
    int32_t localChannelCount() const;   void setLocalChannelCount(int32_t v);
    int32_t networkChannelCount() const; void setNetworkChannelCount(int32_t v);
    int32_t networkFlag() const;         void setNetworkFlag(int32_t v);
    // The one place that decides the channel kind: network when the network flag is set and ch
    // is at or beyond the local channel count; every other index is local.
    bool isNetworkChannel(int ch) const;
    // ch minus the local channel count for a network channel, -1 for a local one. The result may
    // be 32 or more; the network accessors ignore such indexes.
    int networkIndex(int ch) const;

    // EncodeAbility.
    uint32_t mainResolutionMask() const;      void setMainResolutionMask(uint32_t v);
    uint32_t compressionMask() const;         void setCompressionMask(uint32_t v);
    uint32_t streamFlags() const;             void setStreamFlags(uint32_t v);
    uint32_t subResolutionMask(int mainRes) const; void setSubResolutionMask(int mainRes, uint32_t v);
    int32_t groupCount() const;               void setGroupCount(int32_t v);
    uint32_t groupCapacity(int g) const;      void setGroupCapacity(int g, uint32_t v);
    uint16_t groupChannels(int g) const;      void setGroupChannels(int g, uint16_t v);
    uint16_t groupSharing(int g) const;       void setGroupSharing(int g, uint16_t v);
    void setGroup(int g, uint32_t capacity, uint16_t channels, uint16_t sharing);
    uint8_t fpsLimit(int res) const;          void setFpsLimit(int res, uint8_t v);
    uint8_t limitSwitch() const;              void setLimitSwitch(uint8_t v);

    // StreamBlocks of LocalChannelBlock ch (0..31); stream is MainStream or sub entry 0..2.
    uint8_t streamOn(int ch, int stream) const;     void setStreamOn(int ch, int stream, uint8_t v);
    uint8_t rateControl(int ch, int stream) const;  void setRateControl(int ch, int stream, uint8_t v);
    uint8_t frameRate(int ch, int stream) const;    void setFrameRate(int ch, int stream, uint8_t v);
    uint8_t compression(int ch, int stream) const;  void setCompression(int ch, int stream, uint8_t v);
    uint8_t resolution(int ch, int stream) const;   void setResolution(int ch, int stream, uint8_t v);
    uint8_t quality(int ch, int stream) const;      void setQuality(int ch, int stream, uint8_t v);
    uint16_t bitRate(int ch, int stream) const;     void setBitRate(int ch, int stream, uint16_t v);
    uint8_t audio(int ch, int stream) const;        void setAudio(int ch, int stream, uint8_t v);
    static int streamOf(bool main) { return main ? MainStream : 0; }

    // A stream setting of the field table: of local channel INDEX and STREAM as above, or of
    // network index INDEX with STREAM MainStream for its main stream and 0 for its sub stream.
    // The value is the field's unsigned bytes, or its signed word.
    int32_t value(const EncodeFields::Field& f, int index, int stream) const;
    void setValue(const EncodeFields::Field& f, int index, int stream, int32_t v);

    // NetEncodeAbility of the main (main = true) or sub streams, network index i (0..31).
    bool netNoChoices(bool main, int i) const;      void setNetNoChoices(bool main, int i, int32_t v);
    int32_t netChoiceCount(bool main, int i) const; void setNetChoiceCount(bool main, int i, int32_t v);
    NetChoice netChoice(bool main, int i, int k) const;
    void setNetChoice(bool main, int i, int k, const NetChoice& c);

    // NetEncodeConfig of the main or sub streams: locked flag and NetStreamBlock i.
    bool netLocked(bool main, int i) const;         void setNetLocked(bool main, int i, int32_t v);
    int32_t netCompression(bool main, int i) const; void setNetCompression(bool main, int i, int32_t v);
    int32_t netWidth(bool main, int i) const;       void setNetWidth(bool main, int i, int32_t v);
    int32_t netHeight(bool main, int i) const;      void setNetHeight(bool main, int i, int32_t v);
    int32_t netFrameRate(bool main, int i) const;   void setNetFrameRate(bool main, int i, int32_t v);
    int32_t netQuality(bool main, int i) const;     void setNetQuality(bool main, int i, int32_t v);
    int32_t netRateControl(bool main, int i) const; void setNetRateControl(bool main, int i, int32_t v);
    int32_t netBitRate(bool main, int i) const;     void setNetBitRate(bool main, int i, int32_t v);

    // ModelText and the per-network-channel ability words.
    QByteArray modelText() const;             void setModelText(const QByteArray& text);
    int64_t netAbilityWord(int i) const;      void setNetAbilityWord(int i, int64_t v);
    bool isNetChannelUsable(int i) const;
    static bool isUsableAbilityWord(int64_t word);

private:
    int32_t readI32(long long off) const;
    void writeI32(long long off, int32_t v);
    uint8_t readU8(long long off) const;
    void writeU8(long long off, uint8_t v);
    static long long groupOffset(int g);
    static long long streamOffset(int ch, int stream);
    static long long netChoiceOffset(bool main, int i, int k);
    static long long netBlockOffset(bool main, int i);
    static long long fieldOffset(const EncodeFields::Field& f, int index, int stream);
    uint8_t streamByte(int ch, int stream, int field) const;
    void setStreamByte(int ch, int stream, int field, uint8_t v);
    int32_t netField(bool main, int i, int field) const;
    void setNetField(bool main, int i, int field, int32_t v);
    void writeText(long long off, int fieldLen, const QByteArray& text);

    std::vector<uint8_t> m_bytes;
};

#endif
