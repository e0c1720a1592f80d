// Reads a recorder profile (JSON, format in profiles/README.md) into a DeviceImage with every
// block built at its exact size. Any fault is reported with the path of the field.
#ifndef SIM_PROFILEREADER_H
#define SIM_PROFILEREADER_H

#include "recorder-sim/DeviceImage.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace sim {

class ProfileReader
{
public:
    static bool read(const QByteArray& json, DeviceImage* out, QString* error);
    // One entry of "accounts": {"user", "salt", "iterations", "key", "role", "maxSessions", "remote"}.
    static bool readAccount(const QJsonObject& entry, SimAccount* out, QString* error);
    // "administrator", "operator", "viewer".
    static QString roleName(AccountRole role);
    static bool roleFromName(const QString& name, AccountRole* role);
};

}

#endif
