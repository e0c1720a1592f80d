#include "console/OrvConfig.h"

#include "console/OrvConsole.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>
#include <QWidget>
#include <new>

namespace {
// The console's title: a host that installed a translator for the library translates it.
bool consoleTextsTranslated()
{
    static const char Title[] = "Remote Config";
    return QCoreApplication::translate("OrvConsole", Title) != QLatin1String(Title);
}

void installLibraryTranslator()
{
    if (qEnvironmentVariableIntValue("ORVCONFIG_NO_TRANSLATOR") != 0 || !QCoreApplication::instance()
        || consoleTextsTranslated())
        return;
    // Owned by the application, so it lasts as long as the texts it translates.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(), QStringLiteral("orvconfig"), QStringLiteral("_"), QStringLiteral(":/OrvConfig/i18n")))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}
}

OrvConfig::OrvConfig() : m_console(nullptr) {}

OrvConfig::~OrvConfig()
{
    if (m_console)
        delete m_console;
    m_console = nullptr;
}

OrvConfig& OrvConfig::operator=(const OrvConfig& other)
{
    m_console = other.m_console;
    return *this;
}

bool OrvConfig::Init(char* address, int port, char* user, char* password, void* parent)
{
    // A console still ending its session behind an exit button keeps the device client until
    // it has logged out; this session starts after that.
    OrvConsole::waitForClosingSessions();
    if (!m_console) {
        installLibraryTranslator();
        m_console = new (std::nothrow) OrvConsole(address, port, user, password, static_cast<QWidget*>(parent));
        if (!m_console)
            return false;
    } else if (m_console->sessionEnded()) {
        // Closed with its exit button earlier: log in again with the first call's parameters.
        m_console->restartSession();
    }
    m_console->exec();
    return true;
}
