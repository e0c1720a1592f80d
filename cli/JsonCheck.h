// Checks a JSON value field by field and keeps the first fault with the field's path, so
// a document is refused with the field and the reason before anything is sent. Warnings name
// what is taken as it is but is likely not what was meant.
#ifndef JSONCHECK_H
#define JSONCHECK_H

#include "cli/ValueNames.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <initializer_list>

class JsonCheck
{
public:
    bool failed() const { return !m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    // The field of the first fault ("settings.tcpip.dns.first"); empty for the document as a whole.
    const QString& errorField() const { return m_errorField; }
    void fail(const QString& path, const QString& why);
    const QStringList& warnings() const { return m_warnings; }
    void warn(const QString& path, const QString& why);

    static QString at(const QString& path, const QString& key)
    {
        return path.isEmpty() ? key : path + QLatin1Char('.') + key;
    }

    // The value as an object; a fault when it is anything else.
    QJsonObject object(const QJsonValue& v, const QString& path);
    // A fault for every key not in allowed (a misspelt field is refused, not ignored).
    void keys(const QJsonObject& o, const QString& path, std::initializer_list<const char*> allowed);
    void keys(const QJsonObject& o, const QString& path, const QStringList& allowed);
    bool boolean(const QJsonValue& v, const QString& path);
    qint64 integer(const QJsonValue& v, const QString& path, qint64 min, qint64 max);
    QString string(const QJsonValue& v, const QString& path, int maxBytes);
    // A key "1".."count" naming a channel or card; returns its index from 0, or -1.
    int number(const QString& key, const QString& path, int count);
    // true, false or a byte value kept as it is (see ValueNames::flagFromJson).
    int flag(const QJsonValue& v, const QString& path, int max);
    int coded(ValueNames::Kind kind, const QJsonValue& v, const QString& path, int min, int max);

private:
    QString m_error;
    QString m_errorField;
    QStringList m_warnings;
};

#endif
