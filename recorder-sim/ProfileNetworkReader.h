// Reads the "network" section: the cards, the DNS servers and the optional address sets.
#ifndef SIM_PROFILENETWORKREADER_H
#define SIM_PROFILENETWORKREADER_H

#include "recorder-sim/ProfileSectionReader.h"

#include <QJsonObject>

namespace sim {

class ProfileNetworkReader : public ProfileSectionReader
{
public:
    using ProfileSectionReader::ProfileSectionReader;

    void read(const QJsonObject& root);
};

}

#endif
