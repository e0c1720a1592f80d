// Reads the "disks" section: the two disk lists, each optional.
#ifndef SIM_PROFILEDISKREADER_H
#define SIM_PROFILEDISKREADER_H

#include "recorder-sim/ProfileSectionReader.h"

#include <QJsonObject>

namespace sim {

class ProfileDiskReader : public ProfileSectionReader
{
public:
    using ProfileSectionReader::ProfileSectionReader;

    void read(const QJsonObject& root);
};

}

#endif
