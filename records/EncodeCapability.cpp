/*
 * Works out which resolutions and frame rates a recorder channel can be offered, given the
 * encoding capacity its channel group shares. calcLimits adds up what the group's streams use in
 * pixels per second and finds how far one stream may grow; the Fill methods turn that into lists,
 * and the Select methods pick the item for the stored value. Several of them write to the record
 * as they go, so a list can be out of date once the record has changed. ShareGroupResolution
 * spreads one channel's resolution over its group.
 */
#include "records/EncodeCapability.h"

#include "records/EncodeTables.h"

#include <algorithm>

namespace L = EncodeLayout;

namespace {

int clampFps(int32_t videoStandard, int fps)
{
    // The 16-bit cast turns a negative rate into a large one, so -1 ends at 25 or 30 under
    // standards 0 and 1. A rate of 0 becomes 1, and other standards have no upper cap here.
    int v = uint16_t(fps);
    if (v == 0) v = 1;
    if (videoStandard == 0 && v > 25) v = 25;
    else if (videoStandard == 1 && v > 30) v = 30;
    return v;
}

constexpr int Main = EncodeRecord::MainStream;
constexpr int Sub = 0;   // the page shows and computes sub-stream entry 0 only

// The record facts every computation needs, read once per call instead of once per pixel look-up.
struct Context {
    // The record is held by reference, so a Context must not outlive it; the other facts are
    // copied once and do not follow later changes.
    explicit Context(const EncodeRecord& r)
        : rec(r), videoStandard(r.videoStandard()), channelMode(EncodeCapability::IsChannelMode(r)),
          dvr72(EncodeCapability::IsDvr72Family(r)), tvr(EncodeCapability::IsTvrDevice(r)),
          limitSwitch(r.limitSwitch() != 0)
    {
    }
    uint32_t pixels(int code) const { return EncodeTables::ResolutionPixels(code, videoStandard, channelMode); }
    int clamp(int fps) const { return clampFps(videoStandard, fps); }
    // Usage of one stream in pixels per second; 64-bit so no capacity sum can overflow.
    int64_t usage(int res, int fps) const { return int64_t(pixels(res)) * fps; }

    const EncodeRecord& rec;
    int32_t videoStandard;
    bool channelMode;
    bool dvr72;
    bool tvr;
    bool limitSwitch;
};

// Moves res to the next size up that mask allows. On false res is unchanged: it is 15, is missing
// from mask, is already the last, or the next size is too far away.
bool stepUp(const Context& cx, int& res, uint32_t mask)
{
    if (res == 15) return false;
    struct Entry {
        int code;
        uint32_t pixels;
    };
    Entry list[32];
    int n = 0;
    for (int code = 0; code < 32; ++code)
        if (mask & (1u << code)) list[n++] = Entry{code, cx.pixels(code)};
    // Stable sorting keeps codes of equal size in code order, so a step between them goes to the
    // higher code and a repeated climb still comes to an end.
    std::stable_sort(list, list + n, [](const Entry& a, const Entry& b) { return a.pixels < b.pixels; });
    int pos = -1;
    for (int i = 0; i < n; ++i)
        if (list[i].code == res) { pos = i; break; }
    if (pos < 0 || pos == n - 1) return false;
    const Entry& next = list[pos + 1];
    const double ratio = double(next.pixels) / double(list[pos].pixels);
    if (ratio < 1.0 || ratio > 16.0) return false;
    res = next.code;
    return true;
}

bool inMask(uint32_t mask, int code)
{
    return code >= 0 && code < 32 && (mask & (1u << code)) != 0;
}

// End of a group's channel walk, kept inside the 32 local channel blocks.
int groupEnd(const EncodeCapability::Group& g)
{
    return int(std::min<long long>((long long)g.firstChannel + g.channels, L::MaxLocalChannels));
}

// Tests the stream at its stored resolution first, then climbs from there. On the way it may
// replace the group capacity, lower sub-stream resolutions and set stream switches in rec, so
// values read from those fields earlier can be out of date afterwards.
EncodeCapability::Limits calcLimits(EncodeRecord& rec, const Context& cx, int ch, bool main, int subStreamFlag)
{
    EncodeCapability::Limits out;
    if (ch < 0 || ch >= L::MaxLocalChannels) return out;

    const EncodeCapability::Group g = EncodeCapability::FindChannelGroup(rec, ch);
    int64_t capacity = g.capacity;
    // Keeps the capacity within a positive signed 32-bit range, so the later cast of remaining to
    // uint32_t loses nothing. The record gets the same value for later readers.
    if (g.capacity & 0x80000000u) {
        capacity = 0x7FFFFFFF;
        rec.setGroupCapacity(g.index, 0x7FFFFFFF);
    }
    const int first = g.firstChannel;
    const int end = groupEnd(g);
    const bool subOn = subStreamFlag == 1;

    auto lowerSub = [&](int c) {
        const int mainRes = rec.resolution(c, Main);
        if (cx.limitSwitch && cx.pixels(rec.resolution(c, Sub)) > cx.pixels(mainRes))
            rec.setResolution(c, Sub, uint8_t(mainRes));
    };

    // remaining may end below 0: from 1000, uses of 800 and 500 leave -300. Further streams are
    // then not counted, and the stream asked for does not fit.
    int64_t remaining = capacity, subUse = 0, otherUse = 0;
    for (int c = first; c < end; ++c) {
        if (main) {
            lowerSub(c);
            if (subOn && rec.streamOn(c, Sub) == 1 && remaining > 0) {
                const int64_t u = cx.usage(rec.resolution(c, Sub), uint8_t(cx.clamp(rec.frameRate(c, Sub))));
                subUse += u;
                remaining -= u;
            }
            if (c != ch) {
                // With sub streams in use, a main stream that is off takes no share. Without them
                // the other main streams count as on, and are switched on, while capacity remains.
                if (subOn && rec.streamOn(c, Main) != 1) continue;
                if (remaining > 0) {
                    rec.setStreamOn(c, Main, 1);
                    const int64_t u = cx.usage(rec.resolution(c, Main), uint8_t(cx.clamp(rec.frameRate(c, Main))));
                    otherUse += u;
                    remaining -= u;
                }
            }
        } else {
            if (rec.streamOn(c, Main) == 1 && remaining > 0) {
                const int64_t u = cx.usage(rec.resolution(c, Main), cx.clamp(rec.frameRate(c, Main)));
                otherUse += u;
                remaining -= u;
            }
            lowerSub(c);
            if (c != ch && rec.streamOn(c, Sub) == 1 && remaining > 0) {
                const int64_t u = cx.usage(rec.resolution(c, Sub), cx.clamp(rec.frameRate(c, Sub)));
                subUse += u;
                remaining -= u;
            }
        }
    }

    const int stream = main ? Main : Sub;
    const int r = rec.resolution(ch, stream);
    const int64_t p = cx.pixels(r);
    out.valid = true;
    out.maxRes = uint16_t(r);
    out.hasResolution = true;
    // Not even one frame per second fits at the stored resolution. The stream is switched off,
    // except a main stream when sub streams are not in use, and the stored resolution is reported
    // as the maximum.
    if (remaining < p) {
        out.maxFps = 1;
        if (!main || subOn) rec.setStreamOn(ch, stream, 0);
        return out;
    }
    out.fits = true;

    // Whole frames per second the rest can carry: 4000000 over 101376 pixels gives 39, which is
    // cut for a sub stream to 30 under standard 1 and to 25 under standard 0.
    const uint32_t f = uint32_t(remaining) / uint32_t(p);
    uint32_t fps;
    if (main) {
        // For a main stream f matters in two cases: limit 17 with resolution 17 outside the
        // family, and limit 18 with resolution 18. The other cases take a fixed rate.
        if (!cx.channelMode) {
            fps = 25;
        } else {
            const int32_t limit = rec.channelLimit(ch);
            const int m = rec.resolution(ch, Main);
            const bool family = cx.dvr72 || cx.tvr;
            if (limit == 17 && m == 17) fps = family ? 25 : std::min<uint32_t>(f, 30);
            else if (limit == 18 && m == 17) fps = 25;
            else if (limit == 18 && m == 18) fps = std::min<uint32_t>(f, 15);
            else fps = (cx.videoStandard == 1 && !family) ? 30 : 25;
        }
    } else {
        fps = f;
        if (cx.videoStandard == 0) fps = std::min<uint32_t>(f, 25);
        else if (cx.videoStandard == 1) fps = std::min<uint32_t>(f, 30);
    }
    out.maxFps = uint16_t(fps);

    // Share of the capacity the stream may grow into.
    int64_t share = 0;
    if (g.sharing == 1) {
        int64_t rateSum = 0;
        for (int c = first; c < end; ++c) {
            if (subOn && rec.streamOn(c, stream) != 1) continue;
            // ch counts as 1 frame per second, so share is the largest picture the group could
            // take together with ch at that rate. A capacity of 10137600 with no sub-stream use
            // and three other channels at 25 gives 10137600 / 76 = 133389, enough for 101376
            // pixels.
            rateSum += c == ch ? 1 : (main ? uint8_t(cx.clamp(rec.frameRate(c, Main))) : cx.clamp(rec.frameRate(c, Sub)));
        }
        if (rateSum == 0) rateSum = 1;
        if (main) {
            share = (capacity - subUse) / rateSum;
            if (share <= 1) return out;
        } else {
            if (capacity - subUse <= 1) return out;
            share = (capacity - subUse) / rateSum;
        }
    } else if (g.sharing == 0) {
        share = capacity - subUse - otherUse;
        if (share <= 0) return out;
    } else {
        // Any other sharing value yields no resolution; the Fill methods then take code 0 as the
        // maximum.
        out.maxRes = 0;
        out.hasResolution = false;
        return out;
    }

    const int mainRes = rec.resolution(ch, Main);
    const uint32_t mask = main ? rec.mainResolutionMask() : rec.subResolutionMask(mainRes);
    int x = r;
    int accepted = r;
    // Sizes do not shrink from step to step, so the first one above share, or above the main
    // picture under the limit switch, ends the search and the last accepted one stands.
    while (stepUp(cx, x, mask)) {
        if (int64_t(cx.pixels(x)) > share) break;
        if (!main && cx.limitSwitch && cx.pixels(x) > cx.pixels(mainRes)) break;
        accepted = x;
    }
    out.maxRes = uint16_t(accepted);
    return out;
}

// Resolution codes the per-channel limit table takes out of the main list.
uint32_t channelModeMask(const Context& cx, uint32_t mask, int32_t limit)
{
    auto clear = [&mask](int bit) { mask &= ~(1u << bit); };
    // Limit 18 keeps both 17 and 18, limit 17 drops 18, and any other limit drops both. The dvr72
    // branch also drops 3 under limits 17 and 18.
    if (cx.dvr72) {
        if (limit == 17) { clear(3); clear(18); }
        else if (limit == 18) clear(3);
        else { clear(17); clear(18); }
    } else {
        if (limit == 17) clear(18);
        else if (limit != 18) { clear(17); clear(18); }
    }
    return mask;
}

// In channel mode maxFps counts for resolution 18 at limit 18 and, outside the family, for
// resolution 17 at limit 17. Other cases take fixed rates, and a family device gets at most 25.
int mainFrameRateLimit(const Context& cx, int32_t limit, int m, int maxFps)
{
    if (!cx.channelMode) return maxFps;
    const bool family = cx.dvr72 || cx.tvr;
    int g;
    if (limit == 18) {
        if (m == 17) g = 30;
        else if (m == 18) g = std::min(maxFps, 15);
        else g = cx.videoStandard == 1 ? 30 : 25;
        if (family) g = std::min(g, 25);
    } else if (limit == 17 && m == 17) {
        g = std::min(maxFps, 30);
        if (family) g = 25;
    } else {
        g = cx.videoStandard == 1 ? 30 : 25;
        if (family) g = 25;
    }
    return g;
}

} // namespace

int EncodeCapability::SubStreamFlag(const EncodeRecord& rec) { return (rec.streamFlags() & 2u) ? 1 : 0; }

ChoiceList EncodeCapability::CompressionChoices(const EncodeRecord& rec)
{
    ChoiceList list;
    const uint32_t mask = rec.compressionMask();
    for (int n = 0; n < EncodeTables::LocalCompressionCodes; ++n) {
        const QString name = EncodeTables::LocalCompressionName(n);
        if ((mask & (1u << n)) && !name.isEmpty()) list.append(name, n);
    }
    return list;
}

uint32_t EncodeCapability::ResolutionPixels(const EncodeRecord& rec, int code)
{
    return EncodeTables::ResolutionPixels(code, rec.videoStandard(), IsChannelMode(rec));
}

int EncodeCapability::ClampFrameRate(const EncodeRecord& rec, int fps)
{
    return clampFps(rec.videoStandard(), fps);
}

bool EncodeCapability::IsChannelMode(const EncodeRecord& rec)
{
    return rec.deviceTypeValid() && rec.modeText() == "CHANNEL" && (rec.deviceFlags() & L::DevFlagChannelLimits) != 0;
}

bool EncodeCapability::IsDvr72Family(const EncodeRecord& rec)
{
    if (rec.modelText().contains("KV_DVR_72")) return true;
    if (!rec.deviceTypeValid()) return false;
    const QByteArray type = rec.deviceTypeText();
    // A type text containing "TVR" is enough, but a model text containing it is not; IsTvrDevice
    // covers that case, which is why the limit calculations test both flags.
    return type.contains("KV_TVR_72") || type.contains("TVR");
}

bool EncodeCapability::IsTvrDevice(const EncodeRecord& rec)
{
    return rec.modelText().contains("TVR") || (rec.deviceTypeValid() && rec.deviceTypeText().contains("TVR"));
}

// Groups follow one another, so with two groups of 4 channels, channel 5 lies in group 1, which
// starts at channel 4. If no group holds ch, the figures are those of Group's default index.
EncodeCapability::Group EncodeCapability::FindChannelGroup(const EncodeRecord& rec, int ch)
{
    const int count = std::min<int32_t>(std::max<int32_t>(rec.groupCount(), 0), L::MaxGroups);
    long long first = 0;
    int found = -1;
    for (int g = 0; g < count; ++g) {
        const uint16_t n = rec.groupChannels(g);
        if (first <= ch && ch < first + n) { found = g; break; }
        first += n;
    }
    Group out;
    if (found >= 0) {
        out.index = found;
        out.firstChannel = int(first);
    }
    out.capacity = rec.groupCapacity(out.index);
    out.channels = rec.groupChannels(out.index);
    out.sharing = rec.groupSharing(out.index);
    return out;
}

bool EncodeCapability::StepUpResolution(const EncodeRecord& rec, int& res, uint32_t mask)
{
    return stepUp(Context(rec), res, mask);
}

EncodeCapability::Limits EncodeCapability::CalcStreamLimits(EncodeRecord& rec, int ch, bool main, int subStreamFlag)
{
    return calcLimits(rec, Context(rec), ch, main, subStreamFlag);
}

EncodeCapability::StreamLists EncodeCapability::FillMainLists(EncodeRecord& rec, int ch, int subStreamFlag)
{
    StreamLists out;
    if (ch < 0 || ch >= L::MaxLocalChannels) return out;
    const Context cx(rec);
    const Group g = FindChannelGroup(rec, ch);
    out.limits = calcLimits(rec, cx, ch, true, subStreamFlag);
    out.valid = true;
    const int maxRes = out.limits.hasResolution ? out.limits.maxRes : 0;
    const int maxFps = out.limits.maxFps;

    const int32_t limit = rec.channelLimit(ch);
    uint32_t mask = rec.mainResolutionMask();
    if (cx.channelMode) mask = channelModeMask(cx, mask, limit);
    // With sharing 1 and no sub streams, larger sizes stay on offer because ShareGroupResolution
    // can make room for them by lowering frame rates.
    const bool capByMaxRes = subStreamFlag == 1 || g.sharing != 1;
    const bool d1OnlyFirstTwo = rec.modelText() == "KV_DVR_7208" && ch > 1;
    const uint32_t maxPixels = cx.pixels(maxRes);
    const uint32_t limitPixels = cx.pixels(uint16_t(limit));
    for (int n = 0; n < EncodeTables::ResolutionCodes; ++n) {
        const uint32_t px = cx.pixels(n);
        if (capByMaxRes && px > maxPixels) continue;
        if (!(mask & (1u << n))) continue;
        if (d1OnlyFirstTwo && n == 0) continue;
        if (cx.channelMode && px > limitPixels) continue;
        out.resolutions.append(EncodeTables::ResolutionText(n, cx.videoStandard, false), n);
    }

    const int m = rec.resolution(ch, Main);
    const int top = uint16_t(mainFrameRateLimit(cx, limit, m, maxFps));
    // Other standards leave the frame-rate list empty, and SelectFrameRate then returns -1 without
    // touching the record.
    if (cx.videoStandard == 0 || cx.videoStandard == 1) {
        const int fpsLimit = rec.fpsLimit(m);
        for (int i = 0; i < top; ++i) {
            // The main list keeps 1 .. limit + 1; the sub list stops at the limit itself.
            if (cx.limitSwitch && fpsLimit != 0 && i > fpsLimit) continue;
            out.frameRates.append(QString::number(i + 1), i + 1);
        }
    }
    return out;
}

EncodeCapability::StreamLists EncodeCapability::FillSubLists(EncodeRecord& rec, int ch, int stream, int subStreamFlag)
{
    StreamLists out;
    if (ch < 0 || stream < 0 || ch >= L::MaxLocalChannels) return out;
    const Context cx(rec);
    out.limits = calcLimits(rec, cx, ch, false, subStreamFlag);
    out.valid = true;
    const int maxRes = out.limits.hasResolution ? out.limits.maxRes : 0;
    int maxFps = out.limits.maxFps;
    if (cx.dvr72 || cx.tvr) maxFps = 25;

    const uint32_t mask = rec.subResolutionMask(rec.resolution(ch, Main));
    const uint32_t maxPixels = cx.pixels(maxRes);
    for (int n = 0; n < EncodeTables::ResolutionCodes; ++n) {
        if (cx.pixels(n) > maxPixels || !(mask & (1u << n))) continue;
        out.resolutions.append(EncodeTables::ResolutionText(n, cx.videoStandard, true), n);
    }
    if (!out.resolutions.isEmpty()) out.resolutions.selected = out.resolutions.count() - 1;

    if (cx.videoStandard == 0 || cx.videoStandard == 1) {
        const int fpsLimit = rec.fpsLimit(rec.resolution(ch, stream));
        for (int v = 1; v <= maxFps; ++v) {
            if (cx.limitSwitch && fpsLimit != 0 && v > fpsLimit) continue;
            out.frameRates.append(QString::number(v), v);
        }
    }
    return out;
}

bool EncodeCapability::FitSubResolution(EncodeRecord& rec, int ch, int subStreamFlag)
{
    if (ch < 0 || ch >= L::MaxLocalChannels) return false;
    const uint32_t mask = rec.subResolutionMask(rec.resolution(ch, Main));
    const int stored = rec.resolution(ch, Sub);
    // False means the record was left alone, either because the main resolution allows no sub size
    // or because the stored one is allowed.
    if (mask == 0 || inMask(mask, stored)) return false;
    const Context cx(rec);
    // From the smallest size the limits step up as far as the group's capacity lets the stream go.
    int smallest = -1;
    for (int code = 0; code < 32; ++code)
        if (inMask(mask, code) && (smallest < 0 || cx.pixels(code) < cx.pixels(smallest))) smallest = code;
    // The stored code must be in mask before FillSubLists runs, since stepUp does not climb from a
    // size that mask lacks. It also stays as the result if nothing is offered.
    rec.setResolution(ch, Sub, uint8_t(smallest));
    const ChoiceList offered = FillSubLists(rec, ch, Sub, subStreamFlag).resolutions;
    int largest = -1;
    for (const ChoiceList::Item& item : offered.items)
        if (largest < 0 || cx.pixels(item.data) > cx.pixels(largest)) largest = item.data;
    if (largest >= 0) rec.setResolution(ch, Sub, uint8_t(largest));
    return true;
}

int EncodeCapability::SelectFrameRate(EncodeRecord& rec, int ch, bool main, const ChoiceList& frameRates)
{
    if (frameRates.isEmpty()) return -1;
    const int stream = EncodeRecord::streamOf(main);
    int index = frameRates.indexOfData(rec.frameRate(ch, stream));
    if (index < 0) {
        // The Fill methods list rates in rising order, so the last is the highest. A stored 30
        // against a list of 1 to 25 selects index 24 and puts 25 in the record, so box and record
        // agree.
        index = frameRates.count() - 1;
        rec.setFrameRate(ch, stream, uint8_t(frameRates.dataAt(index)));
    }
    return index;
}

// Unlike the other two Select methods, this one leaves the record unchanged when the stored value
// is not offered; a main stream falls back to the first item, a sub stream to the preselected one.
int EncodeCapability::SelectResolution(const EncodeRecord& rec, int ch, bool main, const ChoiceList& resolutions)
{
    if (resolutions.isEmpty()) return -1;
    const int index = resolutions.indexOfData(rec.resolution(ch, EncodeRecord::streamOf(main)));
    if (index >= 0) return index;
    if (main) return 0;
    return resolutions.selected >= 0 ? resolutions.selected : resolutions.count() - 1;
}

int EncodeCapability::SelectQuality(EncodeRecord& rec, int ch, bool main)
{
    const int stream = EncodeRecord::streamOf(main);
    const int code = rec.quality(ch, stream);
    for (int i = 0; i < EncodeTables::QualityItems; ++i)
        if (EncodeTables::QualityData(i) == code) return i;
    const int last = EncodeTables::QualityItems - 1;
    rec.setQuality(ch, stream, uint8_t(EncodeTables::QualityData(last)));
    return last;
}

void EncodeCapability::ShareGroupResolution(EncodeRecord& rec, int ch, bool main, int subStreamFlag)
{
    if (ch < 0 || ch >= L::MaxLocalChannels)
        return;
    const Group g = FindChannelGroup(rec, ch);
    if (g.sharing != 1)
        return;
    const int stream = main ? EncodeRecord::MainStream : 0;
    const uint8_t res = rec.resolution(ch, stream);
    const int end = int(std::min<long long>((long long)g.firstChannel + g.channels, L::MaxLocalChannels));
    // All channels of the group take one resolution and split the capacity by frame rate.
    const uint32_t pixels = ResolutionPixels(rec, res);
    const uint32_t capacity = rec.groupCapacity(g.index);
    for (int c = g.firstChannel; c < end; ++c) {
        if (rec.isNetworkChannel(c))
            continue;
        if (c != ch) {
            // Set before FitSubResolution is called, because the sub sizes a channel allows depend
            // on its main resolution.
            rec.setResolution(c, stream, res);
            if (main && subStreamFlag == 1)
                FitSubResolution(rec, c, subStreamFlag);
        }
        if (subStreamFlag == 0 && g.channels > 0 && pixels > 0) {
            // A capacity of 10137600 at 101376 pixels carries 100 frames per second, or 25 for
            // each of 4 channels. A channel at 30 is lowered to 25, one at 10 keeps its rate, and
            // ch itself is treated the same way.
            const uint32_t f = (capacity / pixels) / g.channels;
            if (rec.frameRate(c, stream) > f)
                rec.setFrameRate(c, stream, uint8_t(f));
        }
    }
}
