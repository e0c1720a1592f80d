/*
 * Copies the whole fault set under one mutex, so readers never see half an update.
 */
#include "recorder-sim/SharedFaults.h"

#include <QMutexLocker>

namespace sim {

void SharedFaults::set(const SimFaults& faults)
{
    QMutexLocker lock(&m_mutex);
    m_faults = faults;
}

SimFaults SharedFaults::get() const
{
    QMutexLocker lock(&m_mutex);
    return m_faults;
}

}
