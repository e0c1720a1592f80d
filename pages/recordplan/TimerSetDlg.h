#ifndef TIMERSETDLG_H
#define TIMERSETDLG_H

#include "records/PlanRules.h"
#include "records/RecordPlanRecord.h"
#include "widgets/DropShadowWidget.h"

class ColorLabel;
class PushButton;
class QCheckBox;
class QLabel;
class QPushButton;
class QTimeEdit;

// The modal editor of one day's six recording periods, with the weekday boxes that choose
// further days of the same channel to receive a copy of the edited day.
class TimerSetDlg : public DropShadowWidget
{
    Q_OBJECT
public:
    static constexpr int DialogWidth = 580;
    static constexpr int DialogHeight = 340;

    explicit TimerSetDlg(QWidget* parent);

    // Loads day nDay (0 Sunday..6 Saturday) and, when size is exactly one day block, its periods.
    void SetDayPlan(int nDay, void* data, int size);
    // The chosen day mask into *mask, and the edited day block (168 bytes) into out.
    void GetDayPlan(void* out, int* mask) const;
    // Reads the widgets into the day block and the day mask.
    void CollectDayPlan();

    int day() const { return m_day; }
    int dayMask() const { return m_dayMask; }

signals:
    void signalSavePlan(int nDay);

public slots:
    void close_plan();
    void save_plan();
    void ckeck_all(int nState);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Each opening starts at the first period's start time, not at the close button.
    void showEvent(QShowEvent* event) override;
    // Escape cancels; Return and Enter press only a focused button.
    void keyPressEvent(QKeyEvent* event) override;
    // The time edits: a click selects the part under it, and Tab goes on to the next control.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct PeriodRow {
        QLabel* label = nullptr;
        QTimeEdit* start = nullptr;
        ColorLabel* dash = nullptr;
        QTimeEdit* end = nullptr;
        QCheckBox* regular = nullptr;
        QCheckBox* motion = nullptr;
        QCheckBox* alarm = nullptr;
    };

    void giveBackKeyboard();
    // The first ticked period whose end comes before or at its start, with which of the two;
    // -1 when there is none.
    int firstMisorderedPeriod(PlanRules::TimeFault* fault) const;

    PushButton* m_exit = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_regularHeader = nullptr;
    QLabel* m_motionHeader = nullptr;
    QLabel* m_alarmHeader = nullptr;
    PeriodRow m_rows[RecordPlanRecord::Periods];
    QCheckBox* m_all = nullptr;
    QCheckBox* m_days[RecordPlanRecord::Days] = {};
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    int m_day = 0;
    int m_dayMask = 0;
    unsigned char m_dayBlock[RecordPlanRecord::DaySize] = {};
};

#endif
