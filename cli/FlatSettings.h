// The settings of a flat page's record (PageRegistry) as document fields, from its field
// table alone: {"<name>": number, flag or text, ...} for the fields the table marks as
// settings. The recorder's own fields stay as the recorder has them.
#ifndef FLATSETTINGS_H
#define FLATSETTINGS_H

#include "records/RecordField.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

class JsonCheck;

class FlatSettings
{
public:
    // A value outside what the table allows is left out, so every export reads back; its
    // bytes still travel in the raw record.
    static QJsonObject decode(const RecordFieldTable& table, const QByteArray& record);
    // Checks the fields and, with a record, writes them into it.
    static void apply(const RecordFieldTable& table, const QJsonObject& settings, const QString& path, QByteArray* record,
                      JsonCheck& check);
    // The settings of a raw record from a document over record; the recorder's own fields stay.
    static void restoreRaw(const RecordFieldTable& table, const QByteArray& raw, QByteArray* record);
};

#endif
