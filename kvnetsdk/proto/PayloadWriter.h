// Little-endian building of a frame's payload.
#ifndef KVPROTO_PAYLOADWRITER_H
#define KVPROTO_PAYLOADWRITER_H

#include <QByteArray>
#include <cstdint>

namespace KvProto {

class PayloadWriter
{
public:
    PayloadWriter& u16(uint16_t value);
    PayloadWriter& u32(uint32_t value);
    PayloadWriter& i32(int32_t value);
    PayloadWriter& bytes(const QByteArray& data);
    PayloadWriter& bytes(const void* data, int size);
    // A u16 length and the bytes; the caller keeps data below 64 KiB.
    PayloadWriter& shortBytes(const QByteArray& data);

    const QByteArray& data() const { return m_data; }

private:
    QByteArray m_data;
};

}

#endif
