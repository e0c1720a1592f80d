/*
 * Serialises a frame into one contiguous buffer and builds answers from requests. Neither method
 * changes the frame it is called on. The size limit is applied only in encode, so reply accepts a
 * payload of any size.
 */
#include "kvnetsdk/proto/Frame.h"

#include <QtEndian>

namespace KvProto {

QByteArray Frame::encode() const
{
    // An empty result can only mean this refusal, since a frame without payload still encodes to
    // 20 bytes.
    if (payload.size() > MaxPayload)
        return QByteArray();
    QByteArray out(HeaderSize + payload.size(), '\0');
    uchar* p = reinterpret_cast<uchar*>(out.data());
    qToLittleEndian<uint32_t>(Magic, p);
    qToLittleEndian<uint16_t>(Version, p + 4);
    qToLittleEndian<uint16_t>(type, p + 6);
    qToLittleEndian<uint32_t>(requestId, p + 8);
    qToLittleEndian<int32_t>(status, p + 12);
    qToLittleEndian<uint32_t>(uint32_t(payload.size()), p + 16);
    if (!payload.isEmpty())
        memcpy(p + HeaderSize, payload.constData(), size_t(payload.size()));
    return out;
}

Frame Frame::reply(int32_t replyStatus, const QByteArray& replyPayload) const
{
    Frame r;
    r.type = uint16_t(type | ReplyFlag);
    r.requestId = requestId;
    r.status = replyStatus;
    r.payload = replyPayload;
    return r;
}

}
