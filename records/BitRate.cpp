/*
 * Works out which bit rates suit a stream and turns them into the contents of a bit-rate box.
 * Resolution, frame rate and quality factor give a rounded low and high rate; LocalRange takes
 * these inputs from the record and caps the main stream, and cutLadder trims a copy of the ladder
 * to the result. The custom range for a typed local rate starts from the same LocalRange but
 * replaces a range that holds nothing, so the box and the typed value follow one calculation.
 */
#include "records/BitRate.h"

#include "records/EncodeCapability.h"
#include "records/EncodeTables.h"

#include <algorithm>

namespace {

const int LadderValues[BitRate::LadderSize] = {32,   48,   60,   96,   128,  160,  192,  224,  256,  320,
                                               384,  448,  512,  640,  768,  896,  1024, 1280, 1536, 1792,
                                               2048, 3072, 4096, 5120, 6144, 7168, 8192, 12288};

// Removes every ladder item outside [low, high] and selects value, else "Custom".
ChoiceList cutLadder(long long low, long long high, long long value)
{
    ChoiceList list = BitRate::Ladder();
    // Starts below the last item so that "Custom" stays, although its data 0 would fail a low end
    // above 0, and runs backwards so that a removal does not shift items still to be tested.
    for (int i = list.count() - 2; i >= 0; --i) {
        const int data = list.items.at(i).data;
        if (data > high || data < low) list.items.remove(i);
    }
    // "Custom" is the default, kept when the loop below finds no ladder item equal to value.
    list.selected = list.count() - 1;
    for (int i = 0; i < list.count() - 1; ++i)
        if (list.items.at(i).data == value) { list.selected = i; break; }
    return list;
}

} // namespace

int BitRate::LadderValue(int index) { return index >= 0 && index < LadderSize ? LadderValues[index] : 0; }

ChoiceList BitRate::Ladder()
{
    // Built once; copies share the texts, so every rebuild of a box costs no formatting.
    static const ChoiceList ladder = [] {
        ChoiceList list;
        list.items.reserve(LadderSize + 1);
        for (int v : LadderValues) list.append(QString::number(v), v);
        list.append(QStringLiteral("Custom"), CustomData);
        return list;
    }();
    return ladder;
}

uint32_t BitRate::RoundBitRate(uint32_t value)
{
    // Below 4 the step top / 4 would be 0 and the remainder would divide by zero.
    if (value < 4) return value;
    uint32_t top = 1;
    while (top <= value / 2) top <<= 1;   // largest power of two not above value
    // For 1000, top is 512 and step 128; the remainder 104 is at least 64, so the result is 1024.
    const uint32_t step = top / 4;
    const uint32_t r = value % step;
    return value - r + (r >= step / 2 ? step : 0);
}

BitRate::Range BitRate::CalcBitRateRange(int res, int fps, int q, int32_t videoStandard, bool channelMode)
{
    // With q 50 and 25 frames, base is 1400, a 196 and b 1120. A picture of 101376 pixels under
    // the last divisor then gives 196 and 1120, which round to 192 and 1024.
    if (q < 1) q = 1;
    else if (q > 149) q = 50;
    const uint32_t uq = uint32_t(q);
    const uint32_t base = (uq + 6) * uint32_t(fps);
    const uint32_t a = (7 * base) / uq;
    const uint32_t b = (40 * base) / uq;
    const uint32_t p = EncodeTables::ResolutionPixels(res, videoStandard, channelMode);

    uint32_t low;
    if (res == 0) low = p * a / 202752;
    else if (res == 20 && !channelMode) low = 512;
    else if (res == 18 && !channelMode) low = 1024;
    else if (res == 18) low = p * a / 202752;
    else if (res == 17 && channelMode) low = p * a / 152064;
    else if (res == 3 && channelMode) low = p * a / 28964;
    else if (res == 4 && channelMode) low = p * a / 7241;
    else low = p * a / 101376;

    uint32_t high;
    if (res == 0) high = p * b / 202752;
    else if (res == 20 && !channelMode) high = 3072;
    else if (res == 20) high = p * b / 304128;
    else if (res == 18 && !channelMode) high = 8192;
    else if (res == 18) high = p * b / 202752;
    else if (res == 17 && channelMode) high = p * b / 152064;
    else if (res == 4 && channelMode) high = p * b / 33792;
    else high = p * b / 101376;

    Range out;
    out.low = int32_t(RoundBitRate(low));
    out.high = int32_t(RoundBitRate(high));
    return out;
}

BitRate::Range BitRate::CalcBitRateRange(const EncodeRecord& rec, int res, int fps, int q)
{
    return CalcBitRateRange(res, fps, q, rec.videoStandard(), EncodeCapability::IsChannelMode(rec));
}

BitRate::Range BitRate::LocalRange(const EncodeRecord& rec, int ch, bool main)
{
    if (ch < 0 || ch >= EncodeLayout::MaxLocalChannels || rec.isNetworkChannel(ch)) return Range();
    const int stream = EncodeRecord::streamOf(main);
    const int f = rec.frameRate(ch, stream);
    const int r = rec.resolution(ch, stream);
    Range range = CalcBitRateRange(rec, r, f, 2 * f);
    if (main) {
        const int32_t cap = r == 18 ? 12288 : 8192;
        if (range.high > cap) range.high = cap;
    }
    return range;
}

ChoiceList BitRate::ShowBitRate(const EncodeRecord& rec, int ch, bool main)
{
    // Tested here as well because LocalRange's (0, 0) would leave a box with just "Custom" in it
    // instead of an empty list.
    if (ch < 0 || ch >= EncodeLayout::MaxLocalChannels || rec.isNetworkChannel(ch)) return ChoiceList();
    const Range range = LocalRange(rec, ch, main);
    // A stored rate outside the range is shown as it is, under "Custom": the nearest rate on
    // the list would be taken for the recorder's and saved.
    return cutLadder(range.low, range.high, rec.bitRate(ch, EncodeRecord::streamOf(main)));
}

ChoiceList BitRate::ShowNetBitRate(int maxBitRate, int storedBitRate)
{
    return cutLadder(0, maxBitRate, storedBitRate);
}

BitRate::Range BitRate::LocalCustomRange(const EncodeRecord& rec, int ch, bool main)
{
    Range range = LocalRange(rec, ch, main);
    range.low = std::max<int32_t>(range.low, 1);
    range.high = std::min<int32_t>(range.high, LocalMaxBitRate);
    // A calculated range of (0, 0) has become 1 to 0 by now; such an inverted range is opened to 1
    // to 65535.
    if (range.high < range.low) return Range{1, LocalMaxBitRate};
    return range;
}

BitRate::Range BitRate::NetCustomRange(int maxBitRate)
{
    return Range{1, maxBitRate >= 1 ? maxBitRate : NetDefaultMaxBitRate};
}
