// The writable TCP/IP settings of a TCP/IP record as document fields:
//   {"cards": {"1": {"dhcp", "ip", "mask", "gateway"}, ...}, "dns": {"first", "alternate"}}
#ifndef TCPIPSETTINGS_H
#define TCPIPSETTINGS_H

#include <QByteArray>
#include <QJsonObject>
#include <QString>

class JsonCheck;

class TcpIpSettings
{
public:
    static QJsonObject decode(const QByteArray& record);
    // Checks the fields and, with a record, writes them into it. Without a record only what
    // can be known without the recorder is checked.
    static void apply(const QJsonObject& settings, const QString& path, QByteArray* record, JsonCheck& check);
    // The writable blocks of a raw record from a document over record; the recorder's own
    // physical addresses stay.
    static void restoreRaw(const QByteArray& raw, QByteArray* record);

    static bool isAddress(const QString& text);   // a dotted quad
    static bool isMask(const QString& text);      // a dotted quad of contiguous ones
};

#endif
