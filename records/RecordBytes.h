// Typed little-endian access to fixed-size records. Every accessor checks its bounds, so a
// bad offset or index reads zero / writes nothing instead of touching memory outside.
#ifndef RECORDBYTES_H
#define RECORDBYTES_H

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <cstdint>
#include <cstring>

namespace RecordBytes {

inline bool fits(int size, long long offset, long long len) { return offset >= 0 && len >= 0 && offset + len <= size; }

template <typename T> inline T get(const void* base, int size, long long offset)
{
    if (!base || !fits(size, offset, sizeof(T))) return T(0);
    return qFromLittleEndian<T>(static_cast<const uchar*>(base) + offset);
}

template <typename T> inline void put(void* base, int size, long long offset, T value)
{
    if (!base || !fits(size, offset, sizeof(T))) return;
    qToLittleEndian<T>(value, static_cast<uchar*>(base) + offset);
}

inline int32_t i32(const void* b, int size, long long off) { return get<int32_t>(b, size, off); }
inline uint32_t u32(const void* b, int size, long long off) { return get<uint32_t>(b, size, off); }
inline uint16_t u16(const void* b, int size, long long off) { return get<uint16_t>(b, size, off); }
inline uint8_t u8(const void* b, int size, long long off) { return get<uint8_t>(b, size, off); }
inline int64_t i64(const void* b, int size, long long off) { return get<int64_t>(b, size, off); }
inline void setI32(void* b, int size, long long off, int32_t v) { put<int32_t>(b, size, off, v); }
inline void setU32(void* b, int size, long long off, uint32_t v) { put<uint32_t>(b, size, off, v); }
inline void setU16(void* b, int size, long long off, uint16_t v) { put<uint16_t>(b, size, off, v); }
inline void setU8(void* b, int size, long long off, uint8_t v) { put<uint8_t>(b, size, off, v); }

// The bytes of a text field up to its first NUL, never past the field's end.
inline QByteArray text(const void* base, int size, long long offset, int fieldLen)
{
    if (!base || !fits(size, offset, fieldLen)) return QByteArray();
    const char* p = static_cast<const char*>(base) + offset;
    const void* nul = std::memchr(p, 0, size_t(fieldLen));
    return QByteArray(p, nul ? int(static_cast<const char*>(nul) - p) : fieldLen);
}
inline QString utf8Text(const void* base, int size, long long offset, int fieldLen)
{
    return QString::fromUtf8(text(base, size, offset, fieldLen));
}

// Zero-fills the field, then copies at most fieldLen - 1 bytes so a NUL always follows.
inline void setText(void* base, int size, long long offset, int fieldLen, const QByteArray& value)
{
    if (!base || fieldLen <= 0 || !fits(size, offset, fieldLen)) return;
    char* p = static_cast<char*>(base) + offset;
    std::memset(p, 0, size_t(fieldLen));
    std::memcpy(p, value.constData(), size_t(qMin(value.size(), fieldLen - 1)));
}

inline void copyIn(void* base, int size, long long offset, const void* src, int len)
{
    if (!base || !src || !fits(size, offset, len)) return;
    std::memcpy(static_cast<char*>(base) + offset, src, size_t(len));
}

} // namespace RecordBytes

#endif
