/*
 * Merges a page's edits into a stored record field by field. The builders list the byte ranges a
 * page may write, and the merge walks such a list, comparing the record as it was shown with the
 * one collected from the page. Only ranges that differ between those two are copied into the held
 * record, so bytes outside the list and settings left alone keep their held value. All records in
 * one merge must share the same layout and size.
 */
#include "records/FieldMerge.h"

#include "records/EncodeLayout.h"
#include "records/RecordBytes.h"
#include "records/RecordPlanRecord.h"
#include "records/TcpIpFields.h"
#include "records/TcpIpRecord.h"

#include <cstring>

namespace FieldMerge {

namespace {

namespace L = EncodeLayout;
namespace T = TcpIpRecord;
namespace P = RecordPlanRecord;

// Has to pass before a field's size is cast to size_t for memcmp or memcpy, since a negative size
// would become a huge length.
bool inside(const Field& f, int size)
{
    return f.size > 0 && RecordBytes::fits(size, f.offset, f.size);
}

void addStream(Fields& out, int at)
{
    // Each setting of a StreamBlock on its own: a rate the user left alone stays as stored
    // beside a quality the user changed.
    out << Field{at + L::StOn, 1} << Field{at + L::StRateControl, 1} << Field{at + L::StFrameRate, 1} << Field{at + L::StCompression, 1}
        << Field{at + L::StResolution, 1} << Field{at + L::StQuality, 1} << Field{at + L::StBitRate, 2}
        << Field{at + L::StAudio, 1};
}

// Lists the seven four-byte words of one network stream block as separate fields, so changing the
// width, for instance, does not carry the bit rate along.
void addNetStream(Fields& out, int at)
{
    out << Field{at + L::NsCompression, 4} << Field{at + L::NsWidth, 4} << Field{at + L::NsHeight, 4}
        << Field{at + L::NsFrameRate, 4} << Field{at + L::NsQuality, 4} << Field{at + L::NsRateControl, 4}
        << Field{at + L::NsBitRate, 4};
}

} // namespace

Fields tcpIpFields()
{
    // The record's own field table; a flag is its whole byte, as the page writes it.
    Fields out;
    for (int c = 0; c < T::MaxCards; ++c)
        for (const TcpIpFields::Field& f : TcpIpFields::all())
            if (f.scope == TcpIpFields::Scope::Card)
                out << Field{f.offset(c), f.width};
    // The DNS fields exist once per record rather than once per card, so they are added outside
    // the card loop with index 0.
    for (const TcpIpFields::Field& f : TcpIpFields::all())
        if (f.scope == TcpIpFields::Scope::Dns)
            out << Field{f.offset(0), f.width};
    return out;
}

Fields encodeLocalChannelFields(int ch)
{
    Fields out;
    if (ch < 0 || ch >= L::MaxLocalChannels)
        return out;
    // Blocks lie back to back, so channel ch starts ch block sizes after the first; the main
    // stream and each sub-stream entry are then placed relative to that start.
    const int block = L::LocalChannels + ch * L::LocalChannelSize;
    addStream(out, block + L::ChMainStream);
    for (int s = 0; s < L::SubStreamEntries; ++s)
        addStream(out, block + L::ChSubStreams + s * L::StreamSize);
    return out;
}

Fields encodeNetChannelFields(int i)
{
    Fields out;
    if (i < 0 || i >= L::MaxNetChannels)
        return out;
    // The main and sub configurations are separate tables indexed by the same camera. Only the
    // stream blocks are listed, so a merge leaves the locked flags as held.
    addNetStream(out, L::NetConfigMain + L::NeBlocks + i * L::NetStreamSize);
    addNetStream(out, L::NetConfigSub + L::NeBlocks + i * L::NetStreamSize);
    return out;
}

Fields encodeFields()
{
    Fields out;
    for (int ch = 0; ch < L::MaxLocalChannels; ++ch)
        out << encodeLocalChannelFields(ch);
    for (int i = 0; i < L::MaxNetChannels; ++i)
        out << encodeNetChannelFields(i);
    return out;
}

Fields recordPlanFields()
{
    Fields out;
    for (int c = 0; c < P::MaxChannels; ++c)
        for (int d = 0; d < P::Days; ++d)
            for (int p = 0; p < P::Periods; ++p)
                out << Field{P::period(c, d, p), P::PeriodSize};
    // A period is one field, so a change to any byte in it takes the whole period from the page.
    return out;
}

Fields forPage(PageKind kind)
{
    switch (kind) {
    case PageKind::TcpIp: return tcpIpFields();
    case PageKind::Encode: return encodeFields();
    case PageKind::RecordPlan: return recordPlanFields();
    default: break;
    }
    // A flat page's settings are its table's fields; the recorder's own (a clock's time) too,
    // as the page lets the user set them.
    Fields out;
    // A page with another kind of save gets an empty list, and merging with an empty list returns
    // the held record unchanged.
    if (PageRegistry::save(kind) == PageSave::Record)
        for (const RecordField& f : PageRegistry::fields(kind))
            out << Field{f.offset, f.width};
    return out;
}

Fields changed(const QByteArray& a, const QByteArray& b, const Fields& fields)
{
    Fields out;
    for (const Field& f : fields) {
        // The two arrays may differ in length; a field must fit in both to be compared.
        if (!inside(f, a.size()) || !inside(f, b.size()))
            continue;
        if (std::memcmp(a.constData() + f.offset, b.constData() + f.offset, size_t(f.size)) != 0)
            out << f;
    }
    return out;
}

void applyInto(unsigned char* held, const unsigned char* shown, const unsigned char* collected, int size,
               const Fields& fields)
{
    if (!held || !shown || !collected)
        return;
    for (const Field& f : fields) {
        if (!inside(f, size))
            continue;
        // The test is shown against collected, never against held. With a bit rate held as 2000
        // but shown as 2048, an untouched page collects 2048 and 2000 stays; if the user picks
        // 1024, that is written. The held and collected buffers must not overlap, as memcpy
        // requires.
        if (std::memcmp(shown + f.offset, collected + f.offset, size_t(f.size)) != 0)
            std::memcpy(held + f.offset, collected + f.offset, size_t(f.size));
    }
}

QByteArray apply(const QByteArray& held, const QByteArray& shown, const QByteArray& collected, const Fields& fields)
{
    QByteArray out = held;
    if (shown.size() != held.size() || collected.size() != held.size())
        return out;
    // The non-const data() detaches the copy, so the caller's held array is not modified.
    applyInto(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(shown.constData()),
              reinterpret_cast<const unsigned char*>(collected.constData()), out.size(), fields);
    return out;
}

}
