// The records read from one recorder, one per page; an empty record was not read.
#ifndef RECORDSET_H
#define RECORDSET_H

#include "records/PageRegistry.h"

#include <QByteArray>
#include <cstdint>

struct RecordSet
{
    QByteArray records[PageRegistry::Count];
    int32_t channelCount = 0;   // from the login answer

    QByteArray& operator[](PageKind p) { return records[int(p)]; }
    const QByteArray& operator[](PageKind p) const { return records[int(p)]; }
    bool has(PageKind p) const { return records[int(p)].size() == recordSize(p); }

    static int recordSize(PageKind p) { return PageRegistry::recordSize(p); }
};

#endif
