// Cuts frames out of a byte stream from an untrusted peer. The header is checked as soon
// as it is complete, so a bad magic, an unknown version or an oversized length is refused
// before any payload is buffered or allocated. After an error the decoder stays failed:
// the stream has lost its framing and the connection must be closed.
#ifndef KVPROTO_FRAMEDECODER_H
#define KVPROTO_FRAMEDECODER_H

#include "kvnetsdk/proto/Frame.h"

#include <QByteArray>

namespace KvProto {

class FrameDecoder
{
public:
    enum class Result { NeedMore, Ready, Error };
    enum class Error { None, BadMagic, BadVersion, TooLong };

    // Appends received bytes. Returns false (and keeps nothing) once the stream is bad.
    bool feed(const char* data, int size);
    bool feed(const QByteArray& data) { return feed(data.constData(), data.size()); }
    // Takes the next complete frame out of the buffer.
    Result next(Frame* frame);

    Error error() const { return m_error; }
    const char* errorText() const;
    int bufferedBytes() const { return m_buffer.size() - m_pos; }
    void reset();

private:
    bool checkHeader();

    QByteArray m_buffer;
    int m_pos = 0;
    Error m_error = Error::None;
};

}

#endif
