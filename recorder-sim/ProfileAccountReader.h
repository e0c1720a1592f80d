// Reads the "login" section (lock, busy and session options) and the "accounts" entries.
#ifndef SIM_PROFILEACCOUNTREADER_H
#define SIM_PROFILEACCOUNTREADER_H

#include "recorder-sim/DeviceImage.h"
#include "recorder-sim/ProfileSectionReader.h"

#include <QJsonObject>
#include <QString>

namespace sim {

class ProfileAccountReader : public ProfileSectionReader
{
public:
    using ProfileSectionReader::ProfileSectionReader;

    void read(const QJsonObject& root);
    // One entry of "accounts": {"user", "salt", "iterations", "key", "role", "maxSessions", "remote"}.
    static bool readAccount(const QJsonObject& entry, SimAccount* out, QString* error);
    // "administrator", "operator", "viewer".
    static QString roleName(AccountRole role);
    static bool roleFromName(const QString& name, AccountRole* role);
};

}

#endif
