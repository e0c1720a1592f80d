// One field of a flat record: a page whose record is one fixed-size block the recorder reads
// and writes whole, described by a table of these and nothing else. From the table come the
// page's Save (FieldMerge), orvconfig-cli's codec and checks (FlatSettings), the simulator's
// block, check and profile section, and the checks of the documentation.
#ifndef RECORDFIELD_H
#define RECORDFIELD_H

#include <QByteArray>
#include <QString>
#include <cstdint>

struct RecordField
{
    enum class Type {
        Number, // unsigned of 1 or 2 bytes, signed of 4
        Flag,   // a byte, 0 or 1
        Text    // NUL-terminated UTF-8 filling the field
    };
    const char* name;   // in orvconfig-cli's documents ("<page>.<name>") and the simulator's profiles
    int offset;
    int width;          // bytes
    Type type;
    int64_t min, max;   // what the recorder takes; of a text, its length in bytes
    int64_t initial;    // a simulated recorder's value when its profile gives none (a text: empty)
    bool setting;       // in the settings document; else the recorder's own, kept in the raw record
    const char* label;  // the caption the page shows it under, in the page's translation context

    // Of a record of SIZE bytes; a field outside reads 0 / an empty text and writes nothing.
    int64_t value(const QByteArray& record) const;
    void setValue(QByteArray* record, int64_t v) const;
    QString text(const QByteArray& record) const;
    // Only a changed text is rewritten, so the bytes after an unchanged text's NUL stay.
    void setText(QByteArray* record, const QString& v) const;
    bool inRange(int64_t v) const { return v >= min && v <= max; }
};

// A page's table: null and 0 for a page that is not flat.
struct RecordFieldTable
{
    const RecordField* fields = nullptr;
    int count = 0;
    const char* labelContext = nullptr; // the page's class, whose translations the labels use

    const RecordField* begin() const { return fields; }
    const RecordField* end() const { return fields + count; }
    bool isEmpty() const { return count == 0; }
    const RecordField* find(const QString& name) const;
    // Why the recorder refuses a block of SIZE bytes, empty when it takes it.
    QString refusal(const QByteArray& block, int size) const;
};

#endif
