/*
 * Answers the encode queries for network channels from blocks held in the image, and takes written
 * stream settings into it. The stream number is turned into an index first, and a bad one ends the
 * request with KV_ERR_BAD_ARGUMENT. A write then goes through the fit check, adaptation,
 * validation and commit in that order, and the first refusal returns before the commit.
 */
#include "recorder-sim/EncodeState.h"

#include "kvnetsdk/kvnetsdk.h"
#include "recorder-sim/BlockRequest.h"
#include "recorder-sim/BlockValidator.h"
#include "recorder-sim/DeviceImage.h"
#include "recorder-sim/DeviceStateFile.h"
#include "recorder-sim/WireIndex.h"

#include <QDebug>

namespace sim {

namespace {

// The main (0) or sub (1) stream's block of a pair.
int answerStream(const QByteArray (&blocks)[2], int32_t stream, QByteArray* reply)
{
    const int s = WireIndex::stream(stream);
    if (s < 0)
        return KV_ERR_BAD_ARGUMENT;
    return BlockRequest::answer(blocks[s], reply);
}

} // namespace

QByteArray EncodeState::adapted(const SimBlock&, const QByteArray& data) const
{
    return m_image.adapt.adapts() ? m_image.adapt.localEncode(data, m_image.localChannels) : data;
}

int EncodeState::netAbility(int32_t stream, QByteArray* reply) const
{
    return answerStream(m_image.netAbility, stream, reply);
}

int EncodeState::netConfig(int32_t stream, QByteArray* reply) const
{
    return answerStream(m_image.netConfig, stream, reply);
}

int EncodeState::writeNetConfig(int32_t stream, const QByteArray& block)
{
    const int s = WireIndex::stream(stream);
    if (s < 0)
        return KV_ERR_BAD_ARGUMENT;
    QByteArray* field = &m_image.netConfig[s];
    if (const int code = BlockRequest::fits(*field, block))
        return code;
    // Adaptation runs before validation, so an adapting recorder has its adjusted settings judged,
    // not the ones sent. Both calls still compare with the old block in *field.
    const QByteArray next = m_image.adapt.adapts() ? m_image.adapt.netEncodeConfig(block, *field) : block;
    const QString why = BlockValidator::netEncodeConfig(next, *field, m_image.netAbility[s], m_image.networkChannels);
    if (!why.isEmpty()) {
        qDebug() << "recorder-sim: refused network encode settings" << why;
        return KV_ERR_REFUSED;
    }
    return m_file.commit(m_image, field, next);
}

int EncodeState::abilityWord(int32_t channel, QByteArray* reply) const
{
    if (m_image.networkChannels <= 0)
        return BlockRequest::answer(QByteArray(), reply);
    // Network channels are numbered after the local ones.
    const int index = WireIndex::offset(channel, m_image.localChannels, m_image.netAbilityBlocks.size());
    // With 8 local channels, channel 10 is entry 2 of the blocks.
    if (index < 0)
        return KV_ERR_BAD_ARGUMENT;
    // The entry may be an empty block, for a channel whose profile has a null ability word.
    return BlockRequest::answer(m_image.netAbilityBlocks.at(index), reply);
}

}
