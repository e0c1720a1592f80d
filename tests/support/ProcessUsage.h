// What another process of this machine holds, read from /proc: its open descriptors, its
// resident memory and the processor time it used. -1 when it cannot be read.
#ifndef PROCESSUSAGE_H
#define PROCESSUSAGE_H

#include <QtGlobal>

class ProcessUsage
{
public:
    static int openDescriptors(qint64 pid);
    static qint64 residentKiB(qint64 pid);
    // User and system time of all its threads, in milliseconds.
    static qint64 cpuMs(qint64 pid);
};

#endif
