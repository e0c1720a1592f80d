#include "cli/RecordPlanSettings.h"

#include "cli/JsonCheck.h"
#include "cli/ValueNames.h"
#include "records/PlanRules.h"
#include "records/RecordBytes.h"
#include "records/RecordPlanRecord.h"

namespace P = RecordPlanRecord;
namespace RB = RecordBytes;

namespace {

// The count is read from the record, so it is clamped before it bounds a loop: a stored -1 gives 0
// channels, and a count that is too large stops at MaxChannels, the last channel the layout has
// room for.
int channelCount(const QByteArray& record)
{
    return qBound(0, RB::i32(record.constData(), record.size(), P::ChannelCount), int(P::MaxChannels));
}

using Period = P::Period;

QString startText(const Period& p) { return ValueNames::timeText(p.startHour, p.startMinute, p.startSecond); }
QString endText(const Period& p) { return ValueNames::timeText(p.endHour, p.endMinute, p.endSecond); }

QJsonObject periodJson(const Period& p)
{
    return QJsonObject{{QStringLiteral("types"), QJsonArray::fromStringList(ValueNames::typeNames(p.flags))},
                       {QStringLiteral("start"), startText(p)},
                       {QStringLiteral("end"), endText(p)}};
}

// Whether every field of PART is one the recorder takes.
bool takes(const Period& p, P::PeriodPart part)
{
    for (const P::PeriodField& f : P::PeriodFields)
        if (f.part == part && (p.*f.value < f.min || p.*f.value > f.max))
            return false;
    return true;
}

Period readPeriod(const QJsonValue& v, const QString& path, JsonCheck& check)
{
    Period out;
    const QJsonObject o = check.object(v, path);
    check.keys(o, path, {"types", "start", "end"});
    for (const char* key : {"types", "start", "end"})
        if (!o.contains(QLatin1String(key)))
            check.fail(JsonCheck::at(path, QLatin1String(key)), QStringLiteral("missing"));
    if (check.failed())
        return out;
    const QString tpath = JsonCheck::at(path, QStringLiteral("types"));
    const QJsonValue types = o.value(QLatin1String("types"));
    if (!types.isArray() || types.toArray().isEmpty()) {
        check.fail(tpath, QStringLiteral("expected a list of \"regular\", \"motion\", \"alarm\""));
        return out;
    }
    for (const QJsonValue& t : types.toArray()) {
        int flag = 0;
        if (!t.isString() || !ValueNames::typeFlags(t.toString(), &flag)) {
            check.fail(tpath, QStringLiteral("expected a list of \"regular\", \"motion\", \"alarm\""));
            return out;
        }
        out.flags |= flag;
    }
    const QString spath = JsonCheck::at(path, QStringLiteral("start"));
    const QString epath = JsonCheck::at(path, QStringLiteral("end"));
    const QString start = check.string(o.value(QLatin1String("start")), spath, 8);
    const QString end = check.string(o.value(QLatin1String("end")), epath, 8);
    if (check.failed())
        return out;
    if (!ValueNames::parseTime(start, &out.startHour, &out.startMinute, &out.startSecond)
        || !takes(out, P::PeriodPart::Start))
        check.fail(spath, QStringLiteral("expected HH:MM:SS from 00:00:00 to 23:59:59"));
    else if (!ValueNames::parseTime(end, &out.endHour, &out.endMinute, &out.endSecond) || !takes(out, P::PeriodPart::End))
        check.fail(epath, QStringLiteral("expected HH:MM:SS from 00:00:00 to 24:00:00"));
    return out;
}

// The recorder stores a period that ends before or when it starts as it is, so a backup
// holding one still restores; but it was hardly meant, and the fix (two periods, or another
// end) is named. The period is counted by its position in the day's list, the slot a changed
// day writes it to.
void warnIfMisordered(const Period& period, const QString& path, int channel, int day, int position, JsonCheck& check)
{
    const PlanRules::TimeFault fault = PlanRules::timeFault(period);
    if (!PlanRules::misordered(fault))
        return;
    const QString start = startText(period);
    const QString end = endText(period);
    const QString dayName = ValueNames::dayName(day);
    const QString nextDay = ValueNames::dayName((day + 1) % P::Days);
    // An end of 00:00:00 leaves nothing for the next day: the period was meant to run to midnight.
    const bool endsAtMidnight = period.endHour == 0 && period.endMinute == 0 && period.endSecond == 0;
    QString what, fix;
    if (fault == PlanRules::TimeFault::EndsBeforeStart) {
        what = QStringLiteral("ends before it starts");
        fix = endsAtMidnight ? QStringLiteral("to record until midnight, end it at 24:00:00")
                             : QStringLiteral("to record past midnight, split it into %1-24:00:00 on %2 and 00:00:00-%3 on %4")
                                   .arg(start, dayName, end, nextDay);
    } else {
        what = QStringLiteral("ends when it starts");
        fix = endsAtMidnight
                  ? QStringLiteral("it records nothing; to record all day, end it at 24:00:00")
                  : QStringLiteral("it records nothing; to record round the clock from %1, split it into %1-24:00:00 on "
                                   "%2 and 00:00:00-%1 on %3, or give it another end")
                        .arg(start, dayName, nextDay);
    }
    check.warn(path, QStringLiteral("channel %1 %2 period %3 %4 (%5-%6) and is written as it is; %7")
                         .arg(channel + 1)
                         .arg(dayName)
                         .arg(position + 1)
                         .arg(what, start, end, fix));
}

void writeDay(QByteArray* record, int c, int d, const QVector<Period>& periods)
{
    for (int p = 0; p < P::Periods; ++p)
        P::setPeriod(record->data(), record->size(), c, d, p, p < periods.size() ? periods.at(p) : Period());
}

} // namespace

QJsonArray RecordPlanSettings::decodeDay(const QByteArray& record, int c, int d)
{
    QJsonArray periods;
    for (int p = 0; p < P::Periods; ++p) {
        const Period v = P::period(record.constData(), record.size(), c, d, p);
        if (v.flags == 0)
            continue;
        QJsonObject period = periodJson(v);
        if (v.flags & ~P::AllTypes)
            period.insert(QStringLiteral("otherFlags"), v.flags & ~P::AllTypes);
        periods.append(period);
    }
    return periods;
}

QJsonObject RecordPlanSettings::decode(const QByteArray& record)
{
    QJsonObject channels;
    for (int c = 0; c < channelCount(record); ++c) {
        QJsonObject days;
        for (int d = 0; d < P::Days; ++d) {
            // A day the document could not hold as it is (unknown record types, times out of
            // range) is left out, so every export reads back; its raw bytes still travel.
            const QJsonArray day = decodeDay(record, c, d);
            // A fresh check for each day keeps one unreadable day from dropping those after it.
            // Its messages are thrown away, hence the empty path.
            JsonCheck check;
            for (int i = 0; i < day.size(); ++i)
                readPeriod(day.at(i), QString(), check);
            if (!check.failed())
                days.insert(ValueNames::dayName(d), day);
        }
        channels.insert(QString::number(c + 1), days);
    }
    return QJsonObject{{QStringLiteral("channels"), channels}};
}

void RecordPlanSettings::apply(const QJsonObject& settings, const QString& path, QByteArray* record, JsonCheck& check)
{
    check.keys(settings, path, {"channels"});
    if (!settings.contains(QLatin1String("channels")) || check.failed())
        return;
    const QString cpath = JsonCheck::at(path, QStringLiteral("channels"));
    const QJsonObject channels = check.object(settings.value(QLatin1String("channels")), cpath);
    for (auto it = channels.begin(); it != channels.end() && !check.failed(); ++it) {
        const QString p = JsonCheck::at(cpath, it.key());
        const int c = check.number(it.key(), cpath, P::MaxChannels);
        const QJsonObject days = check.object(it.value(), p);
        check.keys(days, p, {"sun", "mon", "tue", "wed", "thu", "fri", "sat"});
        if (check.failed())
            return;
        if (record && c >= channelCount(*record)) {
            check.fail(p, QStringLiteral("the recorder has %1 channel(s)").arg(channelCount(*record)));
            return;
        }
        for (auto day = days.begin(); day != days.end() && !check.failed(); ++day) {
            const QString dp = JsonCheck::at(p, day.key());
            if (!day.value().isArray() || day.value().toArray().size() > P::Periods) {
                check.fail(dp, QStringLiteral("expected a list of at most %1 periods").arg(P::Periods));
                return;
            }
            const QJsonArray list = day.value().toArray();
            const int d = ValueNames::dayIndex(day.key());
            QVector<Period> periods;
            QJsonArray normal;
            for (int i = 0; i < list.size() && !check.failed(); ++i) {
                const QString pp = dp + QStringLiteral("[%1]").arg(i);
                periods << readPeriod(list.at(i), pp, check);
                normal.append(periodJson(periods.last()));
                if (!check.failed())
                    warnIfMisordered(periods.last(), pp, c, d, i, check);
            }
            // An unchanged day keeps its slots as they are, unused ones included.
            if (record && !check.failed() && decodeDay(*record, c, d) != normal)
                writeDay(record, c, d, periods);
        }
    }
}

// Takes over the plan block alone; the rest of the record keeps its present bytes. If either side
// is not a full record, nothing is copied and nothing is reported.
void RecordPlanSettings::restoreRaw(const QByteArray& raw, QByteArray* record)
{
    if (raw.size() != P::Size || record->size() != P::Size)
        return;
    RB::copyIn(record->data(), record->size(), P::PlanBlock, raw.constData() + P::PlanBlock, P::PlanBlockSize);
}
