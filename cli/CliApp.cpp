/*
 * Turns a command line into one run of the tool and its exit status. A single Invocation passes
 * through a chain of steps that parse the arguments, check the command, load the document, read
 * the hosts file and obtain the password; each step relies on what earlier ones stored, and the
 * first to return something other than Continue ends the run. After that the command runs either
 * in this process or, with --hosts, in one worker per recorder, started from this same program
 * with the hidden --worker option. Results go to the out stream, while complaints and warnings go
 * to err.
 */
#include "cli/CliApp.h"

#include "cli/CliCommand.h"
#include "cli/HostList.h"
#include "cli/HostRunner.h"
#include "cli/PasswordSource.h"
#include "cli/SharedDocument.h"
#include "secrets/PasswordPrompt.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <sched.h>
#include <sys/resource.h>

namespace {

// Caps both the computed default and what --jobs accepts.
constexpr int MaxJobs = 64;

// A worker spends most of its time waiting for its recorder, but starting and decoding take
// a core each: one worker per core this process may run on keeps them busy without crowding
// the machine. Each running worker also holds a few descriptors of the parent's, so the
// session's descriptor limit bounds them too.
int defaultJobs()
{
    // Only the fallback: the affinity mask below wins when it can be read, since a process pinned
    // to 2 cores of a 16-core machine should start 2 workers, not 16.
    int cores = QThread::idealThreadCount();
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        cores = CPU_COUNT(&set);
    constexpr int DescriptorsPerWorker = 8;
    constexpr int DescriptorsKept = 32;   // the tool's own, the device library's, Qt's
    rlimit files {};
    // With a soft limit of 256 descriptors this allows (256 - 32) / 8 = 28 workers. A limit under
    // 32 makes the result negative, which the signed 64-bit arithmetic keeps intact and the bound
    // below raises to 1.
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
        cores = qMin<qint64>(cores, (qint64(files.rlim_cur) - DescriptorsKept) / DescriptorsPerWorker);
    return qBound(1, cores, MaxJobs);
}
constexpr int DefaultTimeoutS = 120;

// The names of PAGES: "a, b, c", or "a, b or c" with LAST " or ".
QString pageNames(const QList<PageKind>& pages, const char* separator, const char* last)
{
    QString out;
    for (int i = 0; i < pages.size(); ++i) {
        // Nothing goes before the first name, so a single page prints bare, and a list of two uses
        // only the last separator.
        if (i > 0)
            out += QLatin1String(i == pages.size() - 1 ? last : separator);
        out += QLatin1String(PageRegistry::name(pages.at(i)));
    }
    return out;
}

// parseArguments puts the registry's page names in place of %1, so the help follows the registry
// without an edit here.
const char* const Description =
    "Backs up, compares and applies a video recorder's settings.\n"
    "\n"
    "Commands:\n"
    "  show [--page PAGES] [--json]  the recorder's settings; PAGES: %1\n"
    "                                (several comma-separated: those pages and the device facts they give)\n"
    "  export --out FILE             every record in one settings document (- for standard output)\n"
    "  diff FILE                     what differs between FILE and the recorder, field by field\n"
    "  apply FILE [--only PAGES] [--dry-run] [--force]\n"
    "                                (FILE - reads the document from standard input)\n"
    "                                write FILE's settings, read them back, report what the recorder changed\n"
    "\n"
    "The password comes from --password-file, ORV_PASSWORD or the terminal, never from an argument.\n"
    "Exit status: 0 ok, 1 differs, 2 bad input, 3 adapted, 4 other recorder, 5 refused, 6 unreachable,\n"
    "7 worker failed or output lost; with --hosts the highest of all recorders.";

// The option objects are kept together so that each step asks the parser through them instead of
// spelling option names again. The defaults given here are what the parser returns for an option
// that is not set, so the steps read most values without a separate case for absence.
struct Options {
    QCommandLineOption address{"address", "Recorder address.", "ADDRESS", "127.0.0.1"};
    QCommandLineOption port{"port", "Recorder service port (1 selects the password-only login).", "PORT", "8000"};
    QCommandLineOption user{"user", "User name.", "USER", "admin"};
    QCommandLineOption page{"page", "show: only these pages (comma-separated).", "PAGES"};
    QCommandLineOption json{"json", "Print JSON instead of text."};
    QCommandLineOption out{"out", "export: the file to write; with --hosts a directory.", "FILE"};
    QCommandLineOption only{"only", QStringLiteral("apply, diff: only these pages (%1).")
                                        .arg(pageNames(PageRegistry::backedUp(), ",", ",")), "PAGES"};
    QCommandLineOption dryRun{"dry-run", "apply: show what would be written, write nothing."};
    QCommandLineOption force{"force", "apply: write a file made for another model or channel count."};
    QCommandLineOption hosts{"hosts", "Run against every recorder of FILE (ADDRESS[:PORT] [USER] per line; --port and --user "
                             "are the defaults).", "FILE"};
    // Must stay declared before jobs, whose help text and default value read it: members are
    // initialised in the order of their declaration.
    const int jobsDefault = defaultJobs();
    QCommandLineOption jobs{"jobs", QStringLiteral("With --hosts: recorders worked on at once (default: one per core, "
                                                   "here %1; at most %2).").arg(jobsDefault).arg(MaxJobs), "N",
                            QString::number(jobsDefault)};
    QCommandLineOption timeout{"timeout", "With --hosts: seconds one recorder may take (default 120).", "S",
                               QString::number(DefaultTimeoutS)};
    QCommandLineOption passwordFile{"password-file", "Read the password from FILE (mode 0600); - reads it from standard "
                                    "input, which must not be a terminal.", "FILE"};
    QCommandLineOption version{QStringList{"v", "version"}, "Print the version and exit."};
    QCommandLineOption worker{"worker"};   // one recorder of --hosts: password on stdin, one JSON line out

    // Hidden because only runHosts and programs that drive the tool are meant to pass it.
    Options() { worker.setFlags(QCommandLineOption::HiddenFromHelp); }
};

// An input file that cannot be used: said on standard error and, with --json, as the one
// JSON result on standard output, so a program reading the results learns why.
int inputError(const QString& command, const QString& file, const QString& field, const QString& message, bool json,
               QTextStream& out, QTextStream& err, bool withHint)
{
    err << "orvconfig-cli: " << message << "\n";
    if (withHint)
        err << "Try 'orvconfig-cli --help'.\n";
    // Flushed before the JSON is written, so the message comes first when both streams go to the
    // same place.
    err.flush();
    if (json) {
        QJsonObject o{{QStringLiteral("command"), command},
                      {QStringLiteral("file"), file},
                      {QStringLiteral("status"), CliCommand::statusWord(Cli::ExitBadInput)},
                      {QStringLiteral("exit"), int(Cli::ExitBadInput)},
                      {QStringLiteral("message"), message}};
        // The field key appears only when the fault lies in a particular field; a reader of the
        // JSON has to allow for its absence.
        if (!field.isEmpty())
            o.insert(QStringLiteral("field"), field);
        out << QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented));
        out.flush();
    }
    return Cli::ExitBadInput;
}

// For mistakes in the command line itself. It returns the exit status, so a step can report and
// stop in one statement. Unlike inputError, it writes text only, whatever --json says.
int usage(QTextStream& err, const QString& message)
{
    err << "orvconfig-cli: " << message << "\n" << "Try 'orvconfig-cli --help'.\n";
    err.flush();
    return Cli::ExitBadInput;
}

// Reads the value of --only into pages, in the order named. Empty items are skipped and repeats
// dropped, so "a,,b,a" gives a and b. On failure the list may already hold the names before the
// bad one.
bool parsePages(const QString& text, QList<PageKind>* out, QString* error)
{
    out->clear();
    for (const QString& name : text.split(QLatin1Char(','))) {
        if (name.trimmed().isEmpty())
            continue;
        const PageKind p = PageRegistry::fromName(name.trimmed());
        if (!PageRegistry::isBackedUp(p)) {
            *error = QStringLiteral("--only: '%1' is not one of %2").arg(name, pageNames(PageRegistry::backedUp(), ", ", ", "));
            return false;
        }
        if (!out->contains(p))
            out->append(p);
    }
    // Reached by a value such as "," or an empty one. It is refused rather than passed on as an
    // empty list, which is also what the request holds when --only is not given.
    if (out->isEmpty()) {
        *error = QStringLiteral("--only: no page named");
        return false;
    }
    return true;
}

// Names a recorder's export file inside the --out directory: address "rec1" on port 8000 gives
// "rec1_8000.json". The port keeps two recorders behind one address apart.
QString hostFileName(const RecorderSession::Target& t)
{
    QString name = t.address + QLatin1Char('_') + QString::number(t.port) + QStringLiteral(".json");
    // A slash would otherwise name a subdirectory, and the colons of an IPv6 address are not
    // allowed in file names on every file system.
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char(':'), QLatin1Char('_'));
    return name;
}

// The order of the tests decides the form. An early failure goes to the error stream only in text
// mode; with --json it falls through to the output stream. An exported document is written as it
// stands, even with --json, so that nothing is wrapped around it.
void printResult(const CliCommand::Result& r, bool json, QTextStream& out, QTextStream& err)
{
    if (r.failedEarly && !json) {
        err << "orvconfig-cli: " << r.summary << "\n";
        err.flush();
    } else if (!r.exported.isEmpty())
        out << QString::fromUtf8(r.exported);
    else if (json)
        out << QString::fromUtf8(QJsonDocument(r.json).toJson(QJsonDocument::Indented));
    else
        for (const QString& line : r.lines)
            out << line << "\n";
    out.flush();
}

// What one run of the tool has read so far, handed from step to step.
struct Invocation {
    Invocation(QTextStream& out, QTextStream& err) : out(out), err(err) {}

    // The streams belong to the caller of CliApp::run and have to outlive this object, which only
    // refers to them.
    QTextStream& out;
    QTextStream& err;
    Options o;
    QCommandLineParser parser;
    CliCommand::Request req;
    QStringList positional;
    // These flags stay false until readCommand fills them in, so no step that tests them may run
    // before it.
    bool needsFile = false;
    bool worker = false;
    bool hosts = false;
    bool json = false;
    bool documentFromStdin = false;
    QStringList warnings;
    QVector<RecorderSession::Target> targets;
    int jobs = 0;
    int timeoutS = DefaultTimeoutS;
};

// What a step returns when the run goes on; anything else is the exit status.
constexpr int Continue = -1;

// The command line itself, and --help and --version.
int parseArguments(Invocation& in, const QStringList& args)
{
    QCommandLineParser& parser = in.parser;
    const Options& o = in.o;
    parser.setApplicationDescription(QString::fromLatin1(Description).arg(pageNames(PageRegistry::kinds(), ", ", ", ")));
    const QCommandLineOption help = parser.addHelpOption();
    parser.addOptions({o.address, o.port, o.user, o.page, o.json, o.out, o.only, o.dryRun, o.force, o.hosts, o.jobs,
                       o.timeout, o.passwordFile, o.version, o.worker});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("show, export, diff or apply"));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("diff, apply: the settings document"), QStringLiteral("[FILE]"));
    // parse() reports failure to its caller, where process() would print and exit the program by
    // itself. This way messages go to the streams handed in and the status returns through run().
    if (!parser.parse(args))
        return usage(in.err, parser.errorText());
    // Help and version are answered before the command is looked at, so both work with no command
    // on the line.
    if (parser.isSet(help)) {
        in.out << parser.helpText();
        in.out.flush();
        return Cli::ExitOk;
    }
    if (parser.isSet(o.version)) {
        in.out << "orvconfig-cli " << ORV_VERSION << "\n";
        in.out.flush();
        return Cli::ExitOk;
    }
    return Continue;
}

// The command, its FILE and the options that go with it.
int readCommand(Invocation& in)
{
    const QCommandLineParser& parser = in.parser;
    const Options& o = in.o;
    QTextStream& err = in.err;
    CliCommand::Request& req = in.req;
    in.positional = parser.positionalArguments();
    const QStringList& positional = in.positional;
    // value(0) gives an empty string when nothing was typed, which the check below tells apart
    // from an unknown command.
    req.command = positional.value(0);
    const bool needsFile = in.needsFile = req.command == QLatin1String("diff") || req.command == QLatin1String("apply");
    if (!QStringList{"show", "export", "diff", "apply"}.contains(req.command))
        return usage(err, req.command.isEmpty() ? QStringLiteral("no command given") : QStringLiteral("unknown command '%1'").arg(req.command));
    // The command itself is counted among the positional arguments, so "apply FILE" makes two and
    // "show" makes one.
    if (positional.size() != (needsFile ? 2 : 1))
        return usage(err, needsFile ? QStringLiteral("%1 takes one FILE").arg(req.command)
                                    : QStringLiteral("%1 takes no FILE").arg(req.command));
    const bool worker = in.worker = parser.isSet(o.worker);
    const bool hosts = in.hosts = parser.isSet(o.hosts);
    if (worker && hosts)
        return usage(err, QStringLiteral("--worker runs one recorder"));

    bool ok = false;
    // A value that is not a number clears ok and yields 0, so ok has to be tested as well as the
    // range. With --hosts this port serves as the default for lines that name none.
    req.target.port = parser.value(o.port).toInt(&ok);
    if (!ok || req.target.port < 0 || req.target.port > 65535)
        return usage(err, QStringLiteral("bad port '%1'").arg(parser.value(o.port)));
    req.target.address = parser.value(o.address);
    req.target.user = parser.value(o.user);
    if (parser.isSet(o.page)) {
        // The same function that later selects the pages also validates them here: an empty result
        // means the text was not accepted.
        if (req.command != QLatin1String("show") || CliCommand::shownPages(parser.value(o.page)).isEmpty())
            return usage(err, QStringLiteral("--page: expected %1 with show").arg(pageNames(PageRegistry::kinds(), ", ", " or ")));
        req.page = parser.value(o.page);
    }
    if (req.command == QLatin1String("export")) {
        if (!parser.isSet(o.out))
            return usage(err, QStringLiteral("export needs --out FILE"));
        req.outPath = parser.value(o.out);
        // Each worker writes its own file there, so a missing directory is caught once here
        // instead of failing at every recorder.
        if (hosts && !QFileInfo(req.outPath).isDir())
            return usage(err, QStringLiteral("with --hosts, --out names an existing directory"));
    }
    if (parser.isSet(o.only)) {
        QString why;
        // For a command that takes no document, parsePages is not called and why stays empty, so
        // the message is chosen by needsFile.
        if (!needsFile || !parsePages(parser.value(o.only), &req.only, &why))
            return usage(err, needsFile ? why : QStringLiteral("--only goes with diff or apply"));
    }
    if ((parser.isSet(o.dryRun) || parser.isSet(o.force)) && req.command != QLatin1String("apply"))
        return usage(err, QStringLiteral("--dry-run and --force go with apply"));
    req.dryRun = parser.isSet(o.dryRun);
    req.force = parser.isSet(o.force);
    in.json = parser.isSet(o.json);
    const bool documentFromStdin = in.documentFromStdin = needsFile && positional.at(1) == QLatin1String("-");
    if (documentFromStdin && parser.value(o.passwordFile) == QLatin1String("-"))
        return usage(err, QStringLiteral("the document and --password-file cannot both come from standard input"));
    // runHosts never causes this, since it hands its workers a path even when its own document
    // came from standard input.
    if (documentFromStdin && worker)
        return usage(err, QStringLiteral("a worker reads its password from standard input, its document from a file"));
    return Continue;
}

// A bad document is refused before any password is asked for or any connection made.
int loadDocument(Invocation& in)
{
    if (!in.needsFile)
        return Continue;
    CliCommand::Request& req = in.req;
    req.filePath = in.positional.at(1);
    QString why;
    QString field;
    // No hint about --help here: the command line was well formed and the trouble is in the
    // document.
    if (!SettingsDocument::load(req.filePath, &req.document, &why, &field))
        return inputError(req.command, req.filePath, field, why, in.json, in.out, in.err, false);
    // Said once, whatever the recorders; a worker's parent has said it already, and a worker
    // of its own (the Ansible modules) hands them on in its result.
    in.warnings = req.document.warnings(req.only);
    if (!in.worker) {
        for (const QString& warning : in.warnings)
            in.err << "orvconfig-cli: warning: " << (in.documentFromStdin ? QStringLiteral("standard input") : req.filePath)
                   << ": " << warning << "\n";
        in.err.flush();
    }
    return Continue;
}

// With --hosts: the recorders, and how many are worked on at once and for how long.
int readHosts(Invocation& in)
{
    // Set before the early return so that the field holds a usable value even without --hosts.
    in.jobs = in.o.jobsDefault;
    if (!in.hosts)
        return Continue;
    const QCommandLineParser& parser = in.parser;
    const Options& o = in.o;
    QString why;
    // The port and user checked by readCommand fill in for lines that leave them out, so this has
    // to run after that step.
    if (!HostList::load(parser.value(o.hosts), in.req.target.port, in.req.target.user, &in.targets, &why))
        return inputError(in.req.command, parser.value(o.hosts), QString(), why, in.json, in.out, in.err, true);
    bool ok = false;
    // Without --jobs the parser returns the computed default as text, which defaultJobs has
    // already kept within 1 to 64, so one conversion serves both cases.
    in.jobs = parser.value(o.jobs).toInt(&ok);
    if (!ok || in.jobs < 1 || in.jobs > MaxJobs)
        return usage(in.err, QStringLiteral("--jobs: expected 1..%1").arg(MaxJobs));
    in.timeoutS = parser.value(o.timeout).toInt(&ok);
    // The upper bound also keeps the later conversion to milliseconds within an int: 3600 s
    // becomes 3,600,000.
    if (!ok || in.timeoutS < 1 || in.timeoutS > 3600)
        return usage(in.err, QStringLiteral("--timeout: expected 1..3600 seconds"));
    return Continue;
}

// A worker takes the password from standard input and nowhere else. Any other run leaves the
// choice of source to PasswordSource, passing a prompt that names either the hosts file or the
// user and recorder. With --hosts it is obtained once and used for every recorder.
int obtainPassword(Invocation& in, QByteArray* environmentPassword)
{
    const QCommandLineParser& parser = in.parser;
    CliCommand::Request& req = in.req;
    QString why;
    const bool gotPassword =
        in.worker ? PasswordSource::readStdin(&req.password)
                  : PasswordSource::obtain(parser.value(in.o.passwordFile),
                                           in.hosts ? QStringLiteral("Password for the recorders of %1: ").arg(parser.value(in.o.hosts))
                                                    : QStringLiteral("Password for %1@%2: ").arg(req.target.user, req.target.name()),
                                           &req.password, &why, environmentPassword);
    if (gotPassword)
        return Continue;
    // readStdin gives no reason for failing, so an empty why gets the fixed text.
    in.err << "orvconfig-cli: " << (why.isEmpty() ? QStringLiteral("no password on standard input") : why) << "\n";
    in.err.flush();
    return Cli::ExitBadInput;
}

// One recorder in this process; a worker answers its parent in one JSON line.
int runOne(Invocation& in)
{
    const CliCommand::Result r = CliCommand::run(in.req);
    // Wiped as soon as the command has finished with it, before any output is written.
    wipePassword(&in.req.password);
    if (in.worker) {
        QJsonObject line = r.json;
        // A worker has just one line to answer with, so the summary and the warnings travel inside
        // the JSON object. The warnings key is left out when there are none.
        line.insert(QStringLiteral("summary"), r.summary);
        if (!in.warnings.isEmpty())
            line.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(in.warnings));
        // Compact form contains no line breaks, as a break inside a string is escaped, so the
        // newline written here marks the end of the whole answer.
        in.out << QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact)) << "\n";
        in.out.flush();
    } else {
        printResult(r, in.json, in.out, in.err);
    }
    return r.exit;
}

// Everything a worker needs, except the recorder and the password. A document read from
// standard input reaches the workers as COPY, a private copy in memory that lasts as long as
// they run and leaves nothing on disk.
int workerArguments(Invocation& in, SharedDocument& copy, QStringList* common)
{
    const CliCommand::Request& req = in.req;
    *common = QStringList{req.command};
    if (in.documentFromStdin) {
        QString why;
        // A failure here ends the run before any worker has started.
        if (!copy.hold(req.document.toJson(), &why)) {
            in.err << "orvconfig-cli: cannot keep the document for the workers: " << why << "\n";
            in.err.flush();
            return Cli::ExitFailed;
        }
        *common << copy.path();
    } else if (in.needsFile) {
        *common << QFileInfo(req.filePath).absoluteFilePath();
    }
    // --json, --jobs and --timeout are not passed on: a worker answers in JSON regardless, and the
    // other two concern only the process that runs the workers.
    if (!req.page.isEmpty())
        *common << QStringLiteral("--page") << req.page;
    // Handed on as typed, since parsePages has already accepted it and the worker will parse the
    // same text again.
    if (in.parser.isSet(in.o.only))
        *common << QStringLiteral("--only") << in.parser.value(in.o.only);
    if (req.dryRun)
        *common << QStringLiteral("--dry-run");
    if (req.force)
        *common << QStringLiteral("--force");
    return Continue;
}

// Every recorder of --hosts through worker processes; the worst status of them all.
int runHosts(Invocation& in)
{
    // Declared before the runner and in the same scope, so it is destroyed after it and the path
    // given to the workers stays good throughout the run.
    SharedDocument copy;
    QStringList common;
    const int status = workerArguments(in, copy, &common);
    if (status != Continue)
        return status;
    const QString outDir = in.req.outPath;
    // Captures copies rather than references, so the function stays valid however long the runner
    // keeps it. Each call adds one recorder's address, port and user to the shared arguments.
    auto argsFor = [common, outDir](const RecorderSession::Target& t) {
        QStringList a = common;
        a << QStringLiteral("--worker") << QStringLiteral("--address") << t.address << QStringLiteral("--port")
          << QString::number(t.port) << QStringLiteral("--user") << t.user;
        // Only export fills in outPath, so the other commands get no --out, and each exporting
        // worker gets a file of its own in the directory.
        if (!outDir.isEmpty())
            a << QStringLiteral("--out") << QDir(outDir).filePath(hostFileName(t));
        return a;
    };
    // The runner keeps the one buffer and wipes it when it ends.
    HostRunner runner(QCoreApplication::applicationFilePath(), argsFor, in.req.password, in.jobs, in.timeoutS * 1000);
    // Has to follow the construction above, which still reads the password from the request.
    wipePassword(&in.req.password);
    int worst = Cli::ExitOk;
    runner.run(in.targets, [&](const HostRunner::Outcome& outcome) {
        // Taking the maximum works because the exit statuses are ranked by number: recorders that
        // end with 0, 1 and 6 make the whole run end with 6.
        worst = qMax(worst, outcome.exit);
        in.out << (in.json ? QString::fromUtf8(QJsonDocument(outcome.json).toJson(QJsonDocument::Compact)) : outcome.summary)
               << "\n";
        // Flushed for each recorder, so a program reading the output need not wait for the whole
        // list.
        in.out.flush();
    });
    return worst;
}

} // namespace

// Runs the steps in an order that matters: the document needs the positional arguments, the hosts
// file needs the default port and user, and the password comes last so that nobody is asked for
// one when the input is going to be refused.
int CliApp::run(const QStringList& args, QTextStream& out, QTextStream& err, QByteArray* environmentPassword)
{
    Invocation in(out, err);
    int status = parseArguments(in, args);
    if (status == Continue)
        status = readCommand(in);
    if (status == Continue)
        status = loadDocument(in);
    if (status == Continue)
        status = readHosts(in);
    if (status == Continue)
        status = obtainPassword(in, environmentPassword);
    // Covers success as well as failure: --help and --version end here with ExitOk.
    if (status != Continue)
        return status;
    return in.hosts ? runHosts(in) : runOne(in);
}
