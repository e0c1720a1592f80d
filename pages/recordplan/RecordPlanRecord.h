// Layout of the 37892-byte record plan record: channel count, then 32 channel plans.
#ifndef RECORDPLANRECORD_H
#define RECORDPLANRECORD_H

#include "client/DeviceBlocks.h"

namespace RecordPlanRecord {
constexpr int Size = 37892;
constexpr int ChannelCount = 0;
constexpr int PlanBlock = 4;        constexpr int PlanBlockSize = DeviceBlocks::RecordPlanSize;
constexpr int ChannelSize = 1184;   constexpr int MaxChannels = 32;
constexpr int DayOffset = 4;        constexpr int DaySize = 168;   constexpr int Days = 7;
constexpr int PeriodSize = 28;      constexpr int Periods = 6;
constexpr int PFlags = 0, PStartHour = 4, PStartMinute = 8, PStartSecond = 12, PEndHour = 16, PEndMinute = 20, PEndSecond = 24;
constexpr int FlagMotion = 0x1, FlagAlarm = 0x2, FlagRegular = 0x4;

constexpr int channel(int c) { return PlanBlock + c * ChannelSize; }
constexpr int day(int c, int d) { return channel(c) + DayOffset + d * DaySize; }
constexpr int period(int c, int d, int p) { return day(c, d) + p * PeriodSize; }
static_assert(period(0, 0, 0) == 8 && PlanBlock + MaxChannels * ChannelSize == Size, "record plan layout");
}

#endif
