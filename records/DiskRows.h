// The storage page's table as plain data: one row per disk the record really holds, first
// list first, each row remembering which list and which entry it came from.
#ifndef DISKROWS_H
#define DISKROWS_H

#include <QString>
#include <QVector>
#include <cstdint>

struct DiskRow
{
    int list = 0;       // 0 first list, 1 second list
    int index = 0;      // entry within that list: the disk index a command names
    uint32_t totalMb = 0;
    uint32_t freeMb = 0;
    uint8_t status = 0; // 0 sleeping, 1 running, 2 error; anything else is unknown
    uint8_t number = 0; // counted from 0 within its list
    uint8_t mode = 0;   // 1 read/write, 2 read only, 3 redundant; anything else is unknown
    int nameNumber = 1; // the N of the row's "Disk-N"
};

class DiskRows
{
public:
    // The rows of a storage record of `size` bytes. An unanswered list adds none, and a list
    // adds at most as many rows as it has entries, whatever its count says. The second list's
    // names go on after the highest of the first list's, so no two lists share a name.
    static QVector<DiskRow> fromRecord(const void* record, int size);

    // Cell texts, translated in the storage page's context.
    static QString deviceName(const DiskRow& row);   // "Disk-1" for the first list's disk number 0
    static QString statusText(const DiskRow& row);   // "Sleep", "Run", "Error" or "Unknown"
    static QString spaceText(const DiskRow& row);    // "1024/2048MB"
    static QString modeText(const DiskRow& row);     // "Read/Write", "Read Only", "Redundant" or "Unknown"
    static QString statusToolTip(const DiskRow& row); // "Mode: Read Only"
};

#endif
