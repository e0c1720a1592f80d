#ifndef HDDMANAGEDLG_H
#define HDDMANAGEDLG_H

#include "pages/OrvDlg.h"
#include "records/DiskRows.h"
#include "records/StorageRecord.h"

#include <QVector>

class QCheckBox;
class QTableWidget;

// The recorder's disks with their state and space, and one operation for one chosen disk:
// format, read/write, read only or redundant. The console sends it after asking.
class HddManageDlg : public OrvDlg
{
    Q_OBJECT
public:
    // The console passes (itself, 5, false).
    explicit HddManageDlg(QWidget* parent, int buttons = RefreshButton | ControlButton, bool movable = false);

    void SetConfig(void* data, int size) override;
    // 0 (out untouched) without a chosen disk and operation, for a null out or a size below
    // the record's; otherwise the record with the request in it, and 1.
    int GetConfig(void* out, int size) override;
    int RecordSize() const override { return StorageRecord::Size; }
    // "Formatting Disk-2\u2026" and the like; once answered, that a format goes on.
    QString savingText(const QByteArray& record) const override;
    QString savedText(const QByteArray& sent, bool runsOn) const override;

    // The table row the operation acts on; -1 when none is chosen.
    int selectedRow() const { return m_selectedRow; }

private slots:
    void FormatChecked(int nState);
    void ReadWriteChecked(int nState);
    void ReadOnlyChecked(int nState);
    void RedundantChecked(int nState);
    void onClickedItem(int nRow, int nColumn);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillDiskTable();
    // Keeps at most one operation ticked, and none while no disk is chosen.
    void operationChecked(QCheckBox* box, int nState);
    // The chosen row follows what the table shows as selected, so a drag or a deselection
    // can never leave the operation aimed at a row the user no longer sees chosen.
    void followTableSelection();

    QTableWidget* m_table = nullptr;
    QCheckBox* m_formatBox = nullptr;
    QCheckBox* m_readWriteBox = nullptr;
    QCheckBox* m_readOnlyBox = nullptr;
    QCheckBox* m_redundantBox = nullptr;
    int m_selectedRow = -1;
    QVector<DiskRow> m_rows;
    unsigned char m_record[StorageRecord::Size] = {};
};

#endif
