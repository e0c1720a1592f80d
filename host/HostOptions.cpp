/*
 * Reads the command line in two passes over one parser, because Qt's own options disappear from it
 * only when the application object is made. parseEarly runs first and rejects what it can already
 * judge; parseLate parses the application's remaining arguments and answers help and version.
 * m_parsedEarly tells the second pass whether the values were checked, so badValues runs once.
 * Checked numbers are kept in members, while the other getters read the parser and so reflect its
 * latest pass.
 */
#include "host/HostOptions.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QStringList>
#include <cstdio>

namespace {

// The ":/" prefix names a Qt resource built into the program, so the default needs no file on
// disk.
const char* const DefaultProfile = ":/profiles/local8.json";

// The options QApplication takes out of the command line itself.
bool onlyQtOptionsUnknown(const QStringList& unknown)
{
    // Names stand without dashes, as the parser reports them. Anything from "=" on is cut off
    // before the lookup, so "platform=x" counts as "platform".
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

// m_parser is declared before the options and so is built first, which addHelpOption and
// addVersionOption need here.
HostOptions::HostOptions()
    : m_help(m_parser.addHelpOption()),
      m_version(m_parser.addVersionOption()),
      m_address("address", "Recorder address.", "ADDRESS", "127.0.0.1"),
      m_portOption("port", "Recorder service port (1 selects the password-only login).", "PORT", "8000"),
      m_user("user", "User name.", "USER", "admin"),
      m_demo("demo", "Start an embedded simulated recorder and log in to it."),
      m_profile("profile", "Device profile of the embedded recorder (with --demo).", "FILE", DefaultProfile),
      m_language("lang", "Console language, e.g. de or zh_CN (default: the system's).", "LANG"),
      m_shot("screenshot", "Grab the console to a PNG (- for standard output) once its page has loaded, then close it.",
             "FILE"),
      m_select("select", "Before the screenshot, choose the tree item with this text.", "TEXT"),
      m_channelOption("channel", "Before the screenshot, show this channel (1 = the first) of the page.", "N"),
      m_editDayOption("edit-day",
                      "With --screenshot on the record plan page, open the period editor for day N "
                      "(0 Sunday .. 6 Saturday) and grab the editor.",
                      "N"),
      m_answerDelayOption("answer-delay",
                          "With --demo, the embedded recorder answers every request this many milliseconds "
                          "late, as a slow network would (the busy lines stay long enough to be read).",
                          "MS"),
      m_verbose("verbose", "Print the console's debug lines (QT_LOGGING_RULES chooses them too).")
{
    m_parser.setApplicationDescription("Opens the Remote Config console for one recorder.");
    m_parser.addOptions({m_address, m_portOption, m_user, m_demo, m_profile, m_language, m_shot, m_select,
                         m_channelOption, m_editDayOption, m_answerDelayOption, m_verbose});
}

bool HostOptions::onlyAsksForHelp(int argc, char** argv)
{
    // Compares whole arguments without parsing, so it also answers true for "--user -v", where -v
    // is only a value. The last check in parseLate catches that case.
    for (int i = 1; i < argc; ++i)
        for (const char* flag : {"-h", "--help", "--help-all", "-v", "--version"})
            if (qstrcmp(argv[i], flag) == 0)
                return true;
    return false;
}

bool HostOptions::parseEarly(int argc, char** argv, int* status)
{
    // QCoreApplication::arguments() needs an application object, so the list is built by hand. It
    // starts with the program name, which the parser skips.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Qt's own options (-platform ...) are known only once the application has taken them
    // out; until then the command line may not parse.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions); // -platform as Qt spells it
    // As a long option "-platform" is one unknown name that onlyQtOptionsUnknown can recognise; as
    // compacted short options it would fall apart into p, l, a and so on. The usual mode is put
    // back for parseLate.
    m_parsedEarly = m_parser.parse(arguments);
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    *status = 2;
    // Runs ahead of any help output, so "--help --port abc" ends with the port complaint.
    if (m_parsedEarly && badValues())
        return false;
    // A failure caused by nothing but Qt's options is let through, and the values then wait for
    // parseLate.
    if (!m_parsedEarly && !onlyQtOptionsUnknown(m_parser.unknownOptionNames())) {
        std::fprintf(stderr, "orvconfig-host: %s\n", qPrintable(m_parser.errorText()));
        return false;
    }
    return true;
}

bool HostOptions::parseLate(QCoreApplication& application, int* status)
{
    *status = 2;
    // Replaces the results of the early pass; by now an unknown option is an error whatever its
    // name.
    if (!m_parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "orvconfig-host: %s\n", qPrintable(m_parser.errorText()));
        return false;
    }
    if (!m_parsedEarly && badValues())
        return false;
    // The library's trace lines are for whoever asks for them, not for every run.
    if (!m_parser.isSet(m_verbose) && qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        QLoggingCategory::setFilterRules(QStringLiteral("orvconfig.*.debug=false"));
    if (m_parser.isSet("help-all"))
        m_parser.process(application); // shows Qt's own options too, and exits
    if (m_parser.isSet(m_help))
        m_parser.showHelp(0);
    if (m_parser.isSet(m_version))
        m_parser.showVersion();
    // Reached with a plain QCoreApplication when a help or version flag was seen among the
    // arguments but parsed as another option's value. No window can be opened without a
    // QApplication.
    if (!qobject_cast<QApplication*>(&application)) {
        std::fprintf(stderr, "orvconfig-host: -h, --help, -v and --version cannot be the value of another option\n");
        return false;
    }
    return true;
}

bool HostOptions::boundedOption(const QCommandLineOption& option, const QCommandLineOption& needs, int lo, int hi,
                                int* out, const char* complaint)
{
    // An option not given leaves *out at its default, such as -1 for the edit day.
    if (!m_parser.isSet(option))
        return true;
    bool ok = false;
    *out = m_parser.value(option).toInt(&ok);
    // A range error and a missing companion option share one complaint: "--edit-day 7" fails, and
    // so does "--edit-day 3" without --screenshot. *out may hold the rejected number by then, so
    // callers must stop on false.
    if (ok && *out >= lo && *out <= hi && m_parser.isSet(needs))
        return true;
    std::fprintf(stderr, "orvconfig-host: %s\n", complaint);
    return false;
}

// True means bad, the reverse of boundedOption. It stops at the first fault, so one complaint is
// printed per run.
bool HostOptions::badValues()
{
    if (!boundedOption(m_answerDelayOption, m_demo, 0, 60000, &m_answerDelay,
                       "--answer-delay takes 0..60000 milliseconds and needs --demo")
        || !boundedOption(m_editDayOption, m_shot, 0, 6, &m_editDay, "--edit-day takes a day 0..6 and needs --screenshot"))
        return true;
    bool okPort = false;
    // Without --port this reads the option's default, so m_port is filled from 8000. 65535 passes,
    // while 65536 and "80a" do not.
    m_port = m_parser.value(m_portOption).toInt(&okPort);
    if (!okPort || m_port < 0 || m_port > 65535) {
        std::fprintf(stderr, "orvconfig-host: bad port %s\n", qPrintable(m_parser.value(m_portOption)));
        return true;
    }
    if (m_parser.isSet(m_channelOption)) {
        bool okChannel = false;
        m_channel = m_parser.value(m_channelOption).toInt(&okChannel);
        // Only the lower bound is checked, since the number of channels depends on the page.
        // Without the option m_channel stays 0, which no accepted value can equal.
        if (!okChannel || m_channel < 1) {
            std::fprintf(stderr, "orvconfig-host: bad channel %s\n", qPrintable(m_parser.value(m_channelOption)));
            return true;
        }
    }
    return false;
}
