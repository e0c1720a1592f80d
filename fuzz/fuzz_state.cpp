// libFuzzer target: arbitrary bytes as a saved state file, applied to each shipped profile
// (the first byte picks it). A state that loads leaves every block at its exact size.
#include "kvnetsdk/kvnetsdk.h"
#include "recorder-sim/DeviceModel.h"
#include "records/DeviceBlocks.h"

#include <QFile>
#include <QtGlobal>
#include <cstdlib>
#include <memory>

namespace B = DeviceBlocks;

namespace {

const char* const kProfiles[] = {":/profiles/local8.json", ":/profiles/hybrid.json", ":/profiles/channel-mode.json"};
constexpr int kProfileCount = 3;

QByteArray profile(int i)
{
    static QByteArray texts[kProfileCount];
    if (texts[i].isEmpty()) {
        QFile f(QString::fromLatin1(kProfiles[i]));
        if (!f.open(QIODevice::ReadOnly))
            abort();
        texts[i] = f.readAll();
    }
    return texts[i];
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
    if (size < 1)
        return 0;
    const int which = data[0] % kProfileCount;
    static std::unique_ptr<sim::DeviceModel> models[kProfileCount];
    if (!models[which]) {
        models[which].reset(new sim::DeviceModel);
        QString error;
        if (!models[which]->loadProfileData(profile(which), &error))
            abort();
    }
    sim::DeviceModel& model = *models[which];
    const QByteArray state = QByteArray::fromRawData(reinterpret_cast<const char*>(data + 1), int(size - 1));
    QString error;
    if (!model.loadStateData(state, &error)) {
        if (error.isEmpty())
            abort(); // a refusal always says why
        return 0;
    }
    QByteArray block;
    const struct { int32_t command; int size; } configs[] = {
        {B::CmdNetwork, B::NetworkSize}, {B::CmdLocalEncode, B::LocalEncodeSize},
        {B::CmdRecordPlan, B::RecordPlanSize}, {B::CmdDns, B::DnsSize}};
    for (const auto& c : configs)
        if (model.getConfig(c.command, -1, &block) == KV_ERR_NONE && block.size() != c.size)
            abort();
    for (int32_t q : {B::QueryDisks, B::QueryNetDisks})
        if (model.queryState(q, &block) == KV_ERR_NONE && block.size() != B::DiskListSize)
            abort();
    // The next input starts from the profile again.
    model.revertToLoad();
    return 0;
}
