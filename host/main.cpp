// orvconfig-host: loads the configuration library the way a host application does, and
// with --demo starts an embedded simulated recorder to talk to.
#include "console/OrvConfig.h"
#include "host/ConsoleScreenshot.h"
#include "host/HostLanguage.h"
#include "kvnetsdk/proto/Auth.h"
#include "output/StandardOutput.h"
#include "recorder-sim/RecorderSim.h"
#include "recorder-sim/SimFaults.h"
#include "secrets/PasswordPrompt.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLoggingCategory>
#include <QFont>
#include <QHostAddress>
#include <QLocale>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {
const char* const DefaultProfile = ":/profiles/local8.json";

// Help and version need no display, so they are answered before the GUI application exists.
bool onlyAsksForHelp(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        for (const char* flag : {"-h", "--help", "--help-all", "-v", "--version"})
            if (qstrcmp(argv[i], flag) == 0)
                return true;
    return false;
}

// The options QApplication takes out of the command line itself.
bool onlyQtOptionsUnknown(const QStringList& unknown)
{
    static const QStringList qtOptions = {
        "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
        "qwindowtitle", "reverse", "session", "style", "stylesheet", "widgetcount", "display", "geometry",
        "title", "name", "visual", "ncols", "cmap", "nograb", "dograb", "sync", "fontengine", "dialogs",
        "qmljsdebugger"};
    if (unknown.isEmpty())
        return false; // a missing value
    for (const QString& name : unknown)
        if (!qtOptions.contains(name.section(QLatin1Char('='), 0, 0)))
            return false;
    return true;
}

}

int main(int argc, char** argv)
{
    StandardOutput::checkAtExit("orvconfig-host", 1);
    QByteArray password;
    const bool passwordFromEnvironment = takePasswordFromEnvironment(&password);
    QCommandLineParser parser;
    parser.setApplicationDescription("Opens the Remote Config console for one recorder.");
    const QCommandLineOption helpOpt = parser.addHelpOption();
    const QCommandLineOption versionOpt = parser.addVersionOption();
    QCommandLineOption addressOpt("address", "Recorder address.", "ADDRESS", "127.0.0.1");
    QCommandLineOption portOpt("port", "Recorder service port (1 selects the password-only login).", "PORT", "8000");
    QCommandLineOption userOpt("user", "User name.", "USER", "admin");
    QCommandLineOption demoOpt("demo", "Start an embedded simulated recorder and log in to it.");
    QCommandLineOption profileOpt("profile", "Device profile of the embedded recorder (with --demo).", "FILE", DefaultProfile);
    QCommandLineOption langOpt("lang", "Console language, e.g. de or zh_CN (default: the system's).", "LANG");
    QCommandLineOption shotOpt("screenshot", "Grab the console to a PNG (- for standard output) once its page has loaded, then close it.", "FILE");
    QCommandLineOption selectOpt("select", "Before the screenshot, choose the tree item with this text.", "TEXT");
    QCommandLineOption channelOpt("channel", "Before the screenshot, show this channel (1 = the first) of the page.", "N");
    QCommandLineOption editDayOpt("edit-day",
                                  "With --screenshot on the record plan page, open the period editor for day N "
                                  "(0 Sunday .. 6 Saturday) and grab the editor.",
                                  "N");
    QCommandLineOption delayOpt("answer-delay",
                                "With --demo, the embedded recorder answers every request this many milliseconds "
                                "late, as a slow network would (the busy lines stay long enough to be read).",
                                "MS");
    QCommandLineOption verboseOpt("verbose", "Print the console's debug lines (QT_LOGGING_RULES chooses them too).");
    parser.addOptions({addressOpt, portOpt, userOpt, demoOpt, profileOpt, langOpt, shotOpt, selectOpt, channelOpt,
                       editDayOpt, delayOpt, verboseOpt});
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    int editDay = -1;
    int answerDelay = 0;
    int port = 0;
    int channel = 0;
    // An option that needs another, with a value in lo..hi; false (and said why) otherwise.
    auto boundedOption = [&](const QCommandLineOption& option, const QCommandLineOption& needs, int lo, int hi,
                             int* out, const char* complaint) {
        if (!parser.isSet(option))
            return true;
        bool ok = false;
        *out = parser.value(option).toInt(&ok);
        if (ok && *out >= lo && *out <= hi && parser.isSet(needs))
            return true;
        std::fprintf(stderr, "orvconfig-host: %s\n", complaint);
        return false;
    };
    auto badValues = [&]() {
        if (!boundedOption(delayOpt, demoOpt, 0, 60000, &answerDelay,
                           "--answer-delay takes 0..60000 milliseconds and needs --demo")
            || !boundedOption(editDayOpt, shotOpt, 0, 6, &editDay, "--edit-day takes a day 0..6 and needs --screenshot"))
            return true;
        bool okPort = false;
        port = parser.value(portOpt).toInt(&okPort);
        if (!okPort || port < 0 || port > 65535) {
            std::fprintf(stderr, "orvconfig-host: bad port %s\n", qPrintable(parser.value(portOpt)));
            return true;
        }
        if (parser.isSet(channelOpt)) {
            bool okChannel = false;
            channel = parser.value(channelOpt).toInt(&okChannel);
            if (!okChannel || channel < 1) {
                std::fprintf(stderr, "orvconfig-host: bad channel %s\n", qPrintable(parser.value(channelOpt)));
                return true;
            }
        }
        return false;
    };
    // Values are checked before the GUI application exists, so a bad one ends with status 2
    // even where no display can be opened. Qt's own options (-platform ...) are known only
    // once the application has taken them out; until then the command line may not parse.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions); // -platform as Qt spells it
    const bool parsedEarly = parser.parse(arguments);
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    if (parsedEarly && badValues())
        return 2;
    if (!parsedEarly && !onlyQtOptionsUnknown(parser.unknownOptionNames())) {
        std::fprintf(stderr, "orvconfig-host: %s\n", qPrintable(parser.errorText()));
        return 2;
    }

    // On a desktop scaled to 200 % Qt 5 scales the window only when asked; otherwise the text
    // grows and the console's fixed sizes cut it. The style sheets' images are icons, which
    // take their twice-as-dense twins only with high-DPI pixmaps on.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    std::unique_ptr<QCoreApplication> application;
    if (onlyAsksForHelp(argc, argv))
        application = std::make_unique<QCoreApplication>(argc, argv);
    else
        application = std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName("orvconfig-host");
    QCoreApplication::setApplicationVersion(ORV_VERSION);
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "orvconfig-host: %s\n", qPrintable(parser.errorText()));
        return 2;
    }
    if (!parsedEarly && badValues())
        return 2;
    // The library's trace lines are for whoever asks for them, not for every run.
    if (!parser.isSet(verboseOpt) && qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        QLoggingCategory::setFilterRules(QStringLiteral("orvconfig.*.debug=false"));
    if (parser.isSet("help-all"))
        parser.process(*application); // shows Qt's own options too, and exits
    if (parser.isSet(helpOpt))
        parser.showHelp(0);
    if (parser.isSet(versionOpt))
        parser.showVersion();
    if (!qobject_cast<QApplication*>(application.get())) {
        std::fprintf(stderr, "orvconfig-host: -h, --help, -v and --version cannot be the value of another option\n");
        return 2;
    }

    // A desktop host's usual text size; the console's layout is drawn for it.
    QFont font = QApplication::font();
    font.setPointSize(9);
    QApplication::setFont(font);
    // --lang and its English fallback decide alone, so the library installs no translator of its own.
    OrvConfig::KeepHostTranslators();
    const QString languageNote = HostLanguage::install(parser.value(langOpt));
    if (!languageNote.isEmpty())
        std::fprintf(stderr, "orvconfig-host: %s\n", qPrintable(languageNote));
    const QString glyphNote =
        HostLanguage::glyphNote(parser.isSet(langOpt) ? parser.value(langOpt) : QLocale::system().name());
    if (!glyphNote.isEmpty())
        std::fprintf(stderr, "orvconfig-host: %s\n", qPrintable(glyphNote));

    QByteArray address = parser.value(addressOpt).toLocal8Bit();
    QByteArray user = parser.value(userOpt).toLocal8Bit();

    std::unique_ptr<sim::RecorderSim> recorder;
    if (parser.isSet(demoOpt)) {
        recorder = std::make_unique<sim::RecorderSim>();
        QString error;
        if (!recorder->model().loadProfile(parser.value(profileOpt), &error)) {
            std::fprintf(stderr, "orvconfig-host: %s\n", qPrintable(error));
            return 2;
        }
        // A one-time account: nothing about it outlives this process.
        user = "demo-" + KvAuth::randomBytes(3).toHex();
        wipePassword(&password);
        password = KvAuth::randomBytes(12).toBase64();
        recorder->model().addAccount(QString::fromLatin1(user), password, sim::AccountRole::Administrator);
        if (!recorder->start(QHostAddress::LocalHost, 0, &error)) {
            std::fprintf(stderr, "orvconfig-host: cannot start the demo recorder: %s\n", qPrintable(error));
            return 2;
        }
        address = "127.0.0.1";
        port = recorder->port();
        if (answerDelay > 0) {
            sim::SimFaults slow;
            slow.delayMs = answerDelay;
            recorder->setFaults(slow);
        }
    } else if (passwordFromEnvironment) {
        // Taken at start.
    } else if (!readPasswordFromTerminal(QString("Password for %1@%2: ").arg(QString::fromLocal8Bit(user),
                                                                             QString::fromLocal8Bit(address)),
                                         &password)) {
        std::fprintf(stderr, "orvconfig-host: set ORV_PASSWORD or run from a terminal to type the password\n");
        return 2;
    }

    // "-" keeps the picture for standard output, written once the console has closed.
    const bool shotToOutput = parser.value(shotOpt) == QLatin1String("-");
    const QString shotFile = shotToOutput ? QString() : parser.value(shotOpt);
    std::unique_ptr<ConsoleScreenshot> shot;
    if (parser.isSet(shotOpt)) {
        shot = std::make_unique<ConsoleScreenshot>(shotFile, parser.value(selectOpt),
                                                   recorder != nullptr, editDay);
        shot->setChannel(channel);
    }

    bool result = false;
    {
        OrvConfig config;
        // The console copies the password before it runs its loop, and keeps that copy for
        // logging in again; the host's copy goes as soon as the loop starts.
        QTimer::singleShot(0, [&password] { wipePassword(&password); });
        result = config.Init(address.data(), port, user.data(), password.data(), nullptr);
    }
    wipePassword(&password);
    if (recorder)
        recorder->stop();
    if (shot && shot->itemMissing())
        return 2;
    if (shot && !shot->succeeded())
        return 1;
    if (shot && shotToOutput && !StandardOutput::write(shot->png()))
        return 1; // said as the program exits
    return result ? 0 : 1;
}
