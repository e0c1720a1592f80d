/*
 * Serves reads and writes of a family's blocks. A write passes the size test, adapted(), the
 * block's check and kept() before it is committed, and a refusal at any step ends it. The two
 * hooks return the data unchanged unless a subclass overrides them.
 */
#include "recorder-sim/RecordState.h"

#include "recorder-sim/BlockRequest.h"
#include "recorder-sim/DeviceImage.h"
#include "recorder-sim/DeviceStateFile.h"
#include "recorder-sim/SimFamily.h"

namespace sim {

int RecordState::read(const SimBlock& block, QByteArray* reply)
{
    return BlockRequest::answer(block.field(m_image), reply);
}

int RecordState::write(const SimBlock& block, const QByteArray& data)
{
    QByteArray& field = block.field(m_image);
    if (const int code = BlockRequest::fits(field, data))
        return code;
    const QByteArray next = adapted(block, data);
    // The check sees the adapted bytes, not those sent, while field still holds the old block for
    // comparison.
    const QString why = block.check ? block.check(next, field, m_image) : QString();
    if (!why.isEmpty())
        return BlockRequest::refused(block.code, why);
    return m_file.commit(m_image, &field, kept(block, next));
}

QByteArray RecordState::adapted(const SimBlock&, const QByteArray& data) const
{
    return data;
}

QByteArray RecordState::kept(const SimBlock&, const QByteArray& data) const
{
    return data;
}

}
