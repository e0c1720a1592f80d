// libFuzzer target: arbitrary bytes as a recorder profile. A profile that is read must hold
// every block at its exact size (or not at all, where a block is optional).
#include "kvnetsdk/kvnetsdk.h"
#include "recorder-sim/DeviceImage.h"
#include "recorder-sim/ProfileReader.h"
#include "records/DeviceBlocks.h"

#include <QtGlobal>
#include <cstdlib>

namespace B = DeviceBlocks;

namespace {

// Present at its size, or (optional) absent.
void expectSize(const QByteArray& block, int size, bool optional)
{
    if (block.size() != size && !(optional && block.isEmpty()))
        abort();
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray json = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    sim::DeviceImage d;
    QString error;
    if (!sim::ProfileReader::read(json, &d, &error)) {
        if (error.isEmpty())
            abort(); // a refusal always says why
        return 0;
    }
    expectSize(d.loginInfo, KV_LOGININFO_SIZE, false);
    expectSize(d.deviceConfig, B::DeviceConfigSize, false);
    expectSize(d.deviceInfo, B::DeviceInfoSize, false);
    expectSize(d.network, B::NetworkSize, false);
    expectSize(d.dns, B::DnsSize, false);
    expectSize(d.recordPlan, B::RecordPlanSize, false);
    expectSize(d.addressSets, B::AddressSetsSize, true);
    expectSize(d.deviceType, B::DeviceTypeSize, true);
    expectSize(d.channelLimits, B::ChannelLimitsSize, true);
    expectSize(d.channelCounts, B::ChannelCountsSize, true);
    expectSize(d.modelText, B::ModelTextSize, true);
    expectSize(d.encodeAbility, B::EncodeAbilitySize, true);
    expectSize(d.localEncode, B::LocalEncodeSize, true);
    for (int s = 0; s < 2; ++s) {
        expectSize(d.netAbility[s], B::NetEncodeAbilitySize, true);
        expectSize(d.netConfig[s], B::NetEncodeConfigSize, true);
        if (d.disks[s].size() > B::DiskList::MaxEntries)
            abort();
    }
    for (const QByteArray& word : d.netAbilityBlocks)
        expectSize(word, B::NetAbilityBlockSize, true);
    if (d.netAbilityBlocks.size() != d.networkChannels || d.cardCount < 1 || d.localChannels < 0)
        abort();
    return 0;
}
