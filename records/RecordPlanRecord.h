// Layout of the 37892-byte record plan record: channel count, then 32 channel plans, and
// bounded access to it. Every accessor checks its indexes, so no channel count or index from
// the device can make a caller touch bytes outside the record or a day block.
#ifndef RECORDPLANRECORD_H
#define RECORDPLANRECORD_H

#include "records/DeviceBlocks.h"
#include "records/RecordBytes.h"

#include <cstdint>

namespace RecordPlanRecord {
constexpr int Size = 37892;
constexpr int ChannelCount = 0;
constexpr int PlanBlock = 4;        constexpr int PlanBlockSize = DeviceBlocks::RecordPlanSize;
constexpr int ChannelSize = 1184;   constexpr int MaxChannels = 32;
constexpr int DayOffset = 4;        constexpr int DaySize = 168;   constexpr int Days = 7;
constexpr int PeriodSize = 28;      constexpr int Periods = 6;
constexpr int PFlags = 0, PStartHour = 4, PStartMinute = 8, PStartSecond = 12, PEndHour = 16, PEndMinute = 20, PEndSecond = 24;
constexpr int FlagMotion = 0x1, FlagAlarm = 0x2, FlagRegular = 0x4;
constexpr int AllDays = (1 << Days) - 1;
// The channel block's words before and after its seven days, kept as the device sent them.
constexpr int ChannelHead = 0;      constexpr int ChannelTail = 1180;

constexpr int channel(int c) { return PlanBlock + c * ChannelSize; }
constexpr int day(int c, int d) { return channel(c) + DayOffset + d * DaySize; }
constexpr int period(int c, int d, int p) { return day(c, d) + p * PeriodSize; }
// Offset of period p inside a 168-byte day block.
constexpr int dayPeriod(int p) { return p * PeriodSize; }
static_assert(period(0, 0, 0) == 8 && PlanBlock + MaxChannels * ChannelSize == Size, "record plan layout");
static_assert(DayOffset + Days * DaySize + 4 == ChannelSize && ChannelTail == DayOffset + Days * DaySize,
              "channel plan layout");
static_assert(Periods * PeriodSize == DaySize, "day plan layout");

constexpr bool validChannel(int c) { return c >= 0 && c < MaxChannels; }
constexpr bool validDay(int d) { return d >= 0 && d < Days; }
constexpr bool validPeriod(int p) { return p >= 0 && p < Periods; }

// One period as stored: flags, then start and end as hour, minute, second.
struct Period {
    int32_t flags = 0;
    int32_t startHour = 0, startMinute = 0, startSecond = 0;
    int32_t endHour = 0, endMinute = 0, endSecond = 0;
    bool operator==(const Period& o) const
    {
        return flags == o.flags && startHour == o.startHour && startMinute == o.startMinute
            && startSecond == o.startSecond && endHour == o.endHour && endMinute == o.endMinute
            && endSecond == o.endSecond;
    }
    bool operator!=(const Period& o) const { return !(*this == o); }
};

inline int32_t channelCount(const void* record, int size)
{
    return RecordBytes::i32(record, size, ChannelCount);
}
inline void setChannelCount(void* record, int size, int32_t count)
{
    RecordBytes::setI32(record, size, ChannelCount, count);
}
// The channels the record really holds a block for: the device's count within 0..32.
inline int usableChannels(const void* record, int size)
{
    const int32_t n = channelCount(record, size);
    return n < 0 ? 0 : (n > MaxChannels ? MaxChannels : int(n));
}

// The 168-byte day block of channel c, day d; null when either index is outside the record.
inline unsigned char* dayBlock(void* record, int size, int c, int d)
{
    if (!record || !validChannel(c) || !validDay(d) || !RecordBytes::fits(size, day(c, d), DaySize))
        return nullptr;
    return static_cast<unsigned char*>(record) + day(c, d);
}
inline const unsigned char* dayBlock(const void* record, int size, int c, int d)
{
    return dayBlock(const_cast<void*>(record), size, c, d);
}

// A period's fields described once: the settings document's name for the value they make up
// ("types", or the hour, minute and second of "start" and "end"), where each lies in the
// period, and what the recorder takes. That an end of 24 has no minutes or seconds, and the
// order of start and end, are rules of their own (PlanRules).
enum class PeriodPart { Types, Start, End };
struct PeriodField {
    const char* name;
    PeriodPart part;
    int offset;                 // int32 in the period
    int32_t Period::*value;
    int32_t min, max;
};
constexpr int AllTypes = FlagMotion | FlagAlarm | FlagRegular;
constexpr int PeriodFieldCount = 7;
inline constexpr PeriodField PeriodFields[PeriodFieldCount] = {
    {"types", PeriodPart::Types, PFlags, &Period::flags, 0, AllTypes},
    {"start", PeriodPart::Start, PStartHour, &Period::startHour, 0, 23},
    {"start", PeriodPart::Start, PStartMinute, &Period::startMinute, 0, 59},
    {"start", PeriodPart::Start, PStartSecond, &Period::startSecond, 0, 59},
    {"end", PeriodPart::End, PEndHour, &Period::endHour, 0, 24},
    {"end", PeriodPart::End, PEndMinute, &Period::endMinute, 0, 59},
    {"end", PeriodPart::End, PEndSecond, &Period::endSecond, 0, 59},
};

// Period p of a day block of daySize bytes; a bad index or short block reads all zero.
inline Period readPeriod(const void* dayBytes, int daySize, int p)
{
    Period v;
    if (!validPeriod(p))
        return v;
    for (const PeriodField& f : PeriodFields)
        v.*f.value = RecordBytes::i32(dayBytes, daySize, dayPeriod(p) + f.offset);
    return v;
}
inline void writePeriod(void* dayBytes, int daySize, int p, const Period& v)
{
    if (!validPeriod(p) || !RecordBytes::fits(daySize, dayPeriod(p), PeriodSize))
        return;
    for (const PeriodField& f : PeriodFields)
        RecordBytes::setI32(dayBytes, daySize, dayPeriod(p) + f.offset, v.*f.value);
}
// The first field of PERIOD outside what the recorder takes; null when there is none.
inline const PeriodField* outOfRange(const Period& period)
{
    for (const PeriodField& f : PeriodFields)
        if (period.*f.value < f.min || period.*f.value > f.max)
            return &f;
    return nullptr;
}

// Period p of day d of channel c in a whole record.
inline Period period(const void* record, int size, int c, int d, int p)
{
    return readPeriod(dayBlock(record, size, c, d), DaySize, p);
}
inline void setPeriod(void* record, int size, int c, int d, int p, const Period& v)
{
    writePeriod(dayBlock(record, size, c, d), DaySize, p, v);
}
}

#endif
