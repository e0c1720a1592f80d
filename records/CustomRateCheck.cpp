/*
 * Looks for changed bit rates that their streams cannot take before a record is sent. leaveCamera
 * keeps the range of a camera stream left with a rate outside it. find then tests outgoing rates
 * against those ranges, against the ranges passed in for the camera shown, or against ranges
 * recomputed for local channels.
 */
#include "records/CustomRateCheck.h"

#include "records/EncodeRecord.h"

#include <algorithm>

namespace L = EncodeLayout;

namespace {

bool outside(long long v, const BitRate::Range& r)
{
    return v < r.low || v > r.high;
}

} // namespace

void CustomRateCheck::clear()
{
    // Keys hold just a network index and a stream, so entries kept from an earlier record would be
    // applied to the new one's cameras.
    m_left.clear();
}

void CustomRateCheck::leaveCamera(const EncodeRecord& rec, int ch, const CameraRanges& ranges)
{
    if (!rec.isNetworkChannel(ch))
        return;
    const int i = rec.networkIndex(ch);
    if (i < 0 || i >= L::MaxNetChannels)
        return;
    for (bool main : {true, false}) {
        const BitRate::Range range = main ? ranges.main : ranges.sub;
        if (outside(rec.netBitRate(main, i), range))
            m_left.insert(key(i, main), range);
        else
            m_left.remove(key(i, main));
    }
}

bool CustomRateCheck::find(const EncodeRecord& outgoing, const EncodeRecord& read, int shown,
                           const CameraRanges& shownRanges, Problem* problem) const
{
    const int channels = std::clamp(outgoing.channelCount(), 0, L::MaxLocalChannels + L::MaxNetChannels);
    for (int pass = 0; pass < 2; ++pass) {
        for (int ch = 0; ch < channels; ++ch) {
            // Pass 0 handles the shown channel alone and pass 1 the rest; if shown is no valid
            // channel, pass 0 finds nothing.
            if ((pass == 0) != (ch == shown))
                continue;
            for (bool main : {true, false}) {
                BitRate::Range range;
                if (outgoing.isNetworkChannel(ch)) {
                    const int i = outgoing.networkIndex(ch);
                    if (i < 0 || i >= L::MaxNetChannels || outgoing.netBitRate(main, i) == read.netBitRate(main, i))
                        continue;
                    // Without an entry, value() would return the default range 0 to 0 and refuse a
                    // rate above 0.
                    if (ch != shown && !m_left.contains(key(i, main)))
                        continue;
                    range = ch == shown ? (main ? shownRanges.main : shownRanges.sub) : m_left.value(key(i, main));
                    if (!outside(outgoing.netBitRate(main, i), range))
                        continue;
                } else if (ch < L::MaxLocalChannels) {
                    const int stream = EncodeRecord::streamOf(main);
                    const uint16_t rate = outgoing.bitRate(ch, stream);
                    if (rate == read.bitRate(ch, stream))
                        continue;
                    // Taken from outgoing, so a resolution or frame rate changed in the same save
                    // moves the range too.
                    range = BitRate::LocalCustomRange(outgoing, ch, main);
                    if (!outside(rate, range))
                        continue;
                } else {
                    continue;
                }
                *problem = Problem{ch, main, range};
                return true;
            }
        }
    }
    return false;
}
