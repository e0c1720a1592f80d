// libFuzzer target: a logged-in session's requests, every command with arbitrary arguments,
// indexes and blocks, against each shipped profile and each role. Blocks come raw, at their
// exact size, or as the recorder's current block with a few bytes changed (which gets past
// the size checks into the validators).
#include "fuzz/FuzzInput.h"
#include "kvnetsdk/kvnetsdk.h"
#include "kvnetsdk/proto/Frame.h"
#include "kvnetsdk/proto/RequestMessage.h"
#include "recorder-sim/DeviceModel.h"
#include "recorder-sim/SessionRequests.h"
#include "records/DeviceBlocks.h"

#include <QFile>
#include <QtGlobal>
#include <cstdlib>
#include <memory>

namespace B = DeviceBlocks;
using KvProto::Frame;
using KvProto::RequestMessage;

namespace {

const char* const kProfiles[] = {":/profiles/local8.json", ":/profiles/hybrid.json", ":/profiles/channel-mode.json"};
constexpr int kProfileCount = 3;
const int kBlockSizes[] = {B::DeviceConfigSize, B::NetworkSize, B::LocalEncodeSize, B::RecordPlanSize,
                           B::DnsSize, B::NetEncodeConfigSize, B::DiskCommandSize};

struct Recorder {
    QByteArray profile;
    sim::DeviceModel model;
};

Recorder* recorder(int i)
{
    static std::unique_ptr<Recorder> recorders[kProfileCount];
    if (!recorders[i]) {
        recorders[i].reset(new Recorder);
        QFile f(QString::fromLatin1(kProfiles[i]));
        if (!f.open(QIODevice::ReadOnly))
            abort();
        recorders[i]->profile = f.readAll();
        QString error;
        if (!recorders[i]->model.loadProfileData(recorders[i]->profile, &error))
            abort();
    }
    return recorders[i].get();
}

// The block the recorder answers for a write's read counterpart, so small changes to it
// reach the checks behind the size test.
QByteArray currentBlock(sim::DeviceModel& m, uint16_t type, int32_t arg0)
{
    QByteArray block;
    if (type == KvProto::MsgSetConfig)
        m.getConfig(arg0, -1, &block);
    else if (type == KvProto::MsgSetNetEncodeConfig)
        m.netEncodeConfig(arg0, &block);
    return block;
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
    FuzzInput in(data, size);
    Recorder* r = recorder(in.u8() % kProfileCount);
    const sim::AccountRole role = sim::AccountRole(in.u8() % 3);
    sim::SessionRequests session(r->model, role);
    sim::SimFaults faults;
    bool wrote = false;
    for (uint32_t id = 1; !in.atEnd() && id <= 64; ++id) {
        const uint8_t kind = in.u8();
        Frame request;
        request.requestId = id;
        // Mostly the twelve request types, now and then any type at all.
        request.type = kind < 240 ? uint16_t(KvProto::MsgGetConfig + kind % 12) : uint16_t(in.u16());
        RequestMessage message;
        message.arg0 = in.i32();
        message.arg1 = in.i32();
        const uint8_t blockMode = in.u8();
        switch (blockMode % 4) {
        case 0:
            message.block = in.bytes(in.u16());
            break;
        case 1: {
            const int n = kBlockSizes[(blockMode / 4) % (sizeof kBlockSizes / sizeof kBlockSizes[0])];
            message.block = in.bytes(size_t(n));
            message.block.append(QByteArray(n - message.block.size(), '\0'));
            break;
        }
        case 2: {
            message.block = currentBlock(r->model, request.type, message.arg0);
            for (int k = in.u8() % 16; k > 0 && !message.block.isEmpty(); --k) {
                const int at = in.u16() % message.block.size();
                message.block[at] = char(in.u8());
            }
            break;
        }
        default:
            break; // no block
        }
        // A payload that is not a request message at all, now and then.
        request.payload = blockMode == 255 ? in.bytes(in.u8()) : message.encode();
        const Frame reply = session.answer(request, faults);
        if (reply.requestId != request.requestId || reply.type != uint16_t(request.type | KvProto::ReplyFlag))
            abort();
        if (reply.status == KV_ERR_NONE && reply.payload.size() > KvProto::MaxPayload)
            abort();
        if (reply.status == KV_ERR_NONE
            && (request.type == KvProto::MsgSetConfig || request.type == KvProto::MsgSetNetEncodeConfig
                || request.type == KvProto::MsgControl)) {
            if (!sim::SessionRequests::permits(role, request.type))
                abort();
            wrote = true;
        }
    }
    // Accepted writes change the recorder; the next input starts from the profile again.
    if (wrote)
        r->model.revertToLoad();
    return 0;
}
