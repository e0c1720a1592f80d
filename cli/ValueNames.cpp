/*
 * Translates coded record values into the words of a settings document and back. For the
 * enumerated kinds, names is the one source: toJson takes its first entry, and fromJson finds a
 * code by trying the names of each code in turn, so the two directions cannot drift apart. Flags,
 * record types, days and times have their own small pairs of functions. Reading functions return
 * false for input they do not accept, and some also give a reason.
 */
#include "cli/ValueNames.h"

#include "records/EncodeTables.h"
#include "records/RecordPlanRecord.h"

#include <QRegularExpression>
#include <cmath>

namespace P = RecordPlanRecord;

namespace {

const char* const Days[7] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
const char* const DiskStatus[3] = {"sleeping", "running", "error"};
// Codes 1 to 3, the names the simulator's profiles use.
const char* const DiskModes[3] = {"readWrite", "readOnly", "redundant"};

struct TypeName {
    int flag;
    const char* name;
};
// The order here is the order in which typeNames lists the types.
const TypeName Types[3] = {{P::FlagRegular, "regular"}, {P::FlagMotion, "motion"}, {P::FlagAlarm, "alarm"}};

// Codes 0..31 have short names; 32 covers every kind's range.
constexpr int NameCodes = 32;

// Cuts the text at its first bracket, so a text like "720p(1280*720)" gives "720p". A text without
// a bracket, or starting with one, stays whole.
QString shortResolution(int code)
{
    const QString text = EncodeTables::ResolutionText(code, 0);
    const int paren = text.indexOf(QLatin1Char('('));
    return paren > 0 ? text.left(paren) : text;
}

} // namespace

// An empty list means the code has no name; toJson then writes the number.
QStringList ValueNames::names(Kind kind, int code)
{
    switch (kind) {
    case Kind::LocalCompression: {
        const QString n = EncodeTables::LocalCompressionName(code);
        return n.isEmpty() ? QStringList() : QStringList{n};
    }
    case Kind::NetCompression:
        // Every unknown code shares the page's "UnKnown Type", so only known codes get a name.
        return code >= 0 && code <= 4 ? QStringList{EncodeTables::NetCompressionName(code)} : QStringList();
    case Kind::LocalQuality: {
        const char* n = EncodeTables::QualitySourceText(code - 1);
        return n ? QStringList{QString::fromLatin1(n)} : QStringList();
    }
    case Kind::NetQuality: {
        const char* n = EncodeTables::QualitySourceText(EncodeTables::NetQualityIndex(code));
        return code >= 0 && code <= 5 && n ? QStringList{QString::fromLatin1(n)} : QStringList();
    }
    case Kind::RateControl:
        if (code == 0) return {QStringLiteral("CBR")};
        if (code == 1) return {QStringLiteral("VBR")};
        return {};
    case Kind::Resolution:
        return code >= 0 && code < EncodeTables::ResolutionCodes ? QStringList{shortResolution(code)} : QStringList();
    case Kind::DiskStatus:
        return code >= 0 && code < 3 ? QStringList{QString::fromLatin1(DiskStatus[code])} : QStringList();
    case Kind::DiskMode:
        // These codes start at 1, so code 3 is entry 2, "redundant".
        return code >= 1 && code <= 3 ? QStringList{QString::fromLatin1(DiskModes[code - 1])} : QStringList();
    }
    return {};
}

QJsonValue ValueNames::toJson(Kind kind, int code)
{
    const QStringList n = names(kind, code);
    return n.isEmpty() ? QJsonValue(code) : QJsonValue(n.first());
}

bool ValueNames::fromJson(Kind kind, const QJsonValue& v, int min, int max, int* code, QString* why)
{
    if (v.isString()) {
        const QString s = v.toString();
        QStringList known;
        for (int c = 0; c < NameCodes; ++c)
            for (const QString& n : names(kind, c)) {
                // A name whose code lies outside min..max is not taken, and the search goes on. If
                // codes share a name, the lowest one in range wins.
                if (n.compare(s, Qt::CaseInsensitive) == 0 && c >= min && c <= max) {
                    *code = c;
                    return true;
                }
                known << n;
            }
        *why = QStringLiteral("unknown name '%1' (known: %2)").arg(s, known.join(QStringLiteral(", ")));
        return false;
    }
    const double d = v.toDouble();
    if (!v.isDouble() || !(d >= min && d <= max) || d != std::floor(d)) {
        *why = QStringLiteral("expected a name or an integer %1..%2").arg(min).arg(max);
        return false;
    }
    *code = int(d);
    return true;
}

QJsonValue ValueNames::flagToJson(int byte)
{
    // Gives false for 0, true for 1 and the number 2 for 2.
    return byte == 0 || byte == 1 ? QJsonValue(byte == 1) : QJsonValue(byte);
}

bool ValueNames::flagFromJson(const QJsonValue& v, int max, int* byte, QString* why)
{
    if (v.isBool()) {
        *byte = v.toBool() ? 1 : 0;
        return true;
    }
    const double d = v.toDouble();
    if (!v.isDouble() || !(d >= 0 && d <= max) || d != std::floor(d)) {
        *why = QStringLiteral("expected true, false or an integer 0..%1").arg(max);
        return false;
    }
    *byte = int(d);
    return true;
}

QStringList ValueNames::typeNames(int flags)
{
    // Bits that match no entry of Types do not show up in the list.
    QStringList out;
    for (const TypeName& t : Types)
        if (flags & t.flag)
            out << QString::fromLatin1(t.name);
    return out;
}

bool ValueNames::typeFlags(const QString& name, int* flag)
{
    for (const TypeName& t : Types)
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) {
            *flag = t.flag;
            return true;
        }
    return false;
}

QString ValueNames::dayName(int day)
{
    return day >= 0 && day < 7 ? QString::fromLatin1(Days[day]) : QString();
}

int ValueNames::dayIndex(const QString& name)
{
    for (int d = 0; d < 7; ++d)
        if (name == QLatin1String(Days[d]))
            return d;
    return -1;
}

QString ValueNames::timeText(int h, int m, int s)
{
    // Each part is padded to two digits: 7, 5, 0 gives "07:05:00".
    return QStringLiteral("%1:%2:%3").arg(h, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
}

bool ValueNames::parseTime(const QString& text, int* h, int* m, int* s)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{2}):(\\d{2})(?::(\\d{2}))?$"));
    const QRegularExpressionMatch match = re.match(text);
    if (!match.hasMatch())
        return false;
    *h = match.captured(1).toInt();
    *m = match.captured(2).toInt();
    *s = match.captured(3).isEmpty() ? 0 : match.captured(3).toInt();
    // Hour 24 stands only for the end of the day: "24:00" passes, "24:00:01" does not. The outputs
    // are already set by now, so they may have changed even when the result is false.
    return *h <= 24 && *m <= 59 && *s <= 59 && (*h < 24 || (*m == 0 && *s == 0));
}
