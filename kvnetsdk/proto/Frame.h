// One message on the wire. Every frame is a 20-byte little-endian header followed by the
// payload:
//   0  u32 magic "KVNP"     4  u16 version     6  u16 type
//   8  u32 request id      12  i32 status     16  u32 payload length
// An answer carries the request's type with ReplyFlag set and the request's id; its status
// is a KV_ERR_* code (requests) or a KV_LOGIN_* code (the two login steps).
#ifndef KVPROTO_FRAME_H
#define KVPROTO_FRAME_H

#include <QByteArray>
#include <cstdint>

namespace KvProto {

constexpr uint32_t Magic = 0x504E564Bu; // "KVNP" as little-endian bytes
constexpr uint16_t Version = 1;
constexpr int HeaderSize = 20;
// The largest block is the 37888-byte record plan; the headroom keeps room for arguments
// without letting a peer make us allocate more than this per frame.
constexpr int MaxPayload = 64 * 1024;

constexpr uint16_t ReplyFlag = 0x8000;

enum MessageType : uint16_t {
    MsgHello = 1,     // client: mode, user           -> server: nonce, salt, iterations, account
    MsgAuth = 2,      // client: nonce, proof         -> server: status, LoginInfo
    MsgPing = 3,      // keep-alive, answered with an empty payload
    MsgLogout = 4,    // client ends the session; not answered
    MsgGetConfig = 16,
    MsgSetConfig = 17,
    MsgQueryState = 18,
    MsgControl = 19,
    MsgChannelCounts = 20,
    MsgDeviceType = 21,
    MsgChannelLimits = 22,
    MsgAddressSets = 23,
    MsgNetEncodeAbility = 24,
    MsgNetEncodeConfig = 25,
    MsgNetAbilityWord = 26,
    MsgSetNetEncodeConfig = 27
};

struct Frame {
    uint16_t type = 0;
    uint32_t requestId = 0;
    int32_t status = 0;
    QByteArray payload;

    bool isReply() const { return (type & ReplyFlag) != 0; }
    // The header and payload; empty when the payload exceeds MaxPayload.
    QByteArray encode() const;
    // An answer to this frame with the given status and payload.
    Frame reply(int32_t replyStatus, const QByteArray& replyPayload = QByteArray()) const;
};

}

#endif
