// The recorder's encode settings as requests see them: the local channels' streams, and the
// network channels' abilities, streams and ability words. Not thread-safe: the model calls it
// under its lock.
#ifndef SIM_ENCODESTATE_H
#define SIM_ENCODESTATE_H

#include "recorder-sim/RecordState.h"

#include <QByteArray>
#include <cstdint>

namespace sim {

class EncodeState : public RecordState
{
public:
    using RecordState::RecordState;

    // See DeviceModel's netEncodeAbility, netEncodeConfig, setNetEncodeConfig, netAbilityWord.
    int netAbility(int32_t stream, QByteArray* reply) const;
    int netConfig(int32_t stream, QByteArray* reply) const;
    int writeNetConfig(int32_t stream, const QByteArray& block);
    int abilityWord(int32_t channel, QByteArray* reply) const;

protected:
    // An adapting recorder clamps the local streams before checking them.
    QByteArray adapted(const SimBlock& block, const QByteArray& data) const override;
};

}

#endif
