// The records read from one recorder, one per page; an empty record was not read.
#ifndef RECORDSET_H
#define RECORDSET_H

#include "cli/CliTypes.h"
#include "records/EncodeLayout.h"
#include "records/RecordPlanRecord.h"
#include "records/StorageRecord.h"
#include "records/TcpIpRecord.h"
#include "records/VersionRecord.h"

#include <QByteArray>
#include <cstdint>

struct RecordSet
{
    QByteArray records[Cli::PageCount];
    int32_t channelCount = 0;   // from the login answer

    QByteArray& operator[](Cli::Page p) { return records[int(p)]; }
    const QByteArray& operator[](Cli::Page p) const { return records[int(p)]; }
    bool has(Cli::Page p) const { return records[int(p)].size() == recordSize(p); }

    static int recordSize(Cli::Page p)
    {
        switch (p) {
        case Cli::Page::Version: return VersionRecord::Size;
        case Cli::Page::TcpIp: return TcpIpRecord::Size;
        case Cli::Page::Encode: return EncodeLayout::Size;
        case Cli::Page::RecordPlan: return RecordPlanRecord::Size;
        case Cli::Page::Storage: return StorageRecord::Size;
        }
        return 0;
    }
};

#endif
