// Faults the simulator can be told to show, to test how the client copes.
#ifndef SIM_SIMFAULTS_H
#define SIM_SIMFAULTS_H

#include <QString>
#include <QStringList>
#include <cstdint>

namespace sim {

class SimFaults
{
public:
    // Every answer (login steps and requests, not keep-alive pings) leaves this much later.
    int delayMs = 0;
    // Requests answered with KV_ERR_REFUSED, named by operation and, optionally, its command,
    // query, stream or channel number: "GetDeviceConfig:2", "QueryDeviceState:15",
    // "SetDeviceConfig:3", "ControlDevice:2", "SetNetEncodeConfig".
    QStringList failCommands;
    // Each connection is closed once it has answered this many requests; -1 never.
    int dropAfter = -1;
    // Every login is refused with this KV_LOGIN_* code; 0 logs in normally.
    int refuseLogin = 0;
    // Nothing is answered any more, not even pings, but connections stay open.
    bool silent = false;

    bool failsCommand(const QString& operation, int32_t number, bool hasNumber) const;
    // "Operation" or "Operation:number" with a known operation name.
    static bool isValidCommandId(const QString& id);
};

}

#endif
