/*
 * Puts the image's physical address back into each card slot of a written network block, so the
 * block's other settings can change while the addresses stay; blocks of other commands come back
 * as they were written.
 */
#include "recorder-sim/NetworkState.h"

#include "recorder-sim/DeviceImage.h"
#include "recorder-sim/SimFamily.h"
#include "records/DeviceBlocks.h"
#include "records/RecordBytes.h"

namespace sim {

namespace B = DeviceBlocks;
using namespace RecordBytes;

namespace {

QByteArray keepMacs(QByteArray block, const QByteArray& current)
{
    namespace N = B::Network;
    for (int c = 0; c < N::MaxCards; ++c) {
        const int off = N::CardsOffset + c * N::CardSize + N::CardMac;
        copyIn(block.data(), block.size(), off, current.constData() + off, N::MacSize);
    }
    return block;
}

} // namespace

QByteArray NetworkState::kept(const SimBlock& block, const QByteArray& data) const
{
    return block.code == B::CmdNetwork ? keepMacs(data, m_image.network) : data;
}

}
