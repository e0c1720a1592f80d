/*
 * Turns nested JSON objects into a flat map from dotted path to value, puts the paths in order,
 * and finds and prints the differences between two such maps. flatten builds the map, compare
 * walks the later map in the order that ordered and lessField give, and text prints a single
 * value. Nothing is kept between calls.
 */
#include "cli/FieldList.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

const char* const DayOrder[7] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};

int dayRank(const QString& s)
{
    for (int d = 0; d < 7; ++d)
        if (s == QLatin1String(DayOrder[d]))
            return d;
    return -1;
}

} // namespace

bool FieldList::lessField(const QString& a, const QString& b)
{
    const QStringList x = a.split(QLatin1Char('.'));
    const QStringList y = b.split(QLatin1Char('.'));
    for (int i = 0; i < x.size() && i < y.size(); ++i) {
        if (x.at(i) == y.at(i))
            continue;
        // Whole numbers compare by value, so "channels.2" comes before "channels.10", which a text
        // comparison would reverse.
        bool nx = false, ny = false;
        const int vx = x.at(i).toInt(&nx), vy = y.at(i).toInt(&ny);
        if (nx && ny)
            return vx < vy;
        const int dx = dayRank(x.at(i)), dy = dayRank(y.at(i));
        if (dx >= 0 && dy >= 0)
            return dx < dy;
        return x.at(i) < y.at(i);
    }
    // All shared parts are equal here, so the shorter path comes first: "a.b" before "a.b.c".
    return x.size() < y.size();
}

QStringList FieldList::ordered(const QMap<QString, QJsonValue>& fields)
{
    QStringList keys = fields.keys();
    std::sort(keys.begin(), keys.end(), &FieldList::lessField);
    return keys;
}

QMap<QString, QJsonValue> FieldList::flatten(const QJsonObject& o, const QString& prefix)
{
    QMap<QString, QJsonValue> out;
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString name = prefix.isEmpty() ? it.key() : prefix + QLatin1Char('.') + it.key();
        // An object is replaced by its fields, so an empty one leaves no entry at all. Arrays are
        // not opened and stay one field.
        if (it.value().isObject()) {
            const QMap<QString, QJsonValue> inner = flatten(it.value().toObject(), name);
            for (auto i = inner.begin(); i != inner.end(); ++i)
                out.insert(i.key(), i.value());
        } else {
            out.insert(name, it.value());
        }
    }
    return out;
}

QVector<FieldList::Change> FieldList::compare(const QMap<QString, QJsonValue>& before,
                                              const QMap<QString, QJsonValue>& after)
{
    QVector<Change> out;
    for (const QString& key : ordered(after)) {
        // Undefined marks a field that before lacks, which keeps it distinct from a JSON null. A
        // field that only before holds is not reported.
        const QJsonValue old = before.value(key, QJsonValue(QJsonValue::Undefined));
        if (old != after.value(key))
            out.append(Change{key, old, after.value(key)});
    }
    return out;
}

QString FieldList::text(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Undefined:
    case QJsonValue::Null: return QStringLiteral("(none)");
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        // Out-of-range doubles would make the cast undefined; show them as they are.
        const double d = v.toDouble();
        // The limits are plus and minus 2^53, within which a double holds every integer exactly.
        // 25.0 prints as "25".
        if (d >= -9007199254740992.0 && d <= 9007199254740992.0 && d == std::floor(d))
            return QString::number(qint64(d));
        // 17 significant digits are enough to tell any two doubles apart, so 0.1 prints as
        // 0.10000000000000001.
        return QString::number(d, 'g', 17);
    }
    // An empty text prints as two quotes so that it does not look like a missing value.
    case QJsonValue::String: return v.toString().isEmpty() ? QStringLiteral("\"\"") : v.toString();
    // An array is read as a list of periods: types ["a","b"] from 08:00:00 to 18:00:00 give "a+b
    // 08:00:00-18:00:00".
    case QJsonValue::Array: {
        QStringList periods;
        for (const QJsonValue& p : v.toArray()) {
            const QJsonObject o = p.toObject();
            QStringList types;
            for (const QJsonValue& t : o.value(QLatin1String("types")).toArray())
                types << t.toString();
            periods << QStringLiteral("%1 %2-%3").arg(types.join(QLatin1Char('+')), o.value(QLatin1String("start")).toString(),
                                                      o.value(QLatin1String("end")).toString());
        }
        return periods.isEmpty() ? QStringLiteral("no recording") : periods.join(QStringLiteral(", "));
    }
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    }
    return QString();
}
