/*
 * Shows a week's recording schedule for one channel as seven day bars and lets each day be edited.
 * SetConfig copies the record in and emits showPlan, ShowTimePlan rebuilds the channel list, and a
 * queued comboxChannelChanged sets m_channel and has DrawPlans paint the bars. A settings button
 * opens the one shared editor on its day's block; the editor's save signal leads to OperatePlan,
 * which takes the edited day and lets DrawPlans copy it to the other chosen days. All edits stay
 * in m_record until GetConfig hands it out.
 */
#include "pages/recordplan/RecordPlanDlg.h"

#include "pages/PageStyles.h"
#include "pages/recordplan/PlanDlg.h"
#include "pages/recordplan/TimerSetDlg.h"
#include "records/PlanRules.h"
#include "widgets/ColorLabel.h"
#include "widgets/PushButton.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cstring>

namespace P = RecordPlanRecord;

namespace {
// A label and a button beside a day view, centred on its bar part: the Sunday view's scale
// is pushed above them by an empty label.
QVBoxLayout* besideView(QWidget* widget, bool belowScale)
{
    // The stretches above and below centre the widget. Labels made here without a parent get one
    // when the layout is added to the dialog's.
    auto* box = new QVBoxLayout;
    box->addStretch();
    if (belowScale)
        box->addWidget(new QLabel);
    box->addWidget(widget);
    box->addStretch();
    return box;
}
}

RecordPlanDlg::RecordPlanDlg(QWidget* parent, int buttons, bool movable)
    : OrvDlg(parent, buttons, movable)
{
    // Until SetConfig brings a record, GetConfig hands out zeros.
    std::memset(m_record, 0, sizeof m_record);

    m_channelCaption = new QLabel(tr("Channel"), this);
    m_channelBox = new QComboBox(this);
    m_channelBox->setObjectName(QStringLiteral("channelBox"));
    m_channelBox->setStyleSheet(QString::fromLatin1(PageStyles::ComboBox));
    m_channelCaption->setBuddy(m_channelBox);
    m_channelBox->setAccessibleName(m_channelCaption->text());

    auto* legend = new QHBoxLayout;
    legend->setSpacing(2);
    legend->addWidget(m_channelBox);
    auto* gap = new QLabel(this);
    gap->setFixedSize(35, 12);
    legend->addWidget(gap);
    // QT_TR_NOOP marks the texts for translation while leaving them plain; tr in the loop below
    // looks them up.
    const struct { uint32_t color; const char* text; } keys[3] = {
        {PlanRules::RegularColor, QT_TR_NOOP("Regular")},
        {PlanRules::MotionColor, QT_TR_NOOP("Md")},
        {PlanRules::AlarmColor, QT_TR_NOOP("Alarm")}};
    for (const auto& key : keys) {
        auto* swatch = new ColorLabel(this);
        swatch->SetColor(key.color);
        legend->addWidget(swatch);
        legend->addWidget(new QLabel(tr(key.text), this));
    }

    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(10);
    grid->setHorizontalSpacing(20);
    grid->setContentsMargins(20, 60, 20, 20);
    grid->addWidget(m_channelCaption, 0, 0, Qt::AlignCenter);
    grid->addLayout(legend, 0, 1);
    grid->addWidget(new QLabel(this), 1, 0);

    // The position in this array is the day number used throughout, Sunday 0 to Saturday 6. The
    // slot array below must keep the same order, or a button would open another day.
    const char* const dayNames[P::Days] = {QT_TR_NOOP("Sun"), QT_TR_NOOP("Mon"), QT_TR_NOOP("Tue"),
                                          QT_TR_NOOP("Wed"), QT_TR_NOOP("Thu"), QT_TR_NOOP("Fri"),
                                          QT_TR_NOOP("Sat")};
    const char* const daySlots[P::Days] = {SLOT(SetTimerPlanSun()), SLOT(SetTimerPlanMon()), SLOT(SetTimerPlanTue()),
                                          SLOT(SetTimerPlanWed()), SLOT(SetTimerPlanThu()), SLOT(SetTimerPlanFri()),
                                          SLOT(SetTimerPlanSat())};
    for (int d = 0; d < P::Days; ++d) {
        const bool sunday = d == 0;
        m_dayLabels[d] = new QLabel(tr(dayNames[d]), this);
        m_views[d] = new PlanDlg(this, sunday);
        m_views[d]->setObjectName(QStringLiteral("dayView") + QString::number(d));
        m_settings[d] = new PushButton(this);
        m_settings[d]->setObjectName(QStringLiteral("settingsButton") + QString::number(d));
        m_settings[d]->setPicName(QStringLiteral(":/OrvConfig/setting"));
        // Return belongs to the console, not to whichever settings button has focus.
        m_settings[d]->setAutoDefault(false);
        m_settings[d]->setAccessibleName(tr("%1: recording periods").arg(m_dayLabels[d]->text()));
        // Row 0 holds the caption and legend and row 1 an empty label, so the days take rows 2 to
        // 8.
        const int row = d + 2;
        if (sunday) {
            grid->addLayout(besideView(m_dayLabels[d], true), row, 0);
            grid->addWidget(m_views[d], row, 1);
            grid->addLayout(besideView(m_settings[d], true), row, 2);
        } else {
            grid->addWidget(m_dayLabels[d], row, 0);
            grid->addWidget(m_views[d], row, 1);
            grid->addWidget(m_settings[d], row, 2);
        }
        connect(m_settings[d], SIGNAL(clicked()), this, daySlots[d]);
    }
    contentLayout()->addLayout(grid);

    m_editor = new TimerSetDlg(this);
    m_editor->setModal(true);
    m_editor->hide();

    // A direct call within one thread: ShowTimePlan has finished, and the channel list is rebuilt,
    // by the time SetConfig returns. The bars follow through the queue.
    connect(this, SIGNAL(showPlan(int)), this, SLOT(ShowTimePlan(int)));
    connect(m_channelBox, SIGNAL(currentIndexChanged(int)), this, SLOT(comboxChannelChanged(int)),
            Qt::QueuedConnection);
    connect(m_editor, SIGNAL(signalSavePlan(int)), this, SLOT(OperatePlan(int)), Qt::QueuedConnection);
}

PlanDlg* RecordPlanDlg::dayView(int nDay) const
{
    return P::validDay(nDay) ? m_views[nDay] : nullptr;
}

// Data of another size is ignored whole, and the record and the bars stay as they were.
void RecordPlanDlg::SetConfig(void* data, int size)
{
    if (!data || size != P::Size)
        return;
    std::memcpy(m_record, data, sizeof m_record);
    emit showPlan(0);
}

// Returns 1 when the record was copied; 0 means out was not touched.
int RecordPlanDlg::GetConfig(void* out, int size)
{
    if (!out || size != P::Size)
        return 0;
    std::memcpy(out, m_record, sizeof m_record);
    return 1;
}

void RecordPlanDlg::ShowTimePlan(int nIndex)
{
    if (nIndex < 0)
        return;
    // The channel on screen stays there when a Refresh or a Save brings a new record; its
    // redraw comes through the queue as the first channel's does.
    const int previous = m_channel;
    // Forgetting the channel makes comboxChannelChanged redraw even when the same index is chosen
    // again; otherwise it would take the new record's channel as already shown.
    m_channel = -1;
    {
        const QSignalBlocker blocker(m_channelBox);
        FillChannels();
        // With channel index 5 on screen, a new record of 8 channels keeps index 5, while one of 4
        // channels goes back to index 0.
        m_channelBox->setCurrentIndex(previous >= 0 && previous < m_channelBox->count() ? previous : 0);
    }
    // The blocker held back the box's own signal, so the redraw is asked for here. An empty list
    // has index -1, and m_channel then stays -1.
    if (m_channelBox->currentIndex() >= 0)
        QMetaObject::invokeMethod(this, "comboxChannelChanged", Qt::QueuedConnection,
                                  Q_ARG(int, m_channelBox->currentIndex()));
}

void RecordPlanDlg::FillChannels()
{
    m_channelBox->clear();
    // The record holds 32 channel blocks; a larger count from the device offers only those.
    const int channels = P::usableChannels(m_record, sizeof m_record);
    // Users see channels from 1 while the record counts from 0: item 0 reads "1".
    for (int i = 0; i < channels; ++i)
        m_channelBox->insertItem(i, QIcon(), QString::number(i + 1), QVariant());
}

void RecordPlanDlg::comboxChannelChanged(int nIndex)
{
    // Queued: the list may have been rebuilt since, so the index is checked against it.
    if (nIndex < 0 || nIndex == m_channel || nIndex >= P::usableChannels(m_record, sizeof m_record))
        return;
    // Set before drawing, because DrawPlans takes the channel from m_channel.
    m_channel = nIndex;
    DrawPlans(P::AllDays, -1);
}

// Bit d of nMask chooses day d. A valid nSourceDay is first copied over the other chosen days; -1
// redraws without copying. For example, mask 0x3E with source 1 copies Monday to Tuesday through
// Friday and redraws all five.
void RecordPlanDlg::DrawPlans(int nMask, int nSourceDay)
{
    const int n = sizeof m_record;
    if (!P::validChannel(m_channel))
        return;
    const unsigned char* source = P::validDay(nSourceDay) ? P::dayBlock(m_record, n, m_channel, nSourceDay) : nullptr;
    PlanRules::Span spans[PlanRules::MaxSpans];
    for (int d = 0; d < P::Days; ++d) {
        if (!(nMask & (1 << d)))
            continue;
        unsigned char* day = P::dayBlock(m_record, n, m_channel, d);
        // The source day is skipped because memcpy must not be given overlapping blocks. The copy
        // comes before daySpans, so the bar shows the new periods.
        if (source && d != nSourceDay)
            std::memcpy(day, source, P::DaySize);
        // AddPeriod paints over what is there, so old periods would remain visible without this.
        m_views[d]->ClearPeriods(-1);
        const int count = PlanRules::daySpans(day, P::DaySize, spans);
        for (int i = 0; i < count; ++i)
            m_views[d]->AddPeriod(spans[i].start, spans[i].end, spans[i].color, spans[i].row);
        // What the bars show, for a screen reader: on the view, and said with its day's button.
        const QString periods = PlanRules::describeDay(d, day, P::DaySize);
        m_views[d]->setAccessibleName(periods);
        m_settings[d]->setAccessibleDescription(periods);
    }
}

void RecordPlanDlg::OperatePlan(int nDay)
{
    unsigned char* day = P::dayBlock(m_record, sizeof m_record, m_channel, nDay);
    if (!day)
        return;
    // Starts at 0, so no day is copied or redrawn unless the editor sets its bit.
    int mask = 0;
    // Has to come before DrawPlans, which reads this day's block from the record as the source.
    m_editor->GetDayPlan(day, &mask);
    DrawPlans(mask, nDay);
}

void RecordPlanDlg::openEditor(int nDay)
{
    unsigned char* day = P::dayBlock(m_record, sizeof m_record, m_channel, nDay);
    if (!day)
        return;
    m_editor->SetDayPlan(nDay, day, P::DaySize);
    // Returns at once, without waiting for the user; a saved plan comes back through
    // signalSavePlan.
    m_editor->show();
}

// The button's clicked() signal carries no day, so each day has a slot that supplies its number.
void RecordPlanDlg::SetTimerPlanSun() { openEditor(0); }
void RecordPlanDlg::SetTimerPlanMon() { openEditor(1); }
void RecordPlanDlg::SetTimerPlanTue() { openEditor(2); }
void RecordPlanDlg::SetTimerPlanWed() { openEditor(3); }
void RecordPlanDlg::SetTimerPlanThu() { openEditor(4); }
void RecordPlanDlg::SetTimerPlanFri() { openEditor(5); }
void RecordPlanDlg::SetTimerPlanSat() { openEditor(6); }
