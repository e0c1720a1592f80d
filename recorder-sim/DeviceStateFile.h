// The file a recorder keeps what it accepted in, so that it survives a restart: the written
// settings blocks and the disk lists, saved for one profile.
#ifndef SIM_DEVICESTATEFILE_H
#define SIM_DEVICESTATEFILE_H

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace sim {

struct DeviceImage;

class DeviceStateFile
{
public:
    // Empty: accepted writes are kept in memory only.
    const QString& path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }

    // Every save writes a file beside the state file and renames it over; refused, with the
    // reason, when the directory does not let that happen.
    static bool probe(const QString& path, QString* error);
    // Applies the file at path to *target; a file that does not exist changes nothing. The
    // message names the file.
    static bool read(const QString& path, const DeviceImage& reference, DeviceImage* target, QString* error);
    // Applies the contents of a state file to *target, all or nothing. reference: the device as
    // its profile describes it, whose locked fields a state may not change.
    static bool apply(const QByteArray& data, const DeviceImage& reference, DeviceImage* target, QString* error);

    // Writes image's state atomically; true when there is no state file.
    bool save(const DeviceImage& image) const;
    // Sets *field, one of image's blocks, to block and saves. A setting that cannot be kept is
    // refused (KV_ERR_REFUSED, *field as it was), so the recorder never reports a change it will lose.
    int commit(DeviceImage& image, QByteArray* field, const QByteArray& block) const;

private:
    static QJsonObject json(const DeviceImage& image);

    QString m_path;
};

}

#endif
