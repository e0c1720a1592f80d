// The recorder's two disk lists as requests see them: the list queries, the disk commands,
// and the formats under way. Not thread-safe: the model calls it under its lock.
#ifndef SIM_DISKSTATE_H
#define SIM_DISKSTATE_H

#include "recorder-sim/DeviceImage.h"
#include "recorder-sim/RecordState.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVector>
#include <cstdint>

namespace sim {

class DiskState : public RecordState
{
public:
    DiskState(DeviceImage& image, const DeviceStateFile& file);

    // The disk list of query QueryDisks (first list) or QueryNetDisks (second).
    int read(const SimBlock& block, QByteArray* reply) override;
    // A disk command (CtrlDisk or CtrlNetDisk); see DeviceModel::control.
    int control(int32_t command, const QByteArray& param, int* answerAfterMs);
    // See DeviceModel::setFormatTime.
    void setFormatTime(int ms);
    int formatTime() const { return m_formatMs; }
    // Ends every format at once (the recorder restarted or reverted).
    void restart() override { m_formats.clear(); }

    // The disk lists in a state file: {"first": [...], "second": [...]}.
    static QJsonObject stateJson(const DeviceImage& image);
    // Applies a state file's "disks" value to *next; each list must match the profile's.
    static bool applyState(const QJsonValue& disks, DeviceImage* next, QString* error);

private:
    // A disk being formatted: what it showed before, until the format ends.
    struct Formatting {
        int list = 0;
        int index = 0;
        uint32_t freeMb = 0;
        QDeadlineTimer end;
    };

    static QByteArray listBlock(QVector<SimDisk> disks, int list, const QVector<Formatting>& formats);
    // Drops the formats that have ended.
    void settleFormats();
    bool formatting(int list, int index) const;

    int m_formatMs;
    QVector<Formatting> m_formats; // formats under way; their result is already in the image and saved
};

}

#endif
