// Reads the "recordPlan" rules into the record plan block: each rule replaces whole days.
#ifndef SIM_PROFILEPLANREADER_H
#define SIM_PROFILEPLANREADER_H

#include "recorder-sim/ProfileSectionReader.h"

#include <QJsonObject>

namespace sim {

class ProfilePlanReader : public ProfileSectionReader
{
public:
    using ProfileSectionReader::ProfileSectionReader;

    void read(const QJsonObject& root);
};

}

#endif
