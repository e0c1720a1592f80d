// A hosts file: one recorder per line, "ADDRESS[:PORT] [USER]"; "[v6-address]:PORT" for
// IPv6; blank lines and "#" comments are skipped. No password belongs here.
#ifndef HOSTLIST_H
#define HOSTLIST_H

#include "cli/RecorderSession.h"

#include <QString>
#include <QStringList>
#include <QVector>

class HostList
{
public:
    // Names: looked up as the device library does; NumericOnly compares names as written
    // (for a caller that must send no query, such as a fuzzer).
    enum class Names { LookUp, NumericOnly };

    // A line without a port or a user takes defaultPort and defaultUser. A line holding a
    // control character or text that is not UTF-8 is refused, and so is a recorder listed
    // twice under any spelling of its address.
    static bool parse(const QByteArray& text, int defaultPort, const QString& defaultUser,
                      QVector<RecorderSession::Target>* out, QString* error, Names names = Names::LookUp);
    static bool load(const QString& path, int defaultPort, const QString& defaultUser,
                     QVector<RecorderSession::Target>* out, QString* error);
    // "address", "address:port", "[v6]:port" or a bare v6 address; false when malformed.
    static bool parseAddress(const QString& text, QString* address, int* port);
    // The addresses the device library would connect to for this name, in one spelling
    // each ("127.1" and "localhost" give "127.0.0.1"); the name itself when it resolves
    // to nothing.
    static QStringList resolve(const QString& address, Names names = Names::LookUp);
};

#endif
