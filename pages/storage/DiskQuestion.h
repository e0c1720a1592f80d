// The question the console asks before it sends the storage page's disk command. Widget free:
// the console shows it in its own message box.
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
};

#endif
