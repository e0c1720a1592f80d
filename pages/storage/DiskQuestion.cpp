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

QString DiskQuestion::text(const void* record, int size)
{
    if (!erases(record, size))
        return restartQuestion();
    const int32_t list = S::targetList(record, size);
    const int32_t disk = S::commandDisk(record, size);
    // A request the page did not make still warns, naming the disk by its entry.
    DiskRow named;
    named.list = list;
    named.index = disk;
    named.nameNumber = int(qBound<int32_t>(0, disk, S::MaxEntries)) + 1;
    for (const DiskRow& row : DiskRows::fromRecord(record, size))
        if (row.list == list && row.index == disk)
            named = row;
    return QCoreApplication::translate("HddManageDlg", "%1 will be formatted: everything recorded on it is erased.")
               .arg(DiskRows::deviceName(named))
        + QLatin1Char('\n') + restartQuestion();
}
