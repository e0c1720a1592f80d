// How deep a JSON text nests, found without building anything: both the duplicate-key search
// and QJsonDocument build a frame per level before they could refuse, so a few megabytes of
// brackets would cost hundreds of megabytes first.
#ifndef JSONDEPTH_H
#define JSONDEPTH_H

#include <QByteArray>

class JsonDepth
{
public:
    // The offset of the first bracket that opens level limit + 1 of text (brackets inside
    // strings do not count), or -1 when text nests no deeper than limit.
    static int beyond(const QByteArray& text, int limit);
};

#endif
