#ifndef VERSIONDLG_H
#define VERSIONDLG_H

#include "pages/OrvDlg.h"
#include "records/VersionRecord.h"

class QLabel;

// Read-only page: software version, serial number and the channel and alarm counts.
class VersionDlg : public OrvDlg
{
    Q_OBJECT
public:
    // The console passes (itself, 1, false).
    explicit VersionDlg(QWidget* parent, int buttons = RefreshButton, bool movable = false);

    void SetConfig(void* data, int size) override;
    // Nothing to save: always 0, out is never written.
    int GetConfig(void* out, int size) override;
    int RecordSize() const override { return VersionRecord::Size; }

private:
    QLabel* m_versionCaption = nullptr;
    QLabel* m_versionValue = nullptr;
    QLabel* m_serialCaption = nullptr;
    QLabel* m_serialValue = nullptr;
    QLabel* m_videoInCaption = nullptr;
    QLabel* m_videoInValue = nullptr;
    QLabel* m_audioInCaption = nullptr;
    QLabel* m_audioInValue = nullptr;
    QLabel* m_alarmInCaption = nullptr;
    QLabel* m_alarmInValue = nullptr;
    QLabel* m_alarmOutCaption = nullptr;
    QLabel* m_alarmOutValue = nullptr;
    QLabel* m_notice = nullptr;
    unsigned char m_record[VersionRecord::Size] = {};
};

#endif
