// The record plan of a record plan record as document fields: per channel number and day
// the used periods in slot order,
//   {"channels": {"1": {"sun": [{"types": ["regular"], "start": "00:00:00", "end": "24:00:00"}], ...}}}
// A day named in a document replaces the whole day; days and channels not named stay.
#ifndef RECORDPLANSETTINGS_H
#define RECORDPLANSETTINGS_H

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class JsonCheck;

class RecordPlanSettings
{
public:
    static QJsonObject decode(const QByteArray& record);
    static void apply(const QJsonObject& settings, const QString& path, QByteArray* record, JsonCheck& check);
    static void restoreRaw(const QByteArray& raw, QByteArray* record);

private:
    static QJsonArray decodeDay(const QByteArray& record, int channel, int day);
};

#endif
