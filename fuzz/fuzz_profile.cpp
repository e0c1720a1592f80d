// libFuzzer target: arbitrary bytes as a recorder profile. A profile that loads must give
// every block at its exact size and answer every read.
#include "client/DeviceBlocks.h"
#include "client/kvnetsdk.h"
#include "recorder-sim/DeviceImage.h"
#include "recorder-sim/DeviceModel.h"
#include "recorder-sim/ProfileReader.h"

#include <QtGlobal>
#include <cstdlib>

namespace B = DeviceBlocks;

namespace {

void expectSize(int status, const QByteArray& block, int size)
{
    if (status == KV_ERR_NONE && block.size() != size)
        abort();
    if (status != KV_ERR_NONE && status != KV_ERR_UNSUPPORTED && status != KV_ERR_BAD_ARGUMENT)
        abort();
}

}

// The simulator logs every refused write; at thousands of inputs a second that is noise.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray json = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    sim::DeviceImage image;
    QString error;
    const bool read = sim::ProfileReader::read(json, &image, &error);
    if (!read && error.isEmpty())
        abort(); // a refusal always says why
    if (!read)
        return 0;
    sim::DeviceModel model;
    if (!model.loadProfileData(json, &error))
        return 0;
    QByteArray block;
    const struct { int32_t command; int size; } configs[] = {
        {B::CmdDeviceConfig, B::DeviceConfigSize}, {B::CmdNetwork, B::NetworkSize},
        {B::CmdLocalEncode, B::LocalEncodeSize}, {B::CmdRecordPlan, B::RecordPlanSize}, {B::CmdDns, B::DnsSize}};
    for (const auto& c : configs)
        expectSize(model.getConfig(c.command, -1, &block), block, c.size);
    const struct { int32_t query; int size; } states[] = {
        {B::QueryDisks, B::DiskListSize}, {B::QueryNetDisks, B::DiskListSize}, {B::QueryDeviceInfo, B::DeviceInfoSize},
        {B::QueryEncodeAbility, B::EncodeAbilitySize}, {B::QueryModelText, B::ModelTextSize}};
    for (const auto& q : states)
        expectSize(model.queryState(q.query, &block), block, q.size);
    expectSize(model.queryChannelCounts(&block), block, B::ChannelCountsSize);
    expectSize(model.queryDeviceType(&block), block, B::DeviceTypeSize);
    expectSize(model.queryChannelLimits(&block), block, B::ChannelLimitsSize);
    expectSize(model.queryAddressSets(&block), block, B::AddressSetsSize);
    for (int s = 0; s < 2; ++s) {
        expectSize(model.netEncodeAbility(s, &block), block, B::NetEncodeAbilitySize);
        expectSize(model.netEncodeConfig(s, &block), block, B::NetEncodeConfigSize);
    }
    for (int32_t ch : {0, 4, 8, 31, 36, -1})
        expectSize(model.netAbilityWord(ch, &block), block, B::NetAbilityBlockSize);
    if (model.loginInfo().size() != KV_LOGININFO_SIZE)
        abort();
    return 0;
}
