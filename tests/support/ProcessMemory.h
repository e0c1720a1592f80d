// What another process of this user holds: its environment and its readable memory, for
// the suites that check where a password is while a program runs.
#ifndef PROCESSMEMORY_H
#define PROCESSMEMORY_H

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace ProcessMemory {

// Occurrences of needle in every readable mapping of process pid; -1 when this machine
// does not let the test read that memory.
int count(qint64 pid, const QByteArray& needle);
// The "NAME=value" texts of /proc/PID/environ as one block; empty when unreadable.
QByteArray environment(qint64 pid);
// The processes whose parent is pid.
QVector<qint64> children(qint64 pid);

// A program started with exactly the environment given, as QProcess cannot (it keeps one
// value per name); its output goes to /dev/null.
struct Spawned {
    qint64 pid = -1;
};
Spawned spawn(const QString& program, const QStringList& args, const QStringList& environment);
// Kills it and waits for its end.
void reap(const Spawned& process);

}

#endif
