// The record plan page: channels, the seven day views, editing a day through the editor and
// copying it to other days, and what GetConfig hands back.
#include "pages/recordplan/PlanDlg.h"
#include "pages/recordplan/RecordPlanDlg.h"
#include "pages/recordplan/TimerSetDlg.h"
#include "records/RecordPlanRecord.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QtTest>

namespace {

namespace P = RecordPlanRecord;
// Cell colours as 0xAARRGGBB. Bg is what a minute holds when no period covers it; the other three
// belong to rows 0, 1 and 2 of a day view.
constexpr uint32_t Bg = 0xFFD8E8F9u, Green = 0xFF00FF00u, Yellow = 0xFFFFFF00u, Red = 0xFFFF0000u;

// Parent for the page in place of the real console. Both slots have empty bodies, so a load or
// save request that reaches them changes nothing, and records arrive only through SetConfig.
class ConsoleStub : public QWidget
{
    Q_OBJECT
public slots:
    void get_config() {}
    void save_config() {}
};

// The seconds are not set here and keep the default of P::Period.
P::Period period(int flags, int sh, int sm, int eh, int em)
{
    P::Period v;
    v.flags = flags;
    v.startHour = sh; v.startMinute = sm;
    v.endHour = eh; v.endMinute = em;
    return v;
}

// A record whose every channel and day differs, with a byte pattern in the words the page
// must keep as received.
QByteArray record(int channels)
{
    // Starts from zeros, so the periods not written below have no flags and no times. The tests
    // rely on this when they fill in period 3 or 6.
    QByteArray r(P::Size, '\0');
    P::setChannelCount(r.data(), r.size(), channels);
    // Fills the blocks of all MaxChannels channels whatever the count says, so records made with
    // counts 3 and 40 differ in the count alone.
    for (int c = 0; c < P::MaxChannels; ++c) {
        RecordBytes::setU32(r.data(), r.size(), P::channel(c) + P::ChannelHead, 0xA5A50000u + c);
        RecordBytes::setU32(r.data(), r.size(), P::channel(c) + P::ChannelTail, 0x5A5A0000u + c);
        for (int d = 0; d < P::Days; ++d) {
            // The end time encodes the position: the hour is 1 + day and the minute is the
            // channel. Channel index 1 on Monday (day 1) ends at 2:01, so a view or editor showing
            // the wrong block is noticed.
            P::setPeriod(r.data(), r.size(), c, d, 0, period(P::FlagRegular, 0, 0, 1 + d, c % 60));
            // The start minute is the day number, 12:00 on Sunday up to 12:06 on Saturday, and two
            // flags put the same span into two rows.
            P::setPeriod(r.data(), r.size(), c, d, 1, period(P::FlagMotion | P::FlagAlarm, 12, d, 13, 0));
        }
    }
    return r;
}

// The cells a day view should hold for a day block, built independently of the page.
bool viewShows(PlanDlg* view, const unsigned char* day, QString* why)
{
    // Paints the expected minutes into a 3 x 1440 table first and compares afterwards, so
    // overlapping periods simply merge within a row.
    uint32_t want[3][1440];
    for (auto& row : want)
        std::fill(std::begin(row), std::end(row), Bg);
    for (int p = 0; p < P::Periods; ++p) {
        const P::Period v = P::readPeriod(day, P::DaySize, p);
        // Computed in 64 bits because stored hours can be garbage: INT_MAX * 60 would overflow an
        // int before the range check could reject it.
        const long long sl = v.startHour * 60LL + v.startMinute, el = v.endHour * 60LL + v.endMinute;
        // 1440 is let through because 24:00 is a valid end. One bad end drops the whole period; it
        // is not clipped.
        if (sl < 0 || sl > 1440 || el < 0 || el > 1440)
            continue;
        const int s = int(sl), e = int(el);
        // A forward period excludes its end minute: 6:30 to 24:00 gives 390..1439. Otherwise the
        // span runs from the end to the start inclusive: 20:00 to 10:00 gives 600..1200, and 3:00
        // to 3:00 gives the single minute 180. qMin keeps a start of 24:00 inside the row.
        const int from = s < e ? s : e, to = s < e ? e - 1 : qMin(s, 1439);
        const struct { int flag; uint32_t color; int row; } kinds[] = {
            {P::FlagRegular, Green, 0}, {P::FlagMotion, Yellow, 1}, {P::FlagAlarm, Red, 2}};
        // A period paints one row per flag it carries; with no flags it paints nothing, even if
        // its times are valid.
        for (const auto& k : kinds)
            if (v.flags & k.flag)
                for (int m = from; m <= to; ++m)
                    want[k.row][m] = k.color;
    }
    // Stops at the first cell that differs; why is written only in that case.
    for (int r = 0; r < 3; ++r)
        for (int m = 0; m < 1440; ++m)
            if (view->cells().cell(r, m) != want[r][m]) {
                *why = QStringLiteral("%1 row %2 minute %3").arg(view->objectName()).arg(r).arg(m);
                return false;
            }
    return true;
}

// A page with its parent, plus shortcuts to its widgets by object name. The console is declared
// first because members are built in order and the page's constructor takes its address.
struct Page
{
    ConsoleStub console;
    RecordPlanDlg* page = new RecordPlanDlg(&console, 3, false);
    QComboBox* channels() const { return page->findChild<QComboBox*>("channelBox"); }
    QPushButton* settings(int d) const { return page->findChild<QPushButton*>(QStringLiteral("settingsButton%1").arg(d)); }
    TimerSetDlg* editor() const { return page->editor(); }
    template <typename T> T* inEditor(const QString& name) const { return editor()->findChild<T*>(name); }
    // Loads a record and lets the queued redraw run. Tests that need to see the state before the
    // redraw call SetConfig directly.
    void set(QByteArray& r)
    {
        page->SetConfig(r.data(), r.size());
        QCoreApplication::processEvents(); // the channel arrives through a queued connection
    }
    QByteArray get()
    {
        // Filled with 0x77 so that bytes GetConfig leaves unwritten show up in a comparison. A
        // refused call gives an empty array, which equals no full record.
        QByteArray out(P::Size, '\x77');
        return page->GetConfig(out.data(), out.size()) == 1 ? out : QByteArray();
    }
    QStringList items() const
    {
        QStringList out;
        for (int i = 0; i < channels()->count(); ++i)
            out << channels()->itemText(i);
        return out;
    }
    // Compares the seven views with channel c of the record passed in, not with the page's own
    // copy, so a test can also check against an older record.
    bool showsChannel(const QByteArray& r, int c, QString* why)
    {
        for (int d = 0; d < P::Days; ++d)
            if (!viewShows(page->dayView(d), P::dayBlock(r.constData(), r.size(), c, d), why))
                return false;
        return true;
    }
};

QByteArray dayOf(const QByteArray& r, int c, int d) { return r.mid(P::day(c, d), P::DaySize); }

} // namespace

// Each test function builds its own Page, so no state passes between them and their order does not
// matter.
class TestRecordPlanDlg : public QObject
{
    Q_OBJECT
private slots:
    void construction();
    void showsChannelOne();
    void channelList_data();
    void channelList();
    void channelCountZeroKeepsTheViews();
    void wrongSizesIgnored();
    void daySpansOfStoredPeriods();
    void mondayCopiedToSundayTuesdaySaturday();
    void switchingChannelsKeepsEdits();
    void cancelLeavesTheRecord();
    void setConfigDropsEdits();
};

void TestRecordPlanDlg::construction()
{
    Page p;
    QCOMPARE(p.page->RecordSize(), 37892);
    QCOMPARE(p.page->currentChannel(), -1);
    QCOMPARE(p.channels()->count(), 0);
    // GetConfig succeeds even before the first SetConfig and hands back zeros over the 0x77
    // filling.
    QCOMPARE(p.get(), QByteArray(P::Size, '\0'));
    QVERIFY(p.page->refreshButton() && p.page->saveButton() && !p.page->controlButton());
    QVERIFY(p.editor()->isModal() && !p.editor()->isVisible());
    // Sunday's view is the one with the hour scale, hence 54 pixels high against 32 for the
    // others.
    QCOMPARE(p.page->dayView(0)->size(), QSize(434, 54));
    QVERIFY(p.page->dayView(0)->showsScale());
    for (int d = 1; d < 7; ++d) {
        QCOMPARE(p.page->dayView(d)->size(), QSize(434, 32));
        QVERIFY(!p.page->dayView(d)->showsScale());
    }
    QVERIFY(!p.page->dayView(7) && !p.page->dayView(-1));
    for (int d = 0; d < 7; ++d)
        QCOMPARE(p.settings(d)->size(), QSize(16, 16));

    // The grid sits two layouts deep: first item of the page's layout, then first item of that
    // one.
    auto* grid = qobject_cast<QGridLayout*>(p.page->layout()->itemAt(0)->layout()->itemAt(0)->layout());
    QVERIFY(grid);
    QCOMPARE(grid->contentsMargins(), QMargins(20, 60, 20, 20));
    QCOMPARE(grid->verticalSpacing(), 10);
    QCOMPARE(grid->horizontalSpacing(), 20);
    QCOMPARE(qobject_cast<QLabel*>(grid->itemAtPosition(0, 0)->widget())->text(), QString("Channel"));
    QStringList days;
    // Sunday is in grid row 2, so a row's day is row - 2: row 3 is Monday (1) and row 8 is
    // Saturday (6).
    for (int row = 3; row <= 8; ++row) {
        days << qobject_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget())->text();
        // The casts give both arguments of QCOMPARE the same type, which its template needs.
        QCOMPARE(grid->itemAtPosition(row, 1)->widget(), static_cast<QWidget*>(p.page->dayView(row - 2)));
        QCOMPARE(grid->itemAtPosition(row, 2)->widget(), static_cast<QWidget*>(p.settings(row - 2)));
    }
    QCOMPARE(days, (QStringList{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}));
    QCOMPARE(grid->itemAtPosition(2, 1)->widget(), static_cast<QWidget*>(p.page->dayView(0)));
    QStringList legend;
    for (QLabel* label : p.page->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            legend << label->text();
    for (const char* text : {"Regular", "Md", "Alarm", "Sun"})
        QVERIFY2(legend.contains(text), text);

    // No channel yet: the settings buttons do nothing.
    QTest::mouseClick(p.settings(2), Qt::LeftButton);
    QVERIFY(!p.editor()->isVisible());
}

void TestRecordPlanDlg::showsChannelOne()
{
    Page p;
    QByteArray r = record(4);
    // Calls SetConfig directly, since Page::set would run the event loop and the -1 checked next
    // would be gone.
    p.page->SetConfig(r.data(), r.size());
    QCOMPARE(p.page->currentChannel(), -1); // the redraw is queued
    QTRY_COMPARE(p.page->currentChannel(), 0);
    QCOMPARE(p.channels()->currentIndex(), 0);
    QString why;
    QVERIFY2(p.showsChannel(r, 0, &why), qPrintable(why));
    QCOMPARE(p.get(), r);
}

void TestRecordPlanDlg::channelList_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("items");
    QTest::newRow("four") << 4 << 4;
    QTest::newRow("thirty-two") << 32 << 32;
    // The record holds 32 channel blocks: more channels than that are not offered.
    QTest::newRow("forty") << 40 << 32;
    QTest::newRow("huge") << INT_MAX << 32;
    QTest::newRow("negative") << -3 << 0;
}

void TestRecordPlanDlg::channelList()
{
    // count is what the record claims, items is how many channels the box must offer.
    QFETCH(int, count);
    QFETCH(int, items);
    Page p;
    QByteArray r = record(count);
    p.set(r);
    QStringList want;
    for (int i = 1; i <= items; ++i)
        want << QString::number(i);
    // The texts count from 1 while box indexes and currentChannel count from 0.
    QCOMPARE(p.items(), want);
    if (items == 0)
        return;
    // The last channel offered shows its own block.
    p.channels()->setCurrentIndex(items - 1);
    QTRY_COMPARE(p.page->currentChannel(), items - 1);
    QString why;
    QVERIFY2(p.showsChannel(r, items - 1, &why), qPrintable(why));
    // Editing it stays inside the record.
    QTest::mouseClick(p.settings(6), Qt::LeftButton);
    QVERIFY(p.editor()->isVisible());
    // Editor names count periods from 1, so "end3" is period index 2 in the record. Its start is
    // still 0:00, which makes the new period 0:00 to 6:00.
    p.inEditor<QTimeEdit>("end3")->setTime(QTime(6, 0));
    p.inEditor<QCheckBox>("alarm3")->setChecked(true);
    QTest::mouseClick(p.inEditor<QCheckBox>("allBox"), Qt::LeftButton);
    QTest::mouseClick(p.inEditor<QPushButton>("saveButton"), Qt::LeftButton);
    // Looks at Sunday although Saturday was edited: the flag gets there only through the copy to
    // all days.
    QTRY_COMPARE(P::period(p.get().constData(), P::Size, items - 1, 0, 2).flags, P::FlagAlarm);
    // Saturday's periods, with the new one, on every day of that channel only.
    QByteArray expected = r;
    P::setPeriod(expected.data(), expected.size(), items - 1, 6, 2, period(P::FlagAlarm, 0, 0, 6, 0));
    for (int d = 0; d < 6; ++d)
        std::memcpy(expected.data() + P::day(items - 1, d), expected.constData() + P::day(items - 1, 6), P::DaySize);
    // Comparing the whole record also covers the other channels and the head and tail words of
    // this one.
    QCOMPARE(p.get(), expected);
}

void TestRecordPlanDlg::channelCountZeroKeepsTheViews()
{
    Page p;
    QByteArray r = record(3);
    p.set(r);
    QTRY_COMPARE(p.page->currentChannel(), 0);
    QByteArray empty = record(0);
    // Makes channel 1 differ visibly from r. Were the views redrawn from this record, they would
    // show an alarm from 1:00 to 2:00.
    P::setPeriod(empty.data(), empty.size(), 0, 0, 0, period(P::FlagAlarm, 1, 0, 2, 0));
    p.set(empty);
    QCoreApplication::processEvents();
    QCOMPARE(p.channels()->count(), 0);
    QCOMPARE(p.page->currentChannel(), -1);
    QString why;
    QVERIFY2(p.showsChannel(r, 0, &why), qPrintable(why)); // what they showed before
    QTest::mouseClick(p.settings(0), Qt::LeftButton);
    QVERIFY(!p.editor()->isVisible());
    // The record itself is taken although no channel is drawn from it.
    QCOMPARE(p.get(), empty);
}

void TestRecordPlanDlg::wrongSizesIgnored()
{
    Page p;
    QByteArray r = record(2);
    p.set(r);
    QByteArray other = record(5);
    // One byte short, one byte long and a null pointer. The box would list five channels had one
    // of these calls been accepted.
    p.page->SetConfig(other.data(), P::Size - 1);
    p.page->SetConfig(other.data(), P::Size + 1);
    p.page->SetConfig(nullptr, P::Size);
    QCoreApplication::processEvents();
    QCOMPARE(p.items(), (QStringList{"1", "2"}));
    // One byte larger than a record, so the oversized call has real storage behind it. The 0x33
    // filling shows that refused calls write nothing.
    QByteArray out(P::Size + 1, '\x33');
    QCOMPARE(p.page->GetConfig(out.data(), P::Size + 1), 0);
    QCOMPARE(p.page->GetConfig(out.data(), P::Size - 1), 0);
    QCOMPARE(p.page->GetConfig(nullptr, P::Size), 0);
    QCOMPARE(out, QByteArray(P::Size + 1, '\x33'));
    QCOMPARE(p.get(), r);
}

void TestRecordPlanDlg::daySpansOfStoredPeriods()
{
    Page p;
    QByteArray r = record(1);
    // Replaces the 0:00 to 4:00 period from record(), so minute 59, checked below, must be
    // background.
    P::setPeriod(r.data(), r.size(), 0, 3, 0, period(0, 1, 0, 5, 0));                                  // not in use
    P::setPeriod(r.data(), r.size(), 0, 3, 1, period(P::FlagRegular | P::FlagAlarm, 6, 30, 24, 0));     // two rows, to the end
    P::setPeriod(r.data(), r.size(), 0, 3, 2, period(P::FlagMotion, 20, 0, 10, 0));                     // reversed
    P::setPeriod(r.data(), r.size(), 0, 3, 3, period(P::FlagMotion, 25, 0, 26, 0));                     // no time of day
    P::setPeriod(r.data(), r.size(), 0, 3, 4, period(P::FlagRegular, INT_MAX, INT_MAX, INT_MIN, 0));    // garbage
    P::setPeriod(r.data(), r.size(), 0, 3, 5, period(P::FlagRegular | P::FlagMotion | P::FlagAlarm, 3, 0, 3, 0));
    p.set(r);
    QTRY_COMPARE(p.page->currentChannel(), 0);
    const PlanCells& cells = p.page->dayView(3)->cells();
    QCOMPARE(cells.cell(0, 59), Bg);
    QCOMPARE(cells.cell(0, 389), Bg);
    // 6:30 is minute 390, and an end of 24:00 reaches the last cell, 1439.
    QCOMPARE(cells.cell(0, 390), Green);
    QCOMPARE(cells.cell(0, 1439), Green);
    QCOMPARE(cells.cell(2, 1439), Red);
    QCOMPARE(cells.cell(1, 600), Yellow);
    // The reversed period includes its later time, 20:00 or minute 1200, and stops there.
    QCOMPARE(cells.cell(1, 1200), Yellow);
    QCOMPARE(cells.cell(1, 1201), Bg);
    const uint32_t rowColors[3] = {Green, Yellow, Red};
    // A period that ends when it starts still marks one minute, 3:00 or 180, in the row of each of
    // its flags.
    for (int row = 0; row < 3; ++row)
        QCOMPARE(cells.cell(row, 180), rowColors[row]);
    QString why;
    QVERIFY2(p.showsChannel(r, 0, &why), qPrintable(why));
}

void TestRecordPlanDlg::mondayCopiedToSundayTuesdaySaturday()
{
    Page p;
    QByteArray r = record(3);
    p.set(r);
    p.channels()->setCurrentIndex(1);
    QTRY_COMPARE(p.page->currentChannel(), 1);

    QTest::mouseClick(p.settings(1), Qt::LeftButton);
    QVERIFY(p.editor()->isVisible());
    // 1 + day 1 gives the hour and channel index 1 the minute, so the editor was filled from the
    // right block.
    QCOMPARE(p.inEditor<QTimeEdit>("end1")->time(), QTime(2, 1));
    p.inEditor<QTimeEdit>("start3")->setTime(QTime(20, 15, 0));
    // The editor's last second of the day is stored as 24:00, as the expected record below has it.
    p.inEditor<QTimeEdit>("end3")->setTime(QTime(23, 59, 59));
    QTest::mouseClick(p.inEditor<QCheckBox>("regular3"), Qt::LeftButton);
    for (const char* box : {"dayBox0", "dayBox2", "dayBox6"})
        QTest::mouseClick(p.inEditor<QCheckBox>(box), Qt::LeftButton);
    QTest::mouseClick(p.inEditor<QPushButton>("saveButton"), Qt::LeftButton);
    QVERIFY(!p.editor()->isVisible());

    QByteArray expected = r;
    P::setPeriod(expected.data(), expected.size(), 1, 1, 2, period(P::FlagRegular, 20, 15, 24, 0));
    // Whole day blocks are copied, so the target days also take over Monday's first two periods,
    // not just the new one.
    const QByteArray monday = dayOf(expected, 1, 1);
    for (int d : {0, 2, 6})
        std::memcpy(expected.data() + P::day(1, d), monday.constData(), P::DaySize);
    // Retried because the page takes the edit through a queued connection, after the editor has
    // closed.
    QTRY_COMPARE(p.get(), expected); // also: no other day and no other channel changed
    for (int d : {0, 1, 2, 6})
        QCOMPARE(dayOf(p.get(), 1, d), monday);
    QString why;
    QVERIFY2(p.showsChannel(expected, 1, &why), qPrintable(why));
    QCOMPARE(p.page->dayView(6)->cells().cell(0, 1439), Green);
}

void TestRecordPlanDlg::switchingChannelsKeepsEdits()
{
    Page p;
    QByteArray r = record(3);
    p.set(r);
    p.page->show();
    p.console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p.console));
    // By keyboard: down to channel 2, edit its Thursday, up to 1 and down again.
    p.channels()->setFocus();
    QTest::keyClick(p.channels(), Qt::Key_Down);
    QTRY_COMPARE(p.page->currentChannel(), 1);
    p.settings(4)->setFocus();
    QTest::keyClick(p.settings(4), Qt::Key_Space);
    QTRY_VERIFY(p.editor()->isVisible());
    // Period 1 starts at 0:00 and was regular only. With motion added, minute 0 of row 1 turns
    // yellow, which tells this channel from channel 1 in the checks below.
    p.inEditor<QCheckBox>("motion1")->setChecked(true);
    QTest::mouseClick(p.inEditor<QPushButton>("saveButton"), Qt::LeftButton);
    QTRY_COMPARE(P::period(p.get().constData(), P::Size, 1, 4, 0).flags, P::FlagRegular | P::FlagMotion);
    QCOMPARE(p.page->dayView(4)->cells().cell(1, 0), Yellow);

    QTest::keyClick(p.channels(), Qt::Key_Up);
    QTRY_COMPARE(p.page->currentChannel(), 0);
    QCOMPARE(p.page->dayView(4)->cells().cell(1, 0), Bg);
    QTest::keyClick(p.channels(), Qt::Key_Down);
    QTRY_COMPARE(p.page->currentChannel(), 1);
    QCOMPARE(p.page->dayView(4)->cells().cell(1, 0), Yellow);
    const QByteArray after = p.get();
    QString why;
    QVERIFY2(p.showsChannel(after, 1, &why), qPrintable(why));
    // Bytes before this channel's block and from the next block on must be untouched; the block
    // itself may differ.
    QCOMPARE(after.mid(0, P::channel(1)), r.mid(0, P::channel(1)));
    QCOMPARE(after.mid(P::channel(2)), r.mid(P::channel(2)));
}

void TestRecordPlanDlg::cancelLeavesTheRecord()
{
    Page p;
    QByteArray r = record(2);
    p.set(r);
    QTRY_COMPARE(p.page->currentChannel(), 0);
    QTest::mouseClick(p.settings(5), Qt::LeftButton);
    p.inEditor<QTimeEdit>("start1")->setTime(QTime(7, 0));
    QTest::mouseClick(p.inEditor<QCheckBox>("allBox"), Qt::LeftButton);
    QTest::mouseClick(p.inEditor<QPushButton>("cancelButton"), Qt::LeftButton);
    // Gives an edit queued by mistake the chance to arrive before the record is compared.
    QCoreApplication::processEvents();
    QCOMPARE(p.get(), r);
    QString why;
    QVERIFY2(p.showsChannel(r, 0, &why), qPrintable(why));
    // Opening the editor again must fill it from the record, so the start is 0:00 and not the 7:00
    // typed before the cancel.
    QTest::mouseClick(p.settings(5), Qt::LeftButton);
    QCOMPARE(p.inEditor<QTimeEdit>("start1")->time(), QTime(0, 0));
}

void TestRecordPlanDlg::setConfigDropsEdits()
{
    Page p;
    QByteArray r = record(3);
    p.set(r);
    p.channels()->setCurrentIndex(2);
    QTRY_COMPARE(p.page->currentChannel(), 2);
    QTest::mouseClick(p.settings(0), Qt::LeftButton);
    p.inEditor<QTimeEdit>("end6")->setTime(QTime(1, 0));
    p.inEditor<QCheckBox>("alarm6")->setChecked(true);
    QTest::mouseClick(p.inEditor<QPushButton>("saveButton"), Qt::LeftButton);
    // Makes sure there is an edit to lose; without it the comparison with r further down would
    // prove nothing.
    QTRY_VERIFY(p.get() != r);
    QCOMPARE(p.page->dayView(0)->cells().cell(2, 30), Red);
    // The edits go; the channel on screen stays, drawn from the new record.
    p.set(r);
    QTRY_COMPARE(p.page->currentChannel(), 2);
    QCOMPARE(p.channels()->currentIndex(), 2);
    QCOMPARE(p.get(), r);
    QString why;
    QVERIFY2(p.showsChannel(r, 2, &why), qPrintable(why));
    // A record with fewer channels shows its first.
    QByteArray fewer = record(2);
    p.set(fewer);
    // Channel index 2 was on screen but two channels leave only 0 and 1, so the page falls back to
    // 0.
    QTRY_COMPARE(p.page->currentChannel(), 0);
    QCOMPARE(p.channels()->currentIndex(), 0);
    QVERIFY2(p.showsChannel(fewer, 0, &why), qPrintable(why));
}

// ConsoleStub and the test class declare Q_OBJECT in this .cpp, so the moc output has to be
// included after them.
QTEST_MAIN(TestRecordPlanDlg)
#include "tst_recordplandlg.moc"
