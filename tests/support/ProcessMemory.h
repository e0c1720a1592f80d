// What another process of this user holds: its environment and its readable memory, for
// the suites that check where a password is while a program runs.
#ifndef PROCESSMEMORY_H
#define PROCESSMEMORY_H

#include <QByteArray>
#include <QVector>

namespace ProcessMemory {

// Occurrences of needle in every readable mapping of process pid; -1 when this machine
// does not let the test read that memory.
int count(qint64 pid, const QByteArray& needle);
// The "NAME=value" texts of /proc/PID/environ as one block; empty when unreadable.
QByteArray environment(qint64 pid);
// The processes whose parent is pid.
QVector<qint64> children(qint64 pid);

}

#endif
