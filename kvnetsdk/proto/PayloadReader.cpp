/*
 * Reads fields in sequence from a payload. The typed reads go through take, which checks the
 * bounds, advances m_pos and clears m_ok on failure, so a chain of reads can be judged by its end.
 */
#include "kvnetsdk/proto/PayloadReader.h"

#include <QtEndian>

namespace KvProto {

bool PayloadReader::take(int count, const char** at)
{
    // Comparing with the bytes left avoids the overflow that m_pos + count could cause. With 10
    // bytes and m_pos at 8, a count of 4 fails because 4 > 2.
    if (!m_ok || count < 0 || count > m_data.size() - m_pos) {
        m_ok = false;
        return false;
    }
    *at = m_data.constData() + m_pos;
    m_pos += count;
    return true;
}

bool PayloadReader::u16(uint16_t* value)
{
    const char* at = nullptr;
    if (!take(2, &at))
        return false;
    *value = qFromLittleEndian<uint16_t>(at);
    return true;
}

bool PayloadReader::u32(uint32_t* value)
{
    const char* at = nullptr;
    if (!take(4, &at))
        return false;
    *value = qFromLittleEndian<uint32_t>(at);
    return true;
}

bool PayloadReader::i32(int32_t* value)
{
    const char* at = nullptr;
    if (!take(4, &at))
        return false;
    *value = qFromLittleEndian<int32_t>(at);
    return true;
}

bool PayloadReader::bytes(int count, QByteArray* out)
{
    const char* at = nullptr;
    if (!take(count, &at))
        return false;
    *out = QByteArray(at, count);
    return true;
}

bool PayloadReader::shortBytes(QByteArray* out, int maxLength)
{
    uint16_t length = 0;
    if (!u16(&length))
        return false;
    if (int(length) > maxLength) {
        m_ok = false;
        return false;
    }
    return bytes(int(length), out);
}

QByteArray PayloadReader::rest()
{
    // Empty also means nothing was left; ok() tells the two apart.
    if (!m_ok)
        return QByteArray();
    QByteArray out = m_data.mid(m_pos);
    m_pos = m_data.size();
    return out;
}

}
