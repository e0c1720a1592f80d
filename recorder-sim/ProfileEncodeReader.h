// Reads what and how the recorder encodes: "channelLimits", "encodeAbility", the streams of
// "localChannels" and the network channels' abilities and streams of "networkChannels".
#ifndef SIM_PROFILEENCODEREADER_H
#define SIM_PROFILEENCODEREADER_H

#include "recorder-sim/ProfileSectionReader.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace sim {

class ProfileEncodeReader : public ProfileSectionReader
{
public:
    using ProfileSectionReader::ProfileSectionReader;

    void read(const QJsonObject& root);

private:
    void localChannels(const QJsonObject& o, const QString& path);
    void stream(const QJsonObject& o, const QString& path, char* block, int offset);
    void networkChannels(const QJsonObject& o, const QString& path);
    void choices(const QJsonArray& a, const QString& path, int entryOffset, QByteArray* ability);
    void netStream(const QJsonObject& o, const QString& path, int index, QByteArray* config);
};

}

#endif
