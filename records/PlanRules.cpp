/*
 * Turns the stored days and periods of a record plan into what a user sees, and edited times back
 * into a stored period. daySpans and describeDay both walk a day block through readPeriod, one
 * giving bars in whole minutes, the other a sentence. shownEnd and collected are opposite
 * directions of one rule, that a stored end hour of 24 appears as 23:59:59, so they must change
 * together. Nothing is kept between calls.
 */
#include "records/PlanRules.h"

#include <QCoreApplication>
#include <QStringList>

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
        // 18:30 gives 18 * 60 + 30 = 1110, and an end of 24:00 gives 1440.
        const long long end = (long long)v.endHour * 60 + v.endMinute;
        // The limits only make the cast to int exact; a value such as 2000 still passes, though it
        // lies beyond the day.
        const int s = (start < -1 || start > 100000) ? -1 : int(start);
        const int e = (end < -1 || end > 100000) ? -1 : int(end);
        const struct { int flag; uint32_t color; int row; } kinds[3] = {
            {P::FlagRegular, RegularColor, RegularRow}, {P::FlagMotion, MotionColor, MotionRow},
            {P::FlagAlarm, AlarmColor, AlarmRow}};
        // A period gives one bar for each flag set, all with the same times: flags 5 gives a
        // regular and a motion bar. Six periods of three kinds make 18, which is MaxSpans, so n
        // cannot run past out.
        for (const auto& k : kinds)
            if (v.flags & k.flag)
                out[n++] = Span{s, e, k.color, k.row};
    }
    return n;
}

QString dayName(int d)
{
    // The macro only marks the names for translation; the lookup happens at each call, so the
    // static table does not fix the language.
    static const char* const names[P::Days] = {
        QT_TRANSLATE_NOOP("RecordPlanDlg", "Sunday"),   QT_TRANSLATE_NOOP("RecordPlanDlg", "Monday"),
        QT_TRANSLATE_NOOP("RecordPlanDlg", "Tuesday"),  QT_TRANSLATE_NOOP("RecordPlanDlg", "Wednesday"),
        QT_TRANSLATE_NOOP("RecordPlanDlg", "Thursday"), QT_TRANSLATE_NOOP("RecordPlanDlg", "Friday"),
        QT_TRANSLATE_NOOP("RecordPlanDlg", "Saturday")};
    return (d >= 0 && d < P::Days) ? QCoreApplication::translate("RecordPlanDlg", names[d]) : QString();
}

QString describeDay(int d, const void* day, int daySize)
{
    const QString name = dayName(d);
    // Device values may be any number: shown as they are, two digits at least.
    const auto clock = [](int32_t h, int32_t m) {
        // The width pads but never cuts: 8 and 5 give 08:05, while an hour of 100 stays 100.
        return QStringLiteral("%1:%2").arg(h, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
    };
    QStringList periods;
    if (day && daySize >= P::DaySize) {
        for (int p = 0; p < P::Periods; ++p) {
            const P::Period v = P::readPeriod(day, daySize, p);
            QStringList kinds;
            if (v.flags & P::FlagRegular)
                kinds << QCoreApplication::translate("RecordPlanDlg", "regular");
            if (v.flags & P::FlagMotion)
                kinds << QCoreApplication::translate("RecordPlanDlg", "motion");
            if (v.flags & P::FlagAlarm)
                kinds << QCoreApplication::translate("RecordPlanDlg", "alarm");
            // Besides leaving out unused periods, this keeps takeLast from being called on an
            // empty list.
            if (kinds.isEmpty())
                continue;
            // The last kind is split off to follow the "and": three kinds read "regular, motion
            // and alarm", and a single one is used alone.
            const QString last = kinds.takeLast();
            const QString types = kinds.isEmpty()
                ? last
                : QCoreApplication::translate("RecordPlanDlg", "%1 and %2").arg(kinds.join(QStringLiteral(", ")), last);
            periods << QCoreApplication::translate("RecordPlanDlg", "%1 to %2 %3")
                           .arg(clock(v.startHour, v.startMinute), clock(v.endHour, v.endMinute), types);
        }
    }
    if (periods.isEmpty())
        return QCoreApplication::translate("RecordPlanDlg", "%1: no recording").arg(name);
    return QStringLiteral("%1: %2").arg(name, periods.join(QStringLiteral(", ")));
}

QTime shownStart(const P::Period& period)
{
    return QTime(period.startHour, period.startMinute, period.startSecond);
}

QTime shownEnd(const P::Period& period)
{
    // QTime has no hour 24. The minutes and seconds are not looked at, so a stored 24:30:00 also
    // shows as 23:59:59.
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
    // Starting from the stored period is what preserves its times when flags is 0; the edits'
    // times are then dropped.
    P::Period v = stored;
    v.flags = flags;
    if (flags == 0)
        return v;
    v.startHour = start.hour();
    v.startMinute = start.minute();
    v.startSecond = start.second();
    // What the edit shows: a time stepped to the edit's maximum carries milliseconds.
    if (end.hour() == 23 && end.minute() == 59 && end.second() == 59) {
        // A stored end of 23:59:59 also comes back as 24:00:00, since both look the same in the
        // edit.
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
    // The day is checked before the shift, as a negative shift count is undefined. Editing day 1
    // with days 1 and 3 ticked gives 2 | 8 = 10.
    int mask = P::validDay(editedDay) ? 1 << editedDay : 0;
    for (int d = 0; d < P::Days; ++d)
        if (ticked[d])
            mask |= 1 << d;
    return mask;
}

}
