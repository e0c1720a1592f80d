#include "records/EncodeFields.h"

#include "records/EncodeLayout.h"

#include <cstring>

namespace EncodeFields {

namespace {

namespace L = EncodeLayout;

constexpr int64_t MaxI32 = 0x7FFFFFFF;
constexpr int64_t MinI32 = -MaxI32 - 1;

const std::array<Field, Count> kFields = {{
    {Stream::Local, Id::On, "on", L::StOn, 1, Values::Flag, false, 0, 255, Rule::None},
    {Stream::Local, Id::RateControl, "rateControl", L::StRateControl, 1, Values::RateControl, false, 0, 1, Rule::None},
    {Stream::Local, Id::FrameRate, "fps", L::StFrameRate, 1, Values::Number, false, 0, 255, Rule::FrameRate},
    {Stream::Local, Id::Quality, "quality", L::StQuality, 1, Values::LocalQuality, false, 0, 6, Rule::None},
    {Stream::Local, Id::Resolution, "resolution", L::StResolution, 1, Values::Resolution, false, 0, 31, Rule::Capability},
    {Stream::Local, Id::Compression, "compression", L::StCompression, 1, Values::LocalCompression, true, 0, 255,
     Rule::Capability},
    {Stream::Local, Id::BitRate, "bitRate", L::StBitRate, 2, Values::Number, false, 0, 65535, Rule::None},
    {Stream::Local, Id::Audio, "audio", L::StAudio, 1, Values::Flag, false, 0, 255, Rule::None},
    {Stream::Network, Id::Compression, "compression", L::NsCompression, 4, Values::NetCompression, false, 0, 4, Rule::None},
    {Stream::Network, Id::Width, "width", L::NsWidth, 4, Values::Number, false, 1, 8192, Rule::PictureSize},
    {Stream::Network, Id::Height, "height", L::NsHeight, 4, Values::Number, false, 1, 8192, Rule::PictureSize},
    {Stream::Network, Id::FrameRate, "fps", L::NsFrameRate, 4, Values::Number, false, 0, MaxI32, Rule::FrameRate},
    {Stream::Network, Id::Quality, "quality", L::NsQuality, 4, Values::NetQuality, false, 0, 5, Rule::None},
    {Stream::Network, Id::RateControl, "rateControl", L::NsRateControl, 4, Values::RateControl, false, 0, 1, Rule::None},
    {Stream::Network, Id::BitRate, "bitRate", L::NsBitRate, 4, Values::Number, false, 0, MaxI32, Rule::BitRate},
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

int64_t storedMin(const Field& f)
{
    return f.width == 4 ? MinI32 : 0;
}

int64_t storedMax(const Field& f)
{
    return f.width == 4 ? MaxI32 : (int64_t(1) << (8 * f.width)) - 1;
}

}
