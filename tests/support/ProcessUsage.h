// What another process of this machine holds, read from /proc: its open descriptors and its
// resident memory. -1 when it cannot be read.
#ifndef PROCESSUSAGE_H
#define PROCESSUSAGE_H

#include <QtGlobal>

class ProcessUsage
{
public:
    static int openDescriptors(qint64 pid);
    static qint64 residentKiB(qint64 pid);
};

#endif
