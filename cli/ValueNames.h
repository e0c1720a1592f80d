// The names a settings document uses for coded values, and their way back. A value is
// written as its name when it has one and as its number otherwise, so nothing is lost;
// names are read without regard to case.
#ifndef VALUENAMES_H
#define VALUENAMES_H

#include <QJsonValue>
#include <QString>
#include <QStringList>

class ValueNames
{
public:
    enum class Kind {
        LocalCompression,
        NetCompression,
        LocalQuality,   // 1 "Worst" .. 6 "Best"
        NetQuality,     // 0 "Best" .. 5 "Worst"
        RateControl,    // 0 "CBR", 1 "VBR"
        Resolution,     // short names: "D1", "720p", "1280*1024"
        DiskStatus,
        DiskMode        // 1 "readWrite", 2 "readOnly", 3 "redundant"
    };

    static QJsonValue toJson(Kind kind, int code);
    // A name of the kind or an integer within min..max; else false with the reason.
    static bool fromJson(Kind kind, const QJsonValue& v, int min, int max, int* code, QString* why);

    // A flag byte as true or false where it is 0 or 1, as its number otherwise, so that a
    // stored "on" of 2 is written back as 2; reading takes either form, numbers 0..max.
    static QJsonValue flagToJson(int byte);
    static bool flagFromJson(const QJsonValue& v, int max, int* byte, QString* why);

    // Record types of a plan period: "regular", "motion", "alarm", in that order.
    static QStringList typeNames(int flags);
    static bool typeFlags(const QString& name, int* flag);
    // Days 0 Sunday .. 6 Saturday as "sun" .. "sat".
    static QString dayName(int day);
    static int dayIndex(const QString& name);   // -1 when unknown
    // "HH:MM:SS"; reading also takes "HH:MM". Hours up to 24.
    static QString timeText(int h, int m, int s);
    static bool parseTime(const QString& text, int* h, int* m, int* s);

private:
    static QStringList names(Kind kind, int code);
};

#endif
