/*
 * Appends little-endian fields to a growing byte array, each call returning the writer so that
 * calls chain in wire order.
 */
#include "kvnetsdk/proto/PayloadWriter.h"

#include <QtEndian>

namespace KvProto {

PayloadWriter& PayloadWriter::u16(uint16_t value)
{
    char b[2];
    qToLittleEndian<uint16_t>(value, b);
    m_data.append(b, 2);
    return *this;
}

PayloadWriter& PayloadWriter::u32(uint32_t value)
{
    char b[4];
    qToLittleEndian<uint32_t>(value, b);
    m_data.append(b, 4);
    return *this;
}

PayloadWriter& PayloadWriter::i32(int32_t value)
{
    char b[4];
    qToLittleEndian<int32_t>(value, b);
    m_data.append(b, 4);
    return *this;
}

PayloadWriter& PayloadWriter::bytes(const QByteArray& data)
{
    m_data.append(data);
    return *this;
}

PayloadWriter& PayloadWriter::bytes(const void* data, int size)
{
    // A null pointer or a size of zero or less appends nothing.
    if (data && size > 0)
        m_data.append(static_cast<const char*>(data), size);
    return *this;
}

PayloadWriter& PayloadWriter::shortBytes(const QByteArray& data)
{
    // Capping keeps the prefix and the bytes in step: 70000 would wrap to 4464 in a u16, but here
    // 65535 is written for both.
    const int size = data.size() > 0xffff ? 0xffff : data.size();
    u16(uint16_t(size));
    m_data.append(data.constData(), size);
    return *this;
}

}
