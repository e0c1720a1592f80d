// Bounds-checked little-endian reading of a frame's payload. Every read fails (and leaves
// the output alone) when the payload is too short; once a read failed, all later ones fail.
#ifndef KVPROTO_PAYLOADREADER_H
#define KVPROTO_PAYLOADREADER_H

#include <QByteArray>
#include <cstdint>

namespace KvProto {

class PayloadReader
{
public:
    explicit PayloadReader(const QByteArray& data) : m_data(data) {}

    bool u16(uint16_t* value);
    bool u32(uint32_t* value);
    bool i32(int32_t* value);
    // Exactly count bytes.
    bool bytes(int count, QByteArray* out);
    // A u16 length followed by that many bytes; longer than maxLength fails.
    bool shortBytes(QByteArray* out, int maxLength);
    // Everything not read yet.
    QByteArray rest();

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_ok && m_pos == m_data.size(); }
    int remaining() const { return m_ok ? m_data.size() - m_pos : 0; }

private:
    bool take(int count, const char** at);

    const QByteArray m_data;
    int m_pos = 0;
    bool m_ok = true;
};

}

#endif
