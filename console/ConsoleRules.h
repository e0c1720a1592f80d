// The console's fixed rules: operation states, result codes, login and load-failure
// messages. Which page an item ID shows and its record's size are the page registry's.
#ifndef CONSOLERULES_H
#define CONSOLERULES_H

#include <QString>

struct PageRequest;

namespace ConsoleRules {

// Operation states shared between the user-interface thread and the worker.
enum : int { StateIdle = -1, StateLogin = 0, StateLoad = 1, StateSave = 2, StateRefresh = 3 };

constexpr int NothingToSave = 0x100001;
constexpr int DisconnectCode = 255;

// The message shown for a failed login; empty for the codes the worker simply retries.
QString loginMessage(int code);
bool loginRetried(int code);
// What to do after a login that failed for good with CODE.
QString loginAdvice(int code);
// Why a page's record could not be read: from the library's last error of the failed read,
// or the lost connection when the client is no longer logged in.
QString loadFailure(int libraryError, bool connected);
// Why a save (or a disk command, DISKCOMMAND) failed, from the library's last error of the
// failed write; empty when the library gave no reason worth saying.
QString writeFailure(int libraryError, bool connected, bool diskCommand);
// The box's text for a failed operation: "Operate Failed!" ("Please select operate param!"
// for RESULT NothingToSave), then why a write failed, and whether part of it was applied.
QString operationFailure(int result, const PageRequest* finished);

}

#endif
