/*
 * Runs the simulator as a child process and learns its port from what it prints. A test may first
 * write a profile file for it, then calls start, which collects output until the listening line
 * appears, and later stop. Output and error text gather in members that each start clears.
 */
#include "support/SimProcess.h"

#include "recorder-sim/DeviceModel.h"
#include "support/SimSession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QRegularExpression>

QString SimProcess::program()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/orv-recorder-sim");
}

bool SimProcess::writeProfile(const QString& path, const QString& profile, const QString& user,
                              const QByteArray& password)
{
    QJsonObject json = SimSession::profileJson(profile);
    if (json.isEmpty())
        return false;
    // Inserting replaces the profile's own accounts, so the given one is the only one in the file.
    json.insert(QStringLiteral("accounts"),
                QJsonArray{sim::DeviceModel::makeAccountEntry(user, password, sim::AccountRole::Administrator)});
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(QJsonDocument(json).toJson()) > 0 && f.flush();
}

SimProcess::~SimProcess()
{
    if (m_process.state() != QProcess::NotRunning)
        stop();
}

bool SimProcess::start(const QStringList& args, const QProcessEnvironment& extra)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(extra);
    // Under the address sanitizer freed memory is held back for a while; a small hold keeps
    // the resident size a measure of what the simulator keeps.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    // Options are joined by colons: "a=1" becomes "a=1:quarantine_size_mb=16".
    env.insert(QStringLiteral("ASAN_OPTIONS"), asan + (asan.isEmpty() ? "" : ":") + QStringLiteral("quarantine_size_mb=16"));
    m_process.setProcessEnvironment(env);
    m_out.clear();
    m_err.clear();
    m_port = 0;
    // The shell sets the limits, soft first since it may not exceed the hard one. exec then
    // replaces the shell, so pid() and SIGTERM concern the simulator itself; "$0" is the program
    // and "$@" its arguments.
    if (m_openFiles > 0)
        m_process.start(QStringLiteral("/bin/sh"),
                        QStringList{QStringLiteral("-c"),
                                    QStringLiteral("ulimit -Sn %1 && ulimit -Hn %1 && exec \"$0\" \"$@\"").arg(m_openFiles),
                                    program()} + args);
    else
        m_process.start(program(), args);
    if (!m_process.waitForStarted(ReadyMs))
        return false;
    const QRegularExpression listening(QStringLiteral("listening on \\S*:(\\d+)"));
    QDeadlineTimer deadline(ReadyMs);
    while (!deadline.hasExpired()) {
        // Output may come in pieces, so the match runs on all of it so far.
        m_out += m_process.readAllStandardOutput();
        const QRegularExpressionMatch m = listening.match(QString::fromUtf8(m_out));
        if (m.hasMatch()) {
            m_port = quint16(m.captured(1).toUInt());
            return m_port != 0;
        }
        // Checked after the output was read, so the last words of a program that ended are still
        // matched.
        if (m_process.state() == QProcess::NotRunning)
            break;
        m_process.waitForReadyRead(100);
    }
    // Called for its side effect, moving stderr into m_err. After a timeout the program still
    // runs, until stop() or the destructor.
    errorText();
    return false;
}

int SimProcess::stop()
{
    // A program that already ended gives its own exit code, or -1 after a crash.
    if (m_process.state() == QProcess::NotRunning)
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    m_process.terminate();
    // One that ignores SIGTERM for ReadyMs is killed, and counts as not stopped cleanly.
    if (!m_process.waitForFinished(ReadyMs)) {
        m_process.kill();
        m_process.waitForFinished(ReadyMs);
        return -1;
    }
    m_out += m_process.readAllStandardOutput();
    errorText();
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}
