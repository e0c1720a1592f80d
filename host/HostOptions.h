// orvconfig-host's command line: its options, read before the GUI application exists where
// that is possible (so a bad value ends with status 2 even where no display can be opened)
// and again once Qt has taken its own options out, and their values checked.
#ifndef HOSTOPTIONS_H
#define HOSTOPTIONS_H

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>

class QCoreApplication;

class HostOptions
{
public:
    HostOptions();

    // Help and version need no display, so they are answered before the GUI application exists.
    static bool onlyAsksForHelp(int argc, char** argv);

    // Before the application exists. False with *STATUS when the program ends here.
    bool parseEarly(int argc, char** argv, int* status);
    // Once APPLICATION has taken Qt's options out: shows help or the version (and exits) when
    // asked. False with *STATUS when the program ends here.
    bool parseLate(QCoreApplication& application, int* status);

    QString address() const { return m_parser.value(m_address); }
    QString user() const { return m_parser.value(m_user); }
    int port() const { return m_port; }
    bool demo() const { return m_parser.isSet(m_demo); }
    QString profile() const { return m_parser.value(m_profile); }
    bool languageSet() const { return m_parser.isSet(m_language); }
    QString language() const { return m_parser.value(m_language); }
    bool screenshot() const { return m_parser.isSet(m_shot); }
    QString screenshotFile() const { return m_parser.value(m_shot); }
    QString select() const { return m_parser.value(m_select); }
    int channel() const { return m_channel; }
    int editDay() const { return m_editDay; }
    int answerDelay() const { return m_answerDelay; }

private:
    // Says what is wrong with a value on standard error.
    bool badValues();
    // An option that needs another, with a value in LO..HI; false (and said why) otherwise.
    bool boundedOption(const QCommandLineOption& option, const QCommandLineOption& needs, int lo, int hi, int* out,
                       const char* complaint);

    QCommandLineParser m_parser;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
    QCommandLineOption m_address;
    QCommandLineOption m_portOption;
    QCommandLineOption m_user;
    QCommandLineOption m_demo;
    QCommandLineOption m_profile;
    QCommandLineOption m_language;
    QCommandLineOption m_shot;
    QCommandLineOption m_select;
    QCommandLineOption m_channelOption;
    QCommandLineOption m_editDayOption;
    QCommandLineOption m_answerDelayOption;
    QCommandLineOption m_verbose;
    bool m_parsedEarly = false;
    int m_port = 0;
    int m_channel = 0;
    int m_editDay = -1;
    int m_answerDelay = 0;
};

#endif
