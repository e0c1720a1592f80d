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

// What is wrong with a period's times beyond each field's range: an end of 24 with minutes or
// seconds, which the recorder refuses; an end before the start, which it stores as it is and
// the day view paints as the hours between the two, the opposite of what was meant; an end
// equal to the start, stored too, which records nothing. An end of 24:00:00 is the end of the
// day. Whether the period is in use is the caller's to weigh. Inline so that the command-line
// tool and the simulator share the rule without the page's objects.
enum class TimeFault { None, EndPastDay, EndsBeforeStart, EndsAtStart };
inline TimeFault timeFault(const RecordPlanRecord::Period& period)
{
    if (period.endHour == 24 && (period.endMinute != 0 || period.endSecond != 0))
        return TimeFault::EndPastDay;
    // Widened: a device value may be any 32-bit number.
    const auto seconds = [](long long h, long long m, long long s) { return h * 3600 + m * 60 + s; };
    const long long start = seconds(period.startHour, period.startMinute, period.startSecond);
    const long long end = seconds(period.endHour, period.endMinute, period.endSecond);
    return end < start ? TimeFault::EndsBeforeStart : end == start ? TimeFault::EndsAtStart : TimeFault::None;
}

// True for the two faults the recorder stores as they are, but the user hardly meant.
inline bool misordered(TimeFault fault)
{
    return fault == TimeFault::EndsBeforeStart || fault == TimeFault::EndsAtStart;
}

// The edited day's own bit, plus the bit of every ticked day box (bit 0 Sunday).
int dayMask(int editedDay, const bool (&ticked)[RecordPlanRecord::Days]);

}

#endif
