// The start of an end-to-end test: no message box answers left from the test before, answers
// waiting as long as a load may take, and a simulator with PROFILE listening.
#ifndef SIMSTART_H
#define SIMSTART_H

#include "support/SimSession.h"

#include <QString>
#include <memory>

namespace SimStart {

// The session, or null with *ERROR saying why.
std::unique_ptr<SimSession> fresh(const QString& profile, QString* error);

}

#endif
