// The recorder's network settings as writes see them: the cards and the DNS servers.
// Not thread-safe: the model calls it under its lock.
#ifndef SIM_NETWORKSTATE_H
#define SIM_NETWORKSTATE_H

#include "recorder-sim/RecordState.h"

#include <QByteArray>
#include <cstdint>

namespace sim {

class NetworkState : public RecordState
{
public:
    using RecordState::RecordState;

    // A written CmdNetwork or CmdDns block; see DeviceModel::setConfig.
    int write(int32_t command, const QByteArray& block);
};

}

#endif
