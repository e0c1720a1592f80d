// Bit-rate choices: the fixed ladder plus "Custom", the range that suits a resolution and frame
// rate, and the list a bit-rate box shows for a local or a network stream.
#ifndef BITRATE_H
#define BITRATE_H

#include "records/ChoiceList.h"
#include "records/EncodeRecord.h"

#include <cstdint>

class BitRate
{
public:
    struct Range {
        int32_t low = 0;
        int32_t high = 0;
    };

    static constexpr int LadderSize = 28;
    static constexpr int CustomData = 0;
    // Highest rate a camera takes when its choices name none.
    static constexpr int NetDefaultMaxBitRate = 16384;
    // A local stream's rate is a 16-bit field.
    static constexpr int LocalMaxBitRate = 0xFFFF;

    BitRate() = delete;

    // Ladder value at index 0..27 in kbit/s, 0 outside.
    static int LadderValue(int index);
    // The 28 ladder items (text = value in decimal, data = value) followed by "Custom" (data 0).
    static ChoiceList Ladder();

    // Rounds a value of 4 or more to a quarter of its highest power of two (halves round up);
    // unsigned 32-bit, so it wraps exactly as the device's own arithmetic does.
    static uint32_t RoundBitRate(uint32_t value);

    // Range for a resolution code, frame rate and quality factor q (the page passes 2 x fps).
    static Range CalcBitRateRange(int res, int fps, int q, int32_t videoStandard, bool channelMode);
    static Range CalcBitRateRange(const EncodeRecord& rec, int res, int fps, int q);

    // Range a local channel's bit-rate box is cut to: the stream's resolution and frame rate with
    // q = 2 x fps, the main stream's high end capped (12288 at 1080p, else 8192). (0, 0) when ch
    // is not a local channel 0..31.
    static Range LocalRange(const EncodeRecord& rec, int ch, bool main);
    // Bit-rate box of local channel ch (0..31): the ladder cut to the stream's range, "Custom"
    // last, and the stored rate selected, or "Custom" when it is not on the cut ladder (the
    // record is not changed). Empty when ch is not a local channel 0..31: the box is left alone.
    static ChoiceList ShowBitRate(const EncodeRecord& rec, int ch, bool main);
    // Bit-rate box of a network stream: the ladder up to maxBitRate, the stored rate selected.
    static ChoiceList ShowNetBitRate(int maxBitRate, int storedBitRate);

    // What a rate typed for "Custom" is kept within; never 0. Local channel ch: LocalRange, from
    // 1 at least; where that range holds nothing (a picture of no known size, a frame rate of 0)
    // or ch is not a local channel, 1..LocalMaxBitRate.
    static Range LocalCustomRange(const EncodeRecord& rec, int ch, bool main);
    // A camera stream: 1 up to its maximum, NetDefaultMaxBitRate where it names none above 0.
    static Range NetCustomRange(int maxBitRate);
};

#endif
