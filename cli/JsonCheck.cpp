#include "cli/JsonCheck.h"

#include <cmath>

void JsonCheck::fail(const QString& path, const QString& why)
{
    if (!m_error.isEmpty())
        return;
    m_error = path.isEmpty() ? why : path + QStringLiteral(": ") + why;
    m_errorField = path;
}

void JsonCheck::warn(const QString& path, const QString& why)
{
    m_warnings << (path.isEmpty() ? why : path + QStringLiteral(": ") + why);
}

QJsonObject JsonCheck::object(const QJsonValue& v, const QString& path)
{
    if (!v.isObject())
        fail(path, QStringLiteral("expected an object"));
    // For anything but an object this is an empty one, so later lookups in it find undefined
    // values.
    return v.toObject();
}

void JsonCheck::keys(const QJsonObject& o, const QString& path, std::initializer_list<const char*> allowed)
{
    QStringList names;
    for (const char* k : allowed)
        names << QLatin1String(k);
    keys(o, path, names);
}

void JsonCheck::keys(const QJsonObject& o, const QString& path, const QStringList& allowed)
{
    for (auto it = o.begin(); it != o.end(); ++it)
        if (!allowed.contains(it.key()))
            fail(at(path, it.key()), QStringLiteral("unknown field"));
}

bool JsonCheck::boolean(const QJsonValue& v, const QString& path)
{
    if (!v.isBool())
        fail(path, QStringLiteral("expected true or false"));
    return v.toBool();
}

qint64 JsonCheck::integer(const QJsonValue& v, const QString& path, qint64 min, qint64 max)
{
    const double d = v.toDouble();
    if (!v.isDouble() || std::floor(d) != d || d < double(min) || d > double(max)) {
        fail(path, QStringLiteral("expected an integer %1..%2").arg(min).arg(max));
        return min;
    }
    return qint64(d);
}

QString JsonCheck::string(const QJsonValue& v, const QString& path, int maxBytes)
{
    if (!v.isString()) {
        fail(path, QStringLiteral("expected a text"));
        return QString();
    }
    const QString s = v.toString();
    // The limit counts UTF-8 bytes, not characters.
    if (s.toUtf8().size() > maxBytes)
        fail(path, QStringLiteral("longer than %1 bytes").arg(maxBytes));
    return s;
}

int JsonCheck::number(const QString& key, const QString& path, int count)
{
    bool ok = false;
    const int n = key.toInt(&ok);
    // Printing the number again refuses "01" and "+1", which would otherwise name the same channel
    // as "1". Key "3" returns index 2.
    if (!ok || n < 1 || n > count || QString::number(n) != key) {
        fail(at(path, key), QStringLiteral("expected a number 1..%1").arg(count));
        return -1;
    }
    return n - 1;
}

int JsonCheck::coded(ValueNames::Kind kind, const QJsonValue& v, const QString& path, int min, int max)
{
    int code = min;
    QString why;
    if (!ValueNames::fromJson(kind, v, min, max, &code, &why))
        fail(path, why);
    return code;
}

int JsonCheck::flag(const QJsonValue& v, const QString& path, int max)
{
    int byte = 0;
    QString why;
    if (!ValueNames::flagFromJson(v, max, &byte, &why))
        fail(path, why);
    return byte;
}
