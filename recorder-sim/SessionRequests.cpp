/*
 * Turns a request frame into its reply for a session whose role is fixed when it is made. answer()
 * tests the type, the payload, the role and the faults to simulate, in that order, and the first
 * test that fails sets the status. A request that passes them goes to serve(), which picks the
 * device model's method by type. Refusals are also sent as replies built from the request.
 */
#include "recorder-sim/SessionRequests.h"

#include "kvnetsdk/kvnetsdk.h"
#include "kvnetsdk/proto/RequestMessage.h"
#include "recorder-sim/DeviceModel.h"

namespace sim {

using KvProto::Frame;
using KvProto::RequestMessage;

SessionRequests::SessionRequests(DeviceModel& model, AccountRole role) : m_model(model), m_role(role) {}

// Types without a case of their own are open to all roles if they are request types at all, so a
// new type that changes something needs its own case here.
bool SessionRequests::permits(AccountRole role, uint16_t type)
{
    switch (type) {
    case KvProto::MsgSetConfig:
    case KvProto::MsgSetNetEncodeConfig:
        return role == AccountRole::Operator || role == AccountRole::Administrator;
    case KvProto::MsgControl:
        return role == AccountRole::Administrator;
    default:
        return RequestMessage::isRequestType(type);
    }
}

Frame SessionRequests::answer(const Frame& request, const SimFaults& faults, int* answerAfterMs)
{
    int workMs = 0;
    if (!answerAfterMs)
        answerAfterMs = &workMs;
    *answerAfterMs = 0;
    RequestMessage message;
    if (!RequestMessage::isRequestType(request.type))
        return request.reply(KV_ERR_UNSUPPORTED);
    if (!RequestMessage::decode(request.payload, &message))
        return request.reply(KV_ERR_PROTOCOL);
    if (!permits(m_role, request.type))
        return request.reply(KV_ERR_NOT_PERMITTED);
    // Tested after the role, so a viewer's write is answered as not permitted even if a fault is
    // set for it. The model is not reached, so nothing changes in it.
    if (faults.failsCommand(RequestMessage::operationName(request.type), message.arg0,
                            RequestMessage::hasNumber(request.type)))
        return request.reply(KV_ERR_REFUSED);
    QByteArray reply;
    const int status = serve(request.type, message.arg0, message.arg1, message.block, &reply, answerAfterMs);
    // Whatever the model left in reply is dropped unless it succeeded.
    return request.reply(status, status == KV_ERR_NONE ? reply : QByteArray());
}

// Only control() can report a working time; for the other types *workMs keeps the 0 set by
// answer().
int SessionRequests::serve(uint16_t type, int32_t arg0, int32_t arg1, const QByteArray& block, QByteArray* reply,
                           int* workMs)
{
    switch (type) {
    case KvProto::MsgGetConfig: return m_model.getConfig(arg0, arg1, reply);
    case KvProto::MsgSetConfig: return m_model.setConfig(arg0, arg1, block);
    case KvProto::MsgQueryState: return m_model.queryState(arg0, reply);
    case KvProto::MsgControl: return m_model.control(arg0, block, workMs);
    case KvProto::MsgChannelCounts: return m_model.queryChannelCounts(reply);
    case KvProto::MsgDeviceType: return m_model.queryDeviceType(reply);
    case KvProto::MsgChannelLimits: return m_model.queryChannelLimits(reply);
    case KvProto::MsgAddressSets: return m_model.queryAddressSets(reply);
    case KvProto::MsgNetEncodeAbility: return m_model.netEncodeAbility(arg0, reply);
    case KvProto::MsgNetEncodeConfig: return m_model.netEncodeConfig(arg0, reply);
    case KvProto::MsgNetAbilityWord: return m_model.netAbilityWord(arg0, reply);
    case KvProto::MsgSetNetEncodeConfig: return m_model.setNetEncodeConfig(arg0, block);
    default: return KV_ERR_UNSUPPORTED;
    }
}

}
