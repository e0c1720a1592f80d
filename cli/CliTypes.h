// Exit statuses and the document's identity, shared by every part of the tool; the pages and
// their names are the page registry's.
#ifndef CLITYPES_H
#define CLITYPES_H

#include "records/PageRegistry.h"

namespace Cli {

// Ordered by gravity: with --hosts the tool exits with the highest status of any recorder.
enum Exit {
    ExitOk = 0,          // done; apply: every field stored as sent; diff: no difference
    ExitDiffers = 1,     // diff or apply --dry-run: the recorder differs from the file
    ExitBadInput = 2,    // bad arguments, unreadable or invalid file; nothing was sent
    ExitAdapted = 3,     // apply: written, but the recorder stored some fields differently
    ExitMismatch = 4,    // apply: the file is for another model, channel count or unit (see --force)
    ExitRefused = 5,     // the recorder refused the login or a write
    ExitUnreachable = 6, // no connection, no answer in time, or the connection was lost
    ExitFailed = 7       // --hosts: a worker crashed or could not be started; or standard output was lost
};

constexpr const char* FormatName = "orvconfig-settings";
constexpr int FormatVersion = 1;

}

#endif
