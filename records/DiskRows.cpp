/*
 * Turns a storage record into table rows and each row into its cell texts. fromRecord walks the
 * lists in order and carries the highest name number on to the next one; the text methods need
 * nothing but the row, so they work after the record is gone.
 */
#include "records/DiskRows.h"

#include "records/StorageRecord.h"

#include <QCoreApplication>

namespace S = StorageRecord;

QVector<DiskRow> DiskRows::fromRecord(const void* record, int size)
{
    QVector<DiskRow> rows;
    // A short record is refused as a whole, before any field is read at its offset.
    if (!record || size < S::Size)
        return rows;
    // Numbers count within a list, so the second list's would repeat the first list's names;
    // starting above the highest one keeps them apart even when the first list has gaps.
    int namesBefore = 0;
    for (int l = 0; l < S::Lists; ++l) {
        const int entries = S::usableEntries(record, size, l);
        // Starting at namesBefore keeps the offset unchanged when a list has no usable entries.
        int highest = namesBefore;
        for (int i = 0; i < entries; ++i) {
            DiskRow row;
            row.list = l;
            row.index = i;
            row.totalMb = S::totalMb(record, size, l, i);
            row.freeMb = S::freeMb(record, size, l, i);
            row.status = S::status(record, size, l, i);
            row.number = S::number(record, size, l, i);
            row.mode = S::mode(record, size, l, i);
            // With numbers 0 and 3 in the first list the names are 1 and 4, and number 0 of the
            // second list becomes 4 + 0 + 1 = 5.
            row.nameNumber = namesBefore + int(row.number) + 1;
            highest = qMax(highest, row.nameNumber);
            rows << row;
        }
        namesBefore = highest;
    }
    return rows;
}

QString DiskRows::deviceName(const DiskRow& row)
{
    return QCoreApplication::translate("HddManageDlg", "Disk") + QLatin1Char('-') + QString::number(row.nameNumber);
}

QString DiskRows::statusText(const DiskRow& row)
{
    switch (row.status) {
    case 0: return QCoreApplication::translate("HddManageDlg", "Sleep");
    case 1: return QCoreApplication::translate("HddManageDlg", "Run");
    case 2: return QCoreApplication::translate("HddManageDlg", "Error");
    default: return QCoreApplication::translate("HddManageDlg", "Unknown");
    }
}

QString DiskRows::spaceText(const DiskRow& row)
{
    return QString::number(row.freeMb) + QLatin1Char('/') + QString::number(row.totalMb) + QStringLiteral("MB");
}

QString DiskRows::modeText(const DiskRow& row)
{
    // The names of the boxes that set each mode.
    switch (row.mode) {
    case S::ModeReadWrite: return QCoreApplication::translate("HddManageDlg", "Read/Write");
    case S::ModeReadOnly: return QCoreApplication::translate("HddManageDlg", "Read Only");
    case S::ModeRedundant: return QCoreApplication::translate("HddManageDlg", "Redundant");
    default: return QCoreApplication::translate("HddManageDlg", "Unknown");
    }
}

QString DiskRows::statusToolTip(const DiskRow& row)
{
    // The mode goes in through %1, so a translation can place it anywhere in the text.
    return QCoreApplication::translate("HddManageDlg", "Mode: %1").arg(modeText(row));
}
