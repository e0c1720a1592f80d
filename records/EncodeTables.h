// Fixed value tables of the encode page: compression names, quality items, resolution texts
// and the pixel counts used in every capacity computation.
#ifndef ENCODETABLES_H
#define ENCODETABLES_H

#include <QString>
#include <cstdint>

namespace EncodeTables {

constexpr int ResolutionCodes = 32;   // codes 0..31 have texts
constexpr int LocalCompressionCodes = 12;   // bits 0..11 of the compression mask can carry a name
constexpr int QualityItems = 6;

// Name of a local compression code; empty for the codes that have none (8, 9, 10, above 11).
QString LocalCompressionName(int code);
// Name of a network compression code; "UnKnown Type" for any unknown code.
QString NetCompressionName(int code);

// The six quality items "Worst" .. "Best" at indexes 0..5 with data 1..6. The source text is
// untranslated; QualityText translates it in the encode page's context.
const char* QualitySourceText(int index);   // nullptr outside 0..5
QString QualityText(int index);
inline int QualityData(int index) { return index + 1; }
// A network quality code q (0 best .. 5 worst) is shown at item 5 - q, and saved back the same way.
inline int NetQualityIndex(int q) { return 5 - q; }
inline int NetQualityFromIndex(int index) { return 5 - index; }

// Text of a resolution code for a video standard (0: 25-frame names, anything else: 30-frame
// names). subBox selects the sub resolution box's variants of codes 21 and 22. Empty above 31.
QString ResolutionText(int code, int videoStandard, bool subBox = false);

// Pixels per picture of a resolution code. Codes 0 and 20 count the 480-line picture at video
// standard 0 when the device is in per-channel mode. Codes 23 and above (and negative codes)
// count as one pixel.
uint32_t ResolutionPixels(int code, int videoStandard, bool channelMode);

} // namespace EncodeTables

#endif
