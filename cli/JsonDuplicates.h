// Finds a key given twice in one JSON object. QJsonDocument keeps the last of them without
// a word, so a document that says bitRate twice would be taken with whichever came last.
#ifndef JSONDUPLICATES_H
#define JSONDUPLICATES_H

#include <QByteArray>
#include <QString>

class JsonDuplicates
{
public:
    // True with the field's path ("settings.encode.channels.1.main.bitRate", "mon[0].types")
    // when some object of text holds a key twice. Keys are compared as QJsonDocument reads
    // them, escapes decoded. Text that is not JSON yields false, never reads past its end,
    // and nesting costs heap, not stack.
    static bool find(const QByteArray& text, QString* path);
};

#endif
