/*
 * Reads the stream limits into d.adapt, with 0 for a missing one; the upper bounds match the
 * 16-bit bit rate and 8-bit frame rate of a local stream.
 */
#include "recorder-sim/ProfileAdaptReader.h"

#include "recorder-sim/DeviceImage.h"
#include "recorder-sim/ProfileParser.h"

namespace sim {

void ProfileAdaptReader::read(const QJsonObject& root)
{
    const QString path = QStringLiteral("adapt");
    const QJsonObject o = p.object(root, "adapt", QString(), false);
    p.keys(o, path, {"maxBitRate", "maxFps"});
    d.adapt.maxBitRate = int(p.integer(o, "maxBitRate", path, 0, 0, 65535));
    d.adapt.maxFps = int(p.integer(o, "maxFps", path, 0, 0, 255));
}

}
