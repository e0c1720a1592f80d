/*
 * Packs and unpacks device request payloads and classifies request types. The block has no length
 * prefix: it is whatever follows the two arguments, so the frame's payload length delimits it. The
 * type travels in the frame header, which is why the helpers take it as a parameter.
 */
#include "kvnetsdk/proto/RequestMessage.h"

#include "kvnetsdk/proto/Frame.h"
#include "kvnetsdk/proto/PayloadReader.h"
#include "kvnetsdk/proto/PayloadWriter.h"

namespace KvProto {

int RequestMessage::maxBlockSize()
{
    // 65536 - 8 = 65528 bytes. A larger block still passes RequestMessage::encode, but
    // Frame::encode then returns an empty array.
    return MaxPayload - ArgumentsSize;
}

QByteArray RequestMessage::encode() const
{
    return PayloadWriter().i32(arg0).i32(arg1).bytes(block).data();
}

bool RequestMessage::decode(const QByteArray& payload, RequestMessage* out)
{
    PayloadReader r(payload);
    RequestMessage m;
    if (!r.i32(&m.arg0) || !r.i32(&m.arg1))
        return false;
    // A payload of exactly 8 bytes is valid and gives an empty block.
    m.block = r.rest();
    *out = m;
    return true;
}

bool RequestMessage::isRequestType(uint16_t type)
{
    // Relies on the request types being contiguous, 16 to 27. A reply such as 0x8010 falls outside
    // because of ReplyFlag.
    return type >= MsgGetConfig && type <= MsgSetNetEncodeConfig;
}

QString RequestMessage::operationName(uint16_t type)
{
    switch (type) {
    case MsgGetConfig: return QStringLiteral("GetDeviceConfig");
    case MsgSetConfig: return QStringLiteral("SetDeviceConfig");
    case MsgQueryState: return QStringLiteral("QueryDeviceState");
    case MsgControl: return QStringLiteral("ControlDevice");
    case MsgChannelCounts: return QStringLiteral("QueryChannelCounts");
    case MsgDeviceType: return QStringLiteral("QueryDeviceType");
    case MsgChannelLimits: return QStringLiteral("QueryChannelLimits");
    case MsgAddressSets: return QStringLiteral("QueryAddressSets");
    case MsgNetEncodeAbility: return QStringLiteral("GetNetEncodeAbility");
    case MsgNetEncodeConfig: return QStringLiteral("GetNetEncodeConfig");
    case MsgNetAbilityWord: return QStringLiteral("QueryNetAbilityWord");
    case MsgSetNetEncodeConfig: return QStringLiteral("SetNetEncodeConfig");
    default: return QString();
    }
}

bool RequestMessage::hasNumber(uint16_t type)
{
    switch (type) {
    case MsgGetConfig:
    case MsgSetConfig:
    case MsgQueryState:
    case MsgControl:
    case MsgNetEncodeAbility:
    case MsgNetEncodeConfig:
    case MsgNetAbilityWord:
    case MsgSetNetEncodeConfig:
        return true;
    // A newly added type lands here until it is listed above.
    default:
        return false;
    }
}

}
