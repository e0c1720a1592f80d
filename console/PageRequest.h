// One page operation's record, owned by whichever thread is working on it: the
// user-interface thread hands it to the worker and the worker hands it back.
#ifndef PAGEREQUEST_H
#define PAGEREQUEST_H

#include "records/PageRegistry.h"

#include <QByteArray>

class OrvDlg;

struct PageRequest
{
    PageKind kind = PageKind::None;
    OrvDlg* page = nullptr;   // only dereferenced on the user-interface thread
    QByteArray record;
    int getConfigResult = 0;  // what the page's GetConfig returned, for a save
    QByteArray sent;          // after a save read back: what was sent (record is what came back)
    // After a failed read or write: the library's last error on the worker, and whether the
    // client was still logged in.
    bool readFailed = false;
    bool writeFailed = false;
    int libraryError = 0;
    bool connected = true;
    QByteArray before;        // for a save: what the recorder held when the page was shown
    bool partlyApplied = false; // a failed save that still changed the recorder; record is what it holds
    bool runsOn = false;      // a disk command the recorder goes on with after its answer
};

#endif
