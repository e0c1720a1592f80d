// The recorder's record plan as writes see it. Not thread-safe: the model calls it under its lock.
#ifndef SIM_PLANSTATE_H
#define SIM_PLANSTATE_H

#include "recorder-sim/RecordState.h"

#include <QByteArray>
#include <cstdint>

namespace sim {

class PlanState : public RecordState
{
public:
    using RecordState::RecordState;

    // A written CmdRecordPlan block; see DeviceModel::setConfig.
    int write(int32_t command, const QByteArray& block);
};

}

#endif
