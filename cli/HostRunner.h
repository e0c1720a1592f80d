// Runs one command against many recorders, each in a worker process of its own, with at
// most a given number running at once. DeviceClient and the device library are one per
// process, so a process per recorder is what gives each its own session; it also lets a
// recorder that hangs be ended at its deadline without touching the others.
#ifndef HOSTRUNNER_H
#define HOSTRUNNER_H

#include "cli/RecorderSession.h"

#include <QJsonObject>
#include <QStringList>
#include <QVector>
#include <functional>

class HostRunner
{
public:
    struct Outcome {
        RecorderSession::Target target;
        int exit = 0;
        QJsonObject json;
        QString summary;
    };

    // program: the tool itself; argsFor: its arguments for one recorder, without the
    // password, which the worker reads from its standard input.
    HostRunner(const QString& program, std::function<QStringList(const RecorderSession::Target&)> argsFor,
               const QByteArray& password, int jobs, int timeoutMs);
    ~HostRunner();

    // report is called once per recorder, in the order of targets, as soon as that
    // recorder and every one before it are done; nothing of an outcome is kept after it.
    void run(const QVector<RecorderSession::Target>& targets, const std::function<void(const Outcome&)>& report);

    // The outcome of a worker from its exit and its last line of output.
    static Outcome fromWorker(const RecorderSession::Target& target, int exitCode, bool crashed, bool timedOut,
                              const QByteArray& output, int timeoutMs);

private:
    QString m_program;
    std::function<QStringList(const RecorderSession::Target&)> m_argsFor;
    QByteArray m_password;
    int m_jobs;
    int m_timeoutMs;
};

#endif
