#include "console/OrvConfig.h"

#include "console/OrvConsole.h"

#include <QWidget>
#include <new>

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
