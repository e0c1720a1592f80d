#include "records/PlanRules.h"

namespace P = RecordPlanRecord;

namespace PlanRules {

int daySpans(const void* day, int daySize, Span (&out)[MaxSpans])
{
    int n = 0;
    if (!day || daySize < P::DaySize)
        return 0;
    for (int p = 0; p < P::Periods; ++p) {
        const P::Period v = P::readPeriod(day, daySize, p);
        // Widened so that no device value can overflow; AddPeriod refuses what is out of range.
        const long long start = (long long)v.startHour * 60 + v.startMinute;
        const long long end = (long long)v.endHour * 60 + v.endMinute;
        const int s = (start < -1 || start > 100000) ? -1 : int(start);
        const int e = (end < -1 || end > 100000) ? -1 : int(end);
        const struct { int flag; uint32_t color; int row; } kinds[3] = {
            {P::FlagRegular, RegularColor, RegularRow}, {P::FlagMotion, MotionColor, MotionRow},
            {P::FlagAlarm, AlarmColor, AlarmRow}};
        for (const auto& k : kinds)
            if (v.flags & k.flag)
                out[n++] = Span{s, e, k.color, k.row};
    }
    return n;
}

QTime shownStart(const P::Period& period)
{
    return QTime(period.startHour, period.startMinute, period.startSecond);
}

QTime shownEnd(const P::Period& period)
{
    if (period.endHour == 24)
        return QTime(23, 59, 59);
    return QTime(period.endHour, period.endMinute, period.endSecond);
}

int flagsFor(bool regular, bool motion, bool alarm)
{
    return (regular ? P::FlagRegular : 0) | (motion ? P::FlagMotion : 0) | (alarm ? P::FlagAlarm : 0);
}

P::Period collected(const P::Period& stored, int flags, const QTime& start, const QTime& end)
{
    P::Period v = stored;
    v.flags = flags;
    if (flags == 0)
        return v;
    v.startHour = start.hour();
    v.startMinute = start.minute();
    v.startSecond = start.second();
    // What the edit shows: a time stepped to the edit's maximum carries milliseconds.
    if (end.hour() == 23 && end.minute() == 59 && end.second() == 59) {
        v.endHour = 24;
        v.endMinute = 0;
        v.endSecond = 0;
    } else {
        v.endHour = end.hour();
        v.endMinute = end.minute();
        v.endSecond = end.second();
    }
    return v;
}

int dayMask(int editedDay, const bool (&ticked)[P::Days])
{
    int mask = P::validDay(editedDay) ? 1 << editedDay : 0;
    for (int d = 0; d < P::Days; ++d)
        if (ticked[d])
            mask |= 1 << d;
    return mask;
}

}
