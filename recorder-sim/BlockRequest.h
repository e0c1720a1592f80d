// How the model meets a request for one of its blocks: a read gets the block at its exact
// size, a write must have the size of the block it replaces.
#ifndef SIM_BLOCKREQUEST_H
#define SIM_BLOCKREQUEST_H

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace sim {

class BlockRequest
{
public:
    // KV_ERR_NONE with the block; KV_ERR_UNSUPPORTED and an empty reply where the recorder has
    // no such block (it is empty); KV_ERR_BAD_ARGUMENT without a reply.
    static int answer(const QByteArray& block, QByteArray* reply);
    // KV_ERR_NONE when block may replace current; KV_ERR_UNSUPPORTED where the recorder has no
    // such block, KV_ERR_SIZE_MISMATCH when the sizes differ.
    static int fits(const QByteArray& current, const QByteArray& block);
    // KV_ERR_REFUSED for a written settings block of the command, logged with the reason.
    static int refused(int32_t command, const QString& why);
};

}

#endif
