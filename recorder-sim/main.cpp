// orv-recorder-sim: serves a simulated recorder on a loopback port for the console, the demo
// host and manual tests.
#include "output/StandardOutput.h"
#include "recorder-sim/FleetProfile.h"
#include "recorder-sim/PendingBudget.h"
#include "recorder-sim/ProfileReader.h"
#include "recorder-sim/RecorderSim.h"
#include "recorder-sim/SimFaults.h"
#include "recorder-sim/SimFleet.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Carries a stop request out of signal context: onSignal writes to end 1, and the QSocketNotifier
// in main watches end 0 and quits the application. Both ends are -1 until installSignalHandlers
// has made the pipe.
int g_signalPipe[2] = {-1, -1};

// Runs in signal context, where only async-signal-safe calls are allowed. write() is one of them;
// quitting the Qt application from here would not be, hence the detour through the pipe.
void onSignal(int)
{
    // The value does not matter: nobody reads the byte, and the read end becoming readable is the
    // whole message.
    const char byte = 1;
    (void)!::write(g_signalPipe[1], &byte, 1);
}

// Called by main after the options are accepted and before anything is served. A --make-account
// run has ended by then, so its password prompt keeps the default signal actions.
bool installSignalHandlers()
{
    // The pipe comes before the handlers, so onSignal cannot run with the descriptor still -1.
    // O_NONBLOCK keeps the handler from hanging on a full pipe; O_CLOEXEC keeps both ends out of
    // programs this process might execute.
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction sa;
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    return ::sigaction(SIGINT, &sa, nullptr) == 0 && ::sigaction(SIGTERM, &sa, nullptr) == 0;
}

// Reads one line from the terminal with echo off; from a pipe, just one line.
bool readPassword(const char* prompt, std::string* out)
{
    // Decided once and used again for the restore below. Input from a pipe gets neither a prompt
    // nor a change of terminal settings.
    const bool tty = ::isatty(STDIN_FILENO);
    termios saved;
    if (tty) {
        // The prompt goes to stderr because stdout carries the account entry, which the user may
        // redirect into a file.
        std::fputs(prompt, stderr);
        std::fflush(stderr);
        if (::tcgetattr(STDIN_FILENO, &saved) != 0)
            return false;
        termios quiet = saved;
        // Only ECHO is cleared. Line editing stays with the terminal, so backspace works and
        // getline still receives a whole line. TCSAFLUSH also discards what was typed before the
        // echo went off.
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    // Room up front, so that growing does not leave the first characters in freed memory.
    out->reserve(1024);
    // Fails only when the input ends before a single character. An empty line succeeds with an
    // empty text, and a last line without a newline counts as well. The result is kept, not
    // returned at once, so that the echo is restored first.
    const bool ok = bool(std::getline(std::cin, *out));
    if (tty) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The Enter that ended the password was not echoed, so the cursor is still on the prompt's
        // line.
        std::fputs("\n", stderr);
    }
    // A line piped in with CRLF ends arrives as "abc\r"; the carriage return must not become part
    // of the password.
    if (!out->empty() && out->back() == '\r')
        out->pop_back();
    return ok;
}

// A password read from the terminal, wiped (with stores the optimiser keeps) on every way out.
struct TypedPassword {
    std::string text;
    ~TypedPassword()
    {
        // For an empty string text[0] is the terminator, so taking its address is valid and the
        // loop does nothing.
        volatile char* p = &text[0];
        for (size_t i = 0; i < text.size(); ++i)
            p[i] = 0;
    }
};

// Prints the entry as JSON on stdout and everything else on stderr, so stdout can be redirected as
// it is. Returns the exit status: 0, or 1 when no password came or the repeat differs.
int makeAccount(const QString& user, sim::AccountRole role)
{
    // Must outlive the makeAccountEntry call below: QByteArray::fromRawData points into this
    // buffer and makes no copy.
    TypedPassword password;
    if (!readPassword("Password: ", &password.text)) {
        std::fputs("no password given\n", stderr);
        return 1;
    }
    // Only typed input is asked for twice, since without echo a slip goes unnoticed. Piped input
    // supplies one line and is taken as given.
    if (::isatty(STDIN_FILENO)) {
        TypedPassword again;
        if (!readPassword("Repeat password: ", &again.text) || again.text != password.text) {
            std::fputs("the passwords differ\n", stderr);
            return 1;
        }
    }
    // Raw data: the key is derived from the one buffer.
    const QJsonObject entry = sim::DeviceModel::makeAccountEntry(
        user, QByteArray::fromRawData(password.text.data(), int(password.text.size())), role);
    std::fputs(QJsonDocument(entry).toJson(QJsonDocument::Indented).constData(), stdout);
    return 0;
}

// "HOST:PORT" or "[V6]:PORT"; "localhost" is the IPv4 loopback.
bool parseListen(const QString& text, QHostAddress* address, quint16* port)
{
    // The last colon separates the port, so the colons of an IPv6 address stay in the host:
    // "[::1]:8000" gives "[::1]" and 8000, and the brackets come off below.
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    // Covers both a missing colon (-1) and an empty host such as ":8000" (0).
    if (colon <= 0)
        return false;
    QString host = text.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    // toUInt refuses an empty port, a sign such as "-1" and trailing letters. The range check must
    // come before the cast to quint16, which would turn 65536 into 0. Port 0 itself passes and
    // lets the system choose.
    const uint value = text.mid(colon + 1).toUInt(&ok);
    if (!ok || value > 65535)
        return false;
    // QHostAddress parses numeric addresses and looks up no names, so "localhost" is replaced
    // here, and another host name fails in setAddress.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        host = QStringLiteral("127.0.0.1");
    if (!address->setAddress(host))
        return false;
    *port = quint16(value);
    return true;
}

constexpr int MaxRecorders = 10000;

// Raises the open-file limit as far as the system lets this process; false, with the
// reason, when even that cannot hold count listening sockets.
bool makeRoomForSockets(int count, QString* why)
{
    rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        *why = QStringLiteral("cannot read the open-file limit");
        return false;
    }
    // A process may raise its soft limit up to the hard one without privileges. The limit is read
    // again afterwards, so the check below works with what is really in force even if the raise
    // was refused.
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        ::getrlimit(RLIMIT_NOFILE, &limit);
    }
    // The bare minimum: one listening socket per recorder plus the process's own base. Client
    // connections come on top.
    const rlim_t needed = rlim_t(count) + rlim_t(sim::PendingBudget::BaseDescriptors);
    // RLIM_INFINITY is a marker for no limit, not a count, so it is kept out of the comparison.
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < needed) {
        *why = QStringLiteral("%1 recorders need at least %2 open files, and this process may open only %3; "
                              "raise the hard limit (ulimit -Hn) or serve fewer recorders")
                   .arg(count).arg(qulonglong(needed)).arg(qulonglong(limit.rlim_cur));
        return false;
    }
    return true;
}

// Loads recorder i of the fleet: the profile made into its own device, its own state file.
bool loadFleetDevice(sim::DeviceModel& model, const QString& profilePath, const QJsonObject& profile, int index,
                     int count, const QString& stateDir, QString* error)
{
    if (!stateDir.isEmpty()) {
        // At least four digits, more when the count needs them, so that names sort in recorder
        // order: 12 recorders give recorder-0001.json to recorder-0012.json. A fleet of 10000 uses
        // five digits, so its files are named differently from those of a smaller fleet.
        const int width = qMax(4, int(QString::number(count).size()));
        const QString file = QDir(stateDir).filePath(
            QStringLiteral("recorder-%1.json").arg(QString::number(index + 1).rightJustified(width, QLatin1Char('0'))));
        if (!model.setStateFile(file, error))
            return false;
    }
    // State messages name their file, the model's own do not.
    QString why;
    // The per-recorder device is built as a JSON object and written back to text, because
    // loadProfileData takes the bytes of a profile.
    if (!model.loadProfileData(QJsonDocument(sim::FleetProfile::device(profile, index, count)).toJson(), &why)) {
        *error = profilePath + QStringLiteral(": ") + why;
        return false;
    }
    return true;
}

// main fills this by position in a braced list, so reordering the members means reordering that
// list too.
struct FleetOptions {
    int count;
    QString profile;
    QString stateDir; // empty: in memory only
    QHostAddress address;
    // The first recorder's port; the others follow above it.
    quint16 port;
    QString listen;   // as given, for messages
    sim::SimFaults faults;
};

// Serves the fleet until a signal stops the application; the exit status.
int serveFleet(QCoreApplication& app, const FleetOptions& o)
{
    QTextStream err(stderr);
    QString error;
    // Checked before the profile is read or a socket opened, so that too large a fleet fails with
    // a clear reason and not halfway through starting.
    if (!makeRoomForSockets(o.count, &error)) {
        err << "orv-recorder-sim: " << error << "\n";
        return 1;
    }
    QByteArray data;
    // Read once; each recorder's device is then derived from this same object in the loop.
    if (!sim::DeviceModel::readProfile(o.profile, &data, &error)) {
        err << "orv-recorder-sim: " << error << "\n";
        return 1;
    }
    const QJsonObject profile = QJsonDocument::fromJson(data).object();
    sim::SimFleet fleet;
    for (int i = 0; i < o.count; ++i) {
        sim::DeviceModel& model = fleet.add();
        if (profile.isEmpty()) {
            // Not a JSON object: the model says why.
            model.loadProfileData(data, &error);
            err << "orv-recorder-sim: " << o.profile << ": " << error << "\n";
            return 1;
        }
        // The first recorder that fails to load ends the program, and nothing is listening yet at
        // that point.
        if (!loadFleetDevice(model, o.profile, profile, i, o.count, o.stateDir, &error)) {
            err << "orv-recorder-sim: " << error << "\n";
            return 1;
        }
    }
    fleet.setFaults(o.faults);
    if (!fleet.start(o.address, o.port, &error)) {
        err << "orv-recorder-sim: cannot listen on " << o.listen << ": " << error << "\n";
        return 1;
    }
    QTextStream out(stdout);
    // Prints the range of ports in use: first port 8000 with 4 recorders gives 8000-8003.
    out << "orv-recorder-sim listening on " << o.address.toString() << ":" << fleet.firstPort() << "-"
        << fleet.firstPort() + o.count - 1 << ", " << o.count << " recorders\n";
    if (!StandardOutput::flush(out)) {
        fleet.stop();
        return 1; // said as the program exits
    }
    err << "orv-recorder-sim: at most " << fleet.budget()->total()
        << " connections not logged in yet, over all recorders (half of the open files left)\n";
    // QTextStream holds its text back until flushed or destroyed; without this the line would
    // appear only when the fleet stops.
    err.flush();
    // Returns once a signal has made the notifier in main call quit.
    const int rc = app.exec();
    fleet.stop();
    err << "orv-recorder-sim: stopped\n";
    return rc;
}

// What a step returns when the program goes on; anything else is the exit status.
constexpr int Continue = -1;

// The option objects serve both to register the options and to look them up, so each name is
// spelled once here. For an option with a default, value() returns that default when it is absent,
// while isSet() stays false.
struct Options {
    const QCommandLineOption profile{QStringLiteral("profile"), QStringLiteral("Device profile (JSON); the built-in ones are :/profiles/local8.json, :/profiles/hybrid.json and :/profiles/channel-mode.json."), QStringLiteral("FILE")};
    const QCommandLineOption listen{QStringLiteral("listen"), QStringLiteral("Address and port to serve on (default 127.0.0.1:8000; port 0 picks one)."),
                                    QStringLiteral("HOST:PORT"), QStringLiteral("127.0.0.1:8000")};
    const QCommandLineOption remote{QStringLiteral("allow-remote"), QStringLiteral("Allow a non-loopback listen address.")};
    const QCommandLineOption state{QStringLiteral("state"),
                                   QStringLiteral("Keep the device state in FILE across runs; with --recorders above 1, "
                                                  "FILE is a directory that keeps one file per recorder."),
                                   QStringLiteral("FILE")};
    const QCommandLineOption recorders{QStringLiteral("recorders"),
                                       QStringLiteral("Serve N recorders, each its own device (serial number and addresses "
                                                      "numbered), on the listen port and the N-1 ports above it (default 1)."),
                                       QStringLiteral("N"), QStringLiteral("1")};
    const QCommandLineOption delay{QStringLiteral("delay"), QStringLiteral("Delay every answer by MS milliseconds."), QStringLiteral("MS")};
    const QCommandLineOption fail{QStringLiteral("fail-command"),
                                  QStringLiteral("Refuse a command, e.g. GetDeviceConfig:2, ControlDevice:2, SetNetEncodeConfig (repeatable)."),
                                  QStringLiteral("ID")};
    const QCommandLineOption drop{QStringLiteral("drop-after"), QStringLiteral("Close each connection after N answered requests."), QStringLiteral("N")};
    const QCommandLineOption refuse{QStringLiteral("refuse-login"), QStringLiteral("Refuse every login with this code: 1, 2, 4, 5, 6 or 7."), QStringLiteral("CODE")};
    const QCommandLineOption account{QStringLiteral("make-account"),
                                     QStringLiteral("Ask for a password and print the profile entry of account USER."), QStringLiteral("USER")};
    const QCommandLineOption role{QStringLiteral("role"),
                                  QStringLiteral("With --make-account: administrator, operator (settings, no disk commands) or viewer (reads only; the default)."),
                                  QStringLiteral("ROLE"), QStringLiteral("viewer")};
    const QCommandLineOption admin{QStringLiteral("admin"), QStringLiteral("With --make-account: the same as --role administrator.")};
};

// The command line, --help and --version, and --make-account, which serves nothing.
int parseArguments(QCoreApplication& app, QCommandLineParser& parser, const Options& o, QTextStream& err)
{
    parser.setApplicationDescription(QStringLiteral("Simulated video recorder for the configuration console."));
    parser.addHelpOption();
    parser.addVersionOption();
    // parse() below only reports errors and acts on no option, so help and version are handled by
    // hand after it.
    parser.addOptions({o.profile, o.listen, o.remote, o.state, o.recorders, o.delay, o.fail, o.drop, o.refuse, o.account, o.role, o.admin});
    // Bad options end with status 2, as for every other refused value; QCommandLineParser's own
    // handling would end with 1.
    if (!parser.parse(QCoreApplication::arguments())) {
        err << "orv-recorder-sim: " << parser.errorText() << "\n";
        return 2;
    }
    if (parser.isSet(QStringLiteral("help-all")))
        parser.process(app); // shows Qt's own options too, and exits
    // showHelp and showVersion end the process and do not return. They come before the check for
    // --profile, so both work on their own.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    if (parser.isSet(o.account)) {
        sim::AccountRole role = sim::AccountRole::Administrator;
        // With --admin the role name is not looked at, so --admin wins over any --role beside it.
        // With neither option the default "viewer" is parsed and replaces the initial
        // Administrator.
        if (!parser.isSet(o.admin) && !sim::ProfileReader::roleFromName(parser.value(o.role), &role)) {
            err << "orv-recorder-sim: --role wants administrator, operator or viewer\n";
            return 2;
        }
        // Success here is 0 and must still end the program, which is why Continue is -1 and not 0.
        return makeAccount(parser.value(o.account), role);
    }
    return Continue;
}

// The profile and where to listen.
int readListen(const QCommandLineParser& parser, const Options& o, QTextStream& err, QHostAddress* address, quint16* port)
{
    if (!parser.isSet(o.profile)) {
        err << "orv-recorder-sim: --profile FILE is required\n";
        return 2;
    }
    if (!parseListen(parser.value(o.listen), address, port)) {
        err << "orv-recorder-sim: --listen wants HOST:PORT, e.g. 127.0.0.1:8000\n";
        return 2;
    }
    if (!address->isLoopback() && !parser.isSet(o.remote)) {
        err << "orv-recorder-sim: refusing to listen on " << address->toString()
            << ", a non-loopback address (a test tool); add --allow-remote to do it anyway\n";
        return 2;
    }
    return Continue;
}

// Writes only the fields whose option was given; the others keep the defaults of SimFaults.
// Returns Continue, or 2 at the first bad value.
int readFaults(const QCommandLineParser& parser, const Options& o, QTextStream& err, sim::SimFaults* faults)
{
    bool ok = true;
    if (parser.isSet(o.delay)) {
        // toInt gives 0 and clears ok on text like "abc", so ok tells a bad value from a genuine
        // 0, which is accepted.
        faults->delayMs = parser.value(o.delay).toInt(&ok);
        if (!ok || faults->delayMs < 0) {
            err << "orv-recorder-sim: --delay wants milliseconds\n";
            return 2;
        }
    }
    for (const QString& id : parser.values(o.fail)) {
        if (!sim::SimFaults::isValidCommandId(id)) {
            err << "orv-recorder-sim: unknown command " << id << " for --fail-command\n";
            return 2;
        }
        faults->failCommands << id;
    }
    if (parser.isSet(o.drop)) {
        faults->dropAfter = parser.value(o.drop).toInt(&ok);
        if (!ok || faults->dropAfter < 0) {
            err << "orv-recorder-sim: --drop-after wants a count\n";
            return 2;
        }
    }
    if (parser.isSet(o.refuse)) {
        faults->refuseLogin = parser.value(o.refuse).toInt(&ok);
        // The accepted codes run from 1 to 7 without 3, matching the help text of the option.
        if (!ok || faults->refuseLogin < 1 || faults->refuseLogin > 7 || faults->refuseLogin == 3) {
            err << "orv-recorder-sim: --refuse-login wants a login code 1, 2, 4, 5, 6 or 7\n";
            return 2;
        }
    }
    return Continue;
}

// How many recorders, on ports that exist, with a state directory when there are several.
int readRecorders(const QCommandLineParser& parser, const Options& o, QTextStream& err, quint16 port, int* recorders)
{
    bool ok = false;
    *recorders = parser.value(o.recorders).toInt(&ok);
    // Must come before the port check: with the count bounded by MaxRecorders, the sum there stays
    // far within int.
    if (!ok || *recorders < 1 || *recorders > MaxRecorders) {
        err << "orv-recorder-sim: --recorders wants a count from 1 to " << MaxRecorders << "\n";
        return 2;
    }
    // The last port is port + count - 1: from 60000, 5536 recorders end exactly at 65535 and pass,
    // while 5537 are refused. With port 0 there is no base to compute from yet.
    if (port != 0 && int(port) + *recorders - 1 > 65535) {
        err << "orv-recorder-sim: " << *recorders << " recorders from port " << port << " would need ports up to "
            << int(port) + *recorders - 1 << ", past 65535\n";
        return 2;
    }
    // The directory must already exist; it is not created here. A single recorder takes --state as
    // a plain file, so the check does not apply to it.
    if (*recorders > 1 && parser.isSet(o.state) && !QFileInfo(parser.value(o.state)).isDir()) {
        err << "orv-recorder-sim: with --recorders above 1, --state names a directory for one state file per "
               "recorder; " << parser.value(o.state) << " is not a directory\n";
        return 2;
    }
    return Continue;
}

// Serves one recorder until a signal stops the application; the exit status.
int serveOne(QCoreApplication& app, const QCommandLineParser& parser, const Options& o, QTextStream& err,
             const QHostAddress& address, quint16 port, const sim::SimFaults& faults)
{
    sim::RecorderSim recorder;
    QString error;
    // Both messages already name their file.
    if (!recorder.model().loadProfile(parser.value(o.profile), &error)) {
        err << "orv-recorder-sim: " << error << "\n";
        return 1;
    }
    if (parser.isSet(o.state) && !recorder.model().setStateFile(parser.value(o.state), &error)) {
        err << "orv-recorder-sim: " << error << "\n";
        return 1;
    }
    // Set before start, so that no client is served without them.
    recorder.setFaults(faults);

    if (!recorder.start(address, port, &error)) {
        err << "orv-recorder-sim: cannot listen on " << parser.value(o.listen) << ": " << error << "\n";
        return 1;
    }
    QTextStream out(stdout);
    // Asks the recorder for its port, since with --listen port 0 the requested number is not the
    // one in use.
    out << "orv-recorder-sim listening on " << address.toString() << ":" << recorder.port() << "\n";
    // That line is how a caller learns the port: a recorder nobody can find is not started.
    if (!StandardOutput::flush(out)) {
        recorder.stop();
        return 1; // said as the program exits
    }

    const int rc = app.exec();
    // The recorder is stopped before the final message, so "stopped" is said only once it has
    // been.
    recorder.stop();
    err << "orv-recorder-sim: stopped\n";
    return rc;
}

}

int main(int argc, char** argv)
{
    StandardOutput::checkAtExit("orv-recorder-sim", 1);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orv-recorder-sim"));
    // ORV_VERSION must be a string literal supplied by the build, as QStringLiteral takes nothing
    // else.
    QCoreApplication::setApplicationVersion(QStringLiteral(ORV_VERSION));

    QCommandLineParser parser;
    const Options o;
    QTextStream err(stderr);
    QHostAddress address;
    quint16 port = 0;
    sim::SimFaults faults;
    int recorders = 1;
    // The steps run in order until one returns something other than Continue, which becomes the
    // exit status. readRecorders relies on the port that readListen has filled in.
    int status = parseArguments(app, parser, o, err);
    if (status == Continue)
        status = readListen(parser, o, err, &address, &port);
    if (status == Continue)
        status = readFaults(parser, o, err, &faults);
    if (status == Continue)
        status = readRecorders(parser, o, err, port, &recorders);
    if (status != Continue)
        return status;
    if (!installSignalHandlers()) {
        err << "orv-recorder-sim: cannot install signal handlers\n";
        return 1;
    }
    // Needs the application object to exist and must live until exec() returns. A signal that
    // arrives while profiles are still loading is not lost: its byte waits in the pipe, and the
    // notifier fires once the event loop runs.
    QSocketNotifier stopper(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopper, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    // The count picks the path: a fleet derives a numbered device per recorder from the profile,
    // while a single recorder loads the profile as it is.
    if (recorders > 1)
        return serveFleet(app, FleetOptions{recorders, parser.value(o.profile), parser.value(o.state), address, port,
                                            parser.value(o.listen), faults});
    return serveOne(app, parser, o, err, address, port, faults);
}
