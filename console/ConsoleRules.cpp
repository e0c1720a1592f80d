/*
 * Turns login codes, library errors and finished page requests into the translated texts the
 * console shows. The functions keep no state: a text follows from the arguments and the
 * translations installed at the time of the call. ConsoleSession's worker asks here whether a
 * failed login is tried again, and its polling side reads an empty login message as that same
 * answer, so the two must agree. For a failed save, the error the worker stored in the request
 * passes through the write rules into the final text.
 */
#include "console/ConsoleRules.h"

#include "console/PageRequest.h"

#include "kvnetsdk/kvnetsdk.h"

#include <QCoreApplication>

namespace ConsoleRules {

// A false answer makes the worker stop its timer and leave its thread, so no later tick logs in
// again. The codes must match those for which loginMessage returns an empty string: a code missing
// only here would be polled as a retry that never comes.
bool loginRetried(int code)
{
    return code == 3 || code == 7 || code == 8;
}

QString loginMessage(int code)
{
    // Holds the English source text; the macro only marks it for extraction, and the lookup
    // happens in translate() below. Both must name the same context, or the translation is not
    // found.
    const char* text = nullptr;
    switch (code) {
    case 1: text = QT_TRANSLATE_NOOP("OrvConsole", "Password is error."); break;
    case 2: text = QT_TRANSLATE_NOOP("OrvConsole", "The user is not exited."); break;
    case 3: case 7: case 8: return QString();
    case 4: text = QT_TRANSLATE_NOOP("OrvConsole", "The user has logined."); break;
    case 5: text = QT_TRANSLATE_NOOP("OrvConsole", "The user is locked."); break;
    case 6: text = QT_TRANSLATE_NOOP("OrvConsole", "The user is invalid."); break;
    case 9: text = QT_TRANSLATE_NOOP("OrvConsole", "Main Connect Fail."); break;
    // pollLogin tests for this code separately, so having a text does not make a disconnect count
    // as a failed login.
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
    // Also covers code 9 and the disconnect code, where checking the network is the useful advice.
    default:
        text = QT_TRANSLATE_NOOP("OrvConsole", "Close this window, check the recorder's address and port and that it is on the network, and log in again.");
        break;
    }
    return QCoreApplication::translate("OrvConsole", text);
}

QString loadFailure(int libraryError, bool connected)
{
    const char* text = nullptr;
    // The lost connection outranks the error code: a timeout with connected false is reported as a
    // lost connection.
    if (!connected || libraryError == KV_ERR_CONNECTION_LOST || libraryError == KV_ERR_INVALID_HANDLE)
        text = QT_TRANSLATE_NOOP("OrvConsole", "The connection to the recorder was lost.");
    else if (libraryError == KV_ERR_TIMEOUT)
        text = QT_TRANSLATE_NOOP("OrvConsole", "The recorder did not answer in time.");
    else if (libraryError == KV_ERR_REFUSED)
        text = QT_TRANSLATE_NOOP("OrvConsole", "The recorder refused to send these settings.");
    else if (libraryError == KV_ERR_UNSUPPORTED)
        text = QT_TRANSLATE_NOOP("OrvConsole", "The recorder does not offer these settings.");
    else
        text = QT_TRANSLATE_NOOP("OrvConsole", "The recorder's answer could not be read.");
    return QCoreApplication::translate("OrvConsole", text);
}

// For an error that has two wordings, the disk command's test must come first, since the general
// test after it matches both cases.
QString writeFailure(int libraryError, bool connected, bool diskCommand)
{
    const char* text = nullptr;
    if (!connected || libraryError == KV_ERR_CONNECTION_LOST || libraryError == KV_ERR_INVALID_HANDLE)
        text = QT_TRANSLATE_NOOP("OrvConsole", "The connection to the recorder was lost.");
    else if (libraryError == KV_ERR_TIMEOUT)
        text = QT_TRANSLATE_NOOP("OrvConsole", "The recorder did not answer in time.");
    else if (libraryError == KV_ERR_NOT_PERMITTED && diskCommand)
        text = QT_TRANSLATE_NOOP("OrvConsole", "The user logged in may not run disk commands on this recorder.");
    else if (libraryError == KV_ERR_NOT_PERMITTED)
        text = QT_TRANSLATE_NOOP("OrvConsole", "The user logged in may not change this recorder's settings.");
    else if (libraryError == KV_ERR_REFUSED && diskCommand)
        text = QT_TRANSLATE_NOOP("OrvConsole", "The recorder refused the disk command.");
    else if (libraryError == KV_ERR_REFUSED)
        text = QT_TRANSLATE_NOOP("OrvConsole", "The recorder refused one or more of these settings.");
    else if (libraryError == KV_ERR_UNSUPPORTED)
        text = QT_TRANSLATE_NOOP("OrvConsole", "The recorder does not offer these settings.");
    // Unlike loadFailure, an unlisted error gives an empty string, and operationFailure then adds
    // no reason.
    return text ? QCoreApplication::translate("OrvConsole", text) : QString();
}

// The worker hands over no request when there was nothing to save, so finished may be null and the
// first sentence stands alone. A settings save refused halfway gives three paragraphs: "Operate
// Failed!", the refusal, and the note that part was applied.
QString operationFailure(int result, const PageRequest* finished)
{
    const char* what = result == NothingToSave ? QT_TRANSLATE_NOOP("OrvConsole", "Please select operate param!")
                                               : QT_TRANSLATE_NOOP("OrvConsole", "Operate Failed!");
    QString text = QCoreApplication::translate("OrvConsole", what);
    if (finished && finished->writeFailed) {
        const QString why = writeFailure(finished->libraryError, finished->connected,
                                         PageRegistry::save(finished->kind) == PageSave::DiskCommand);
        if (!why.isEmpty())
            text += QStringLiteral("\n\n") + why;
    }
    if (finished && finished->partlyApplied)
        text += QStringLiteral("\n\n") + QCoreApplication::translate(
            "OrvConsole", "Part of the save was applied. The page now shows what the recorder holds.");
    return text;
}

}
