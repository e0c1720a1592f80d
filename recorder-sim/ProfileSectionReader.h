// What the reader of one profile section works with: the parser that keeps the first fault,
// and the device image the profile builds.
#ifndef SIM_PROFILESECTIONREADER_H
#define SIM_PROFILESECTIONREADER_H

namespace sim {

class ProfileParser;
struct DeviceImage;

class ProfileSectionReader
{
public:
    ProfileSectionReader(ProfileParser& parser, DeviceImage& device) : p(parser), d(device) {}

protected:
    ProfileParser& p;
    DeviceImage& d;
};

}

#endif
