#include "recorder-sim/SimFamily.h"

#include "recorder-sim/BlockValidator.h"
#include "recorder-sim/DeviceImage.h"
#include "recorder-sim/DiskState.h"
#include "recorder-sim/EncodeState.h"
#include "recorder-sim/NetworkState.h"
#include "recorder-sim/ProfileAccountReader.h"
#include "recorder-sim/ProfileAdaptReader.h"
#include "recorder-sim/ProfileDiskReader.h"
#include "recorder-sim/ProfileEncodeReader.h"
#include "recorder-sim/ProfileIdentityReader.h"
#include "recorder-sim/ProfileNetworkReader.h"
#include "recorder-sim/ProfilePlanReader.h"
#include "records/DeviceBlocks.h"

#include <QDateTime>

namespace sim {

namespace B = DeviceBlocks;
using R = SimBlock::Request;

namespace {

template <class Reader>
void readSection(ProfileParser& p, DeviceImage& d, const QJsonObject& root)
{
    Reader(p, d).read(root);
}

template <class State>
std::unique_ptr<RecordState> make(DeviceImage& image, const DeviceStateFile& file)
{
    return std::unique_ptr<RecordState>(new State(image, file));
}

QString checkNetwork(const QByteArray& b, const QByteArray&, const DeviceImage& d)
{
    return BlockValidator::network(b, d.cardCount);
}

QString checkDns(const QByteArray& b, const QByteArray&, const DeviceImage&)
{
    return BlockValidator::dns(b);
}

QString checkLocalEncode(const QByteArray& b, const QByteArray&, const DeviceImage& d)
{
    return BlockValidator::localEncode(b, d);
}

template <int Stream>
QString checkNetEncode(const QByteArray& b, const QByteArray& reference, const DeviceImage& d)
{
    return BlockValidator::netEncodeConfig(b, reference, d.netAbility[Stream], d.networkChannels);
}

QString checkRecordPlan(const QByteArray& b, const QByteArray&, const DeviceImage&)
{
    return BlockValidator::recordPlan(b);
}

void savePeers(const DeviceImage& d, QJsonObject* state)
{
    if (d.loginPeers.size() > 0)
        state->insert(QStringLiteral("loginPeers"), d.loginPeers.json());
}

bool applyPeers(const QJsonObject& state, DeviceImage* next, QString* error)
{
    return RecentPeers::fromJson(state.value(QStringLiteral("loginPeers")), QDateTime::currentSecsSinceEpoch(),
                                 &next->loginPeers, error);
}

void saveDisks(const DeviceImage& d, QJsonObject* state)
{
    state->insert(QStringLiteral("disks"), DiskState::stateJson(d));
}

bool applyDisks(const QJsonObject& state, DeviceImage* next, QString* error)
{
    return DiskState::applyState(state.value(QStringLiteral("disks")), next, error);
}

// One entry a family, in the order the profile's sections are read (each finds what it builds
// on: the network cards complete the identity's configuration block, the encode settings need
// the channel counts) and a recorder checks its settings.
std::vector<SimFamily> families()
{
    return {
        {"accounts", {"login", "accounts"}, &readSection<ProfileAccountReader>, {}, nullptr, &savePeers, &applyPeers},
        {"identity",
         {"identity", "io", "deviceType", "channelCounts"},
         &readSection<ProfileIdentityReader>,
         {
             // The device's identity is not writable.
             {R::Config, B::CmdDeviceConfig, nullptr, [](DeviceImage& d) -> QByteArray& { return d.deviceConfig; }, false, nullptr, false},
             {R::Query, B::QueryDeviceInfo, nullptr, [](DeviceImage& d) -> QByteArray& { return d.deviceInfo; }, false, nullptr, false},
             {R::Query, B::QueryModelText, nullptr, [](DeviceImage& d) -> QByteArray& { return d.modelText; }, false, nullptr, false},
         },
         nullptr, nullptr, nullptr},
        {"network",
         {"network"},
         &readSection<ProfileNetworkReader>,
         {
             {R::Config, B::CmdNetwork, "network", [](DeviceImage& d) -> QByteArray& { return d.network; }, true, &checkNetwork, true},
             {R::Config, B::CmdDns, "dns", [](DeviceImage& d) -> QByteArray& { return d.dns; }, true, &checkDns, true},
         },
         &make<NetworkState>, nullptr, nullptr},
        {"encode",
         {"channelLimits", "encodeAbility", "localChannels", "networkChannels"},
         &readSection<ProfileEncodeReader>,
         {
             {R::Config, B::CmdLocalEncode, "localEncode", [](DeviceImage& d) -> QByteArray& { return d.localEncode; }, true, &checkLocalEncode, false},
             {R::Query, B::QueryEncodeAbility, nullptr, [](DeviceImage& d) -> QByteArray& { return d.encodeAbility; }, false, nullptr, false},
             {R::None, 0, "netEncodeMain", [](DeviceImage& d) -> QByteArray& { return d.netConfig[0]; }, false, &checkNetEncode<0>, false},
             {R::None, 0, "netEncodeSub", [](DeviceImage& d) -> QByteArray& { return d.netConfig[1]; }, false, &checkNetEncode<1>, false},
         },
         &make<EncodeState>, nullptr, nullptr},
        {"recordPlan",
         {"recordPlan"},
         &readSection<ProfilePlanReader>,
         {
             {R::Config, B::CmdRecordPlan, "recordPlan", [](DeviceImage& d) -> QByteArray& { return d.recordPlan; }, true, &checkRecordPlan, true},
         },
         nullptr, nullptr, nullptr},
        {"disks",
         {"disks"},
         &readSection<ProfileDiskReader>,
         {
             // The lists are made from the disks on each query.
             {R::Query, B::QueryDisks, nullptr, nullptr, false, nullptr, false},
             {R::Query, B::QueryNetDisks, nullptr, nullptr, false, nullptr, false},
         },
         &make<DiskState>, &saveDisks, &applyDisks},
        {"adapt", {"adapt"}, &readSection<ProfileAdaptReader>, {}, nullptr, nullptr, nullptr},
    };
}

} // namespace

const std::vector<SimFamily>& SimFamily::all()
{
    static const std::vector<SimFamily> table = families();
    return table;
}

const SimBlock* SimFamily::find(SimBlock::Request request, int32_t code, int* family)
{
    if (request == R::None)
        return nullptr;
    const std::vector<SimFamily>& table = all();
    for (size_t f = 0; f < table.size(); ++f)
        for (const SimBlock& b : table[f].blocks)
            if (b.request == request && b.code == code) {
                if (family)
                    *family = int(f);
                return &b;
            }
    return nullptr;
}

std::vector<const char*> SimFamily::sectionNames()
{
    std::vector<const char*> out;
    for (const SimFamily& f : all())
        out.insert(out.end(), f.sections.begin(), f.sections.end());
    return out;
}

}
