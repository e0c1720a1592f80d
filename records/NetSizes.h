// Picture sizes of network streams as the page shows them: a name for the common sizes,
// "width*height" for every other.
#ifndef NETSIZES_H
#define NETSIZES_H

#include <QString>

class EncodeRecord;

namespace NetSizes {

QString SizeToText(int width, int height);

// A named size sets both values; otherwise the text is split at its first "*" and each part read
// as a decimal number (0 when not a number). A text without "*" changes nothing and returns false.
bool TextToSize(const QString& text, int& width, int& height);
// The same on the width and height of NetStreamBlock i (main or sub) of the record.
bool TextToSize(const QString& text, EncodeRecord& rec, bool main, int netIndex);

} // namespace NetSizes

#endif
