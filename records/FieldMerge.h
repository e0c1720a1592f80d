// The settings of a record one by one, and a Save built from them: the record the recorder
// holds with only the settings the user changed taken from the page. A value the page cannot
// show exactly (a card not on screen, a rate outside its list, an empty address) is then never
// written back in the page's approximation. Widget free.
#ifndef FIELDMERGE_H
#define FIELDMERGE_H

#include "records/PageRegistry.h"

#include <QByteArray>
#include <QVector>

namespace FieldMerge {

// One setting: its bytes in the record.
struct Field {
    int offset = 0;
    int size = 0;
};
using Fields = QVector<Field>;

// The settings a page writes, in the TCP/IP, encode and record plan records.
Fields tcpIpFields();
Fields encodeFields();
Fields recordPlanFields();
// Those of KIND's record (a flat page's: its field table's); none for the pages whose Save
// sends no settings.
Fields forPage(PageKind kind);
// Those of one local channel (0..31), or of one network camera (network index 0..31).
Fields encodeLocalChannelFields(int ch);
Fields encodeNetChannelFields(int i);

// The fields whose bytes differ between a and b; a field outside either is skipped.
Fields changed(const QByteArray& a, const QByteArray& b, const Fields& fields);
// held, with each field that differs between shown and collected taken from collected. A
// record of another size than held leaves held as it is.
QByteArray apply(const QByteArray& held, const QByteArray& shown, const QByteArray& collected, const Fields& fields);
// The same on raw records of size bytes each.
void applyInto(unsigned char* held, const unsigned char* shown, const unsigned char* collected, int size,
               const Fields& fields);

}

#endif
