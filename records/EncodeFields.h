// The encode record's stream settings described once: their names in orvconfig-cli's
// documents ("channels.N.main.<name>"), where they lie in a local StreamBlock or a network
// NetStreamBlock, how wide they are, how their codes are named and what the recorder takes.
// The document codec, the simulator's checks and the manual page follow this table; the
// rules that depend on the recorder's abilities are named here and kept as code.
#ifndef ENCODEFIELDS_H
#define ENCODEFIELDS_H

#include <QString>

#include <array>
#include <cstdint>

namespace EncodeFields {

enum class Stream { Local, Network };

enum class Id { On, RateControl, FrameRate, Compression, Resolution, Quality, BitRate, Audio, Width, Height };

// How a value is written in a document: a flag, a plain number, or a code with names.
enum class Values { Flag, Number, RateControl, LocalCompression, NetCompression, LocalQuality, NetQuality, Resolution };

// What limits a value beyond its fixed range; each is a rule of its own in code.
enum class Rule {
    None,
    FrameRate,     // the video standard or the camera's choices set the highest rate
    BitRate,       // the camera's choices set the highest rate
    Capability,    // the recorder's resolution and compression masks
    PictureSize    // the camera's listed sizes for the compression
};

struct Field
{
    Stream stream;
    Id id;
    const char* name;
    int offset;        // in the stream block
    int width;         // bytes: 1 and 2 unsigned, 4 signed
    Values values;
    bool mainOnly;     // not in a sub stream
    int64_t min, max;  // what the recorder takes, the rule aside
    Rule rule;
    const char* label; // the caption the page shows it under (LabelContext); null: none of its own
};

// The translation context of the labels: the page's own.
constexpr const char* LabelContext = "EncodeDlg";

constexpr int Count = 15;
// Local fields first, each group in the order the recorder checks them.
const std::array<Field, Count>& all();

// The field of STREAM with ID; null when that stream has no such field.
const Field* find(Stream stream, Id id);
const Field* find(Stream stream, const char* name);

// The field's label as the page shows it, translated; without its unit ("Bit Rate" of
// "Bit Rate(Kb/S)") where a message names the setting. Empty for a field without a label.
QString label(const Field& f);
QString labelWithoutUnit(const Field& f);

// What the field's bytes can hold.
int64_t storedMin(const Field& f);
int64_t storedMax(const Field& f);

}

#endif
