// What serves one record family's requests: the model's live image, and the state file its
// accepted writes are saved to. A read answers the block as it stands; a write must fit the
// block it replaces and pass the family's check, and is kept only once saved.
// Not thread-safe: the model calls it under its lock.
#ifndef SIM_RECORDSTATE_H
#define SIM_RECORDSTATE_H

#include <QByteArray>

namespace sim {

struct DeviceImage;
struct SimBlock;
class DeviceStateFile;

class RecordState
{
public:
    RecordState(DeviceImage& image, const DeviceStateFile& file) : m_image(image), m_file(file) {}
    virtual ~RecordState() = default;
    RecordState(const RecordState&) = delete;
    RecordState& operator=(const RecordState&) = delete;

    // A GetConfig or QueryState of one of the family's blocks.
    virtual int read(const SimBlock& block, QByteArray* reply);
    // A SetConfig of one of its writable blocks; see DeviceModel::setConfig.
    int write(const SimBlock& block, const QByteArray& data);
    // The recorder restarted or went back to its profile: what runs is forgotten.
    virtual void restart() {}

protected:
    // What is checked and kept in place of a written block (an adapting recorder clamps it).
    virtual QByteArray adapted(const SimBlock& block, const QByteArray& data) const;
    // What is kept of an accepted block.
    virtual QByteArray kept(const SimBlock& block, const QByteArray& data) const;

    DeviceImage& m_image;
    const DeviceStateFile& m_file;
};

}

#endif
