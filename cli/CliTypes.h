// Exit statuses, page names and the document's identity, shared by every part of the tool.
#ifndef CLITYPES_H
#define CLITYPES_H

#include <QString>
#include <QStringList>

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

enum class Page { Version, TcpIp, Encode, RecordPlan, Storage };
constexpr int PageCount = 5;
constexpr Page AllPages[PageCount] = {Page::Version, Page::TcpIp, Page::Encode, Page::RecordPlan, Page::Storage};
constexpr Page WritablePages[3] = {Page::TcpIp, Page::Encode, Page::RecordPlan};

inline const char* pageName(Page p)
{
    switch (p) {
    case Page::Version: return "version";
    case Page::TcpIp: return "tcpip";
    case Page::Encode: return "encode";
    case Page::RecordPlan: return "recordplan";
    case Page::Storage: return "storage";
    }
    return "";
}

inline bool pageFromName(const QString& name, Page* out)
{
    for (Page p : AllPages)
        if (name == QLatin1String(pageName(p))) {
            *out = p;
            return true;
        }
    return false;
}

inline bool isWritable(Page p) { return p == Page::TcpIp || p == Page::Encode || p == Page::RecordPlan; }

constexpr const char* FormatName = "orvconfig-settings";
constexpr int FormatVersion = 1;

}

#endif
