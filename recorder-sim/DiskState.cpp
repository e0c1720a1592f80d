#include "recorder-sim/DiskState.h"

#include "kvnetsdk/kvnetsdk.h"
#include "recorder-sim/BlockRequest.h"
#include "recorder-sim/DeviceImage.h"
#include "recorder-sim/DeviceModel.h"
#include "recorder-sim/DeviceStateFile.h"
#include "recorder-sim/SimFamily.h"
#include "recorder-sim/SimLayout.h"
#include "recorder-sim/WireIndex.h"
#include "records/DeviceBlocks.h"
#include "records/RecordBytes.h"

#include <QJsonArray>
#include <algorithm>

namespace sim {

namespace B = DeviceBlocks;
using namespace RecordBytes;

DiskState::DiskState(DeviceImage& image, const DeviceStateFile& file)
    : RecordState(image, file), m_formatMs(DeviceModel::DefaultFormatMs)
{
}

int DiskState::read(const SimBlock& block, QByteArray* reply)
{
    const int l = block.code == B::QueryDisks ? 0 : 1;
    settleFormats();
    return BlockRequest::answer(m_image.diskListSupported[l] ? listBlock(m_image.disks[l], l, m_formats) : QByteArray(),
                                reply);
}

int DiskState::control(int32_t command, const QByteArray& param, int* answerAfterMs)
{
    namespace C = B::DiskCommand;
    if (command != B::CtrlDisk && command != B::CtrlNetDisk)
        return KV_ERR_UNSUPPORTED;
    const int l = command == B::CtrlDisk ? 0 : 1;
    if (!m_image.diskListSupported[l])
        return KV_ERR_UNSUPPORTED;
    // The size is settled before any field is read from param.
    if (param.size() != B::DiskCommandSize)
        return KV_ERR_SIZE_MISMATCH;
    const int index = WireIndex::index(i32(param.constData(), param.size(), C::DiskIndex), m_image.disks[l].size());
    const int32_t op = i32(param.constData(), param.size(), C::Operation);
    // Operations form one unbroken range from OpFormat to OpRedundant; whatever passes here and is
    // not a format is a mode.
    if (index < 0 || op < C::OpFormat || op > C::OpRedundant)
        return KV_ERR_REFUSED;
    // Ended formats are dropped before a new one can be added, so m_formats does not grow with
    // every command.
    settleFormats();
    if (formatting(l, index))
        return KV_ERR_REFUSED; // a disk being formatted takes no other command

    // Kept for the case that the save fails. Restoring it replaces the whole list, so the
    // reference disk below must not be used after that.
    const QVector<SimDisk> old = m_image.disks[l];
    SimDisk& disk = m_image.disks[l][index];
    Formatting format;
    if (op == C::OpFormat) {
        format.list = l;
        format.index = index;
        // Read before the next line overwrites it. With 200 of 1000 MB free, the image and the
        // file get 1000 free and status 1, while replies show 200 and status 0 until the format
        // ends.
        format.freeMb = disk.freeMb;
        disk.freeMb = disk.totalMb;
        disk.status = 1;
    } else {
        // The operation number itself is stored as the mode; applyState() takes back only 1 to 3.
        disk.mode = uint8_t(op);
    }
    // The state file gets the outcome at once: a format the recorder took on is finished
    // after a restart too.
    if (!m_file.save(m_image)) {
        m_image.disks[l] = old;
        return KV_ERR_REFUSED;
    }
    if (op != C::OpFormat)
        return KV_ERR_NONE;
    // The clock starts only after the save succeeded, so a refused format leaves no entry behind.
    format.end = QDeadlineTimer(m_formatMs);
    m_formats << format;
    if (l == 1)
        return KV_ERR_IN_PROGRESS; // the second list's format runs on after the answer
    // For the first list the code is plain success, and the caller is told how long the format
    // takes.
    if (answerAfterMs)
        *answerAfterMs = m_formatMs;
    return KV_ERR_NONE;
}

// Counts for later formats only; those under way keep the deadline they started with.
void DiskState::setFormatTime(int ms)
{
    m_formatMs = qBound(0, ms, int(DeviceModel::MaxFormatMs));
}

QJsonObject DiskState::stateJson(const DeviceImage& image)
{
    QJsonObject disks;
    const char* const lists[] = {"first", "second"};
    for (int l = 0; l < 2; ++l) {
        if (!image.diskListSupported[l])
            continue;
        QJsonArray a;
        // Sizes go out as doubles because a uint32_t can exceed int, and a double holds each such
        // value exactly. The disk's number is not saved: it stays as the profile gives it, and
        // entries are matched by position.
        for (const SimDisk& disk : image.disks[l])
            a.append(QJsonObject{{QStringLiteral("totalMB"), double(disk.totalMb)},
                                 {QStringLiteral("freeMB"), double(disk.freeMb)},
                                 {QStringLiteral("status"), int(disk.status)},
                                 {QStringLiteral("mode"), int(disk.mode)}});
        disks.insert(QLatin1String(lists[l]), a);
    }
    return disks;
}

// Writes into *next as it goes, so after a failure some disks may already be changed. The caller
// must pass a copy it can throw away, as DeviceStateFile::apply() does.
bool DiskState::applyState(const QJsonValue& value, DeviceImage* next, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!value.isUndefined() && !value.isObject())
        return fail(QStringLiteral("disks: expected an object"));
    // An undefined value becomes an empty object, so both lists are skipped and the result is
    // true.
    const QJsonObject disks = value.toObject();
    const char* const lists[] = {"first", "second"};
    for (int l = 0; l < 2; ++l) {
        const QString key = QLatin1String(lists[l]);
        if (!disks.contains(key))
            continue;
        const QString path = QStringLiteral("disks.") + key;
        const QJsonValue listValue = disks.value(key);
        if (!listValue.isArray())
            return fail(path + QStringLiteral(": expected an array"));
        const QJsonArray a = listValue.toArray();
        if (!next->diskListSupported[l] || a.size() != next->disks[l].size())
            return fail(path + QStringLiteral(": does not match the profile's disks"));
        for (int i = 0; i < a.size(); ++i) {
            const QString item = path + QStringLiteral("[%1]").arg(i);
            if (!a.at(i).isObject())
                return fail(item + QStringLiteral(": expected an object"));
            const QJsonObject e = a.at(i).toObject();
            SimDisk& disk = next->disks[l][i];
            // A missing value or one of the wrong type becomes -1, which the range checks below
            // refuse.
            const double total = e.value(QStringLiteral("totalMB")).toDouble(-1);
            const double free = e.value(QStringLiteral("freeMB")).toDouble(-1);
            const int status = e.value(QStringLiteral("status")).toInt(-1);
            const int mode = e.value(QStringLiteral("mode")).toInt(-1);
            if (total < 0 || total > 4294967295.0)
                return fail(item + QStringLiteral(".totalMB: expected 0..4294967295"));
            // Relies on total having passed its own check: with a total of 500, a free value of
            // 600 is refused. The casts below drop fractions, which keeps free at or below total.
            if (free < 0 || free > total)
                return fail(item + QStringLiteral(".freeMB: expected 0..totalMB"));
            if (status < 0 || status > 255)
                return fail(item + QStringLiteral(".status: expected 0..255"));
            if (mode < 1 || mode > 3)
                return fail(item + QStringLiteral(".mode: expected 1..3"));
            disk.totalMb = uint32_t(total);
            disk.freeMb = uint32_t(free);
            disk.status = uint8_t(status);
            disk.mode = uint8_t(mode);
        }
    }
    return true;
}

// disks is taken by value, so the figures shown during a format change this copy and never the
// image.
QByteArray DiskState::listBlock(QVector<SimDisk> disks, int list, const QVector<Formatting>& formats)
{
    namespace L = B::DiskList;
    QByteArray block(B::DiskListSize, '\0');
    char* b = block.data();
    const int n = block.size();
    // Disks past MaxEntries are not reported. The block keeps its full size, with unused entries
    // left zero.
    const int count = qMin(disks.size(), L::MaxEntries);
    for (const Formatting& f : formats)
        if (f.list == list && f.index < count) {
            disks[f.index].freeMb = f.freeMb;
            disks[f.index].status = 0; // not recording while it is being formatted
        }
    setU32(b, n, L::Count, uint32_t(count));
    for (int i = 0; i < count; ++i) {
        const int off = L::EntriesOffset + i * L::EntrySize;
        setU32(b, n, off + L::Total, disks.at(i).totalMb);
        setU32(b, n, off + L::Free, disks.at(i).freeMb);
        setU8(b, n, off + L::Status, disks.at(i).status);
        setU8(b, n, off + L::Number, disks.at(i).number);
        setU8(b, n, off + SimLayout::DiskMode, disks.at(i).mode);
    }
    return block;
}

// Dropping the entry is all it takes to finish a format, since the image already holds its result.
void DiskState::settleFormats()
{
    m_formats.erase(std::remove_if(m_formats.begin(), m_formats.end(),
                                   [](const Formatting& f) { return f.end.hasExpired(); }),
                    m_formats.end());
}

bool DiskState::formatting(int list, int index) const
{
    // The deadline is tested again because a format may end after settleFormats() last ran.
    for (const Formatting& f : m_formats)
        if (f.list == list && f.index == index && !f.end.hasExpired())
            return true;
    return false;
}

}
