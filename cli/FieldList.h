// Settings as a flat list of named fields ("encode.channels.5.main.bitRate"), and the
// differences between two such lists. A record plan day is one field: its periods go
// together.
#ifndef FIELDLIST_H
#define FIELDLIST_H

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QVector>

class FieldList
{
public:
    struct Change {
        QString field;
        QJsonValue before;   // undefined: the field was not there
        QJsonValue after;
    };

    static QMap<QString, QJsonValue> flatten(const QJsonObject& o, const QString& prefix);
    // The field names in reading order: numbers by value, days from Sunday, the rest by name.
    static QStringList ordered(const QMap<QString, QJsonValue>& fields);
    static bool lessField(const QString& a, const QString& b);
    // Every field of after whose value is not the same in before, in reading order.
    static QVector<Change> compare(const QMap<QString, QJsonValue>& before, const QMap<QString, QJsonValue>& after);
    // A value as one line of text: numbers and texts as they are, a day's periods as
    // "regular 00:00:00-24:00:00, motion 08:00:00-18:00:00", nothing as "(none)".
    static QString text(const QJsonValue& v);
};

#endif
