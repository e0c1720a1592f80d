#include "console/ConsoleRules.h"

#include <QCoreApplication>

namespace ConsoleRules {

bool loginRetried(int code)
{
    return code == 3 || code == 7 || code == 8;
}

QString loginMessage(int code)
{
    const char* text = nullptr;
    switch (code) {
    case 1: text = QT_TRANSLATE_NOOP("OrvConsole", "Password is error."); break;
    case 2: text = QT_TRANSLATE_NOOP("OrvConsole", "The user is not exited."); break;
    case 3: case 7: case 8: return QString();
    case 4: text = QT_TRANSLATE_NOOP("OrvConsole", "The user has logined."); break;
    case 5: text = QT_TRANSLATE_NOOP("OrvConsole", "The user is locked."); break;
    case 6: text = QT_TRANSLATE_NOOP("OrvConsole", "The user is invalid."); break;
    case 9: text = QT_TRANSLATE_NOOP("OrvConsole", "Main Connect Fail."); break;
    case DisconnectCode: text = QT_TRANSLATE_NOOP("OrvConsole", "Disconnected..."); break;
    default: text = QT_TRANSLATE_NOOP("OrvConsole", "Fail To Connect."); break;
    }
    return QCoreApplication::translate("OrvConsole", text);
}

QString loginAdvice(int code)
{
    const char* text = nullptr;
    switch (code) {
    case 1: text = QT_TRANSLATE_NOOP("OrvConsole", "Close this window and log in again with the right password."); break;
    case 2: text = QT_TRANSLATE_NOOP("OrvConsole", "Close this window and log in again with a user the recorder knows."); break;
    case 4: text = QT_TRANSLATE_NOOP("OrvConsole", "This user is logged in elsewhere. Close this window, end that session and log in again."); break;
    case 5: text = QT_TRANSLATE_NOOP("OrvConsole", "Close this window and log in again once the user has been unlocked."); break;
    case 6: text = QT_TRANSLATE_NOOP("OrvConsole", "Close this window and log in again with a valid user."); break;
    default:
        text = QT_TRANSLATE_NOOP("OrvConsole", "Close this window, check the recorder's address and port and that it is on the network, and log in again.");
        break;
    }
    return QCoreApplication::translate("OrvConsole", text);
}

}
