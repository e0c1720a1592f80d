/*
 * Fills the image's two disk lists from the profile's "disks" section, list 0 from "first" and
 * list 1 from "second". A list that is missing or null is marked as not supported, while an empty
 * array is a supported list without disks. Problems are reported to the parser and the loop goes
 * on, so a disk is added even when one of its values was refused.
 */
#include "recorder-sim/ProfileDiskReader.h"

#include "recorder-sim/DeviceImage.h"
#include "recorder-sim/ProfileParser.h"
#include "records/DeviceBlocks.h"

#include <QJsonArray>

namespace sim {

namespace B = DeviceBlocks;

namespace {

using Named = ProfileParser::Named;

const Named kDiskStatus[] = {{"sleeping", 0}, {"running", 1}, {"error", 2}};
const Named kDiskMode[] = {{"readWrite", 1}, {"readOnly", 2}, {"redundant", 3}};

}

void ProfileDiskReader::read(const QJsonObject& root)
{
    const QString path = QStringLiteral("disks");
    const QJsonObject o = p.object(root, "disks", QString(), true);
    p.keys(o, path, {"first", "second"});
    const char* const lists[] = {"first", "second"};
    for (int l = 0; l < 2; ++l) {
        d.diskListSupported[l] = o.contains(QLatin1String(lists[l])) && !o.value(QLatin1String(lists[l])).isNull();
        if (!d.diskListSupported[l])
            continue;
        const QString lp = ProfileParser::at(path, lists[l]);
        const QJsonArray a = p.array(o, lists[l], path, B::DiskList::MaxEntries);
        for (int i = 0; i < a.size(); ++i) {
            const QString ip = ProfileParser::item(lp, i);
            const QJsonObject e = p.objectAt(a, i, lp);
            p.keys(e, ip, {"totalMB", "freeMB", "status", "number", "mode"});
            SimDisk disk;
            disk.totalMb = uint32_t(p.required(e, "totalMB", ip, 0, 0xFFFFFFFFLL));
            disk.freeMb = uint32_t(p.required(e, "freeMB", ip, 0, 0xFFFFFFFFLL));
            if (disk.freeMb > disk.totalMb)
                p.fail(ProfileParser::at(ip, "freeMB"), QStringLiteral("more free space than total space"));
            // Without the key, the status is running, code 1. The range up to 255 admits codes
            // that have no name in the table.
            disk.status = uint8_t(p.code(e, "status", ip, kDiskStatus, 1, 0, 255));
            // A disk without a number takes its position in its list, counted from 0.
            disk.number = uint8_t(p.integer(e, "number", ip, i, 0, 255));
            disk.mode = uint8_t(p.code(e, "mode", ip, kDiskMode, 1, 1, 3));
            d.disks[l] << disk;
        }
    }
}

}
