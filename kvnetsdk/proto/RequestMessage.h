// The payload of every device request: two int32 arguments and an optional block.
//   GetConfig      command, channel          SetConfig          command, channel, block
//   QueryState     query, 0                  Control            command, 0, parameter block
//   ChannelCounts, DeviceType, ChannelLimits, AddressSets       0, 0
//   NetEncodeAbility, NetEncodeConfig        stream, 0          SetNetEncodeConfig  stream, 0, block
//   NetAbilityWord channel, reserved
// The answer's payload is the block read (empty for writes and commands).
#ifndef KVPROTO_REQUESTMESSAGE_H
#define KVPROTO_REQUESTMESSAGE_H

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace KvProto {

class RequestMessage
{
public:
    static constexpr int ArgumentsSize = 8;
    // The largest block a request can carry inside one frame.
    static int maxBlockSize();

    int32_t arg0 = 0;
    int32_t arg1 = 0;
    QByteArray block;

    QByteArray encode() const;
    static bool decode(const QByteArray& payload, RequestMessage* out);

    // True for the request types the device serves after login.
    static bool isRequestType(uint16_t type);
    // The library operation a request type stands for ("GetDeviceConfig", ...); empty if none.
    static QString operationName(uint16_t type);
    // Whether the operation's first argument is a number worth naming (command, query, stream
    // or channel), as in "GetDeviceConfig:2".
    static bool hasNumber(uint16_t type);
};

}

#endif
