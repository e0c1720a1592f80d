/*
 * Converts between a picture size and its display text, in both directions, and can store a parsed
 * size in an encode record. Named sizes are tried first, and the others use the width*height form,
 * so 1280 by 720 becomes "720p" while 1280 by 960 becomes "1280*960".
 */
#include "records/NetSizes.h"

#include "records/EncodeRecord.h"

namespace NetSizes {

namespace {
struct NamedSize {
    const char* name;
    int width;
    int height;
};
const NamedSize Named[] = {{"QCIF", 176, 144},  {"CIF", 352, 288},    {"HD1", 352, 576},  {"D1", 704, 576},
                           {"720p", 1280, 720}, {"1080p", 1920, 1080}, {"3M", 2048, 1536}, {"5M", 2592, 1944},
                           {"8M", 4096, 2160},  {"12M", 4000, 3000}};
} // namespace

QString SizeToText(int width, int height)
{
    for (const NamedSize& s : Named)
        if (s.width == width && s.height == height) return QString::fromLatin1(s.name);
    return QString::number(width) + QLatin1Char('*') + QString::number(height);
}

bool TextToSize(const QString& text, int& width, int& height)
{
    for (const NamedSize& s : Named) {
        // The match is exact and case sensitive; "1080P" has no star either, so it is rejected.
        if (text == QLatin1String(s.name)) {
            width = s.width;
            height = s.height;
            return true;
        }
    }
    const int star = text.indexOf(QLatin1Char('*'));
    if (star < 0) return false;
    width = text.left(star).toInt();    // 0 when not a number
    height = text.mid(star + 1).toInt();
    return true;
}

bool TextToSize(const QString& text, EncodeRecord& rec, bool main, int netIndex)
{
    int width = rec.netWidth(main, netIndex);
    int height = rec.netHeight(main, netIndex);
    // Both values are parsed before either setter runs, so rejected text leaves the record
    // unchanged.
    if (!TextToSize(text, width, height)) return false;
    rec.setNetWidth(main, netIndex, width);
    rec.setNetHeight(main, netIndex, height);
    return true;
}

} // namespace NetSizes
