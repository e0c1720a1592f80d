#include "recorder-sim/ProfileParser.h"

#include "recorder-sim/BlockValidator.h"
#include "records/DeviceBlocks.h"

#include <QList>
#include <QStringList>

#include <cmath>

namespace sim {

namespace B = DeviceBlocks;

// A non-empty error is itself the failed state, so later faults are dropped and the message names
// the first one met. An empty path, used for the profile as a whole, leaves out the prefix.
void ProfileParser::fail(const QString& path, const QString& what)
{
    if (error.isEmpty())
        error = path.isEmpty() ? what : path + QStringLiteral(": ") + what;
}

// Joins with a dot, except at the root: "network" and "dns" give "network.dns", while an empty
// path and "disks" give "disks".
QString ProfileParser::at(const QString& path, const char* key)
{
    return path.isEmpty() ? QString::fromLatin1(key) : path + QLatin1Char('.') + QLatin1String(key);
}

QString ProfileParser::item(const QString& path, int i)
{
    return path + QStringLiteral("[%1]").arg(i);
}

void ProfileParser::keys(const QJsonObject& o, const QString& path, std::initializer_list<const char*> allowed)
{
    keys(o, path, std::vector<const char*>(allowed));
}

void ProfileParser::keys(const QJsonObject& o, const QString& path, const std::vector<const char*>& allowed)
{
    for (auto it = o.begin(); it != o.end(); ++it) {
        bool known = false;
        for (const char* k : allowed)
            known = known || it.key() == QLatin1String(k);
        if (!known)
            fail(path, QStringLiteral("unknown field '%1'").arg(it.key()));
    }
}

// Accepts a JSON number or a text. Numbers must be whole and within 2^53, beyond which a double no
// longer holds each integer; larger values have to be given as text.
bool ProfileParser::toInt64(const QJsonValue& v, qint64* out)
{
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (std::floor(d) != d || std::fabs(d) > 9007199254740992.0)
            return false;
        *out = qint64(d);
        return true;
    }
    if (v.isString()) {
        const QByteArray s = v.toString().trimmed().toLatin1();
        bool ok = false;
        // Hex is read as unsigned 64-bit and then reinterpreted, so the top bit may be set: "0x1F"
        // gives 31 and "0xFFFFFFFFFFFFFFFF" gives -1. Decimal text is signed.
        if (s.startsWith("0x") || s.startsWith("0X")) {
            const qulonglong u = s.mid(2).toULongLong(&ok, 16);
            *out = qint64(u);
        } else {
            *out = s.toLongLong(&ok, 10);
        }
        return ok;
    }
    return false;
}

// Both limits are inclusive. On a fault min is returned, so the caller can narrow or store the
// result without a check of its own.
qint64 ProfileParser::integer(const QJsonValue& v, const QString& path, qint64 min, qint64 max)
{
    qint64 n = 0;
    if (!toInt64(v, &n)) {
        fail(path, QStringLiteral("expected an integer"));
        return min;
    }
    if (n < min || n > max) {
        fail(path, QStringLiteral("%1 is outside %2..%3").arg(n).arg(min).arg(max));
        return min;
    }
    return n;
}

qint64 ProfileParser::integer(const QJsonObject& o, const char* key, const QString& path, qint64 def, qint64 min,
                              qint64 max)
{
    // Only a missing key takes the default, which is not checked against the range; a key set to
    // null goes on and fails as a non-integer.
    if (!o.contains(QLatin1String(key)))
        return def;
    return integer(o.value(QLatin1String(key)), at(path, key), min, max);
}

qint64 ProfileParser::required(const QJsonObject& o, const char* key, const QString& path, qint64 min, qint64 max)
{
    if (!o.contains(QLatin1String(key))) {
        fail(at(path, key), QStringLiteral("missing"));
        return min;
    }
    return integer(o.value(QLatin1String(key)), at(path, key), min, max);
}

bool ProfileParser::boolean(const QJsonObject& o, const char* key, const QString& path, bool def)
{
    if (!o.contains(QLatin1String(key)))
        return def;
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isBool())
        fail(at(path, key), QStringLiteral("expected true or false"));
    // For a value of the wrong type toBool() falls back to def, after the fault above was
    // recorded.
    return v.toBool(def);
}

QByteArray ProfileParser::text(const QJsonObject& o, const char* key, const QString& path, const char* def,
                               int fieldLen)
{
    if (!o.contains(QLatin1String(key))) {
        if (!def)
            fail(at(path, key), QStringLiteral("missing"));
        return def ? QByteArray(def) : QByteArray();
    }
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString()) {
        fail(at(path, key), QStringLiteral("expected a text"));
        return QByteArray();
    }
    // The limit counts UTF-8 bytes, not characters, and keeps one for the NUL: a 64-byte field
    // takes 63 bytes, and an accented letter may use two of them. A text that is too long is
    // reported but returned whole.
    const QByteArray t = v.toString().toUtf8();
    if (t.size() > fieldLen - 1)
        fail(at(path, key), QStringLiteral("longer than %1 bytes").arg(fieldLen - 1));
    return t;
}

QJsonObject ProfileParser::object(const QJsonObject& o, const char* key, const QString& path,
                                  bool requiredField)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // An optional object may be missing or null. For a required one, null falls through and is
    // reported as the wrong type.
    if (v.isUndefined() || (v.isNull() && !requiredField)) {
        if (requiredField)
            fail(at(path, key), QStringLiteral("missing"));
        return QJsonObject();
    }
    if (!v.isObject())
        fail(at(path, key), QStringLiteral("expected an object"));
    // Gives an empty object when the type is wrong, so the caller's next reads meet missing keys
    // rather than stale data.
    return v.toObject();
}

QJsonArray ProfileParser::array(const QJsonObject& o, const char* key, const QString& path, int maxItems)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // A missing array counts as empty without a fault, so a caller that needs entries must check
    // for them. Null is refused as not an array.
    if (v.isUndefined())
        return QJsonArray();
    if (!v.isArray()) {
        fail(at(path, key), QStringLiteral("expected an array"));
        return QJsonArray();
    }
    const QJsonArray a = v.toArray();
    // The array is not cut to maxItems, so a caller that writes into fixed slots must bound its
    // own loop.
    if (a.size() > maxItems)
        fail(at(path, key), QStringLiteral("more than %1 entries").arg(maxItems));
    return a;
}

QJsonObject ProfileParser::objectAt(const QJsonArray& a, int i, const QString& path)
{
    if (!a.at(i).isObject())
        fail(item(path, i), QStringLiteral("expected an object"));
    return a.at(i).toObject();
}

int ProfileParser::code(const QJsonValue& v, const QString& path, const Named* table, size_t count, int min,
                        int max)
{
    if (v.isString()) {
        const QString s = v.toString();
        QStringList known;
        for (size_t i = 0; i < count; ++i) {
            // A name match returns the table's code directly, without the min and max check, so
            // table entries must be valid by themselves.
            if (s.compare(QLatin1String(table[i].name), Qt::CaseInsensitive) == 0)
                return table[i].code;
            known << QString::fromLatin1(table[i].name);
        }
        qint64 num = 0;
        // A text that matches no name may still be a number, such as "3" or "0x3". This first
        // conversion only chooses the message; the range is checked by integer() below.
        if (!toInt64(v, &num)) {
            fail(path, known.isEmpty() ? QStringLiteral("expected a number")
                                       : QStringLiteral("unknown name '%1' (known: %2)")
                                             .arg(s, known.join(QStringLiteral(", "))));
            return min;
        }
    }
    return int(integer(v, path, min, max));
}

QVector<int> ProfileParser::indexes(const QJsonValue& v, const QString& path, int count, const Named* table,
                                    size_t names)
{
    QVector<int> out;
    // "all" must be in lower case, unlike the table names. With a count of 7 it gives 0 to 6.
    if (v.isString() && v.toString() == QLatin1String("all")) {
        for (int i = 0; i < count; ++i)
            out << i;
        return out;
    }
    if (!v.isArray()) {
        fail(path, QStringLiteral("expected \"all\" or an array"));
        return out;
    }
    const QJsonArray a = v.toArray();
    // Order and duplicates are kept as given. A bad entry adds 0 along with its fault, so every
    // index stays inside 0..count-1.
    for (int i = 0; i < a.size(); ++i)
        out << code(a.at(i), item(path, i), table, names, 0, count - 1);
    return out;
}

QByteArray ProfileParser::address(const QJsonObject& o, const char* key, const QString& path, const char* def)
{
    const QByteArray t = text(o, key, path, def, B::Network::AddressSize);
    // An empty text passes, which is what lets a caller use "" as the default for an optional
    // address.
    if (!failed() && !t.isEmpty() && !BlockValidator::isDottedQuad(t))
        fail(at(path, key), QStringLiteral("'%1' is not a dotted quad").arg(QString::fromLatin1(t)));
    return t;
}

void ProfileParser::time(const QJsonObject& o, const char* key, const QString& path, int32_t* h, int32_t* m,
                         int32_t* s)
{
    // The null default makes the time required. A missing one is reported by text(); the format
    // fault that follows is then ignored by fail().
    const QByteArray t = text(o, key, path, nullptr, 16);
    const QList<QByteArray> parts = t.split(':');
    bool ok = parts.size() == 2 || parts.size() == 3;
    int v[3] = {0, 0, 0};
    // The loop ends at the first part that is not a number. "7:30" gives 7, 30 and 0, as the
    // unused third slot keeps its zero; ranges are not checked here.
    for (int i = 0; ok && i < parts.size(); ++i)
        v[i] = parts.at(i).toInt(&ok);
    // On a fault the outputs stay untouched, so the caller has to initialise them.
    if (!ok) {
        fail(at(path, key), QStringLiteral("expected HH:MM or HH:MM:SS"));
        return;
    }
    *h = v[0];
    *m = v[1];
    *s = v[2];
}

}
