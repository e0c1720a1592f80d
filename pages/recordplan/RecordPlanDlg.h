#ifndef RECORDPLANDLG_H
#define RECORDPLANDLG_H

#include "pages/OrvDlg.h"
#include "records/RecordPlanRecord.h"

class PlanDlg;
class PushButton;
class QComboBox;
class QLabel;
class TimerSetDlg;

// The weekly recording schedule, one channel at a time: seven day views and, per day, a
// button that opens the period editor. Edits go into the page's record at once, so one Save
// writes the edits of every channel.
class RecordPlanDlg : public OrvDlg
{
    Q_OBJECT
public:
    // The console passes (itself, 3, false).
    explicit RecordPlanDlg(QWidget* parent, int buttons = RefreshButton | SaveButton, bool movable = false);

    void SetConfig(void* data, int size) override;
    int GetConfig(void* out, int size) override;
    int RecordSize() const override { return RecordPlanRecord::Size; }

    int currentChannel() const { return m_channel; }
    PlanDlg* dayView(int nDay) const;
    TimerSetDlg* editor() const { return m_editor; }
    // Redraws the days in nMask from the record; with a source day first copies it onto them.
    void DrawPlans(int nMask, int nSourceDay);

signals:
    void showPlan(int);

public slots:
    void ShowTimePlan(int nIndex);
    void OperatePlan(int nDay);
    void comboxChannelChanged(int nIndex);
    void SetTimerPlanSun();
    void SetTimerPlanMon();
    void SetTimerPlanTue();
    void SetTimerPlanWed();
    void SetTimerPlanThu();
    void SetTimerPlanFri();
    void SetTimerPlanSat();

private:
    void FillChannels();
    void openEditor(int nDay);

    unsigned char m_record[RecordPlanRecord::Size] = {};
    int m_channel = -1;
    QLabel* m_channelCaption = nullptr;
    QComboBox* m_channelBox = nullptr;
    QLabel* m_dayLabels[RecordPlanRecord::Days] = {};
    PlanDlg* m_views[RecordPlanRecord::Days] = {};
    PushButton* m_settings[RecordPlanRecord::Days] = {};
    TimerSetDlg* m_editor = nullptr;
};

#endif
