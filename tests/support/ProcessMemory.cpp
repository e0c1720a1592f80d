/*
 * Inspects other processes through Linux's /proc: it searches their memory, reads their
 * environment and finds their children. The functions share no state, and each call reads afresh.
 */
#include "support/ProcessMemory.h"

#include <QDir>
#include <QFile>
#include <QList>

namespace ProcessMemory {

// Each mapping is searched on its own, so a needle that spans two mappings is not found.
// Overlapping matches count: "aa" occurs twice in "aaa".
int count(qint64 pid, const QByteArray& needle)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    QFile mem(QStringLiteral("/proc/%1/mem").arg(pid));
    if (needle.isEmpty() || !maps.open(QIODevice::ReadOnly) || !mem.open(QIODevice::ReadOnly))
        return -1;
    int found = 0;
    bool readAny = false;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // The second field holds the permissions, such as "r-xp". The empty piece after the last
        // newline has too few fields and is skipped here as well.
        if (fields.size() < 2 || !fields.at(1).startsWith('r') || line.contains("[vvar]"))
            continue;
        const QList<QByteArray> range = fields.at(0).split('-');
        bool okFrom = false, okTo = false;
        const qulonglong from = range.value(0).toULongLong(&okFrom, 16);
        const qulonglong to = range.value(1).toULongLong(&okTo, 16);
        // Offsets in the mem file are the process's virtual addresses, so the start of the range
        // is the seek position.
        if (!okFrom || !okTo || to <= from || !mem.seek(qint64(from)))
            continue;
        const QByteArray bytes = mem.read(qint64(to - from));
        readAny = readAny || !bytes.isEmpty();
        for (int at = bytes.indexOf(needle); at >= 0; at = bytes.indexOf(needle, at + 1))
            ++found;
    }
    // Zero means that memory was read and the needle was not in it; -1 means that nothing could be
    // read.
    return readAny ? found : -1;
}

QByteArray environment(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/environ").arg(pid));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QVector<qint64> children(qint64 pid)
{
    QVector<qint64> out;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 candidate = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile f(QStringLiteral("/proc/%1/stat").arg(candidate));
        // A process may exit between the listing and this open, so a failure just skips it.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const QByteArray stat = f.readAll();
        // For "42 (a) b) S 7 1" the text after the last parenthesis splits into "S", "7" and "1",
        // which puts the parent at index 1.
        const QList<QByteArray> rest = stat.mid(stat.lastIndexOf(')') + 1).simplified().split(' ');
        if (rest.size() > 1 && rest.at(1).toLongLong() == pid)
            out << candidate;
    }
    return out;
}

}
