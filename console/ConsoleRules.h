// The console's fixed rules: operation states, result codes, login messages. Which page an
// item ID shows and its record's size are the page registry's.
#ifndef CONSOLERULES_H
#define CONSOLERULES_H

#include <QString>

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

}

#endif
