/*
 * Resets the shared message box answers before building a session, and drops the session when its
 * start fails.
 */
#include "support/SimStart.h"

#include "support/ModalAnswer.h"

namespace SimStart {

std::unique_ptr<SimSession> fresh(const QString& profile, QString* error)
{
    ModalAnswer::reset();
    ModalAnswer::setTimeout(SimSession::LoadTimeoutMs);
    auto session = std::make_unique<SimSession>();
    if (!session->start(profile, error))
        return nullptr;
    return session;
}

}
