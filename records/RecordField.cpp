/*
 * Reads, writes and checks the fields of a flat record from the offset, width and type that
 * describe each one. Access goes through the bounds-checked RecordBytes functions, and refusal
 * builds on value and text to test a whole block, stopping at the first field out of range.
 */
#include "records/RecordField.h"

#include "records/RecordBytes.h"

namespace RB = RecordBytes;

int64_t RecordField::value(const QByteArray& record) const
{
    const char* b = record.constData();
    const int n = record.size();
    switch (width) {
    case 1: return RB::u8(b, n, offset);
    case 2: return RB::u16(b, n, offset);
    case 4: return RB::i32(b, n, offset);
    default: return 0;
    }
}

void RecordField::setValue(QByteArray* record, int64_t v) const
{
    char* b = record->data();
    const int n = record->size();
    // The range is not checked here and the casts keep the low bytes: 300 in a one-byte field is
    // stored as 44.
    switch (width) {
    case 1: RB::setU8(b, n, offset, uint8_t(v)); break;
    case 2: RB::setU16(b, n, offset, uint16_t(v)); break;
    case 4: RB::setI32(b, n, offset, int32_t(v)); break;
    default: break;
    }
}

QString RecordField::text(const QByteArray& record) const
{
    return RB::utf8Text(record.constData(), record.size(), offset, width);
}

void RecordField::setText(QByteArray* record, const QString& v) const
{
    // Rewriting zeroes the whole field first, and a text longer than width - 1 bytes is cut.
    if (text(*record) != v)
        RB::setText(record->data(), record->size(), offset, width, v.toUtf8());
}

const RecordField* RecordFieldTable::find(const QString& name) const
{
    for (const RecordField& f : *this)
        if (name == QLatin1String(f.name))
            return &f;
    return nullptr;
}

QString RecordFieldTable::refusal(const QByteArray& block, int size) const
{
    // Checked first, because a field outside a short block would read 0 and could pass its range.
    if (block.size() != size)
        return QStringLiteral("block has %1 bytes").arg(block.size());
    for (const RecordField& f : *this) {
        // A text is measured in UTF-8 bytes, not characters.
        const int64_t v = f.type == RecordField::Type::Text ? f.text(block).toUtf8().size() : f.value(block);
        if (!f.inRange(v))
            return f.type == RecordField::Type::Text ? QStringLiteral("%1 longer than %2 bytes").arg(QLatin1String(f.name)).arg(f.max)
                                                     : QStringLiteral("%1 %2 out of range").arg(QLatin1String(f.name)).arg(v);
    }
    return QString();
}
