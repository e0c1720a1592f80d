/*
 * Looks into other processes through their /proc entries, and starts and ends bare children with
 * posix_spawn. The reading functions open what they need on each call and keep nothing, so an
 * answer holds for that moment only. What spawn returns goes to reap, which must run once per
 * child so that no ended process stays in the table.
 */
#include "support/ProcessMemory.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace ProcessMemory {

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
        // The second field is the permissions, as in "r-xp"; a mapping without read permission is
        // skipped.
        if (fields.size() < 2 || !fields.at(1).startsWith('r') || line.contains("[vvar]"))
            continue;
        const QList<QByteArray> range = fields.at(0).split('-');
        bool okFrom = false, okTo = false;
        const qulonglong from = range.value(0).toULongLong(&okFrom, 16);
        const qulonglong to = range.value(1).toULongLong(&okTo, 16);
        // The offset in mem is the address itself: "00400000-00452000" means seeking to 0x400000
        // and reading 0x52000 bytes.
        if (!okFrom || !okTo || to <= from || !mem.seek(qint64(from)))
            continue;
        const QByteArray bytes = mem.read(qint64(to - from));
        readAny = readAny || !bytes.isEmpty();
        // Moving on by one byte counts overlapping matches, so "aa" is found twice in "aaa". Each
        // mapping is searched alone, so a match across two of them is not counted.
        for (int at = bytes.indexOf(needle); at >= 0; at = bytes.indexOf(needle, at + 1))
            ++found;
    }
    // Zero means memory was read and held no match; -1 means no mapping gave a byte.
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
        // A process may end between the listing and this open; it is then passed over.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const QByteArray stat = f.readAll();
        // Cutting after the last parenthesis makes "7 (a b) S 1 7" into "S", "1", "7", with the
        // parent at index 1.
        const QList<QByteArray> rest = stat.mid(stat.lastIndexOf(')') + 1).simplified().split(' ');
        if (rest.size() > 1 && rest.at(1).toLongLong() == pid)
            out << candidate;
    }
    return out;
}

}

namespace ProcessMemory {

Spawned spawn(const QString& program, const QStringList& args, const QStringList& environment)
{
    QList<QByteArray> texts{QFile::encodeName(program)};
    for (const QString& a : args)
        texts << a.toLocal8Bit();
    const int argCount = texts.size();
    for (const QString& e : environment)
        texts << e.toLocal8Bit();
    std::vector<char*> argv, envp;
    // The pointers refer to the bytes in texts, so all texts are added before the first pointer is
    // taken, and the list must outlive the spawn call.
    for (int i = 0; i < texts.size(); ++i)
        (i < argCount ? argv : envp).push_back(texts[i].data());
    // posix_spawn finds the end of both arrays by a null pointer.
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    Spawned s;
    s.pid = rc == 0 ? qint64(pid) : -1;
    return s;
}

void reap(const Spawned& process)
{
    // A failed spawn has pid -1, which kill would take as every process it may signal.
    if (process.pid <= 0)
        return;
    ::kill(pid_t(process.pid), SIGKILL);
    int status = 0;
    ::waitpid(pid_t(process.pid), &status, 0);
}

}
