/*
 * Matches command ids, an operation name alone or a name and number split at the first colon,
 * against a request or the list of known operations.
 */
#include "recorder-sim/SimFaults.h"

#include "kvnetsdk/proto/Frame.h"
#include "kvnetsdk/proto/RequestMessage.h"

namespace sim {

bool SimFaults::failsCommand(const QString& operation, int32_t number, bool hasNumber) const
{
    for (const QString& id : failCommands) {
        const int colon = id.indexOf(QLatin1Char(':'));
        if (colon < 0) {
            // Without a number the id fails the operation whatever its number.
            if (id == operation)
                return true;
            continue;
        }
        bool ok = false;
        const int wanted = id.mid(colon + 1).toInt(&ok);
        // "ControlDevice:2" fails number 2 alone; an id whose number does not parse matches
        // nothing.
        if (ok && hasNumber && id.left(colon) == operation && wanted == number)
            return true;
    }
    return false;
}

bool SimFaults::isValidCommandId(const QString& id)
{
    const int colon = id.indexOf(QLatin1Char(':'));
    const QString name = colon < 0 ? id : id.left(colon);
    // Relies on the named request types lying between these two; an operation added outside the
    // range would be rejected.
    for (uint16_t type = KvProto::MsgGetConfig; type <= KvProto::MsgSetNetEncodeConfig; ++type) {
        if (KvProto::RequestMessage::operationName(type) != name)
            continue;
        if (colon < 0)
            return true;
        bool ok = false;
        id.mid(colon + 1).toInt(&ok);
        return ok && KvProto::RequestMessage::hasNumber(type);
    }
    return false;
}

}
