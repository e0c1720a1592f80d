// Layout of the 6176-byte storage record: two disk lists and the page's disk command.
#ifndef STORAGERECORD_H
#define STORAGERECORD_H

#include "client/DeviceBlocks.h"

namespace StorageRecord {
namespace B = DeviceBlocks;
constexpr int Size = 6176;
// Each half opens with a four-byte answered flag before the device's own block, so ListBlock and
// the offsets built on it count from the start of a half, not of the record.
constexpr int ListSize = 4 + B::DiskListSize;       // answered flag + the device's block
constexpr int FirstList = 0;
constexpr int SecondList = ListSize;                // 3080
constexpr int ListAnswered = 0;
constexpr int ListBlock = 4;
constexpr int ListCount = ListBlock + B::DiskList::Count;            // 4
constexpr int ListEntries = ListBlock + B::DiskList::EntriesOffset;  // 8
constexpr int EntrySize = B::DiskList::EntrySize;
constexpr int MaxEntries = B::DiskList::MaxEntries;
// Sits behind both halves: 2 * 3080 = 6160, with four bytes before the command block.
constexpr int TargetList = 2 * ListSize;            // 6160
constexpr int Command = TargetList + 4;             // 6164
constexpr int CommandDisk = Command + B::DiskCommand::DiskIndex;     // 6168
constexpr int CommandOperation = Command + B::DiskCommand::Operation; // 6172
// 6164 + 12 = 6176. A device block that changes its size stops the build here instead of moving
// the later fields.
static_assert(Command + B::DiskCommandSize == Size, "storage layout");
}

#endif
