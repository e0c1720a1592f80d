/*
 * Maps the state of a stored block to a result code; emptiness is tested before size, so a block
 * the recorder lacks is reported as unsupported and not as a size mismatch.
 */
#include "recorder-sim/BlockRequest.h"

#include "kvnetsdk/kvnetsdk.h"

#include <QDebug>

namespace sim {

int BlockRequest::answer(const QByteArray& block, QByteArray* reply)
{
    if (!reply)
        return KV_ERR_BAD_ARGUMENT;
    if (block.isEmpty()) {
        reply->clear();
        return KV_ERR_UNSUPPORTED;
    }
    *reply = block;
    return KV_ERR_NONE;
}

int BlockRequest::fits(const QByteArray& current, const QByteArray& block)
{
    if (current.isEmpty())
        return KV_ERR_UNSUPPORTED;
    if (block.size() != current.size())
        return KV_ERR_SIZE_MISMATCH;
    return KV_ERR_NONE;
}

int BlockRequest::refused(int32_t command, const QString& why)
{
    qDebug() << "recorder-sim: refused command" << command << why;
    return KV_ERR_REFUSED;
}

}
