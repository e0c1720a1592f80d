/*
 * Turns the profile's list of rules into one flat plan block with an entry per channel and
 * weekday. The periods of a rule are encoded once into a day buffer, and that buffer is then
 * copied over each channel and day pair the rule names. Rules run in list order, so where two name
 * the same pair the later one wins. Faults go to the shared parser, which is asked before each
 * rule whether to go on.
 */
#include "recorder-sim/ProfilePlanReader.h"

#include "recorder-sim/DeviceImage.h"
#include "recorder-sim/ProfileParser.h"
#include "records/DeviceBlocks.h"
#include "records/RecordBytes.h"
#include "records/RecordPlanRecord.h"

#include <QJsonArray>
#include <QVector>

namespace sim {

namespace B = DeviceBlocks;
namespace P = RecordPlanRecord;
using namespace RecordBytes;

namespace {

using Named = ProfileParser::Named;

const Named kRecordTypes[] = {{"regular", P::FlagRegular}, {"motion", P::FlagMotion}, {"alarm", P::FlagAlarm}};
// Sunday is 0, and the fixed day lists in read() rely on this numbering. Short and long names
// share a code.
const Named kDays[] = {{"sun", 0}, {"mon", 1}, {"tue", 2}, {"wed", 3}, {"thu", 4}, {"fri", 5}, {"sat", 6},
                       {"sunday", 0}, {"monday", 1}, {"tuesday", 2}, {"wednesday", 3}, {"thursday", 4},
                       {"friday", 5}, {"saturday", 6}};

}

void ProfilePlanReader::read(const QJsonObject& root)
{
    const QString path = QStringLiteral("recordPlan");
    // Days that no rule names keep these zero bytes.
    d.recordPlan = QByteArray(B::RecordPlanSize, '\0');
    // Taken after the block has its final size; resizing d.recordPlan while plan is in use would
    // leave the pointer dangling.
    char* plan = d.recordPlan.data();
    const QJsonArray rules = p.array(root, "recordPlan", QString(), 256);
    for (int r = 0; r < rules.size() && !p.failed(); ++r) {
        const QString rp = ProfileParser::item(path, r);
        const QJsonObject rule = p.objectAt(rules, r, path);
        p.keys(rule, rp, {"channels", "days", "periods"});
        const QVector<int> channels = p.indexes(rule.value(QStringLiteral("channels")), ProfileParser::at(rp, "channels"),
                                                P::MaxChannels);
        QVector<int> days;
        const QJsonValue dv = rule.value(QStringLiteral("days"));
        // A value that is not a string converts to an empty one here, so an array of days falls
        // through to indexes().
        if (dv.toString() == QLatin1String("weekdays"))
            days = {1, 2, 3, 4, 5};
        else if (dv.toString() == QLatin1String("weekend"))
            days = {0, 6};
        else
            days = p.indexes(dv, ProfileParser::at(rp, "days"), P::Days, kDays, sizeof(kDays) / sizeof(kDays[0]));
        const QString pp = ProfileParser::at(rp, "periods");
        const QJsonArray periods = p.array(rule, "periods", rp, P::Periods);
        // A rule replaces the whole day: the periods it names, then unused ones.
        QByteArray day(P::DaySize, '\0');
        for (int k = 0; k < periods.size() && k < P::Periods; ++k) {
            const QString kp = ProfileParser::item(pp, k);
            const QJsonObject period = p.objectAt(periods, k, pp);
            p.keys(period, kp, {"types", "start", "end"});
            const QJsonValue tv = period.value(QStringLiteral("types"));
            int32_t flags = 0;
            if (!tv.isArray())
                p.fail(ProfileParser::at(kp, "types"), QStringLiteral("expected an array of regular, motion, alarm"));
            // After the fault above this is an empty array, so the loop adds nothing and flags
            // stays 0.
            const QJsonArray types = tv.toArray();
            // The types are OR-ed together: ["regular", "alarm"] gives FlagRegular | FlagAlarm. A
            // number up to AllTypes is taken too and may carry several flags at once.
            for (int t = 0; t < types.size(); ++t)
                flags |= p.code(types.at(t), ProfileParser::item(ProfileParser::at(kp, "types"), t), kRecordTypes, 0, P::AllTypes);
            P::Period v;
            v.flags = flags;
            p.time(period, "start", kp, &v.startHour, &v.startMinute, &v.startSecond);
            p.time(period, "end", kp, &v.endHour, &v.endMinute, &v.endSecond);
            P::writePeriod(day.data(), P::DaySize, k, v);
        }
        // P::day() counts from a start that lies P::PlanBlock bytes before this block, hence the
        // subtraction. Channels 0 and 1 with "weekend" make four copies: days 0 and 6 of both.
        for (int c : channels)
            for (int dd : days)
                copyIn(plan, B::RecordPlanSize, P::day(c, dd) - P::PlanBlock, day.constData(), P::DaySize);
    }
}

}
