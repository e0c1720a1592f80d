/*
 * Moves settings between a record and a JSON object by walking a field table, so a new field needs
 * a table entry and no code here. All three methods skip fields not marked as settings; decode and
 * apply go through typed values, while restoreRaw copies bytes.
 */
#include "cli/FlatSettings.h"

#include "cli/JsonCheck.h"
#include "records/RecordBytes.h"

#include <QStringList>

using Type = RecordField::Type;

QJsonObject FlatSettings::decode(const RecordFieldTable& table, const QByteArray& record)
{
    QJsonObject o;
    for (const RecordField& f : table) {
        if (!f.setting)
            continue;
        const QString key = QLatin1String(f.name);
        if (f.type == Type::Text) {
            const QString text = f.text(record);
            // The limit applies to UTF-8 bytes, not characters: "é" counts as 2.
            if (f.inRange(text.toUtf8().size()))
                o.insert(key, text);
        } else if (f.inRange(f.value(record))) {
            if (f.type == Type::Flag)
                o.insert(key, f.value(record) != 0);
            else
                o.insert(key, double(f.value(record)));
        }
    }
    return o;
}

void FlatSettings::apply(const RecordFieldTable& table, const QJsonObject& settings, const QString& path,
                         QByteArray* record, JsonCheck& check)
{
    QStringList names;
    for (const RecordField& f : table)
        if (f.setting)
            names << QLatin1String(f.name);
    check.keys(settings, path, names);
    // Table order, not document order, decides which fault is reported first. Each value is
    // written as soon as it passes, so fields ahead of a fault are already in record when check
    // fails.
    for (const RecordField& f : table) {
        const QString key = QLatin1String(f.name);
        if (check.failed() || !f.setting || !settings.contains(key))
            continue;
        const QString fpath = JsonCheck::at(path, key);
        const QJsonValue v = settings.value(key);
        if (f.type == Type::Text) {
            const QString text = check.string(v, fpath, int(f.max));
            if (record && !check.failed())
                f.setText(record, text);
        } else if (f.type == Type::Flag) {
            const bool on = check.boolean(v, fpath);
            if (record && !check.failed())
                f.setValue(record, on ? 1 : 0);
        } else {
            const qint64 n = check.integer(v, fpath, f.min, f.max);
            if (record && !check.failed())
                f.setValue(record, n);
        }
    }
}

// Bytes are copied without a range check, which brings back values that decode left out. Arrays of
// different sizes leave record unchanged, since the offsets are valid only for a shared layout.
void FlatSettings::restoreRaw(const RecordFieldTable& table, const QByteArray& raw, QByteArray* record)
{
    if (raw.size() != record->size())
        return;
    for (const RecordField& f : table)
        if (f.setting)
            RecordBytes::copyIn(record->data(), record->size(), f.offset, raw.constData() + f.offset, f.width);
}
