#include "recorder-sim/NetworkState.h"

#include "kvnetsdk/kvnetsdk.h"
#include "recorder-sim/BlockRequest.h"
#include "recorder-sim/BlockValidator.h"
#include "recorder-sim/DeviceImage.h"
#include "recorder-sim/DeviceStateFile.h"
#include "records/DeviceBlocks.h"
#include "records/RecordBytes.h"

namespace sim {

namespace B = DeviceBlocks;
using namespace RecordBytes;

namespace {

// The physical addresses belong to the cards; a written block never changes them.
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

int NetworkState::write(int32_t command, const QByteArray& block)
{
    const bool cards = command == B::CmdNetwork;
    QByteArray* field = cards ? &m_image.network : &m_image.dns;
    if (const int code = BlockRequest::fits(*field, block))
        return code;
    const QString why = cards ? BlockValidator::network(block, m_image.cardCount) : BlockValidator::dns(block);
    if (!why.isEmpty())
        return BlockRequest::refused(command, why);
    return m_file.commit(m_image, field, cards ? keepMacs(block, m_image.network) : block);
}

}
