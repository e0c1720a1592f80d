// The period editor: loading a day, the day boxes, the mask, the end-of-day rule, Save and
// Cancel by mouse and keyboard, the refusal of a period that ends before it starts, its
// painted bands.
#include "pages/PageStyles.h"
#include "pages/recordplan/TimerSetDlg.h"
#include "records/RecordPlanRecord.h"
#include "support/ModalAnswer.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimeEdit>
#include <QtTest>

namespace {

namespace P = RecordPlanRecord;

// Builds a period from its flags, start and end. Nothing is range-checked, so an end of 24:00:00
// or an impossible hour 25 can be passed on purpose.
P::Period period(int flags, int sh, int sm, int ss, int eh, int em, int es)
{
    P::Period v;
    v.flags = flags;
    v.startHour = sh; v.startMinute = sm; v.startSecond = ss;
    v.endHour = eh; v.endMinute = em; v.endSecond = es;
    return v;
}

// One day's plan in its raw stored form. Periods are written and read through RecordPlanRecord, so
// the tests never rely on byte offsets of their own.
struct Day
{
    // Zero-filled, so a period that was never set reads back with no flags and all times 00:00:00.
    QByteArray bytes = QByteArray(P::DaySize, '\0');
    Day& set(int p, const P::Period& v) { P::writePeriod(bytes.data(), bytes.size(), p, v); return *this; }
    P::Period get(int p) const { return P::readPeriod(bytes.constData(), bytes.size(), p); }
};

// Periods 1 to 3 fill the day without a gap and cover the flags and the 24:00:00 end. Period 4 has
// times but no flags, to show that times out of use survive. The rest stay zero.
Day sample()
{
    Day d;
    d.set(0, period(P::FlagRegular, 0, 0, 0, 8, 0, 0))
        .set(1, period(P::FlagMotion | P::FlagAlarm, 8, 0, 0, 18, 30, 15))
        .set(2, period(P::FlagRegular, 18, 30, 15, 24, 0, 0))
        .set(3, period(0, 1, 2, 3, 4, 5, 6));
    return d;
}

// Owns a dialog and finds its widgets by object name. Period indexes count from 0 here while the
// names count from 1, so start(0) is "start1"; day boxes count from 0 in both, so dayBox(3) is
// Wednesday.
struct Editor
{
    TimerSetDlg dlg{nullptr};
    template <typename T> T* child(const QString& name) const
    {
        T* w = dlg.findChild<T*>(name);
        // A missing name aborts the run at once with that name, so callers can use the pointer
        // without a null check.
        if (!w)
            qFatal("no child %s", qPrintable(name));
        return w;
    }
    QTimeEdit* start(int p) const { return child<QTimeEdit>(QStringLiteral("start%1").arg(p + 1)); }
    QTimeEdit* end(int p) const { return child<QTimeEdit>(QStringLiteral("end%1").arg(p + 1)); }
    QCheckBox* type(const char* kind, int p) const { return child<QCheckBox>(QStringLiteral("%1%2").arg(kind).arg(p + 1)); }
    QCheckBox* dayBox(int d) const { return child<QCheckBox>(QStringLiteral("dayBox%1").arg(d)); }
    QCheckBox* all() const { return child<QCheckBox>("allBox"); }
    QPushButton* button(const char* name) const { return child<QPushButton>(name); }
    // Hands over the day and shows the dialog, which the tests need because they tell Save and
    // Cancel by whether it is still visible.
    void load(int day, Day& d)
    {
        dlg.SetDayPlan(day, d.bytes.data(), d.bytes.size());
        dlg.show();
    }
    Day result(int* mask = nullptr) const
    {
        Day out;
        // Starts at -1, a value no set of day bits gives, so a mask left unwritten shows up as a
        // mismatch.
        int m = -1;
        dlg.GetDayPlan(out.bytes.data(), &m);
        if (mask)
            *mask = m;
        return out;
    }
    // (checked, enabled) of SUN..SAT.
    QList<QPair<bool, bool>> dayBoxes() const
    {
        QList<QPair<bool, bool>> out;
        for (int d = 0; d < P::Days; ++d)
            out << qMakePair(dayBox(d)->isChecked(), dayBox(d)->isEnabled());
        return out;
    }
};

// Types "hhmmss" into a time edit, section by section, as a user would.
void typeTime(QTimeEdit* edit, const QString& digits)
{
    edit->setFocus();
    const QDateTimeEdit::Section sections[3] = {QDateTimeEdit::HourSection, QDateTimeEdit::MinuteSection,
                                                QDateTimeEdit::SecondSection};
    for (int i = 0; i < 3; ++i) {
        // Each section is selected explicitly, so the digits land in the right place whatever the
        // edit does after the previous pair. "080030" goes in as 08, 00 and 30.
        edit->setSelectedSection(sections[i]);
        QTest::keyClicks(edit, digits.mid(2 * i, 2));
    }
}

// The expected day boxes: the edited day is ticked and locked, while the others can be changed and
// share one state. Matches the order of Editor::dayBoxes().
QList<QPair<bool, bool>> boxes(int editedDay, bool othersChecked)
{
    QList<QPair<bool, bool>> out;
    for (int d = 0; d < P::Days; ++d)
        out << (d == editedDay ? qMakePair(true, false) : qMakePair(othersChecked, true));
    return out;
}

} // namespace

// Each test function builds its own Editor, so no dialog state passes from one to the next.
// ModalAnswer is called through static functions and is therefore reset where it is used.
class TestTimerSetDlg : public QObject
{
    Q_OBJECT
private slots:
    void construction();
    void loadsTheDay();
    void openingWednesday();
    void allTicksTheOtherDays();
    void maskOfTickedDays();
    void endOfDay_data();
    void endOfDay();
    void uncheckedPeriodKeepsItsTimes();
    void periodEndingBeforeItStarts_data();
    void periodEndingBeforeItStarts();
    void wrongSizeKeepsWidgets();
    void cancelChangesNothing();
    void keyboard();
    void paintedBands();
    void dragsWithTheMouse();
};

void TestTimerSetDlg::construction()
{
    Editor e;
    QCOMPARE(e.dlg.size(), QSize(580, 340));
    // Equal minimum and maximum sizes mean the dialog cannot be resized, which the pixel positions
    // in paintedBands() rely on.
    QCOMPARE(e.dlg.minimumSize(), e.dlg.maximumSize());
    QVERIFY(e.dlg.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(e.dlg.day(), 0);
    // The mask tells an editor without a day from one on Sunday: day() is 0 for both, but a loaded
    // day has its own bit set.
    QCOMPARE(e.dlg.dayMask(), 0);
    QCOMPARE(e.result().bytes, QByteArray(P::DaySize, '\0'));
    for (int p = 0; p < P::Periods; ++p) {
        QCOMPARE(e.start(p)->displayFormat(), QString("hh:mm:ss"));
        QCOMPARE(e.end(p)->styleSheet(), QString("QTimeEdit{ border:1px solid #bbbbbb; }"));
        // A QTime cannot hold 24:00:00, so the last second the edit offers has to stand for the
        // end of the day; endOfDay() covers the conversion.
        QCOMPARE(e.end(p)->maximumTime().toString("hh:mm:ss"), QString("23:59:59"));
        QCOMPARE(e.type("alarm", p)->styleSheet(), QString::fromLatin1(PageStyles::CheckBox));
        QVERIFY(e.type("regular", p)->text().isEmpty());
    }
    QStringList days;
    for (int d = 0; d < P::Days; ++d)
        days << e.dayBox(d)->text();
    QCOMPARE(days, (QStringList{"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"}));
    QCOMPARE(e.all()->text(), QString("All"));
    QCOMPARE(e.button("saveButton")->text(), QString("Save"));
    QCOMPARE(e.button("cancelButton")->size(), QSize(80, 23));
    QCOMPARE(e.button("saveButton")->styleSheet(), QString::fromLatin1(PageStyles::PeriodEditorButton));
    QCOMPARE(e.child<QWidget>("exitButton")->size(), QSize(10, 10));
}

void TestTimerSetDlg::loadsTheDay()
{
    Editor e;
    Day d = sample();
    e.load(1, d);
    QCOMPARE(e.start(1)->time(), QTime(8, 0, 0));
    QCOMPARE(e.end(1)->time(), QTime(18, 30, 15));
    // Period 2 carries two flags at once, so each box must follow its own bit and not just the
    // first one found.
    QVERIFY(!e.type("regular", 1)->isChecked() && e.type("motion", 1)->isChecked() && e.type("alarm", 1)->isChecked());
    QVERIFY(e.type("regular", 0)->isChecked() && !e.type("motion", 0)->isChecked());
    QVERIFY(!e.type("regular", 3)->isChecked() && !e.type("motion", 3)->isChecked() && !e.type("alarm", 3)->isChecked());
    QCOMPARE(e.start(3)->time(), QTime(1, 2, 3));
    // Saved untouched, the day comes back byte for byte.
    QSignalSpy saved(&e.dlg, SIGNAL(signalSavePlan(int)));
    QTest::mouseClick(e.button("saveButton"), Qt::LeftButton);
    QCOMPARE(saved.count(), 1);
    // The signal carries the edited day, not the mask; the ticked days come from GetDayPlan().
    QCOMPARE(saved.at(0).at(0).toInt(), 1);
    QVERIFY(!e.dlg.isVisible());
    int mask = 0;
    // Covers two lossy spots: period 3 is shown ending at 23:59:59 but must return as 24:00:00,
    // and unticked period 4 must keep its 01:02:03-04:05:06.
    QCOMPARE(e.result(&mask).bytes, d.bytes);
    QCOMPARE(mask, 0x2);
}

void TestTimerSetDlg::openingWednesday()
{
    Editor e;
    Day d = sample();
    // Leaves another day loaded and All ticked first, so the second load has old state to clear:
    // both the All box and the ticks it made must go.
    e.load(5, d);
    e.all()->setChecked(true);
    e.load(3, d);
    QVERIFY(!e.all()->isChecked());
    QCOMPARE(e.dayBoxes(), boxes(3, false));
    QCOMPARE(e.dlg.dayMask(), 1 << 3);
}

void TestTimerSetDlg::allTicksTheOtherDays()
{
    Editor e;
    Day d = sample();
    e.load(3, d);
    QTest::mouseClick(e.all(), Qt::LeftButton);
    // The edited day's box stays ticked and locked whichever way All is switched, so the day being
    // edited is always part of the mask.
    QCOMPARE(e.dayBoxes(), boxes(3, true));
    QTest::mouseClick(e.all(), Qt::LeftButton);
    QCOMPARE(e.dayBoxes(), boxes(3, false));
}

void TestTimerSetDlg::maskOfTickedDays()
{
    Editor e;
    Day d = sample();
    e.load(3, d);
    QTest::mouseClick(e.dayBox(1), Qt::LeftButton);
    QTest::mouseClick(e.dayBox(5), Qt::LeftButton);
    QSignalSpy saved(&e.dlg, SIGNAL(signalSavePlan(int)));
    QTest::mouseClick(e.button("saveButton"), Qt::LeftButton);
    QCOMPARE(saved.count(), 1);
    QCOMPARE(saved.at(0).at(0).toInt(), 3);
    int mask = 0;
    e.result(&mask);
    // Bit d stands for day d: 1<<1 for Monday, 1<<3 for the edited Wednesday and 1<<5 for Friday
    // give 2 + 8 + 32 = 42, or 0x2A.
    QCOMPARE(mask, 0x2A);
}

void TestTimerSetDlg::endOfDay_data()
{
    // The stored columns are the period's end as loaded, shown is what the edit must display, and
    // saved is the hour, minute and second expected after saving.
    QTest::addColumn<int>("storedHour");
    QTest::addColumn<int>("storedMinute");
    QTest::addColumn<int>("storedSecond");
    QTest::addColumn<QTime>("shown");
    QTest::addColumn<QTime>("typed"); // invalid: leave the edit as shown
    QTest::addColumn<QList<int>>("saved");
    QTest::newRow("24:00:00 round trip") << 24 << 0 << 0 << QTime(23, 59, 59) << QTime() << QList<int>{24, 0, 0};
    // One second before the special value nothing may be converted, neither on loading nor on
    // saving.
    QTest::newRow("23:59:58 stays") << 23 << 59 << 58 << QTime(23, 59, 58) << QTime() << QList<int>{23, 59, 58};
    QTest::newRow("typed 23:59:59 is the end of the day") << 12 << 0 << 0 << QTime(12, 0, 0) << QTime(23, 59, 59)
                                                           << QList<int>{24, 0, 0};
    // Loaded as 24:00:00 and then edited: the typed time must win over the end of the day the
    // period came with.
    QTest::newRow("typed 23:59:58") << 24 << 0 << 0 << QTime(23, 59, 59) << QTime(23, 59, 58) << QList<int>{23, 59, 58};
    // Stepped up to the edit's maximum, which carries milliseconds the edit does not show.
    QTest::newRow("maximum 23:59:59.999") << 12 << 0 << 0 << QTime(12, 0, 0) << QTime(23, 59, 59, 999)
                                         << QList<int>{24, 0, 0};
}

void TestTimerSetDlg::endOfDay()
{
    QFETCH(int, storedHour);
    QFETCH(int, storedMinute);
    QFETCH(int, storedSecond);
    QFETCH(QTime, shown);
    QFETCH(QTime, typed);
    QFETCH(QList<int>, saved);
    Editor e;
    Day d;
    // The flag matters: a period without one keeps its stored times on saving, and the typed end
    // would never reach the result.
    d.set(2, period(P::FlagAlarm, 6, 0, 0, storedHour, storedMinute, storedSecond));
    e.load(0, d);
    QCOMPARE(e.end(2)->time(), shown);
    if (typed.isValid())
        e.end(2)->setTime(typed);
    e.dlg.save_plan();
    const P::Period v = e.result().get(2);
    QCOMPARE((QList<int>{v.endHour, v.endMinute, v.endSecond}), saved);
    QCOMPARE(v.flags, P::FlagAlarm);
    QCOMPARE(v.startHour, 6);
}

void TestTimerSetDlg::uncheckedPeriodKeepsItsTimes()
{
    Editor e;
    Day d = sample();
    e.load(2, d);
    // The period was loaded as regular, so this click clears its only flag.
    QTest::mouseClick(e.type("regular", 0), Qt::LeftButton); // period 1 no longer in use
    e.start(0)->setTime(QTime(3, 3, 3));
    e.end(0)->setTime(QTime(4, 4, 4));
    e.start(3)->setTime(QTime(9, 9, 9)); // period 4, never in use
    e.start(4)->setTime(QTime(10, 11, 12)); // period 5 taken into use
    e.end(4)->setTime(QTime(13, 14, 15));
    // Ticked after its times were entered: what counts is the state of the boxes when the plan is
    // saved, not when the edits changed.
    QTest::mouseClick(e.type("motion", 4), Qt::LeftButton);
    e.dlg.save_plan();
    const Day out = e.result();
    // The cleared flag is saved, but the times are the loaded 00:00:00-08:00:00, not the
    // 03:03:03-04:04:04 left in the edits.
    QCOMPARE(out.get(0), period(0, 0, 0, 0, 8, 0, 0));
    QCOMPARE(out.get(3), period(0, 1, 2, 3, 4, 5, 6));
    QCOMPARE(out.get(4), period(P::FlagMotion, 10, 11, 12, 13, 14, 15));
    QCOMPARE(out.get(1), d.get(1));
    QCOMPARE(out.get(2), d.get(2));
}

void TestTimerSetDlg::periodEndingBeforeItStarts_data()
{
    QTest::addColumn<int>("slot"); // 0 for Period1
    QTest::addColumn<QString>("start"); // typed, hhmmss
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("type");  // the box ticked by mouse; empty: none
    QTest::addColumn<bool>("byKeyboard"); // Save pressed with Return instead of a click
    QTest::addColumn<bool>("refused");
    QTest::newRow("12:00:00-08:00:00") << 1 << "120000" << "080000" << "motion" << false << true;
    // Hour and minute are equal, 08:00:30 against 08:00:10, so this is refused only if the
    // comparison goes down to the seconds.
    QTest::newRow("by seconds, Return") << 4 << "080030" << "080010" << "regular" << true << true;
    // As an end, 00:00:00 is the start of the same day, not its close, so it lies before 22:00:00.
    QTest::newRow("to 00:00:00") << 5 << "220000" << "000000" << "alarm" << false << true;
    // Ending when it starts, a period records nothing.
    QTest::newRow("equal times") << 0 << "080000" << "080000" << "alarm" << false << true;
    QTest::newRow("equal times, Return") << 3 << "100000" << "100000" << "regular" << true << true;
    QTest::newRow("00:00:00-00:00:00") << 2 << "000000" << "000000" << "motion" << false << true;
    // The order of the times matters only for a period in use; with no box ticked, the same times
    // are let through.
    QTest::newRow("equal times, not ticked") << 4 << "100000" << "100000" << "" << false << false;
    QTest::newRow("one second long") << 2 << "080000" << "080001" << "motion" << true << false;
    // 23:59:59 is the end of the day, after any start.
    QTest::newRow("from 23:59:59 to the end of the day") << 3 << "235959" << "235959" << "regular" << false << false;
    QTest::newRow("not ticked") << 1 << "120000" << "080000" << "" << false << false;
}

void TestTimerSetDlg::periodEndingBeforeItStarts()
{
    QFETCH(int, slot);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, type);
    QFETCH(bool, byKeyboard);
    QFETCH(bool, refused);
    Editor e;
    Day d;
    // The day is all zero, so whatever the slot holds later came from the typing below.
    e.load(4, d);
    e.dlg.activateWindow();
    // QApplication::focusWidget(), checked further down, reports a widget only while a window of
    // the application is active.
    QVERIFY(QTest::qWaitForWindowActive(&e.dlg));
    QSignalSpy saved(&e.dlg, SIGNAL(signalSavePlan(int)));
    typeTime(e.start(slot), start);
    typeTime(e.end(slot), end);
    const QTime shownStart = QTime::fromString(start, "hhmmss"), shownEnd = QTime::fromString(end, "hhmmss");
    // Checks that the keystrokes arrived as meant, so a typing problem is not mistaken for a wrong
    // decision by Save.
    QCOMPARE(e.start(slot)->time(), shownStart);
    QCOMPARE(e.end(slot)->time(), shownEnd);
    if (!type.isEmpty())
        QTest::mouseClick(e.type(qPrintable(type), slot), Qt::LeftButton);
    auto save = [&] {
        if (byKeyboard) {
            e.button("saveButton")->setFocus();
            QTest::keyClick(e.button("saveButton"), Qt::Key_Return);
        } else {
            QTest::mouseClick(e.button("saveButton"), Qt::LeftButton);
        }
    };

    // Clears what an earlier row left, since shownCount() is compared with exact numbers below.
    ModalAnswer::reset();
    ModalAnswer::setTimeout(60000);
    // Armed before save(), and for the accepted rows too, so that an unexpected box would be
    // answered and counted.
    ModalAnswer::clickButtonLater("Ok");
    save();
    if (!refused) {
        QCOMPARE(ModalAnswer::shownCount(), 0);
        ModalAnswer::reset();
        QCOMPARE(saved.count(), 1);
        QVERIFY(!e.dlg.isVisible());
        // Stored as typed; an unticked period keeps the day's times and stays out of use.
        const int flags = type == "regular" ? P::FlagRegular : type == "motion" ? P::FlagMotion
                        : type == "alarm"   ? P::FlagAlarm   : 0;
        // The same end-of-day rule as in endOfDay(): an end typed as 23:59:59 is stored as
        // 24:00:00. That is why 235959-235959 is a period of one second and not an empty one.
        const bool endOfDay = shownEnd == QTime(23, 59, 59);
        // With no flag the typed times are dropped, and the slot reads as it was loaded, which for
        // a zero day equals a default Period.
        const P::Period want = flags == 0 ? P::Period()
                                          : period(flags, shownStart.hour(), shownStart.minute(), shownStart.second(),
                                                   endOfDay ? 24 : shownEnd.hour(), endOfDay ? 0 : shownEnd.minute(),
                                                   endOfDay ? 0 : shownEnd.second());
        QCOMPARE(e.result().get(slot), want);
        return;
    }
    QVERIFY(ModalAnswer::waitDone(60000));
    QCOMPARE(ModalAnswer::shownCount(), 1);
    const ModalAnswer::Shown box = ModalAnswer::lastShown();
    QCOMPARE(box.className, QString("KvMessageBox"));
    QCOMPARE(box.title, QString("Warning"));
    // An end of midnight leaves nothing for the next day.
    const bool equal = shownStart == shownEnd;
    const QString fault = equal ? "ends when it starts and records nothing" : "ends before it starts";
    // The order of the cases matters: equal times at midnight need their own advice before the
    // general equal case, and an end at midnight before the general split. For 10:00:00 twice the
    // split is 10:00:00-23:59:59 and 00:00:00-10:00:00.
    const QString advice = equal && shownEnd == QTime(0, 0) ? QString("To record all day, end it at 23:59:59.")
                         : equal ? QString("To record round the clock, split it at midnight: %1-23:59:59 on this day, "
                                           "00:00:00-%1 on the next day.")
                                       .arg(shownStart.toString("hh:mm:ss"))
                         : shownEnd == QTime(0, 0)
                             ? QString("To record until midnight, end it at 23:59:59.")
                             : QString("Split it at midnight: %1-23:59:59 on this day, 00:00:00-%2 on the next day.")
                                   .arg(shownStart.toString("hh:mm:ss"), shownEnd.toString("hh:mm:ss"));
    // Slots count from 0 and the message from 1, so 12:00:00-08:00:00 in slot 1 is reported as
    // "Period2 ends before it starts.", followed by the advice on a new line.
    QCOMPARE(box.text, QString("Period%1 %2.\n%3").arg(slot + 1).arg(fault, advice));
    QCOMPARE(box.buttonTexts(), QStringList({"Ok"}));
    // Nothing taken: the editor stays open with what was typed, and the day is as loaded.
    QCOMPARE(saved.count(), 0);
    QVERIFY(e.dlg.isVisible());
    QCOMPARE(e.start(slot)->time(), shownStart);
    QCOMPARE(e.end(slot)->time(), shownEnd);
    QVERIFY(e.type(qPrintable(type), slot)->isChecked());
    QCOMPARE(e.result().bytes, d.bytes);
    // The keyboard is back in the editor, on the end to change.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(e.end(slot)), 60000);

    // Split at midnight: this day's part runs to 23:59:59, and then it saves.
    typeTime(e.end(slot), "235959");
    // No new answer is armed for this second save; the count staying at 1 shows that the corrected
    // period raised no further box.
    save();
    QCOMPARE(ModalAnswer::shownCount(), 1);
    QCOMPARE(saved.count(), 1);
    QVERIFY(!e.dlg.isVisible());
    const P::Period v = e.result().get(slot);
    QCOMPARE((QList<int>{v.startHour, v.startMinute, v.startSecond, v.endHour, v.endMinute, v.endSecond}),
             (QList<int>{shownStart.hour(), shownStart.minute(), shownStart.second(), 24, 0, 0}));
}

void TestTimerSetDlg::wrongSizeKeepsWidgets()
{
    Editor e;
    Day d = sample();
    e.load(1, d);
    Day other;
    other.set(1, period(P::FlagRegular, 2, 0, 0, 3, 0, 0));
    // One byte short: the day number and the day boxes still move to day 4, but the period widgets
    // and the stored bytes stay those of day 1.
    e.dlg.SetDayPlan(4, other.bytes.data(), P::DaySize - 1);
    QCOMPARE(e.dlg.day(), 4);
    QCOMPARE(e.dayBoxes(), boxes(4, false));
    QCOMPARE(e.start(1)->time(), QTime(8, 0, 0));
    QCOMPARE(e.result().bytes, d.bytes);
    // A day outside the week is refused outright.
    e.dlg.SetDayPlan(7, other.bytes.data(), P::DaySize);
    // Valid days are 0 to 6. With 7 even the day number stays, unlike with the short plan above.
    QCOMPARE(e.dlg.day(), 4);
    QCOMPARE(e.result().bytes, d.bytes);
    // A time the device should never send: the edit keeps what it showed.
    Day bad;
    // Hours 25 and 26 make no valid QTime, so the edit still holds 08:00:00 from the first load.
    bad.set(1, period(P::FlagRegular, 25, 0, 0, 26, 0, 0));
    e.dlg.SetDayPlan(4, bad.bytes.data(), P::DaySize);
    QCOMPARE(e.start(1)->time(), QTime(8, 0, 0));
}

void TestTimerSetDlg::cancelChangesNothing()
{
    Editor e;
    Day d = sample();
    e.load(1, d);
    QSignalSpy saved(&e.dlg, SIGNAL(signalSavePlan(int)));
    e.start(0)->setTime(QTime(5, 0, 0));
    QTest::mouseClick(e.type("alarm", 0), Qt::LeftButton);
    QTest::mouseClick(e.dayBox(6), Qt::LeftButton);
    QTest::mouseClick(e.button("cancelButton"), Qt::LeftButton);
    QVERIFY(!e.dlg.isVisible());
    QCOMPARE(saved.count(), 0);
    int mask = 0;
    // Edits in the widgets reach the result only through Save. The mask behaves the same: Saturday
    // was ticked, yet only Monday's bit, 0x2, is there.
    QCOMPARE(e.result(&mask).bytes, d.bytes);
    QCOMPARE(mask, 0x2);
    // Loading the same day again must overwrite the abandoned edits, which were still in the
    // hidden widgets.
    e.load(1, d);
    QCOMPARE(e.start(0)->time(), QTime(0, 0, 0));
    QVERIFY(!e.type("alarm", 0)->isChecked());
    QVERIFY(!e.dayBox(6)->isChecked());
    // The exit button cancels too.
    QTest::mouseClick(e.child<QWidget>("exitButton"), Qt::LeftButton);
    QVERIFY(!e.dlg.isVisible());
    QCOMPARE(saved.count(), 0);
}

void TestTimerSetDlg::keyboard()
{
    Editor e;
    Day d = sample();
    e.load(1, d);
    e.dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&e.dlg));
    QSignalSpy saved(&e.dlg, SIGNAL(signalSavePlan(int)));

    // Type a new start into period 1; Return there neither saves nor closes.
    e.start(0)->setFocus();
    // With only the hour selected, "06" turns 00:00:00 into 06:00:00 and leaves minutes and
    // seconds alone.
    e.start(0)->setSelectedSection(QDateTimeEdit::HourSection);
    QTest::keyClicks(e.start(0), "06");
    QTest::keyClick(e.start(0), Qt::Key_Return);
    // Qt reports the keypad's Enter as a key of its own, so it has to be tried apart from Return.
    QTest::keyClick(e.start(0), Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(e.dlg.isVisible());
    QCOMPARE(saved.count(), 0);
    QCOMPARE(e.start(0)->time(), QTime(6, 0, 0));
    // Space ticks a box, Return on it does nothing more.
    e.dayBox(2)->setFocus();
    QTest::keyClick(e.dayBox(2), Qt::Key_Space);
    QTest::keyClick(e.dayBox(2), Qt::Key_Return);
    QVERIFY(e.dlg.isVisible() && e.dayBox(2)->isChecked());

    // Return on the focused Save button saves.
    e.button("saveButton")->setFocus();
    QTest::keyClick(e.button("saveButton"), Qt::Key_Return);
    QCOMPARE(saved.count(), 1);
    QVERIFY(!e.dlg.isVisible());
    int mask = 0;
    QCOMPARE(e.result(&mask).get(0).startHour, 6);
    // Monday, the edited day, and Tuesday, ticked with Space: 1<<1 | 1<<2 = 0x6.
    QCOMPARE(mask, 0x6);

    // Escape cancels.
    e.load(1, d);
    e.dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&e.dlg));
    e.end(1)->setFocus();
    QTest::keyClick(e.end(1), Qt::Key_Escape);
    QVERIFY(!e.dlg.isVisible());
    // The spy still counts the one save from before, so Escape added none.
    QCOMPARE(saved.count(), 1);
}

void TestTimerSetDlg::paintedBands()
{
    Editor e;
    // grab() renders the dialog without showing it, and the fixed pixel format makes the colours
    // comparable on any screen depth.
    const QImage image = e.dlg.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const int w = image.width(), h = image.height();
    // Masks off the alpha byte, since the expected colours are written without one.
    auto rgb = [&](int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; };
    QCOMPARE(rgb(w / 2 + 60, 5), QRgb(0xECF5FB));
    QCOMPARE(rgb(5, 34), QRgb(0xECF5FB));
    // Together with the next check this puts the lower edge of the tinted band between y = 20 and
    // y = 35; the check at x = 5 narrows it to y = 34 on the left.
    QCOMPARE(rgb(w - 6, 20), QRgb(0xECF5FB));
    QCOMPARE(rgb(w - 6, 35), QRgb(0xFFFFFF));
    QCOMPARE(rgb(5, h - 6), QRgb(0xFFFFFF));
    // The separator runs from x = 40 to w - 31, which is 549 at width 580. The white pixels
    // beside, above and below it prove that it ends there and is one pixel thick.
    QCOMPARE(rgb(40, 260), QRgb(0xC8C9CC));
    QCOMPARE(rgb(w - 31, 260), QRgb(0xC8C9CC));
    QCOMPARE(rgb(39, 260), QRgb(0xFFFFFF));
    QCOMPARE(rgb(w - 30, 260), QRgb(0xFFFFFF));
    QCOMPARE(rgb(w / 2, 259), QRgb(0xFFFFFF));
    QCOMPARE(rgb(w / 2, 261), QRgb(0xFFFFFF));
    // Nothing of the layout sits on the line or below the bottom edge.
    for (QWidget* child : e.dlg.findChildren<QWidget*>()) {
        // The dialog was never shown, so isVisible() would be false for every child; isVisibleTo()
        // asks whether it would show along with the dialog.
        if (!child->isVisibleTo(&e.dlg))
            continue;
        // Children may be nested, so their position is mapped to the dialog before it is compared
        // with painted coordinates.
        const QRect r(child->mapTo(&e.dlg, QPoint(0, 0)), child->size());
        QVERIFY2(!r.contains(QPoint(r.center().x(), 260)) && r.bottom() < h - 5 && r.right() < w - 5,
                 qPrintable(child->objectName() + " " + QString::number(r.y())));
    }
}

void TestTimerSetDlg::dragsWithTheMouse()
{
    Editor e;
    e.dlg.move(100, 100);
    e.dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e.dlg));
    const QPoint before = e.dlg.pos();
    QTest::mousePress(&e.dlg, Qt::LeftButton, Qt::NoModifier, QPoint(100, 20));
    // Built by hand to state that the left button is held: a move has no button that caused it, so
    // the held one goes into the buttons argument. The global position is taken before the window
    // moves.
    QMouseEvent move(QEvent::MouseMove, QPoint(140, 50), e.dlg.mapToGlobal(QPoint(140, 50)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&e.dlg, &move);
    QTest::mouseRelease(&e.dlg, Qt::LeftButton, Qt::NoModifier, QPoint(140, 50));
    // The window follows the pointer by the distance from the press: 140 - 100 = 40 across and 50
    // - 20 = 30 down.
    QCOMPARE(e.dlg.pos(), before + QPoint(40, 30));
}

// Creates a full QApplication, which widgets need; the GUI-less main would not do here.
QTEST_MAIN(TestTimerSetDlg)
#include "tst_timersetdlg.moc"
