// What a local channel may be set to: the model and mode tests, the group capacity computation
// and the resolution / frame-rate choice lists of the main and sub streams. Everything works on
// an EncodeRecord; the page copies the returned lists into its boxes.
//
// subStreamFlag is the page's flag (1 when stream flags bit 1 is set, see SubStreamFlag); it is
// an input because the page may keep a stale value while the record changes underneath.
#ifndef ENCODECAPABILITY_H
#define ENCODECAPABILITY_H

#include "records/ChoiceList.h"
#include "records/EncodeRecord.h"

#include <cstdint>

class EncodeCapability
{
public:
    // The group a channel belongs to: its table index and first channel, and its fields.
    struct Group {
        int index = 0;
        int firstChannel = 0;
        uint32_t capacity = 0;
        uint16_t channels = 0;
        uint16_t sharing = 0;
    };

    // Result of CalcStreamLimits. valid is false when nothing was computed (bad channel).
    // hasResolution is false for a sharing mode without limits; maxRes then stays 0.
    struct Limits {
        bool valid = false;
        bool fits = false;
        bool hasResolution = false;
        uint16_t maxRes = 0;
        uint16_t maxFps = 0;
    };

    // The two boxes rebuilt for one stream. For the sub stream, resolutions.selected is the last
    // item (the builder's own selection); the main builder selects nothing.
    struct StreamLists {
        bool valid = false;
        Limits limits;
        ChoiceList resolutions;
        ChoiceList frameRates;
    };

    EncodeCapability() = delete;

    // 1 when the device has a first sub stream (stream flags bit 1), else 0.
    static int SubStreamFlag(const EncodeRecord& rec);
    // Compression box items: every named code 0..11 whose mask bit is set, data = code.
    static ChoiceList CompressionChoices(const EncodeRecord& rec);

    static uint32_t ResolutionPixels(const EncodeRecord& rec, int code);
    static int ClampFrameRate(const EncodeRecord& rec, int fps);
    static bool IsChannelMode(const EncodeRecord& rec);
    static bool IsDvr72Family(const EncodeRecord& rec);
    static bool IsTvrDevice(const EncodeRecord& rec);
    static Group FindChannelGroup(const EncodeRecord& rec, int ch);
    static bool StepUpResolution(const EncodeRecord& rec, int& res, uint32_t mask);

    // Highest resolution and frame rate for the main stream (main = true) or sub-stream entry 0
    // of local channel ch (0..31). Writes stream-on bytes, lowers sub resolutions under the
    // limit switch and stores a top-bit capacity as 0x7FFFFFFF.
    static Limits CalcStreamLimits(EncodeRecord& rec, int ch, bool main, int subStreamFlag);

    // The main resolution and frame-rate lists of local channel ch.
    static StreamLists FillMainLists(EncodeRecord& rec, int ch, int subStreamFlag);
    // The sub resolution and frame-rate lists of local channel ch, sub-stream entry stream.
    static StreamLists FillSubLists(EncodeRecord& rec, int ch, int stream, int subStreamFlag);

    // After the main resolution of local channel ch changed: a sub resolution (entry 0) the new
    // main resolution's sub mask does not hold, which the recorder would refuse, becomes the
    // largest size the sub list then offers. True when it changed the record.
    static bool FitSubResolution(EncodeRecord& rec, int ch, int subStreamFlag);

    // After the main (main = true) or sub resolution of local channel ch changed, in a group
    // whose channels share one resolution (sharing mode 1): every local channel of the group
    // takes it (a sub size a new main one lacks is fitted), and without a sub stream each one's
    // frame rate is lowered to its share of the group's capacity. Other groups are left alone.
    static void ShareGroupResolution(EncodeRecord& rec, int ch, bool main, int subStreamFlag);

    // Selection of the stored values in freshly built lists, as the page shows a stream:
    // the frame rate falls back to the last item and writes its data into the record;
    // the main resolution falls back to item 0, the sub resolution to the builder's selection
    // (neither is written back); -1 for an empty list.
    static int SelectFrameRate(EncodeRecord& rec, int ch, bool main, const ChoiceList& frameRates);
    static int SelectResolution(const EncodeRecord& rec, int ch, bool main, const ChoiceList& resolutions);
    // Index of the stored quality code in the six quality items; when none matches, the last
    // item ("Best") is chosen and its code 6 is written into the record.
    static int SelectQuality(EncodeRecord& rec, int ch, bool main);
};

#endif
