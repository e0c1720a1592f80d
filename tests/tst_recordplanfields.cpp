// The record plan's period field table against the period's bytes, the document codec and
// the simulated recorder's checks that follow it, and the settings document's manual page.
#include "cli/JsonCheck.h"
#include "cli/RecordPlanSettings.h"
#include "cli/ValueNames.h"
#include "recorder-sim/BlockValidator.h"
#include "records/PlanRules.h"
#include "records/RecordBytes.h"
#include "records/RecordPlanRecord.h"
#include "support/ManualPage.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace P = RecordPlanRecord;
namespace RB = RecordBytes;
using P::PeriodField;
using P::PeriodPart;

namespace {

constexpr int Channel = 2, Day = 3, Slot = 4;   // where the suite's period lies

QByteArray record()
{
    QByteArray r(P::Size, '\0');
    P::setChannelCount(r.data(), r.size(), Channel + 1);
    return r;
}

// A period every field of which the recorder takes, with F set to VALUE.
P::Period periodWith(const PeriodField& f, int32_t value)
{
    P::Period v;
    v.flags = P::FlagRegular;
    v.startHour = 8;
    v.endHour = 9;
    v.*f.value = value;
    return v;
}

QString refusal(const P::Period& v)
{
    QByteArray r = record();
    P::setPeriod(r.data(), r.size(), Channel, Day, Slot, v);
    return sim::BlockValidator::recordPlan(r.mid(P::PlanBlock, P::PlanBlockSize));
}

// The settings document's form of V, written to the suite's slot.
QJsonObject settingsWith(const P::Period& v)
{
    const QJsonObject period{
        {QStringLiteral("types"), QJsonArray::fromStringList(ValueNames::typeNames(v.flags))},
        {QStringLiteral("start"), ValueNames::timeText(v.startHour, v.startMinute, v.startSecond)},
        {QStringLiteral("end"), ValueNames::timeText(v.endHour, v.endMinute, v.endSecond)}};
    QJsonArray day;
    for (int i = 0; i < Slot; ++i)
        day.append(QJsonObject{{QStringLiteral("types"), QJsonArray{QStringLiteral("alarm")}},
                               {QStringLiteral("start"), QStringLiteral("00:00:00")},
                               {QStringLiteral("end"), QStringLiteral("00:00:01")}});
    day.append(period);
    const QJsonObject days{{ValueNames::dayName(Day), day}};
    return QJsonObject{{QStringLiteral("channels"), QJsonObject{{QString::number(Channel + 1), days}}}};
}

const char* partText(PeriodPart part)
{
    return part == PeriodPart::Types ? "unknown record type"
         : part == PeriodPart::Start ? "start time out of range"
                                     : "end time out of range";
}

} // namespace

class TestRecordPlanFields : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theFieldsFillThePeriodEachInItsOwnWord()
    {
        QByteArray owner(P::PeriodSize, '\0');
        for (const PeriodField& f : P::PeriodFields) {
            QVERIFY2(f.offset >= 0 && f.offset + 4 <= P::PeriodSize, f.name);
            for (int i = f.offset; i < f.offset + 4; ++i) {
                QVERIFY2(owner.at(i) == '\0', f.name);
                owner[i] = 1;
            }
            QVERIFY2(f.min <= f.max, f.name);
        }
        QCOMPARE(owner, QByteArray(P::PeriodSize, 1));
        // Each field travels to and from its own word.
        QByteArray day(P::DaySize, '\0');
        for (int i = 0; i < P::PeriodFieldCount; ++i) {
            P::Period v;
            v.*P::PeriodFields[i].value = 1000 + i;
            day.fill('\0');
            P::writePeriod(day.data(), day.size(), Slot, v);
            QCOMPARE(RB::i32(day.constData(), day.size(), P::dayPeriod(Slot) + P::PeriodFields[i].offset), 1000 + i);
            QVERIFY(P::readPeriod(day.constData(), day.size(), Slot) == v);
        }
    }

    // The recorder takes each field from its least to its greatest value and refuses one beyond.
    void theRecorderChecksEachFieldByTheTable_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("taken");
        for (int i = 0; i < P::PeriodFieldCount; ++i) {
            const PeriodField& f = P::PeriodFields[i];
            const QString name = QStringLiteral("%1 word %2 ").arg(QLatin1String(f.name)).arg(f.offset / 4);
            QTest::newRow(qPrintable(name + "least")) << i << f.min << true;
            // An end at 24 has no minutes or seconds: that rule is tried on its own below.
            if (f.value != &P::Period::endHour)
                QTest::newRow(qPrintable(name + "greatest")) << i << f.max << true;
            QTest::newRow(qPrintable(name + "below")) << i << f.min - 1 << false;
            QTest::newRow(qPrintable(name + "above")) << i << f.max + 1 << false;
        }
    }

    void theRecorderChecksEachFieldByTheTable()
    {
        QFETCH(int, field);
        QFETCH(int, value);
        QFETCH(bool, taken);
        const PeriodField& f = P::PeriodFields[field];
        const QString why = refusal(periodWith(f, value));
        if (taken)
            QCOMPARE(why, QString());
        else
            QCOMPARE(why, QStringLiteral("channel %1 day %2 period %3: %4").arg(Channel).arg(Day).arg(Slot)
                              .arg(QLatin1String(partText(f.part))));
        QVERIFY(P::outOfRange(periodWith(f, value)) == (taken ? nullptr : &f));
    }

    void anEndAt24HasNoMinutesOrSeconds()
    {
        P::Period v = periodWith(P::PeriodFields[4], 24);
        QCOMPARE(refusal(v), QString());
        v.endSecond = 1;
        QVERIFY(refusal(v).endsWith(QLatin1String("end after 24:00:00")));
    }

    // The faults of a period's times beyond the fields' ranges are one rule, which the editor,
    // the tool and the recorder's check share: the recorder refuses only an end past the day
    // and stores the others as they are.
    void theTimesFaultsAreOneRule_data()
    {
        QTest::addColumn<QList<int>>("times"); // start h, m, s, end h, m, s
        QTest::addColumn<int>("fault");
        using F = PlanRules::TimeFault;
        QTest::newRow("in order") << QList<int>{8, 0, 0, 9, 0, 0} << int(F::None);
        QTest::newRow("one second") << QList<int>{8, 0, 0, 8, 0, 1} << int(F::None);
        QTest::newRow("to the end of the day") << QList<int>{23, 59, 59, 24, 0, 0} << int(F::None);
        QTest::newRow("past the day") << QList<int>{8, 0, 0, 24, 0, 1} << int(F::EndPastDay);
        QTest::newRow("reversed") << QList<int>{22, 0, 0, 6, 0, 0} << int(F::EndsBeforeStart);
        QTest::newRow("reversed by a second") << QList<int>{8, 0, 1, 8, 0, 0} << int(F::EndsBeforeStart);
        QTest::newRow("equal") << QList<int>{10, 0, 0, 10, 0, 0} << int(F::EndsAtStart);
        QTest::newRow("equal at midnight") << QList<int>{0, 0, 0, 0, 0, 0} << int(F::EndsAtStart);
        QTest::newRow("equal with seconds") << QList<int>{10, 20, 30, 10, 20, 30} << int(F::EndsAtStart);
    }

    void theTimesFaultsAreOneRule()
    {
        QFETCH(QList<int>, times);
        QFETCH(int, fault);
        P::Period v;
        v.flags = P::FlagMotion;
        v.startHour = times[0]; v.startMinute = times[1]; v.startSecond = times[2];
        v.endHour = times[3]; v.endMinute = times[4]; v.endSecond = times[5];
        QCOMPARE(int(PlanRules::timeFault(v)), fault);
        const bool misordered = fault == int(PlanRules::TimeFault::EndsBeforeStart)
                                || fault == int(PlanRules::TimeFault::EndsAtStart);
        QCOMPARE(PlanRules::misordered(PlanRules::timeFault(v)), misordered);
        const bool refused = fault == int(PlanRules::TimeFault::EndPastDay);
        QCOMPARE(refusal(v).endsWith(QLatin1String("end after 24:00:00")), refused);
        QCOMPARE(refusal(v).isEmpty(), !refused);
    }

    // What the document writes for a period reaches the period's words, and a time the
    // recorder would refuse is refused before anything is written.
    void theCodecWritesEachFieldAndKeepsToTheTable()
    {
        for (const PeriodField& f : P::PeriodFields) {
            if (f.part == PeriodPart::Types)
                continue;
            const int32_t greatest = f.value == &P::Period::endHour ? 24 : f.max;
            QByteArray r = record();
            JsonCheck check;
            RecordPlanSettings::apply(settingsWith(periodWith(f, greatest)), QStringLiteral("settings.recordplan"), &r, check);
            QVERIFY2(!check.failed(), qPrintable(check.error()));
            QCOMPARE(RB::i32(r.constData(), r.size(), P::period(Channel, Day, Slot) + f.offset), greatest);
            QCOMPARE(refusal(P::period(r.constData(), r.size(), Channel, Day, Slot)), QString());

            QByteArray refused = record();
            JsonCheck over;
            RecordPlanSettings::apply(settingsWith(periodWith(f, f.max + 1)), QStringLiteral("settings.recordplan"), &refused,
                                      over);
            QVERIFY2(over.failed() && over.errorField().endsWith(QStringLiteral("[%1].%2").arg(Slot).arg(QLatin1String(f.name))),
                     qPrintable(QLatin1String(f.name) + QLatin1String(": ") + over.error()));
            QCOMPARE(refused, record());
        }
        // Each record type the document names is a bit of the types word.
        QByteArray r = record();
        JsonCheck check;
        RecordPlanSettings::apply(settingsWith(periodWith(P::PeriodFields[0], P::AllTypes)), QStringLiteral("settings.recordplan"),
                                  &r, check);
        QVERIFY2(!check.failed(), qPrintable(check.error()));
        QCOMPARE(P::period(r.constData(), r.size(), Channel, Day, Slot).flags, int32_t(P::AllTypes));
    }

    void theManualPageNamesEveryField()
    {
        const QString section = ManualPage::section(QStringLiteral("orvconfig-settings.5"), QStringLiteral("settings.recordplan"));
        QVERIFY(!section.isEmpty());
        for (const PeriodField& f : P::PeriodFields)
            QVERIFY2(section.contains(QStringLiteral(".BR %1 ").arg(QLatin1String(f.name))), f.name);
        // The start's range as the table gives it.
        P::Period least, greatest;
        for (const PeriodField& f : P::PeriodFields) {
            least.*f.value = f.min;
            greatest.*f.value = f.max;
        }
        const QString range = ValueNames::timeText(least.startHour, least.startMinute, least.startSecond) + QLatin1String("..")
                            + ValueNames::timeText(greatest.startHour, greatest.startMinute, greatest.startSecond);
        QVERIFY2(section.contains(QStringLiteral(".BR start \" (text HH:MM:SS, %1, required)\"").arg(range)), qPrintable(range));
    }
};

QTEST_MAIN(TestRecordPlanFields)
#include "tst_recordplanfields.moc"
