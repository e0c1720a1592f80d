#include "pages/storage/DiskRows.h"

#include "pages/storage/StorageRecord.h"

#include <QCoreApplication>

namespace S = StorageRecord;

QVector<DiskRow> DiskRows::fromRecord(const void* record, int size)
{
    QVector<DiskRow> rows;
    if (!record || size < S::Size)
        return rows;
    for (int l = 0; l < S::Lists; ++l) {
        const int entries = S::usableEntries(record, size, l);
        for (int i = 0; i < entries; ++i) {
            DiskRow row;
            row.list = l;
            row.index = i;
            row.totalMb = S::totalMb(record, size, l, i);
            row.freeMb = S::freeMb(record, size, l, i);
            row.status = S::status(record, size, l, i);
            row.number = S::number(record, size, l, i);
            rows << row;
        }
    }
    return rows;
}

QString DiskRows::deviceName(const DiskRow& row)
{
    return QCoreApplication::translate("HddManageDlg", "Disk") + QLatin1Char('-') + QString::number(int(row.number) + 1);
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
