// Reads the optional "adapt" section: the stream limits a written setting is clamped to.
#ifndef SIM_PROFILEADAPTREADER_H
#define SIM_PROFILEADAPTREADER_H

#include "recorder-sim/ProfileSectionReader.h"

#include <QJsonObject>

namespace sim {

class ProfileAdaptReader : public ProfileSectionReader
{
public:
    using ProfileSectionReader::ProfileSectionReader;

    void read(const QJsonObject& root);
};

}

#endif
