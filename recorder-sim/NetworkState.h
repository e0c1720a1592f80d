// The recorder's network settings as writes see them: the cards and the DNS servers.
// Not thread-safe: the model calls it under its lock.
#ifndef SIM_NETWORKSTATE_H
#define SIM_NETWORKSTATE_H

#include "recorder-sim/RecordState.h"

#include <QByteArray>

namespace sim {

class NetworkState : public RecordState
{
public:
    using RecordState::RecordState;

protected:
    // The physical addresses belong to the cards; a written block never changes them.
    QByteArray kept(const SimBlock& block, const QByteArray& data) const override;
};

}

#endif
