// The record plan's rules that need no widget: which bars a stored day draws, and how the
// period editor turns stored times into shown ones and back.
#ifndef PLANRULES_H
#define PLANRULES_H

#include "records/RecordPlanRecord.h"

#include <QString>
#include <QTime>
#include <cstdint>

namespace PlanRules {

constexpr uint32_t RegularColor = 0xFF00FF00u;
constexpr uint32_t MotionColor = 0xFFFFFF00u;
constexpr uint32_t AlarmColor = 0xFFFF0000u;
constexpr int RegularRow = 0, MotionRow = 1, AlarmRow = 2;

// One bar to paint into a week plan view.
struct Span {
    int start = 0; // minute of the day
    int end = 0;
    uint32_t color = 0;
    int row = 0;
};
constexpr int MaxSpans = RecordPlanRecord::Periods * 3;

// The bars of a stored day, period by period, regular before motion before alarm; seconds are
// not drawn. Returns how many of out are filled. A short or null block draws nothing.
int daySpans(const void* day, int daySize, Span (&out)[MaxSpans]);

// What the editor's time edits show for a stored period. An end hour of 24 is the end of the
// day, which a time edit can only show as 23:59:59. A stored time that is no time of day
// gives an invalid QTime, which a time edit ignores.
QTime shownStart(const RecordPlanRecord::Period& period);
QTime shownEnd(const RecordPlanRecord::Period& period);

int flagsFor(bool regular, bool motion, bool alarm);

// The full name of day D (0 Sunday), empty outside the week.
QString dayName(int d);

// The day D (0 Sunday) of a stored day block in words, for screen readers: "Monday: 08:00 to
// 18:00 regular, 18:00 to 24:00 motion and alarm", or that nothing is recorded. Periods out
// of use are left out; a short or null block records nothing.
QString describeDay(int d, const void* day, int daySize);

// The period the editor stores: with no record type ticked the period is out of use and keeps
// its stored times; otherwise the edits' times, 23:59:59 meaning the end of the day (24:00:00).
RecordPlanRecord::Period collected(const RecordPlanRecord::Period& stored, int flags, const QTime& start,
                                   const QTime& end);

// True when the period's end comes before its start within the day: the recorder takes it as
// it is and the day view paints the hours between the two, the opposite of what was meant.
// An end of 24:00:00 is the end of the day; equal times are not reversed. Inline so that the
// command-line tool can share the rule without the page's objects.
inline bool endsBeforeStart(const RecordPlanRecord::Period& period)
{
    // Widened: a device value may be any 32-bit number.
    const auto seconds = [](long long h, long long m, long long s) { return h * 3600 + m * 60 + s; };
    return seconds(period.endHour, period.endMinute, period.endSecond)
        < seconds(period.startHour, period.startMinute, period.startSecond);
}

// The edited day's own bit, plus the bit of every ticked day box (bit 0 Sunday).
int dayMask(int editedDay, const bool (&ticked)[RecordPlanRecord::Days]);

}

#endif
