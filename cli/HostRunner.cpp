/*
 * Starts worker processes up to the job limit, feeds each the password on standard input and turns
 * its last output line into an Outcome. Everything in run happens on one event loop: a worker's
 * end, its timeout or its failure to start leads to finish, which stores the outcome, reports what
 * is due in target order and calls startMore to fill the free slot. The loop ends when the last
 * target has been reported.
 */
#include "cli/HostRunner.h"

#include "cli/CliCommand.h"
#include "secrets/PasswordPrompt.h"

#include <QEventLoop>
#include <QHash>
#include <QJsonDocument>
#include <QProcess>
#include <QTimer>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

// At least one job is forced, because with zero startMore would launch nothing and run would wait
// forever.
HostRunner::HostRunner(const QString& program, std::function<QStringList(const RecorderSession::Target&)> argsFor,
                       const QByteArray& password, int jobs, int timeoutMs)
    : m_program(program), m_argsFor(std::move(argsFor)), m_password(password), m_jobs(qMax(1, jobs)), m_timeoutMs(timeoutMs)
{
}

HostRunner::~HostRunner()
{
    wipePassword(&m_password);
}

namespace {

// The password goes to the worker through a pipe of its own, written here straight from the
// one buffer: QProcess::write would leave a copy in each worker's write buffer. The pipe holds
// it in the kernel until the worker reads it (a password is far below a pipe's capacity).
bool passwordPipe(const QByteArray& password, int* readEnd)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    bool ok = true;
    // The null entry stands for the newline that ends the password, so an empty password still
    // gives the worker a complete line.
    for (const QByteArray* part : {&password, static_cast<const QByteArray*>(nullptr)}) {
        const char* data = part ? part->constData() : "\n";
        qint64 left = part ? part->size() : 1;
        while (ok && left > 0) {
            // A write may take only part of the data or be interrupted by a signal; the loop
            // resumes after the bytes already taken, and any other result without progress fails
            // the pipe.
            const ssize_t n = ::write(fds[1], data, size_t(left));
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0;
            data += n > 0 ? n : 0;
            left -= n > 0 ? n : 0;
        }
    }
    ::close(fds[1]);
    if (!ok) {
        ::close(fds[0]);
        return false;
    }
    *readEnd = fds[0];
    return true;
}

} // namespace

// A timeout is tested first, so it wins even if the worker managed to print a result. Only a
// worker that ended normally with a JSON object on its last line keeps its own exit code; the
// other cases get a JSON object built here with the same facts as the summary.
HostRunner::Outcome HostRunner::fromWorker(const RecorderSession::Target& target, int exitCode, bool crashed,
                                           bool timedOut, const QByteArray& output, int timeoutMs)
{
    Outcome o;
    o.target = target;
    QList<QByteArray> lines = output.trimmed().split('\n');
    const QJsonDocument doc = QJsonDocument::fromJson(lines.isEmpty() ? QByteArray() : lines.last());
    if (timedOut) {
        o.exit = Cli::ExitUnreachable;
        // Whole seconds, rounded down: 2500 ms reads as "within 2 s".
        o.summary = QStringLiteral("no result within %1 s").arg(timeoutMs / 1000);
    } else if (crashed || !doc.isObject()) {
        o.exit = Cli::ExitFailed;
        o.summary = crashed ? QStringLiteral("the worker crashed") : QStringLiteral("the worker gave no result (exit %1)").arg(exitCode);
    } else {
        o.json = doc.object();
        o.exit = exitCode;
        o.summary = o.json.value(QLatin1String("summary")).toString();
        o.json.remove(QStringLiteral("summary"));
        o.json.remove(QStringLiteral("warnings"));   // the parent has said them once for all
        return o;
    }
    o.json = QJsonObject{{QStringLiteral("recorder"), target.name()},
                         {QStringLiteral("status"), CliCommand::statusWord(o.exit)},
                         {QStringLiteral("exit"), o.exit},
                         {QStringLiteral("message"), o.summary}};
    o.summary = QStringLiteral("%1 %2 %3").arg(target.name(), CliCommand::statusWord(o.exit), o.summary);
    return o;
}

void HostRunner::run(const QVector<RecorderSession::Target>& targets, const std::function<void(const Outcome&)>& report)
{
    // Only the outcomes that wait for an earlier recorder are kept; a reported one is gone,
    // so a run over thousands of recorders holds no more than its slowest stretch.
    QHash<int, Outcome> waiting;
    // next is the first target not yet started and reported the first not yet reported, so
    // reported also serves as the key to look for in waiting.
    int next = 0;
    int running = 0;
    int reported = 0;
    QEventLoop loop;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Workers inherit the environment, so the variable is removed to leave standard input as the
    // password's route.
    env.remove(QStringLiteral("ORV_PASSWORD"));

    std::function<void()> startMore = [&] {
        while (running < m_jobs && next < targets.size()) {
            const int index = next++;
            ++running;
            auto* process = new QProcess(&loop);
            auto* timer = new QTimer(process);
            // Shared by the timer and finish: a killed process ends as a crash, and this flag is
            // what tells a timeout from a real one.
            auto timedOut = std::make_shared<bool>(false);
            process->setProcessEnvironment(env);
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            timer->setSingleShot(true);
            QObject::connect(timer, &QTimer::timeout, process, [process, timedOut] {
                *timedOut = true;
                process->kill();
            });
            auto finish = [&, process, index, timedOut](int code, bool crashed) {
                waiting.insert(index, fromWorker(targets.at(index), code, crashed && !*timedOut, *timedOut,
                                                 process->readAllStandardOutput(), m_timeoutMs));
                --running;
                process->deleteLater();
                // If target 1 ends before target 0, its outcome stays in waiting; when 0 ends,
                // this loop reports 0 and then 1.
                for (auto it = waiting.find(reported); it != waiting.end(); it = waiting.find(reported)) {
                    report(it.value());
                    waiting.erase(it);
                    ++reported;
                }
                startMore();
                if (reported == targets.size())
                    loop.quit();
            };
            QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop,
                             [finish](int code, QProcess::ExitStatus status) { finish(code, status == QProcess::CrashExit); });
            // A process that fails to start never emits finished, so finish is called from here.
            // Other errors are left to finished, and disconnecting keeps finish from running twice
            // for one worker.
            QObject::connect(process, &QProcess::errorOccurred, &loop, [finish, process](QProcess::ProcessError e) {
                if (e == QProcess::FailedToStart) {
                    process->disconnect();
                    finish(-1, true);
                }
            });
            int readEnd = -1;
            if (passwordPipe(m_password, &readEnd))
                process->setStandardInputFile(QStringLiteral("/dev/fd/%1").arg(readEnd));
            else
                process->setStandardInputFile(QProcess::nullDevice());   // the worker reports no password
            process->start(m_program, m_argsFor(targets.at(index)));
            // The parent's read end has to stay open until start() has used the /dev/fd path, and
            // is closed afterwards so that descriptors do not pile up over a long run.
            if (readEnd >= 0)
                ::close(readEnd);
            timer->start(m_timeoutMs);
        }
    };
    startMore();
    // With no targets, or if every start failed at once, all is reported before the loop runs; an
    // earlier quit() would not stop a later exec().
    if (reported < targets.size())
        loop.exec();
}
