// Answers the requests of one logged-in session: decodes them, refuses what the account's
// role may not do and serves the rest from the device model. Holds no socket, so the fuzz
// target drives it exactly as a connection does.
#ifndef SIM_SESSIONREQUESTS_H
#define SIM_SESSIONREQUESTS_H

#include "kvnetsdk/proto/Frame.h"
#include "recorder-sim/DeviceImage.h"
#include "recorder-sim/SimFaults.h"

#include <QByteArray>
#include <cstdint>

namespace sim {

class DeviceModel;

class SessionRequests
{
public:
    SessionRequests(DeviceModel& model, AccountRole role);

    // The answer to a request frame (a type RequestMessage::isRequestType accepts);
    // *answerAfterMs: how much later the recorder sends it, the work taking that long.
    KvProto::Frame answer(const KvProto::Frame& request, const SimFaults& faults, int* answerAfterMs = nullptr);

    // Viewers only read; operators also write settings; administrators also run disk
    // commands.
    static bool permits(AccountRole role, uint16_t type);

private:
    int serve(uint16_t type, int32_t arg0, int32_t arg1, const QByteArray& block, QByteArray* reply, int* workMs);

    DeviceModel& m_model;
    AccountRole m_role;
};

}

#endif
