// The field readers every profile section uses. The first fault is kept, with the path of its
// field; once one is found, every reader returns a harmless default.
#ifndef SIM_PROFILEPARSER_H
#define SIM_PROFILEPARSER_H

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVector>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace sim {

class ProfileParser
{
public:
    // A code a profile may give by name.
    struct Named {
        const char* name;
        int code;
    };

    QString error;

    bool failed() const { return !error.isEmpty(); }
    void fail(const QString& path, const QString& what);
    static QString at(const QString& path, const char* key);
    static QString item(const QString& path, int i);

    // Unknown keys are refused so that a misspelt field is noticed instead of ignored.
    void keys(const QJsonObject& o, const QString& path, std::initializer_list<const char*> allowed);
    void keys(const QJsonObject& o, const QString& path, const std::vector<const char*>& allowed);

    bool toInt64(const QJsonValue& v, qint64* out);
    qint64 integer(const QJsonValue& v, const QString& path, qint64 min, qint64 max);
    qint64 integer(const QJsonObject& o, const char* key, const QString& path, qint64 def, qint64 min, qint64 max);
    qint64 required(const QJsonObject& o, const char* key, const QString& path, qint64 min, qint64 max);
    bool boolean(const QJsonObject& o, const char* key, const QString& path, bool def);
    // def null: the field is required. The text must leave room for the field's NUL.
    QByteArray text(const QJsonObject& o, const char* key, const QString& path, const char* def, int fieldLen);
    QJsonObject object(const QJsonObject& o, const char* key, const QString& path, bool requiredField);
    QJsonArray array(const QJsonObject& o, const char* key, const QString& path, int maxItems);
    QJsonObject objectAt(const QJsonArray& a, int i, const QString& path);

    // A code given by name (case-insensitive) or by number.
    int code(const QJsonValue& v, const QString& path, const Named* table, size_t count, int min, int max);
    template <size_t N>
    int code(const QJsonValue& v, const QString& path, const Named (&table)[N], int min, int max)
    {
        return code(v, path, table, N, min, max);
    }
    template <size_t N>
    int code(const QJsonObject& o, const char* key, const QString& path, const Named (&table)[N], int def, int min,
             int max)
    {
        if (!o.contains(QLatin1String(key)))
            return def;
        return code(o.value(QLatin1String(key)), at(path, key), table, N, min, max);
    }
    template <size_t N> uint32_t codeMask(const QJsonValue& v, const QString& path, const Named (&table)[N])
    {
        if (!v.isArray()) {
            fail(path, QStringLiteral("expected an array"));
            return 0;
        }
        uint32_t mask = 0;
        const QJsonArray a = v.toArray();
        for (int i = 0; i < a.size(); ++i)
            mask |= 1u << code(a.at(i), item(path, i), table, N, 0, 31);
        return mask;
    }

    // "all", or an array of indexes 0..count-1 (or names of the table).
    QVector<int> indexes(const QJsonValue& v, const QString& path, int count, const Named* table = nullptr,
                         size_t names = 0);

    QByteArray address(const QJsonObject& o, const char* key, const QString& path, const char* def);
    // "HH:MM" or "HH:MM:SS".
    void time(const QJsonObject& o, const char* key, const QString& path, int32_t* h, int32_t* m, int32_t* s);
};

}

#endif
