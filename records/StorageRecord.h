// Layout of the 6176-byte storage record: two disk lists and the page's disk command.
#ifndef STORAGERECORD_H
#define STORAGERECORD_H

#include "records/DeviceBlocks.h"
#include "records/RecordBytes.h"

#include <cstdint>

namespace StorageRecord {
namespace B = DeviceBlocks;
constexpr int Size = 6176;
constexpr int ListSize = 4 + B::DiskListSize;       // answered flag + the device's block
constexpr int FirstList = 0;
constexpr int SecondList = ListSize;                // 3080
constexpr int ListAnswered = 0;
constexpr int ListBlock = 4;
constexpr int ListCount = ListBlock + B::DiskList::Count;            // 4
constexpr int ListEntries = ListBlock + B::DiskList::EntriesOffset;  // 8
constexpr int EntrySize = B::DiskList::EntrySize;
// The byte after an entry's disk number: how the recorder uses the disk, coded as the disk
// command that sets it (1 read/write, 2 read only, 3 redundant).
constexpr int EntryMode = B::DiskList::Number + 1;
constexpr uint8_t ModeReadWrite = B::DiskCommand::OpReadWrite;
constexpr uint8_t ModeReadOnly = B::DiskCommand::OpReadOnly;
constexpr uint8_t ModeRedundant = B::DiskCommand::OpRedundant;
static_assert(EntryMode < EntrySize, "the mode lies inside its entry");
constexpr int MaxEntries = B::DiskList::MaxEntries;
constexpr int TargetList = 2 * ListSize;            // 6160
constexpr int Command = TargetList + 4;             // 6164
constexpr int CommandDisk = Command + B::DiskCommand::DiskIndex;     // 6168
constexpr int CommandOperation = Command + B::DiskCommand::Operation; // 6172
static_assert(Command + B::DiskCommandSize == Size, "storage layout");
static_assert(ListEntries + MaxEntries * EntrySize == ListSize, "a list's entries end where the list ends");

constexpr int Lists = 2;
constexpr bool validList(int list) { return list == 0 || list == 1; }
constexpr int list(int l) { return l == 0 ? FirstList : SecondList; }
// Offset of entry i of list l; -1 (which every accessor treats as outside) when there is no
// such entry.
constexpr long long entry(int l, long long i)
{
    return validList(l) && i >= 0 && i < MaxEntries ? list(l) + ListEntries + i * EntrySize : -1;
}
static_assert(entry(0, 0) == 8 && entry(1, 0) == 3088 && entry(1, MaxEntries - 1) + EntrySize == TargetList,
              "entry layout");

// Reads of a record of `size` bytes; a record too short, a bad list or a bad entry reads 0.
inline bool answered(const void* rec, int size, int l)
{
    return validList(l) && RecordBytes::i32(rec, size, list(l) + ListAnswered) != 0;
}
inline uint32_t count(const void* rec, int size, int l)
{
    return validList(l) ? RecordBytes::u32(rec, size, list(l) + ListCount) : 0;
}
// Entries the list really holds: none when the device did not answer, and never more than
// the list has room for, whatever its count says.
inline int usableEntries(const void* rec, int size, int l)
{
    if (!answered(rec, size, l))
        return 0;
    const uint32_t n = count(rec, size, l);
    return n > uint32_t(MaxEntries) ? MaxEntries : int(n);
}
// Offset of a field of entry i of list l; -1 when there is no such entry.
constexpr long long entryField(int l, long long i, int field)
{
    return entry(l, i) < 0 ? -1 : entry(l, i) + field;
}
inline uint32_t totalMb(const void* rec, int size, int l, int i)
{
    return RecordBytes::u32(rec, size, entryField(l, i, B::DiskList::Total));
}
inline uint32_t freeMb(const void* rec, int size, int l, int i)
{
    return RecordBytes::u32(rec, size, entryField(l, i, B::DiskList::Free));
}
inline uint8_t status(const void* rec, int size, int l, int i)
{
    return RecordBytes::u8(rec, size, entryField(l, i, B::DiskList::Status));
}
inline uint8_t number(const void* rec, int size, int l, int i)
{
    return RecordBytes::u8(rec, size, entryField(l, i, B::DiskList::Number));
}
inline uint8_t mode(const void* rec, int size, int l, int i)
{
    return RecordBytes::u8(rec, size, entryField(l, i, EntryMode));
}

// The request the page adds; the command's first word stays as received.
inline void setRequest(void* rec, int size, int32_t targetList, int32_t disk, int32_t operation)
{
    RecordBytes::setI32(rec, size, TargetList, targetList);
    RecordBytes::setI32(rec, size, CommandDisk, disk);
    RecordBytes::setI32(rec, size, CommandOperation, operation);
}
inline int32_t targetList(const void* rec, int size) { return RecordBytes::i32(rec, size, TargetList); }
inline int32_t commandDisk(const void* rec, int size) { return RecordBytes::i32(rec, size, CommandDisk); }
inline int32_t commandOperation(const void* rec, int size) { return RecordBytes::i32(rec, size, CommandOperation); }
}

#endif
