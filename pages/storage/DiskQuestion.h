// The words the console says around the storage page's disk command: the question it asks
// before sending it, what runs while it waits, and that the recorder goes on with it. Widget
// free: the console shows them in its own message box and lines.
#ifndef DISKQUESTION_H
#define DISKQUESTION_H

#include <QString>

class DiskQuestion
{
public:
    // RECORD is the storage record as the page's GetConfig filled it (it returned 1), or null
    // when GetConfig had nothing to send. A format names the disk as its row does and says that
    // everything recorded on it is erased, above the restart question; any other operation,
    // and a null record, gets the restart question alone.
    static QString text(const void* record, int size);
    // True when RECORD asks for a format: the box must then default to No, so that Return
    // never erases a disk.
    static bool erases(const void* record, int size);
    // What runs while the console waits for the recorder's answer to RECORD's command:
    // "Formatting Disk-2…", "Setting Disk-1 to Read Only…"; empty for a null record or an
    // operation with no name.
    static QString runningText(const void* record, int size);
    // That the recorder took RECORD's format and goes on with it after its answer, so the disk
    // still shows as it was; empty for a null record or another operation.
    static QString goesOnText(const void* record, int size);
};

#endif
