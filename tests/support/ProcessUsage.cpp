/*
 * Parses a process's /proc entry afresh on each call and keeps nothing, so a test compares
 * readings it took itself at different moments.
 */
#include "support/ProcessUsage.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

int ProcessUsage::openDescriptors(qint64 pid)
{
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    if (!fds.exists())
        return -1;
    // Links of sockets and pipes point to no existing file, and QDir lists such links only with
    // System.
    return int(fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

qint64 ProcessUsage::residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("VmRSS:"))
            continue;
        bool ok = false;
        // "VmRSS:" is six characters long; "VmRSS:   5120 kB" gives 5120.
        const qint64 kib = line.mid(6).trimmed().split(' ').value(0).toLongLong(&ok);
        return ok ? kib : -1;
    }
    return -1;
}

qint64 ProcessUsage::cpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The name in parentheses may hold spaces; the fields counted here follow its end.
    const QByteArray line = stat.readAll();
    const int end = line.lastIndexOf(')');
    // Skipping the parenthesis and the space puts the state at index 0.
    const QList<QByteArray> fields = line.mid(end + 2).split(' ');
    // utime and stime are fields 14 and 15 of the whole line, 12 and 13 after the name.
    if (end < 0 || fields.size() < 13)
        return -1;
    bool okUser = false, okSystem = false;
    const qint64 ticks = fields.at(11).toLongLong(&okUser) + fields.at(12).toLongLong(&okSystem);
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    // Ticks become milliseconds: 250 ticks at 100 per second are 2500.
    return okUser && okSystem && perSecond > 0 ? ticks * 1000 / perSecond : -1;
}
