// What a recorder is, as read from its records: model, serial, version, counts, physical
// addresses and disks. Read only: a document carries them apart from the settings, and
// apply only compares the model and the channel count with the recorder's.
#ifndef DEVICEFACTS_H
#define DEVICEFACTS_H

#include <QJsonObject>
#include <QString>
#include <QStringList>

struct RecordSet;
class JsonCheck;

class DeviceFacts
{
public:
    static QJsonObject decode(const RecordSet& records);
    // The facts of the version or storage page alone, for show --page.
    static QJsonObject versionPage(const QByteArray& record);
    static QJsonObject storagePage(const QByteArray& record);
    // The fields a device section may hold, in the order check() checks them.
    static QStringList names();
    // Every field with its type and range, an unknown one refused, as the settings are.
    static void check(const QJsonObject& facts, const QString& path, JsonCheck& check);
    // Empty when the file's model and channel count (where it has them) match the recorder's.
    static QString mismatch(const QJsonObject& file, const QJsonObject& recorder);
};

#endif
