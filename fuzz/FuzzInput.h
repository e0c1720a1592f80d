// Reads the fuzzer's bytes as a stream of small fields; past the end every field reads as 0,
// so any input is a valid script.
#ifndef FUZZINPUT_H
#define FUZZINPUT_H

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstring>

class FuzzInput
{
public:
    FuzzInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool atEnd() const { return m_pos >= m_size; }
    uint8_t u8() { return atEnd() ? 0 : m_data[m_pos++]; }
    uint16_t u16() { return uint16_t(u8() | (u8() << 8)); }
    int32_t i32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(u8()) << (8 * i);
        return int32_t(v);
    }
    // Up to n bytes, fewer at the end of the input.
    QByteArray bytes(size_t n)
    {
        const size_t take = n < m_size - m_pos ? n : m_size - m_pos;
        const QByteArray out(reinterpret_cast<const char*>(m_data + m_pos), int(take));
        m_pos += take;
        return out;
    }
    QByteArray rest() { return bytes(m_size - m_pos); }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

#endif
