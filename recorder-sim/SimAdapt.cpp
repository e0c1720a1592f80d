/*
 * Lowers frame rates and bit rates in a settings block to the recorder's maxima and returns the
 * changed copy. A maximum of 0 or less means no limit, and values at or below the maximum stay as
 * they are.
 */
#include "recorder-sim/SimAdapt.h"

#include "records/EncodeLayout.h"
#include "records/RecordBytes.h"

#include <algorithm>

namespace sim {

namespace E = EncodeLayout;
using namespace RecordBytes;

QByteArray SimAdapt::localEncode(QByteArray block, int localChannels) const
{
    char* b = block.data();
    const int n = block.size();
    const int channels = qBound(0, localChannels, int(E::MaxLocalChannels));
    for (int ch = 0; ch < channels; ++ch) {
        const int base = ch * E::LocalChannelSize;
        // Entry -1 stands for the main stream, so one body handles it and the substreams. With a
        // maxFps of 15, a rate of 25 becomes 15.
        for (int s = -1; s < E::SubStreamEntries; ++s) {
            const int off = base + (s < 0 ? E::ChMainStream : E::ChSubStreams + s * E::StreamSize);
            if (maxFps > 0 && u8(b, n, off + E::StFrameRate) > maxFps)
                setU8(b, n, off + E::StFrameRate, uint8_t(std::min(maxFps, 255)));
            if (maxBitRate > 0 && u16(b, n, off + E::StBitRate) > maxBitRate)
                setU16(b, n, off + E::StBitRate, uint16_t(std::min(maxBitRate, 65535)));
        }
    }
    return block;
}

QByteArray SimAdapt::netEncodeConfig(QByteArray block, const QByteArray& current) const
{
    // Streams are compared at equal offsets, which needs equal sizes; otherwise the block goes
    // back unclamped.
    if (block.size() != current.size())
        return block;
    char* b = block.data();
    const int n = block.size();
    for (int i = 0; i < E::MaxNetChannels; ++i) {
        const int off = E::NeBlocks + i * E::NetStreamSize;
        // A stream the write leaves alone is not clamped: with a maxFps of 15, an unchanged 25
        // stays, while a change to 30 becomes 15.
        if (!fits(n, off, E::NetStreamSize) || block.mid(off, E::NetStreamSize) == current.mid(off, E::NetStreamSize))
            continue;
        if (maxFps > 0 && i32(b, n, off + E::NsFrameRate) > maxFps)
            setI32(b, n, off + E::NsFrameRate, maxFps);
        if (maxBitRate > 0 && i32(b, n, off + E::NsBitRate) > maxBitRate)
            setI32(b, n, off + E::NsBitRate, maxBitRate);
    }
    return block;
}

}
