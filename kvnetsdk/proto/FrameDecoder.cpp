/*
 * Turns received chunks into frames through one buffer and a read position. feed appends bytes and
 * next copies out one frame per call, so a caller repeats next until it stops returning Ready.
 * Both run checkHeader, whose first error stays in m_error until reset.
 */
#include "kvnetsdk/proto/FrameDecoder.h"

#include <QtEndian>

namespace KvProto {

bool FrameDecoder::feed(const char* data, int size)
{
    if (m_error != Error::None)
        return false;
    if (!data || size <= 0)
        return true;
    // Drop what has been consumed before growing the buffer, so it never holds more than
    // one partial frame plus the bytes just received.
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    m_buffer.append(data, size);
    return checkHeader();
}

bool FrameDecoder::checkHeader()
{
    if (m_error != Error::None)
        return false;
    const int avail = m_buffer.size() - m_pos;
    const uchar* p = reinterpret_cast<const uchar*>(m_buffer.constData()) + m_pos;
    // The magic is checked byte by byte as it arrives, so garbage is refused early.
    const int magicBytes = avail < 4 ? avail : 4;
    // Shifting by 8 * i yields the magic in wire order: i = 0 expects 0x4B, i = 1 expects 0x56. A
    // wrong first byte therefore fails without waiting for the other three.
    for (int i = 0; i < magicBytes; ++i) {
        if (p[i] != uchar((Magic >> (8 * i)) & 0xff)) {
            m_error = Error::BadMagic;
            break;
        }
    }
    if (m_error == Error::None && avail >= 6 && qFromLittleEndian<uint16_t>(p + 4) != Version)
        m_error = Error::BadVersion;
    if (m_error == Error::None && avail >= HeaderSize
        && qFromLittleEndian<uint32_t>(p + 16) > uint32_t(MaxPayload))
        m_error = Error::TooLong;
    if (m_error != Error::None) {
        m_buffer.clear();
        m_pos = 0;
        return false;
    }
    return true;
}

FrameDecoder::Result FrameDecoder::next(Frame* frame)
{
    // Passing this check bounds the length field by MaxPayload, so the int conversions below
    // cannot overflow.
    if (!checkHeader())
        return Result::Error;
    const int avail = m_buffer.size() - m_pos;
    if (avail < HeaderSize)
        return Result::NeedMore;
    const uchar* p = reinterpret_cast<const uchar*>(m_buffer.constData()) + m_pos;
    const uint32_t length = qFromLittleEndian<uint32_t>(p + 16); // <= MaxPayload, checked
    // With 30 bytes available and a length of 12, 30 - 20 = 10 is too few; nothing is consumed and
    // a later call parses the same header again.
    if (uint32_t(avail - HeaderSize) < length)
        return Result::NeedMore;
    // A null frame still consumes the message, which discards it.
    if (frame) {
        frame->type = qFromLittleEndian<uint16_t>(p + 6);
        frame->requestId = qFromLittleEndian<uint32_t>(p + 8);
        frame->status = qFromLittleEndian<int32_t>(p + 12);
        frame->payload = QByteArray(reinterpret_cast<const char*>(p) + HeaderSize, int(length));
    }
    m_pos += HeaderSize + int(length);
    if (m_pos == m_buffer.size()) {
        m_buffer.clear();
        m_pos = 0;
    }
    // The following frame's header may already be complete and bad.
    checkHeader();
    // This frame is already copied out, so it is delivered even if the check above failed; the
    // error surfaces on the following call.
    return Result::Ready;
}

const char* FrameDecoder::errorText() const
{
    switch (m_error) {
    case Error::None: return "no error";
    case Error::BadMagic: return "not a frame of this protocol";
    case Error::BadVersion: return "unsupported protocol version";
    case Error::TooLong: return "frame longer than the limit";
    }
    return "unknown error";
}

void FrameDecoder::reset()
{
    m_buffer.clear();
    m_pos = 0;
    m_error = Error::None;
}

}
