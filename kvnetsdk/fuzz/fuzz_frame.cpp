// libFuzzer target: arbitrary bytes into the frame decoder, in the pieces a socket might
// deliver them, and every payload parser the library and the simulator use on what comes out.
#include "kvnetsdk/proto/Frame.h"
#include "kvnetsdk/proto/FrameDecoder.h"
#include "kvnetsdk/proto/LoginMessages.h"
#include "kvnetsdk/proto/PayloadReader.h"
#include "kvnetsdk/proto/RequestMessage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace KvProto;

namespace {

void parseEverything(const QByteArray& payload)
{
    // What decodes must survive encoding and decoding again unchanged.
    LoginMessages::Hello hello, hello2;
    if (LoginMessages::decodeHello(payload, &hello)
        && (!LoginMessages::decodeHello(LoginMessages::encodeHello(hello), &hello2) || hello2.mode != hello.mode
            || hello2.user != hello.user))
        abort();
    LoginMessages::Challenge challenge;
    if (LoginMessages::decodeChallenge(payload, &challenge) && LoginMessages::encodeChallenge(challenge) != payload)
        abort();
    LoginMessages::Auth auth;
    if (LoginMessages::decodeAuth(payload, &auth) && LoginMessages::encodeAuth(auth) != payload)
        abort();
    QByteArray info;
    LoginMessages::decodeWelcome(payload, &info);
    RequestMessage request;
    if (RequestMessage::decode(payload, &request) && request.encode() != payload)
        abort();
    PayloadReader reader(payload);
    QByteArray bytes;
    uint32_t value = 0;
    reader.shortBytes(&bytes, 0xffff);
    reader.u32(&value);
    reader.bytes(int(value & 0xffff), &bytes);
    reader.rest();
}

struct Decoded {
    std::vector<Frame> frames;
    bool failed = false;
};

// Feeds data in pieces whose sizes come from the seed, as recv() may cut them anywhere.
Decoded decode(const uint8_t* data, size_t size, uint8_t seed)
{
    Decoded out;
    FrameDecoder decoder;
    size_t pos = 0;
    unsigned state = seed;
    while (pos < size) {
        state = state * 1103515245u + 12345u;
        size_t piece = seed == 0 ? size : 1 + (state >> 16) % 97;
        if (piece > size - pos)
            piece = size - pos;
        decoder.feed(reinterpret_cast<const char*>(data + pos), int(piece));
        pos += piece;
        for (;;) {
            Frame f;
            const FrameDecoder::Result r = decoder.next(&f);
            if (r == FrameDecoder::Result::Error)
                out.failed = true;
            if (r != FrameDecoder::Result::Ready)
                break;
            if (f.payload.size() > MaxPayload)
                abort();
            out.frames.push_back(f);
        }
        if (decoder.bufferedBytes() > HeaderSize + MaxPayload + 97)
            abort(); // the buffer is bounded whatever arrives
        if (out.failed)
            break;
    }
    return out;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4 * (HeaderSize + MaxPayload))
        return 0;
    const uint8_t seed = size > 0 ? data[0] : 0;
    const Decoded whole = decode(data, size, 0);
    const Decoded pieces = decode(data, size, uint8_t(seed | 1));
    // Cutting the stream differently must not change what it means.
    if (whole.failed != pieces.failed || whole.frames.size() != pieces.frames.size())
        abort();
    for (size_t i = 0; i < whole.frames.size(); ++i) {
        const Frame& a = whole.frames[i];
        const Frame& b = pieces.frames[i];
        if (a.type != b.type || a.requestId != b.requestId || a.status != b.status || a.payload != b.payload)
            abort();
        if (a.encode().isEmpty())
            abort();
        parseEverything(a.payload);
    }
    // The raw bytes as a payload too: a peer controls those entirely.
    parseEverything(QByteArray(reinterpret_cast<const char*>(data), int(size)));
    return 0;
}
