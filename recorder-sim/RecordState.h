// What the state of one record family works on: the model's live image, and the state file
// its accepted writes are saved to.
#ifndef SIM_RECORDSTATE_H
#define SIM_RECORDSTATE_H

namespace sim {

struct DeviceImage;
class DeviceStateFile;

class RecordState
{
public:
    RecordState(DeviceImage& image, const DeviceStateFile& file) : m_image(image), m_file(file) {}

protected:
    DeviceImage& m_image;
    const DeviceStateFile& m_file;
};

}

#endif
