#include "records/EncodeFields.h"

#include "records/EncodeLayout.h"

#include <QCoreApplication>

#include <cstring>

namespace EncodeFields {

namespace {

namespace L = EncodeLayout;

constexpr int64_t MaxI32 = 0x7FFFFFFF;
constexpr int64_t MinI32 = -MaxI32 - 1;

const std::array<Field, Count> kFields = {{
    {Stream::Local, Id::On, "on", L::StOn, 1, Values::Flag, false, 0, 255, Rule::None,
     nullptr},
    {Stream::Local, Id::RateControl, "rateControl", L::StRateControl, 1, Values::RateControl, false, 0, 1, Rule::None,
     QT_TRANSLATE_NOOP("EncodeDlg", "Bit Rate Control")},
    {Stream::Local, Id::FrameRate, "fps", L::StFrameRate, 1, Values::Number, false, 0, 255, Rule::FrameRate,
     QT_TRANSLATE_NOOP("EncodeDlg", "Frame Rate(FPS)")},
    {Stream::Local, Id::Quality, "quality", L::StQuality, 1, Values::LocalQuality, false, 0, 6, Rule::None,
     QT_TRANSLATE_NOOP("EncodeDlg", "Quality")},
    {Stream::Local, Id::Resolution, "resolution", L::StResolution, 1, Values::Resolution, false, 0, 31, Rule::Capability,
     QT_TRANSLATE_NOOP("EncodeDlg", "Resolution")},
    {Stream::Local, Id::Compression, "compression", L::StCompression, 1, Values::LocalCompression, true, 0, 255,
     Rule::Capability,
     QT_TRANSLATE_NOOP("EncodeDlg", "Compression")},
    {Stream::Local, Id::BitRate, "bitRate", L::StBitRate, 2, Values::Number, false, 0, 65535, Rule::None,
     QT_TRANSLATE_NOOP("EncodeDlg", "Bit Rate(Kb/S)")},
    {Stream::Local, Id::Audio, "audio", L::StAudio, 1, Values::Flag, false, 0, 255, Rule::None,
     QT_TRANSLATE_NOOP("EncodeDlg", "Audio")},
    {Stream::Network, Id::Compression, "compression", L::NsCompression, 4, Values::NetCompression, false, 0, 4, Rule::None,
     QT_TRANSLATE_NOOP("EncodeDlg", "Compression")},
    {Stream::Network, Id::Width, "width", L::NsWidth, 4, Values::Number, false, 1, 8192, Rule::PictureSize,
     QT_TRANSLATE_NOOP("EncodeDlg", "Resolution")},
    {Stream::Network, Id::Height, "height", L::NsHeight, 4, Values::Number, false, 1, 8192, Rule::PictureSize,
     QT_TRANSLATE_NOOP("EncodeDlg", "Resolution")},
    {Stream::Network, Id::FrameRate, "fps", L::NsFrameRate, 4, Values::Number, false, 0, MaxI32, Rule::FrameRate,
     QT_TRANSLATE_NOOP("EncodeDlg", "Frame Rate(FPS)")},
    {Stream::Network, Id::Quality, "quality", L::NsQuality, 4, Values::NetQuality, false, 0, 5, Rule::None,
     QT_TRANSLATE_NOOP("EncodeDlg", "Quality")},
    {Stream::Network, Id::RateControl, "rateControl", L::NsRateControl, 4, Values::RateControl, false, 0, 1, Rule::None,
     QT_TRANSLATE_NOOP("EncodeDlg", "Bit Rate Control")},
    {Stream::Network, Id::BitRate, "bitRate", L::NsBitRate, 4, Values::Number, false, 0, MaxI32, Rule::BitRate,
     QT_TRANSLATE_NOOP("EncodeDlg", "Bit Rate(Kb/S)")},
}};

} // namespace

const std::array<Field, Count>& all()
{
    return kFields;
}

const Field* find(Stream stream, Id id)
{
    for (const Field& f : kFields)
        if (f.stream == stream && f.id == id)
            return &f;
    return nullptr;
}

const Field* find(Stream stream, const char* name)
{
    for (const Field& f : kFields)
        if (f.stream == stream && std::strcmp(f.name, name) == 0)
            return &f;
    return nullptr;
}

QString label(const Field& f)
{
    return f.label ? QCoreApplication::translate(LabelContext, f.label) : QString();
}

QString labelWithoutUnit(const Field& f)
{
    const QString text = label(f);
    const int unit = text.indexOf(QLatin1Char('('));
    return unit < 0 ? text : text.left(unit).trimmed();
}

int64_t storedMin(const Field& f)
{
    return f.width == 4 ? MinI32 : 0;
}

int64_t storedMax(const Field& f)
{
    return f.width == 4 ? MaxI32 : (int64_t(1) << (8 * f.width)) - 1;
}

}
