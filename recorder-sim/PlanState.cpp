/*
 * Checks a written record plan for fit against the stored plan, then for content, and reaches the
 * commit only if neither check refuses it.
 */
#include "recorder-sim/PlanState.h"

#include "recorder-sim/BlockRequest.h"
#include "recorder-sim/BlockValidator.h"
#include "recorder-sim/DeviceImage.h"
#include "recorder-sim/DeviceStateFile.h"

namespace sim {

int PlanState::write(int32_t command, const QByteArray& block)
{
    if (const int code = BlockRequest::fits(m_image.recordPlan, block))
        return code;
    const QString why = BlockValidator::recordPlan(block);
    if (!why.isEmpty())
        return BlockRequest::refused(command, why);
    return m_file.commit(m_image, &m_image.recordPlan, block);
}

}
