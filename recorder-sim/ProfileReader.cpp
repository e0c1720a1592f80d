#include "recorder-sim/ProfileReader.h"

#include "recorder-sim/BlockValidator.h"
#include "recorder-sim/ProfileAccountReader.h"
#include "recorder-sim/ProfileAdaptReader.h"
#include "recorder-sim/ProfileDiskReader.h"
#include "recorder-sim/ProfileEncodeReader.h"
#include "recorder-sim/ProfileIdentityReader.h"
#include "recorder-sim/ProfileNetworkReader.h"
#include "recorder-sim/ProfileParser.h"
#include "recorder-sim/ProfilePlanReader.h"
#include "records/DeviceBlocks.h"
#include "records/EncodeLayout.h"
#include "records/RecordBytes.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace sim {

namespace B = DeviceBlocks;
namespace E = EncodeLayout;
using namespace RecordBytes;

namespace {

// The profile's own settings must be ones the recorder would take.
void validate(ProfileParser& p, const DeviceImage& d)
{
    // Compared with empty entries under the same head, every described stream is checked.
    QByteArray empty[2];
    for (int s = 0; s < 2; ++s)
        if (!d.netConfig[s].isEmpty()) {
            empty[s] = d.netConfig[s].left(E::NeBlocks);
            empty[s].append(QByteArray(B::NetEncodeConfigSize - E::NeBlocks, '\0'));
            for (int i = 0; i < E::MaxNetChannels; ++i)
                if (i32(empty[s].constData(), empty[s].size(), E::NeLocked + 4 * i))
                    copyIn(empty[s].data(), empty[s].size(), E::NeBlocks + i * E::NetStreamSize,
                           d.netConfig[s].constData() + E::NeBlocks + i * E::NetStreamSize, E::NetStreamSize);
        }
    const QString why = BlockValidator::settings(d, empty);
    if (!why.isEmpty())
        p.fail(QString(), QStringLiteral("settings a recorder would refuse: ") + why);
}

// The sections in an order where each finds what it builds on (the network cards complete
// the identity's configuration block; the encode settings need the channel counts).
void build(const QJsonObject& root, ProfileParser& p, DeviceImage& d)
{
    p.keys(root, QString(),
           {"profile", "description", "login", "accounts", "identity", "io", "network", "deviceType",
            "channelCounts", "channelLimits", "encodeAbility", "localChannels", "networkChannels", "recordPlan",
            "disks", "adapt"});
    d.name = QString::fromUtf8(p.text(root, "profile", QString(), nullptr, 64));
    if (root.contains(QStringLiteral("description")) && !root.value(QStringLiteral("description")).isString())
        p.fail(QStringLiteral("description"), QStringLiteral("expected a text"));
    ProfileAccountReader(p, d).read(root);
    ProfileIdentityReader(p, d).read(root);
    ProfileNetworkReader(p, d).read(root);
    ProfileEncodeReader(p, d).read(root);
    ProfilePlanReader(p, d).read(root);
    ProfileDiskReader(p, d).read(root);
    ProfileAdaptReader(p, d).read(root);
    if (!p.failed())
        validate(p, d);
}

} // namespace

bool ProfileReader::readAccount(const QJsonObject& entry, SimAccount* out, QString* error)
{
    return ProfileAccountReader::readAccount(entry, out, error);
}

QString ProfileReader::roleName(AccountRole role)
{
    return ProfileAccountReader::roleName(role);
}

bool ProfileReader::roleFromName(const QString& name, AccountRole* role)
{
    return ProfileAccountReader::roleFromName(name, role);
}

bool ProfileReader::read(const QByteArray& json, DeviceImage* out, QString* error)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error)
            *error = pe.error != QJsonParseError::NoError
                         ? QStringLiteral("not valid JSON at offset %1: %2").arg(pe.offset).arg(pe.errorString())
                         : QStringLiteral("the profile is not a JSON object");
        return false;
    }
    ProfileParser p;
    DeviceImage d;
    build(doc.object(), p, d);
    if (p.failed()) {
        if (error)
            *error = p.error;
        return false;
    }
    *out = d;
    return true;
}

}
