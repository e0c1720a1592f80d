/*
 * Turns the numeric codes of an encode record into display names and pixel counts. The lookups
 * index constant arrays, so each public function checks its code or index, directly or through
 * another, before an array is touched; the helper for 30-frame texts relies on its caller for
 * that. No state is kept, so calls may come in any order.
 */
#include "records/EncodeTables.h"

#include <QCoreApplication>

namespace EncodeTables {

namespace {

// The position is the code and also the bit in the compression mask, so the three null entries
// keep H265 at code 11.
const char* const LocalNames[LocalCompressionCodes] = {
    "DIVX_MPEG4", "MS_MPEG4", "MPEG2", "MPEG1", "H263", "MJPG", "FCC_MPEG4", "H264",
    nullptr, nullptr, nullptr, "H265"};

const char* const NetNames[] = {"H264", "JPEG", "MPEG4", "MJEPG", "H265"};

// The macro only marks these strings for extraction and leaves them untranslated; QualityText
// looks them up on each call, so the result follows the translators installed at that moment.
const char* const QualityNames[QualityItems] = {
    QT_TRANSLATE_NOOP("EncodeDlg", "Worst"), QT_TRANSLATE_NOOP("EncodeDlg", "Worse"),
    QT_TRANSLATE_NOOP("EncodeDlg", "Bad"),   QT_TRANSLATE_NOOP("EncodeDlg", "Normal"),
    QT_TRANSLATE_NOOP("EncodeDlg", "Better"), QT_TRANSLATE_NOOP("EncodeDlg", "Best")};

const char* const Texts25[ResolutionCodes] = {
    "D1(704*576)", "HD1(704*288)", "BCIF(352*576)", "CIF(352*288)", "QCIF(176*144)",
    "VGA(640*480)", "QVGA(320*240)", "SVCD(480*480)", "QQVGA(160*128)", "SVGA(800*592)",
    "XVGA(1024*768)", "WXGA(1280*800)", "SXGA(1280*1024)", "WSXGA(1600*1024)", "UXGA(1600*1200)",
    "WUXGA(1900*1200)", "LTF(240*192)", "720p(1280*720)", "1080p(1920*1080)", "960p(1280*960)",
    "WD1(960*576)", "1280*1024", "1872*1408", "3744*1408", "2048*1536",
    "2432*2050", "1216*1024", "1408*1024", "3296*2472", "5M(2560*1920)",
    "960*720", "4M(2560*1600)"};

// The 30-frame standard renames only the 576/288/144-line pictures.
const char* text30(int code)
{
    // The code must already be within 0..31, because the default branch indexes Texts25 unchecked.
    switch (code) {
    case 0: return "D1(704*480)";
    case 1: return "HD1(704*240)";
    case 2: return "BCIF(352*480)";
    case 3: return "CIF(352*240)";
    case 4: return "QCIF(176*120)";
    case 20: return "WD1(960*480)";
    default: return Texts25[code];
    }
}

// Pixels at video standard 0 / any other standard, codes 0..22.
const uint32_t Pixels25[23] = {405504, 202752, 202752, 101376, 25344, 307200, 76800, 230400,
                               20480, 473600, 786432, 1024000, 1310720, 1638400, 1920000, 2280000,
                               46080, 921600, 2073600, 1228800, 552960, 1310720, 1036800};
const uint32_t Pixels30[23] = {337920, 168960, 168960, 84480, 21120, 307200, 76800, 230400,
                               20480, 473600, 786432, 1024000, 1310720, 1638400, 1920000, 2280000,
                               46080, 921600, 2073600, 1228800, 460800, 1310720, 1036800};

} // namespace

QString LocalCompressionName(int code)
{
    if (code < 0 || code >= LocalCompressionCodes || !LocalNames[code]) return QString();
    return QString::fromLatin1(LocalNames[code]);
}

QString NetCompressionName(int code)
{
    if (code < 0 || code >= int(sizeof(NetNames) / sizeof(NetNames[0]))) return QStringLiteral("UnKnown Type");
    return QString::fromLatin1(NetNames[code]);
}

const char* QualitySourceText(int index)
{
    return index >= 0 && index < QualityItems ? QualityNames[index] : nullptr;
}

QString QualityText(int index)
{
    const char* source = QualitySourceText(index);
    return source ? QCoreApplication::translate("EncodeDlg", source) : QString();
}

QString ResolutionText(int code, int videoStandard, bool subBox)
{
    if (code < 0 || code >= ResolutionCodes) return QString();
    if (subBox && code == 21) return QStringLiteral("1024p(1280*1024)");
    // The literal is split because a hex escape takes in all hex digits that follow, so \x97 would
    // otherwise swallow 1408. The sign is two UTF-8 bytes, which fromLatin1 would turn into two
    // characters.
    if (subBox && code == 22) return QString::fromUtf8("1872\xC3\x97" "1408");   // U+00D7
    return QString::fromLatin1(videoStandard == 0 ? Texts25[code] : text30(code));
}

uint32_t ResolutionPixels(int code, int videoStandard, bool channelMode)
{
    if (code < 0 || code > 22) return 1;
    if (videoStandard != 0) return Pixels30[code];
    // At standard 0, code 0 normally counts 704*576 = 405504 pixels, but 704*480 = 337920 in
    // per-channel mode; code 20 likewise drops from 552960 to 460800.
    if (channelMode && (code == 0 || code == 20)) return Pixels30[code];
    return Pixels25[code];
}

} // namespace EncodeTables
