// Typed bit rates a Save of the encode record would send outside what their stream takes: a
// local stream's custom range follows its resolution and frame rate in the record, a camera's
// the picture size shown, so each camera left is remembered with the ranges it was left with.
// Only a rate that differs from the one the record arrived with is checked: a rate chosen from
// a list, or the recorder's own, is never refused. Widget free.
#ifndef CUSTOMRATECHECK_H
#define CUSTOMRATECHECK_H

#include "records/BitRate.h"

#include <QHash>

class EncodeRecord;

class CustomRateCheck
{
public:
    // Channel ch's main or sub stream, and the range its rate must lie in.
    struct Problem {
        int ch = -1;
        bool main = true;
        BitRate::Range range;
    };
    // A camera's custom ranges, main and sub stream.
    struct CameraRanges {
        BitRate::Range main;
        BitRate::Range sub;
    };

    // A new record: no camera has been left.
    void clear();
    // Camera channel ch of rec left with RANGES: each stream whose rate lies outside is
    // remembered, one inside forgotten.
    void leaveCamera(const EncodeRecord& rec, int ch, const CameraRanges& ranges);
    // The first stream of outgoing whose rate differs from read's and lies outside its range:
    // channel shown first (a camera there with SHOWN), then the others in order.
    bool find(const EncodeRecord& outgoing, const EncodeRecord& read, int shown, const CameraRanges& shownRanges,
              Problem* problem) const;

private:
    static int key(int i, bool main) { return i * 2 + int(main); }

    // Cameras left with a rate outside their range, by network index and stream.
    QHash<int, BitRate::Range> m_left;
};

#endif
