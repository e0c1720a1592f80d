#include "pages/recordplan/TimerSetDlg.h"

#include "pages/OrvDlg.h"
#include "pages/PageStyles.h"
#include "records/PlanRules.h"
#include "widgets/ColorLabel.h"
#include "widgets/KvMessageBox.h"
#include "widgets/PushButton.h"
#include "widgets/AccessibleFactory.h"
#include "widgets/FocusRing.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <cstring>

namespace P = RecordPlanRecord;

namespace {
const char* const TimeEditStyle = "QTimeEdit{ border:1px solid #bbbbbb; }";
// That frame alone leaves the step buttons without arrows; the dialog's sheet, which the time
// edits inherit, draws them.
const char* const StepArrowStyle =
    "QTimeEdit::up-button{subcontrol-origin:border;subcontrol-position:top right;width:15px;border:none;}"
    "QTimeEdit::down-button{subcontrol-origin:border;subcontrol-position:bottom right;width:15px;border:none;}"
    "QTimeEdit::up-arrow{image:url(:/OrvConfig/spin_up);width:7px;height:4px;}"
    "QTimeEdit::down-arrow{image:url(:/OrvConfig/spin_down);width:7px;height:4px;}"
    "QTimeEdit::up-arrow:hover,QTimeEdit::up-arrow:pressed{image:url(:/OrvConfig/spin_up_hover);}"
    "QTimeEdit::down-arrow:hover,QTimeEdit::down-arrow:pressed{image:url(:/OrvConfig/spin_down_hover);}";
constexpr unsigned int DashColor = 0xFFC8C9CCu;
constexpr QRgb TitleBandColor = 0xFFECF5FBu;
constexpr QRgb LineColor = 0xFFC8C9CCu;
constexpr int FrameInset = 5;     // the bands start inside the shadow
// The last row of the band, counted in: with the inset of 5 the band covers rows 5 to 34, which is
// 30 pixels.
constexpr int TitleBandBottom = 34;
// A fixed position, not taken from the layout. It has to be moved by hand when DialogHeight or the
// rows above it change.
constexpr int LineY = 260;
constexpr int LineLeft = 40;
constexpr int LineRightInset = 31;
}

TimerSetDlg::TimerSetDlg(QWidget* parent)
    : DropShadowWidget(parent, true)
{
    setFixedSize(DialogWidth, DialogHeight);
    AccessibleFactory::markScope(this);
    FocusRing::follow(this);
    const QString checkStyle = QString::fromLatin1(PageStyles::CheckBox);
    const QString buttonStyle = QString::fromLatin1(PageStyles::PeriodEditorButton);

    m_exit = new PushButton(this);
    m_exit->setObjectName(QStringLiteral("exitButton"));
    m_exit->setPicName(QStringLiteral(":/OrvConfig/exit"));
    m_exit->setAutoDefault(false);
    m_exit->setAccessibleName(tr("Close"));
    m_title = new QLabel(tr("Rec Plan"), this);
    m_regularHeader = new QLabel(tr("Regular"), this);
    m_motionHeader = new QLabel(tr("Md"), this);
    m_alarmHeader = new QLabel(tr("Alarm"), this);

    auto* grid = new QGridLayout;
    grid->addWidget(m_regularHeader, 0, 4, Qt::AlignCenter);
    grid->addWidget(m_motionHeader, 0, 5, Qt::AlignCenter);
    grid->addWidget(m_alarmHeader, 0, 6, Qt::AlignCenter);
    const char* const periodNames[P::Periods] = {
        QT_TR_NOOP("Period1"), QT_TR_NOOP("Period2"), QT_TR_NOOP("Period3"),
        QT_TR_NOOP("Period4"), QT_TR_NOOP("Period5"), QT_TR_NOOP("Period6")};
    for (int p = 0; p < P::Periods; ++p) {
        PeriodRow& row = m_rows[p];
        const QString n = QString::number(p + 1);
        row.label = new QLabel(tr(periodNames[p]), this);
        row.start = new QTimeEdit(this);
        row.start->setObjectName(QStringLiteral("start") + n);
        row.dash = new ColorLabel(this);
        row.dash->SetColor(DashColor);
        row.dash->setFixedSize(8, 1);
        row.end = new QTimeEdit(this);
        row.end->setObjectName(QStringLiteral("end") + n);
        for (QTimeEdit* edit : {row.start, row.end}) {
            edit->setStyleSheet(QString::fromLatin1(TimeEditStyle));
            edit->setDisplayFormat(QStringLiteral("hh:mm:ss"));
            edit->installEventFilter(this);
            if (auto* text = edit->findChild<QLineEdit*>())
                text->installEventFilter(this);
        }
        row.start->setAccessibleName(tr("%1 start").arg(row.label->text()));
        row.end->setAccessibleName(tr("%1 end").arg(row.label->text()));
        row.regular = new QCheckBox(this);
        row.regular->setObjectName(QStringLiteral("regular") + n);
        row.motion = new QCheckBox(this);
        row.motion->setObjectName(QStringLiteral("motion") + n);
        row.alarm = new QCheckBox(this);
        row.alarm->setObjectName(QStringLiteral("alarm") + n);
        const int r = p + 1;
        grid->addWidget(row.label, r, 0, Qt::AlignCenter);
        grid->addWidget(row.start, r, 1, Qt::AlignCenter);
        grid->addWidget(row.dash, r, 2, Qt::AlignCenter);
        grid->addWidget(row.end, r, 3, Qt::AlignCenter);
        grid->addWidget(row.regular, r, 4, Qt::AlignCenter);
        grid->addWidget(row.motion, r, 5, Qt::AlignCenter);
        grid->addWidget(row.alarm, r, 6, Qt::AlignCenter);
        for (QCheckBox* box : {row.regular, row.motion, row.alarm})
            box->setStyleSheet(checkStyle);
        const struct { QCheckBox* box; QLabel* header; } types[] = {
            {row.regular, m_regularHeader}, {row.motion, m_motionHeader}, {row.alarm, m_alarmHeader}};
        for (const auto& t : types)
            t.box->setAccessibleName(row.label->text() + QStringLiteral(", ") + t.header->text());
    }
    grid->setSpacing(10);
    grid->setHorizontalSpacing(10);
    grid->setContentsMargins(40, 10, 5, 0);

    m_all = new QCheckBox(tr("All"), this);
    m_all->setObjectName(QStringLiteral("allBox"));
    m_all->setStyleSheet(checkStyle);
    const char* const dayNames[P::Days] = {QT_TR_NOOP("SUN"), QT_TR_NOOP("MON"), QT_TR_NOOP("TUE"),
                                          QT_TR_NOOP("WED"), QT_TR_NOOP("THU"), QT_TR_NOOP("FRI"),
                                          QT_TR_NOOP("SAT")};
    auto* dayRow = new QHBoxLayout;
    dayRow->addWidget(m_all);
    for (int d = 0; d < P::Days; ++d) {
        m_days[d] = new QCheckBox(tr(dayNames[d]), this);
        m_days[d]->setObjectName(QStringLiteral("dayBox") + QString::number(d));
        m_days[d]->setStyleSheet(checkStyle);
        dayRow->addWidget(m_days[d]);
    }
    dayRow->setContentsMargins(40, 40, 5, 0);

    m_save = new QPushButton(tr("Save"), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    for (QPushButton* button : {m_save, m_cancel}) {
        // No default button: Return in a time edit must not save or close the editor.
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setFixedSize(80, 23);
        button->setStyleSheet(buttonStyle);
    }
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(m_save, 0, Qt::AlignBottom);
    buttonRow->addWidget(m_cancel, 0, Qt::AlignBottom);
    buttonRow->setSpacing(10);
    buttonRow->setContentsMargins(0, 10, 15, 10);

    auto* titleRow = new QHBoxLayout;
    titleRow->addStretch();
    titleRow->addWidget(m_title, 0, Qt::AlignTop);
    titleRow->addStretch();
    titleRow->addWidget(m_exit, 0, Qt::AlignTop);
    titleRow->setSpacing(0);
    titleRow->setContentsMargins(0, 10, 15, 0);

    auto* outer = new QVBoxLayout;
    outer->setSpacing(0);
    outer->setContentsMargins(0, 5, 0, 5);
    outer->addLayout(titleRow);
    outer->addLayout(grid);
    outer->addLayout(dayRow);
    outer->addLayout(buttonRow);
    setLayout(outer);
    // One sheet: a second setStyleSheet would drop the step arrows.
    setStyleSheet(QString::fromLatin1(StepArrowStyle) + QString::fromLatin1(PageStyles::Focus));

    connect(m_exit, SIGNAL(clicked()), this, SLOT(close_plan()));
    connect(m_save, SIGNAL(clicked()), this, SLOT(save_plan()));
    connect(m_cancel, SIGNAL(clicked()), this, SLOT(close_plan()));
    connect(m_all, SIGNAL(stateChanged(int)), this, SLOT(ckeck_all(int)));
}

void TimerSetDlg::SetDayPlan(int nDay, void* data, int size)
{
    // A day outside the week would leave the editor with no day box of its own.
    if (!P::validDay(nDay))
        return;
    m_day = nDay;
    m_dayMask = 1 << nDay;
    // The window says which day it edits; the title strip keeps its caption.
    const QString named = tr("%1: %2").arg(m_title->text(), PlanRules::dayName(nDay));
    setWindowTitle(named);
    setAccessibleName(named);
    m_all->setChecked(false);
    for (int d = 0; d < P::Days; ++d) {
        m_days[d]->setChecked(d == nDay);
        m_days[d]->setEnabled(d != nDay);
    }
    if (!data || size != P::DaySize)
        return;
    std::memcpy(m_dayBlock, data, sizeof m_dayBlock);
    for (int p = 0; p < P::Periods; ++p) {
        const P::Period v = P::readPeriod(m_dayBlock, sizeof m_dayBlock, p);
        PeriodRow& row = m_rows[p];
        row.start->setTime(PlanRules::shownStart(v));
        row.end->setTime(PlanRules::shownEnd(v));
        row.regular->setChecked(v.flags & P::FlagRegular);
        row.motion->setChecked(v.flags & P::FlagMotion);
        row.alarm->setChecked(v.flags & P::FlagAlarm);
    }
}

void TimerSetDlg::GetDayPlan(void* out, int* mask) const
{
    // Either pointer may be null to skip that part. There is no size argument, so out must have
    // room for the whole 168-byte block.
    if (mask)
        *mask = m_dayMask;
    if (out)
        std::memcpy(out, m_dayBlock, sizeof m_dayBlock);
}

void TimerSetDlg::CollectDayPlan()
{
    bool ticked[P::Days] = {};
    // A disabled box still reports its tick, so the edited day is among the ticked ones.
    for (int d = 0; d < P::Days; ++d)
        ticked[d] = m_days[d]->isChecked();
    m_dayMask = PlanRules::dayMask(m_day, ticked);
    // The times are not checked here. save_plan calls firstReversedPeriod beforehand, and another
    // caller would have to do the same.
    for (int p = 0; p < P::Periods; ++p) {
        const PeriodRow& row = m_rows[p];
        const int flags = PlanRules::flagsFor(row.regular->isChecked(), row.motion->isChecked(), row.alarm->isChecked());
        // The stored period is read before its slot is overwritten, because collected needs it
        // along with the flags and times from the widgets.
        const P::Period stored = P::readPeriod(m_dayBlock, sizeof m_dayBlock, p);
        P::writePeriod(m_dayBlock, sizeof m_dayBlock, p,
                       PlanRules::collected(stored, flags, row.start->time(), row.end->time()));
    }
}

int TimerSetDlg::firstMisorderedPeriod(PlanRules::TimeFault* fault) const
{
    for (int p = 0; p < P::Periods; ++p) {
        const PeriodRow& row = m_rows[p];
        const int flags = PlanRules::flagsFor(row.regular->isChecked(), row.motion->isChecked(), row.alarm->isChecked());
        // An unticked period is out of use: its times are neither stored nor recorded.
        if (flags == 0)
            continue;
        const P::Period stored = P::readPeriod(m_dayBlock, sizeof m_dayBlock, p);
        *fault = PlanRules::timeFault(PlanRules::collected(stored, flags, row.start->time(), row.end->time()));
        if (PlanRules::misordered(*fault))
            return p;
    }
    *fault = PlanRules::TimeFault::None;
    return -1;
}

void TimerSetDlg::close_plan()
{
    // Nothing is collected, so changes in the widgets are dropped; the next SetDayPlan fills them
    // again from the record's block.
    close();
    giveBackKeyboard();
}

void TimerSetDlg::giveBackKeyboard()
{
    // The keyboard goes back to the page's window, where the user opened the editor; a
    // window manager need not do so for a frameless window.
    if (parentWidget())
        parentWidget()->window()->activateWindow();
}

void TimerSetDlg::save_plan()
{
    // The recorder would store a period that ends before it starts as entered, and the day
    // view would show the hours between its two times; the user splits it at midnight instead.
    // One that ends when it starts records nothing, whatever was meant by it.
    PlanRules::TimeFault fault = PlanRules::TimeFault::None;
    const int misordered = firstMisorderedPeriod(&fault);
    if (misordered >= 0) {
        const PeriodRow& row = m_rows[misordered];
        const QString format = QStringLiteral("hh:mm:ss");
        const QString start = row.start->time().toString(format);
        const QTime end = row.end->time();
        // An end of 00:00:00 leaves nothing for the next day: the period was meant to run to midnight.
        const bool atMidnight = end.hour() == 0 && end.minute() == 0 && end.second() == 0;
        QString text;
        if (fault == PlanRules::TimeFault::EndsBeforeStart)
            text = atMidnight
                ? tr("%1 ends before it starts.\nTo record until midnight, end it at 23:59:59.").arg(row.label->text())
                : tr("%1 ends before it starts.\nSplit it at midnight: %2-23:59:59 on this day, "
                     "00:00:00-%3 on the next day.")
                      .arg(row.label->text(), start, end.toString(format));
        else
            text = atMidnight
                ? tr("%1 ends when it starts and records nothing.\nTo record all day, end it at 23:59:59.")
                      .arg(row.label->text())
                : tr("%1 ends when it starts and records nothing.\nTo record round the clock, split it at midnight: "
                     "%2-23:59:59 on this day, 00:00:00-%2 on the next day.")
                      .arg(row.label->text(), start);
        KvMessageBox::ShowMessage(this, tr("Warning"), text, KvMessageBox::Ok);
        // The box has no parent: the window system need not hand the keyboard back to the
        // editor, and the user goes on with the end that is to change.
        activateWindow();
        row.end->setFocus();
        return;
    }
    CollectDayPlan();
    emit signalSavePlan(m_day);
    close();
    giveBackKeyboard();
}

void TimerSetDlg::ckeck_all(int nState)
{
    // With Wednesday being edited, ticking "All" ticks the six other days and clearing it leaves
    // Wednesday alone. It works one way: unticking a single day does not clear "All", and the mask
    // is built from the day boxes, not from "All".
    for (QCheckBox* box : m_days)
        if (box->isEnabled())
            box->setChecked(nState != 0);
}

void TimerSetDlg::showEvent(QShowEvent* event)
{
    DropShadowWidget::showEvent(event);
    // The same dialog is shown again for every day, so without this the focus would still be on
    // the widget used last.
    m_rows[0].start->setFocus(Qt::ActiveWindowFocusReason);
}

void TimerSetDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape takes the same path as Cancel, so the keyboard is also given back to the page's
        // window.
        close_plan();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Only a button the user moved to acts; in a time edit or a box Return does nothing,
        // rather than pressing a default button that would close the editor.
        OrvDlg::clickFocusedButton(this);
        event->accept();
        break;
    default:
        DropShadowWidget::keyPressEvent(event);
    }
}

bool TimerSetDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Both branches look at the type of the watched object, because the filter sits on the time
    // edits and on their inner line edits.
    if (event->type() == QEvent::KeyPress) {
        // A time edit would take Tab to its next part; its parts are reached with the arrow keys.
        const auto* key = static_cast<QKeyEvent*>(event);
        // Tab with Ctrl or Alt is left to its usual handling.
        const bool ctrlOrAlt = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
        if (qobject_cast<QTimeEdit*>(watched) && !ctrlOrAlt
            && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            // Shift+Tab normally arrives as Key_Backtab, but Key_Tab with Shift held is treated as
            // backwards too.
            const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            // The argument is true for forwards. Returning true afterwards keeps the key from the
            // time edit, which would otherwise move to its next part as well.
            focusNextPrevChild(!back);
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // Once the click has placed the cursor, the hour, minute or second under it is
        // selected, so that typing replaces it.
        auto* text = qobject_cast<QLineEdit*>(watched);
        // For a click, the time edit is found as the parent of the line edit. Clicks that reach
        // the time edit itself, such as on its step buttons, do not match and pass through.
        auto* edit = text ? qobject_cast<QTimeEdit*>(text->parentWidget()) : nullptr;
        if (edit && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // The line edit handles the release first, because currentSection follows the cursor.
            // Calling event() directly does not go through the event filters, so this function is
            // not entered again; returning true then stops the release from being handled twice. A
            // click on the minutes of 08:30:00 ends with "30" selected.
            static_cast<QObject*>(text)->event(event);
            edit->setSelectedSection(edit->currentSection());
            return true;
        }
    }
    return DropShadowWidget::eventFilter(watched, event);
}

void TimerSetDlg::paintEvent(QPaintEvent* event)
{
    // The base class paints first and the bands go over it; the child widgets are painted later,
    // on top of both.
    DropShadowWidget::paintEvent(event);
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.fillRect(QRect(FrameInset, FrameInset, w - 2 * FrameInset, TitleBandBottom - FrameInset + 1),
                     QColor(TitleBandColor));
    // The body starts right below the title band: rows 35 to 334 at a height of 340, so 300 pixels
    // without gap or overlap.
    const int bodyTop = TitleBandBottom + 1;
    const int bodyBottom = h - FrameInset - 1;
    painter.fillRect(QRect(FrameInset, bodyTop, w - 2 * FrameInset, bodyBottom - bodyTop + 1), QColor(Qt::white));
    // The line comes last, or the white body would cover it. At a width of 580 it runs from column
    // 40 to column 549, 510 pixels; the + 1 counts the right end in.
    painter.fillRect(QRect(LineLeft, LineY, w - LineRightInset - LineLeft + 1, 1), QColor(LineColor));
}
