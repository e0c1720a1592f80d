#include "pages/storage/DiskQuestion.h"

#include "records/DiskRows.h"
#include "records/StorageRecord.h"

#include <QCoreApplication>

namespace S = StorageRecord;

namespace {

// The console's own question, in its context, so that its translations stay the ones used.
QString restartQuestion()
{
    return QCoreApplication::translate(
        "OrvConsole", "System needs to restart to activate new disk status. Would you like to restart now?");
}

}

bool DiskQuestion::erases(const void* record, int size)
{
    return record && size >= S::Size && S::commandOperation(record, size) == DeviceBlocks::DiskCommand::OpFormat;
}

namespace {

// The disk RECORD's command names, as its row does; a request the page did not make still
// names the disk by its entry.
QString commandDiskName(const void* record, int size)
{
    const int32_t list = S::targetList(record, size);
    const int32_t disk = S::commandDisk(record, size);
    DiskRow named;
    named.list = list;
    named.index = disk;
    named.nameNumber = int(qBound<int32_t>(0, disk, S::MaxEntries)) + 1;
    for (const DiskRow& row : DiskRows::fromRecord(record, size))
        if (row.list == list && row.index == disk)
            named = row;
    return DiskRows::deviceName(named);
}

}

QString DiskQuestion::text(const void* record, int size)
{
    if (!erases(record, size))
        return restartQuestion();
    return QCoreApplication::translate("HddManageDlg", "%1 will be formatted: everything recorded on it is erased.")
               .arg(commandDiskName(record, size))
        + QLatin1Char('\n') + restartQuestion();
}

QString DiskQuestion::runningText(const void* record, int size)
{
    namespace C = DeviceBlocks::DiskCommand;
    if (!record || size < S::Size)
        return QString();
    const int32_t op = S::commandOperation(record, size);
    if (op == C::OpFormat)
        return QCoreApplication::translate("HddManageDlg", "Formatting %1\u2026").arg(commandDiskName(record, size));
    if (op < C::OpReadWrite || op > C::OpRedundant)
        return QString();
    DiskRow mode;
    mode.mode = uint8_t(op); // the operations are the modes they set
    return QCoreApplication::translate("HddManageDlg", "Setting %1 to %2\u2026")
        .arg(commandDiskName(record, size), DiskRows::modeText(mode));
}

QString DiskQuestion::goesOnText(const void* record, int size)
{
    if (!erases(record, size))
        return QString();
    return QCoreApplication::translate("HddManageDlg",
                                       "The recorder is still formatting %1; Refresh shows the disk when it is done.")
        .arg(commandDiskName(record, size));
}
