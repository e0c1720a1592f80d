// Reads what the recorder is: "identity" (serial, model, version, build date), "io" (inputs,
// outputs, video standard), "channelCounts" and "deviceType". The network reader completes
// the configuration block with the card count.
#ifndef SIM_PROFILEIDENTITYREADER_H
#define SIM_PROFILEIDENTITYREADER_H

#include "recorder-sim/ProfileSectionReader.h"

#include <QJsonObject>

namespace sim {

class ProfileIdentityReader : public ProfileSectionReader
{
public:
    using ProfileSectionReader::ProfileSectionReader;

    void read(const QJsonObject& root);
};

}

#endif
