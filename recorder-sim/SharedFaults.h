// The faults a running simulator shows, set from one thread and read by the connections on
// others.
#ifndef SIM_SHAREDFAULTS_H
#define SIM_SHAREDFAULTS_H

#include "recorder-sim/SimFaults.h"

#include <QMutex>

namespace sim {

class SharedFaults
{
public:
    // Takes effect for the next frame each connection receives.
    void set(const SimFaults& faults);
    SimFaults get() const;

private:
    mutable QMutex m_mutex;
    SimFaults m_faults;
};

}

#endif
